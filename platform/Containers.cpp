#include "platform/Containers.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cfp {
namespace {

using StepFunction = ComparisonStep (*)(ComparisonFrame&, std::optional<bool>, ComparisonQuestion&);

StepFunction StepOf(const Object* container) {
  return container->typeID == kArrayTypeID ? StepArrayComparison : StepDictionaryComparison;
}

// Two elements that are containers of one type and compare with CFEqual: their comparison is
// taken over here instead of going through CFEqual, which would start one of its own a level
// deeper on the machine stack.
bool BothContainers(const ComparisonQuestion& question) {
  if (question.equal != &CFEqual || question.a == nullptr || question.b == nullptr) return false;
  const CFTypeID type = AsObject(question.a)->typeID;
  return type == AsObject(question.b)->typeID &&
         (type == kArrayTypeID || type == kDictionaryTypeID);
}

// A pair of containers under comparison, left and right.
using OpenPair = std::pair<const Object*, const Object*>;

// Mixes both addresses through every bit: objects made one after another lie at regular steps,
// which a plain combination would map onto few buckets.
struct OpenPairHash {
  size_t operator()(const OpenPair& pair) const {
    uint64_t hash = reinterpret_cast<uintptr_t>(pair.first) * 0x9E3779B97F4A7C15ULL +
                    reinterpret_cast<uintptr_t>(pair.second);
    hash = (hash ^ (hash >> 31)) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<size_t>(hash ^ (hash >> 29));
  }
};

// The comparisons under way, the first one outermost. The first is kept apart so that comparing
// containers without nested ones allocates nothing. Whether a pair is under way is seen by a
// look along the first few, and through a set of the pairs past them: a short nest stays cheap,
// a deep one takes no quadratic time.
class OpenComparisons {
 public:
  OpenComparisons(const Object* a, const Object* b) : first_{a, b} {}

  ComparisonFrame& Innermost() { return deeper_.empty() ? first_ : deeper_.back(); }

  bool IsOpen(const Object* a, const Object* b) const {
    if (first_.left == a && first_.right == b) return true;
    const size_t looked = std::min(deeper_.size(), kLookedAlong);
    for (size_t i = 0; i < looked; ++i) {
      if (deeper_[i].left == a && deeper_[i].right == b) return true;
    }
    return farther_.count(OpenPair{a, b}) != 0;
  }

  // A pair is opened only while it is not open, so each open pair is held once.
  void Open(const Object* a, const Object* b) {
    if (deeper_.size() >= kLookedAlong) farther_.insert(OpenPair{a, b});
    deeper_.push_back(ComparisonFrame{a, b});
  }

  // Closes the innermost; false when that was the first.
  bool Close() {
    if (deeper_.empty()) return false;
    if (deeper_.size() > kLookedAlong) {
      farther_.erase(OpenPair{deeper_.back().left, deeper_.back().right});
    }
    deeper_.pop_back();
    return true;
  }

 private:
  static constexpr size_t kLookedAlong = 16;

  ComparisonFrame first_;
  std::vector<ComparisonFrame> deeper_;
  std::unordered_set<OpenPair, OpenPairHash> farther_;  // the pairs of deeper_ past the first few
};

}  // namespace

const void* RetainObject(CFAllocatorRef, const void* value) { return CFRetain(value); }

void ReleaseObject(CFAllocatorRef, const void* value) { CFRelease(value); }

bool ContainersEqual(const Object* a, const Object* b) {
  OpenComparisons open(a, b);
  std::optional<bool> answer;  // to the innermost's last question; none before its first step
  for (;;) {
    ComparisonFrame& frame = open.Innermost();
    ComparisonQuestion question;
    const ComparisonStep step = StepOf(frame.left)(frame, answer, question);
    if (step != ComparisonStep::kAsk) {
      answer = step == ComparisonStep::kEqual;
      if (!open.Close()) return *answer;
      continue;
    }
    if (!BothContainers(question)) {
      answer = question.equal(question.a, question.b) != 0;
    } else if (question.a == question.b ||
               open.IsOpen(AsObject(question.a), AsObject(question.b))) {
      answer = question.a == question.b;
    } else {
      open.Open(AsObject(question.a), AsObject(question.b));
      answer.reset();
    }
  }
}

std::u16string DescribeContainer(const char* name, const void* address, bool isMutable,
                                 size_t count) {
  // Built by appending: GCC 12 warns falsely about "literal" + std::u16string&&.
  std::u16string text(u"<");
  text += Widen(name);
  text += u" ";
  text += AddressText(address);
  text += u">{type = ";
  text += isMutable ? u"mutable" : u"immutable";
  text += u", count = ";
  text += Widen(std::to_string(count));
  text += u"}";
  return text;
}

}  // namespace cfp
