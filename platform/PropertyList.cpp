#include "platform/PropertyList.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Boundary.h"
#include "platform/CFPlatformTesting.h"
#include "platform/Runtime.h"

namespace cfp {
namespace {

// ---------------------------------------------------------------------------------------------
// Checks made before the library parses anything. None of them recurses.

uint64_t BigEndian(const uint8_t* bytes, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

// The object table of a binary property list, as far as the checks need it.
class BinaryTable {
 public:
  BinaryTable(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool Read() {
    if (size_ < 8 + 32) return false;
    const uint8_t* trailer = bytes_ + size_ - 32;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    const uint64_t count = BigEndian(trailer + 8, 8);
    root_ = BigEndian(trailer + 16, 8);
    tableOffset_ = BigEndian(trailer + 24, 8);
    const uint64_t tableEnd = size_ - 32;
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (count == 0 || root_ >= count || tableOffset_ < 8 || tableOffset_ > tableEnd) return false;
    if (count > (tableEnd - tableOffset_) / offsetSize_) return false;
    offsets_.resize(count);
    for (uint64_t i = 0; i < count; ++i) {
      offsets_[i] = BigEndian(bytes_ + tableOffset_ + i * offsetSize_, offsetSize_);
      if (offsets_[i] < 8 || offsets_[i] >= tableOffset_) return false;
    }
    return true;
  }

  uint64_t Count() const { return offsets_.size(); }
  uint64_t Root() const { return root_; }

  // The references an object holds (a dictionary's keys, then its values); false when the
  // object runs past the objects' area. Leaves get an empty list.
  bool Children(uint64_t object, std::vector<uint64_t>& children, uint64_t& keyCount) const {
    children.clear();
    keyCount = 0;
    const uint64_t offset = offsets_[object];
    const uint8_t marker = bytes_[offset];
    const int type = marker >> 4;
    const bool isDictionary = type == 0xD;
    if (type != 0xA && type != 0xB && type != 0xC && !isDictionary) return true;
    uint64_t at = offset + 1;
    uint64_t n = 0;
    if (!Length(marker, at, n)) return false;
    const uint64_t refs = isDictionary ? n * 2 : n;
    if (n > tableOffset_ || refs > (tableOffset_ - at) / refSize_) return false;
    children.reserve(refs);
    for (uint64_t i = 0; i < refs; ++i) {
      const uint64_t ref = BigEndian(bytes_ + at + i * refSize_, refSize_);
      if (ref >= Count()) return false;
      children.push_back(ref);
    }
    keyCount = isDictionary ? n : 0;
    return true;
  }

  bool IsString(uint64_t object) const {
    const int type = bytes_[offsets_[object]] >> 4;
    return type == 0x5 || type == 0x6;
  }

  // A string holding a NUL, or one running past the objects' area. The library cuts strings at
  // a NUL (keys and values alike), and a cut key would even name another entry: such a list is
  // refused rather than read cut.
  bool IsUnreadableString(uint64_t object) const {
    if (!IsString(object)) return false;
    const uint64_t offset = offsets_[object];
    const uint8_t marker = bytes_[offset];
    uint64_t at = offset + 1;
    uint64_t n = 0;
    if (!Length(marker, at, n)) return true;
    const uint64_t unit = (marker >> 4) == 0x6 ? 2 : 1;
    if (n > (tableOffset_ - at) / unit) return true;
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* code = bytes_ + at + i * unit;
      if (code[0] == 0 && (unit == 1 || code[1] == 0)) return true;
    }
    return false;
  }

 private:
  // The element count of a marker: its low four bits, or the integer that follows when they
  // are all set.
  bool Length(uint8_t marker, uint64_t& at, uint64_t& n) const {
    n = marker & 0x0F;
    if (n != 0x0F) return true;
    if (at >= tableOffset_) return false;
    const uint8_t intMarker = bytes_[at];
    if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) return false;
    const size_t width = size_t{1} << (intMarker & 0x0F);
    if (width > tableOffset_ - at - 1) return false;
    n = BigEndian(bytes_ + at + 1, width);
    at += 1 + width;
    return true;
  }

  const uint8_t* bytes_;
  size_t size_;
  uint8_t offsetSize_ = 0;
  uint8_t refSize_ = 0;
  uint64_t root_ = 0;
  uint64_t tableOffset_ = 0;
  std::vector<uint64_t> offsets_;
};

// Walks the object graph from the root with an explicit stack: refuses cycles, nesting deeper
// than the limit, dictionaries with more keys than the limit, keys that are not strings, strings
// holding a NUL, and graphs whose shared objects would expand into more nodes than the limit.
bool BinaryWithinLimits(const uint8_t* bytes, size_t size) {
  BinaryTable table(bytes, size);
  if (!table.Read()) return false;
  enum : uint8_t { kUnseen, kOpen, kDone };
  std::vector<uint8_t> state(table.Count(), kUnseen);
  std::vector<uint32_t> height(table.Count(), 0);
  std::vector<uint64_t> nodes(table.Count(), 0);
  struct Frame {
    uint64_t object;
    std::vector<uint64_t> children;
    size_t next = 0;
    uint32_t height = 0;
    uint64_t nodes = 1;
  };
  std::vector<Frame> stack;
  auto open = [&](uint64_t object) {
    Frame frame{object, {}, 0, 0, 1};
    uint64_t keyCount = 0;
    if (table.IsUnreadableString(object)) return false;
    if (!table.Children(object, frame.children, keyCount)) return false;
    if (keyCount > kMaxPropertyListKeys) return false;
    for (uint64_t i = 0; i < keyCount; ++i) {
      if (!table.IsString(frame.children[i])) return false;
    }
    state[object] = kOpen;
    stack.push_back(std::move(frame));
    return static_cast<int>(stack.size()) <= kMaxPropertyListDepth;
  };
  if (!open(table.Root())) return false;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.children.size()) {
      const uint64_t child = top.children[top.next++];
      if (state[child] == kOpen) return false;  // a cycle
      if (state[child] == kUnseen) {
        if (!open(child)) return false;
        continue;
      }
      top.height = std::max(top.height, height[child] + 1);
      top.nodes += nodes[child];
      if (top.nodes > kMaxPropertyListNodes) return false;
      continue;
    }
    const Frame done = std::move(top);
    stack.pop_back();
    state[done.object] = kDone;
    height[done.object] = done.height;
    nodes[done.object] = done.nodes;
    if (done.height >= static_cast<uint32_t>(kMaxPropertyListDepth)) return false;
    if (!stack.empty()) {
      Frame& parent = stack.back();
      parent.height = std::max(parent.height, done.height + 1);
      parent.nodes += done.nodes;
      if (parent.nodes > kMaxPropertyListNodes) return false;
    }
  }
  return true;
}

// The name of the tag that starts at `at` (just past its '<') and ends before `close`.
std::string_view TagName(const char* at, const char* close) {
  const char* end = at;
  while (end < close && *end != '/' && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n')
    ++end;
  return std::string_view(at, static_cast<size_t>(end - at));
}

// The element depth of an XML document, and the keys of each dictionary, counted in one pass.
// Comments, processing instructions, declarations and CDATA sections are skipped; quoted
// attribute values may hold '>'.
bool XmlWithinLimits(const char* text, size_t size) {
  // XML has no NUL character; the library would cut a key at one.
  if (std::memchr(text, '\0', size) != nullptr) return false;
  const char* const end = text + size;
  auto skipPast = [&](const char* at, const char* terminator) -> const char* {
    const size_t length = std::strlen(terminator);
    for (; at + length <= end; ++at) {
      if (std::memcmp(at, terminator, length) == 0) return at + length;
    }
    return nullptr;
  };
  auto startsWith = [&](const char* at, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return static_cast<size_t>(end - at) >= length && std::memcmp(at, prefix, length) == 0;
  };
  int depth = 0;
  // For each open element by its depth: the keys counted in it when it is a <dict>, -1 otherwise.
  // Depth 0 stands for the document itself.
  std::vector<int64_t> keys(kMaxPropertyListDepth + 1, -1);
  const char* at = text;
  while ((at = static_cast<const char*>(std::memchr(at, '<', static_cast<size_t>(end - at))))) {
    if (startsWith(at, "<!--")) {
      at = skipPast(at + 4, "-->");
    } else if (startsWith(at, "<![CDATA[")) {
      at = skipPast(at + 9, "]]>");
    } else if (startsWith(at, "<?")) {
      at = skipPast(at + 2, "?>");
    } else if (startsWith(at, "<!") || startsWith(at, "</")) {
      if (at[1] == '/') --depth;
      at = skipPast(at + 2, ">");
    } else {
      // An opening tag: find its end outside quotes, and see whether it closes itself.
      char quote = 0;
      const char* close = at + 1;
      for (; close < end; ++close) {
        if (quote != 0) {
          if (*close == quote) quote = 0;
        } else if (*close == '"' || *close == '\'') {
          quote = *close;
        } else if (*close == '>') {
          break;
        }
      }
      if (close >= end) return false;
      const std::string_view name = TagName(at + 1, close);
      if (depth >= 0 && keys[depth] >= 0 && name == "key" &&
          ++keys[depth] > static_cast<int64_t>(kMaxPropertyListKeys))
        return false;
      if (close[-1] != '/') {
        if (++depth > kMaxPropertyListDepth) return false;
        if (depth >= 0) keys[depth] = name == "dict" ? 0 : -1;
      }
      at = close + 1;
    }
    if (at == nullptr) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// From the library's nodes to platform objects.

struct NodeFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<std::remove_pointer_t<plist_t>, NodeFree>;

struct CFree {
  void operator()(void* memory) const { std::free(memory); }
};

using Owned = Holder<CFTypeRef>;

CFTypeRef Convert(plist_t node, int depth);

CFStringRef ConvertString(const char* utf8, uint64_t length) {
  if (utf8 == nullptr || length > kMaxPropertyListBytes) return nullptr;
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8),
                                 static_cast<CFIndex>(length), kCFStringEncodingUTF8, false);
}

// Walked with the library's iterator, which steps to the next sibling: fetching the elements by
// index would walk the list from the start for each of them.
CFTypeRef ConvertArray(plist_t node, int depth) {
  plist_array_iter iter = nullptr;
  plist_array_new_iter(node, &iter);
  if (iter == nullptr) return nullptr;
  const std::unique_ptr<void, CFree> iterMemory(iter);
  std::vector<Owned> held;
  std::vector<const void*> values;
  for (;;) {
    plist_t item = nullptr;
    plist_array_next_item(node, iter, &item);
    if (item == nullptr) break;
    Owned value = Owned::Adopt(Convert(item, depth + 1));
    if (!value) continue;
    values.push_back(value.Get());
    held.push_back(std::move(value));
  }
  return CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()),
                       &kCFTypeArrayCallBacks);
}

// A key given twice keeps its first stored key and its last value; nothing is lost or leaked. The
// iterator steps from one pair to the next, as the array's does.
CFTypeRef ConvertDictionary(plist_t node, int depth) {
  std::vector<Owned> held;
  std::vector<const void*> keys;
  std::vector<const void*> values;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  if (iter == nullptr) return nullptr;
  const std::unique_ptr<void, CFree> iterMemory(iter);
  for (;;) {
    char* rawKey = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iter, &rawKey, &item);
    const std::unique_ptr<char, CFree> keyText(rawKey);
    if (rawKey == nullptr) break;
    Owned key = Owned::Adopt(ConvertString(rawKey, std::strlen(rawKey)));
    Owned value = Owned::Adopt(item != nullptr ? Convert(item, depth + 1) : nullptr);
    if (!key || !value) continue;
    keys.push_back(key.Get());
    values.push_back(value.Get());
    held.push_back(std::move(key));
    held.push_back(std::move(value));
  }
  return CFDictionaryCreate(nullptr, keys.data(), values.data(), static_cast<CFIndex>(keys.size()),
                            &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

CFTypeRef Convert(plist_t node, int depth) {
  if (node == nullptr || depth > kMaxPropertyListDepth) return nullptr;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      // Taken with its length: a string may hold a NUL, and the platform's strings keep it.
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return ConvertString(text, length);
    }
    case PLIST_BOOLEAN: {
      // One of the two shared Boolean objects, never a Boolean of its own.
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return CFRetain(value != 0 ? kCFBooleanTrue : kCFBooleanFalse);
    }
    case PLIST_UINT: {
      // The library keeps integers in 64 bits, negative ones in two's complement.
      uint64_t bits = 0;
      plist_get_uint_val(node, &bits);
      const auto value = static_cast<int64_t>(bits);
      return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
    }
    case PLIST_REAL: {
      double value = 0.0;
      plist_get_real_val(node, &value);
      return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
    }
    case PLIST_DATE: {
      // Seconds since 2001-01-01, the platform's reference date too.
      int32_t seconds = 0;
      int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      return CFDateCreate(nullptr, seconds + microseconds / 1e6);
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      if (bytes == nullptr && length > 0) return nullptr;
      if (length > kMaxPropertyListBytes) return nullptr;
      return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes),
                          static_cast<CFIndex>(length));
    }
    case PLIST_ARRAY:
      return ConvertArray(node, depth);
    case PLIST_DICT:
      return ConvertDictionary(node, depth);
    default:
      return nullptr;
  }
}

bool IsBinary(const char* bytes, size_t size) {
  return size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0;
}

// The length of a UTF-8 byte-order mark at the start: 3 or 0.
size_t ByteOrderMarkLength(const char* bytes, size_t size) {
  return size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

bool IsXml(const char* bytes, size_t size) {
  size_t at = ByteOrderMarkLength(bytes, size);
  while (at < size &&
         (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) {
    ++at;
  }
  return at < size && bytes[at] == '<';
}

void MakePermanent(CFTypeRef object, int depth) {
  if (object == nullptr || depth > kMaxPropertyListDepth) return;
  MarkPermanent(const_cast<Object*>(AsObject(object)));
  const CFTypeID type = CFGetTypeID(object);
  if (type == kArrayTypeID) {
    auto array = static_cast<CFArrayRef>(object);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
      MakePermanent(CFArrayGetValueAtIndex(array, i), depth + 1);
    }
  } else if (type == kDictionaryTypeID) {
    auto dictionary = static_cast<CFDictionaryRef>(object);
    const auto count = static_cast<size_t>(CFDictionaryGetCount(dictionary));
    std::vector<const void*> keys(count), values(count);
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    for (size_t i = 0; i < count; ++i) {
      MakePermanent(keys[i], depth + 1);
      MakePermanent(values[i], depth + 1);
    }
  }
}

}  // namespace

CFTypeRef CreatePropertyList(const void* bytes, size_t size) {
  if (bytes == nullptr || size == 0 || size > kMaxPropertyListBytes) return nullptr;
  const auto* text = static_cast<const char*>(bytes);
  plist_t root = nullptr;
  if (IsBinary(text, size)) {
    if (!BinaryWithinLimits(static_cast<const uint8_t*>(bytes), size)) return nullptr;
    plist_from_bin(text, static_cast<uint32_t>(size), &root);
  } else if (IsXml(text, size)) {
    // Editors may start the file with a byte-order mark, which the library does not take.
    const size_t mark = ByteOrderMarkLength(text, size);
    text += mark;
    size -= mark;
    if (!XmlWithinLimits(text, size)) return nullptr;
    plist_from_xml(text, static_cast<uint32_t>(size), &root);
  }
  const Node node(root);
  return Convert(root, 0);
}

CFTypeRef CreatePropertyListFromFile(const std::string& path) {
  // Non-blocking, so that a FIFO or a device in the file's place cannot stall the caller.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  std::vector<char> data;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      static_cast<uint64_t>(status.st_size) <= kMaxPropertyListBytes) {
    // Room for the size fstat gave and one byte more, so that the end is seen in one pass. A
    // file that grew since is read on, up to one byte more than allowed, which is then refused.
    constexpr size_t kMost = kMaxPropertyListBytes + 1;
    data.resize(static_cast<size_t>(status.st_size) + 1);
    size_t filled = 0;
    for (;;) {
      if (filled == data.size()) {
        if (data.size() == kMost) break;
        data.resize(std::min(data.size() * 2, kMost));
      }
      const ssize_t got = ::read(fd, data.data() + filled, data.size() - filled);
      if (got <= 0) break;
      filled += static_cast<size_t>(got);
    }
    data.resize(filled);
  }
  ::close(fd);
  return CreatePropertyList(data.data(), data.size());
}

void MakePropertyListPermanent(CFTypeRef root) { MakePermanent(root, 0); }

}  // namespace cfp

extern "C" CFTypeRef CFPlatformTestCreatePropertyList(const void* bytes, CFIndex size) {
  if (size < 0) return nullptr;
  return cfp::Guarded([&] { return cfp::CreatePropertyList(bytes, static_cast<size_t>(size)); });
}

extern "C" CFTypeRef CFPlatformTestCreatePropertyListFromFile(const char* path) {
  if (path == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::CreatePropertyListFromFile(path); });
}
