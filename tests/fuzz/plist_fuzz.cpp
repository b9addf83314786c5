// Property lists come from outside the program (every bundle's Info.plist): any bytes must give
// a property list or nothing, without a crash, a hang or a leak. The checks made before the
// property-list library reads the bytes bound what it makes; whatever they let through, the library
// must make no more nodes than they counted, nest no deeper and give no dictionary more keys than
// allowed. A check that read the markup more loosely than the library (a tag it took otherwise,
// keys it missed) would let more through than it counted.
#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/CFPlatform.h"
#include "platform/PropertyList.h"

namespace {

struct Tree {
  uint64_t nodes = 0;
  int depth = 0;
  uint64_t mostKeys = 0;
};

// Walked with a stack of its own: the tree may be as deep as the checks allow.
Tree Measure(plist_t root) {
  Tree tree;
  std::vector<std::pair<plist_t, int>> stack{{root, 1}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    ++tree.nodes;
    if (depth > tree.depth) tree.depth = depth;
    const plist_type type = plist_get_node_type(node);
    if (type == PLIST_ARRAY) {
      plist_array_iter iter = nullptr;
      plist_array_new_iter(node, &iter);
      for (plist_t item = nullptr;;) {
        plist_array_next_item(node, iter, &item);
        if (item == nullptr) break;
        stack.emplace_back(item, depth + 1);
      }
      std::free(iter);
    } else if (type == PLIST_DICT) {
      const uint64_t keys = plist_dict_get_size(node);
      if (keys > tree.mostKeys) tree.mostKeys = keys;
      tree.nodes += keys;  // the key nodes, one level down, as the checks count them
      if (keys > 0 && depth + 1 > tree.depth) tree.depth = depth + 1;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      for (plist_t item = nullptr;;) {
        plist_dict_next_item(node, iter, nullptr, &item);
        if (item == nullptr) break;
        stack.emplace_back(item, depth + 1);
      }
      std::free(iter);
    }
  }
  return tree;
}

void CheckTheChecks(const uint8_t* data, size_t size) {
  const std::optional<cfp::CheckedPropertyList> checked = cfp::CheckPropertyList(data, size);
  if (!checked) return;
  const plist_t root = cfp::ReadCheckedPropertyList(*checked);
  if (root == nullptr) return;
  const Tree tree = Measure(root);
  plist_free(root);
  if (tree.nodes > checked->nodes || tree.depth > cfp::kMaxPropertyListDepth ||
      tree.mostKeys > cfp::kMaxPropertyListKeys)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckTheChecks(data, size);
  CFRelease(cfp::CreatePropertyList(data, size));
  return 0;
}
