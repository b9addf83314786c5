#include "platform/PropertyList.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/Boundary.h"
#include "platform/CFPlatformTesting.h"
#include "platform/Encodings.h"
#include "platform/Runtime.h"
#include "platform/StringObject.h"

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
// `treeNodes` is then the number of nodes the library makes: shared objects are copied.
bool BinaryWithinLimits(const uint8_t* bytes, size_t size, uint64_t& treeNodes) {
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
  treeNodes = nodes[table.Root()];
  return true;
}

// The XML checks, made in one pass over the markup as strictly as the library reads it or more:
// what the scan does not understand is refused, so that it never reads a tag the library does not
// see, or misses one the library sees. It bounds the nesting (the <plist> element around the list
// is no level of it, as a binary list has none), the elements, the key tags of each dictionary and
// the work the library's reader spends on keys given again (see kMaxRepeatedKeyWork).
class XmlScan {
 public:
  XmlScan(const char* text, size_t size) : at_(text), end_(text + size) {}

  bool Run() {
    // XML has no NUL character; the library would cut a key at one.
    if (std::memchr(at_, '\0', static_cast<size_t>(end_ - at_)) != nullptr) return false;
    while (
        (at_ = static_cast<const char*>(std::memchr(at_, '<', static_cast<size_t>(end_ - at_))))) {
      if (!Markup()) return false;
    }
    return open_.empty();
  }

  // The library's nodes for the list: one per element below <plist>.
  uint64_t Nodes() const { return nodes_; }

 private:
  struct Element {
    std::string_view name;
    // For a dictionary: its key tags so far, and its distinct keys.
    uint64_t keyTags = 0;
    std::unordered_set<std::string_view> keys;
  };

  bool StartsWith(const char* at, std::string_view prefix) const {
    return static_cast<size_t>(end_ - at) >= prefix.size() &&
           std::memcmp(at, prefix.data(), prefix.size()) == 0;
  }

  // Just past the first `terminator` at or after `from`; NULL when there is none.
  const char* Past(const char* from, std::string_view terminator) const {
    const std::string_view rest(from, static_cast<size_t>(end_ - from));
    const size_t found = rest.find(terminator);
    return found == std::string_view::npos ? nullptr : from + found + terminator.size();
  }

  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
  }
  static bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }

  std::string_view Name(const char*& at) const {
    const char* start = at;
    if (at < end_ && IsNameStart(*at)) {
      while (at < end_ && IsNameChar(*at)) ++at;
    }
    return std::string_view(start, static_cast<size_t>(at - start));
  }

  // A comment, a CDATA section or a processing instruction at at_; at_ just past it. Comments
  // whose end a reader might find elsewhere ("<!-->", "<!--->", "--" inside) are refused.
  bool Skipped(bool& skipped) {
    skipped = true;
    if (StartsWith(at_, "<!--")) {
      const char* body = at_ + 4;
      if (body < end_ && (*body == '>' || (*body == '-' && !StartsWith(body, "-->")))) return false;
      const char* dashes = Past(body, "--");
      if (dashes == nullptr || dashes >= end_ || *dashes != '>') return false;
      at_ = dashes + 1;
      return true;
    }
    if (StartsWith(at_, "<![CDATA[")) return (at_ = Past(at_ + 9, "]]>")) != nullptr;
    if (StartsWith(at_, "<?")) {
      const char* target = at_ + 2;
      if (Name(target).empty()) return false;
      return (at_ = Past(target, "?>")) != nullptr;
    }
    skipped = false;
    return true;
  }

  bool Markup() {
    bool skipped = false;
    if (!Skipped(skipped)) return false;
    if (skipped) return true;
    if (StartsWith(at_, "<!DOCTYPE")) {
      // Only the plain form: an internal subset could declare entities the scan does not know.
      const char* close =
          static_cast<const char*>(std::memchr(at_, '>', static_cast<size_t>(end_ - at_)));
      if (close == nullptr || !open_.empty() || sawRoot_) return false;
      const std::string_view declaration(at_, static_cast<size_t>(close - at_));
      if (declaration.find_first_of("[<", 1) != std::string_view::npos) return false;
      at_ = close + 1;
      return true;
    }
    if (StartsWith(at_, "</")) return Close();
    return Open();
  }

  // "</name>", exactly, closing the innermost open element.
  bool Close() {
    const char* at = at_ + 2;
    const std::string_view name = Name(at);
    if (open_.empty() || name != open_.back().name || at >= end_ || *at != '>') return false;
    open_.pop_back();
    at_ = at + 1;
    return true;
  }

  // "<name", attributes each after white space ("name='value'" or with double quotes), optional
  // white space, then ">" or "/>".
  bool Open() {
    const char* at = at_ + 1;
    const std::string_view name = Name(at);
    if (name.empty()) return false;
    for (;;) {
      const char* attribute = at;
      while (at < end_ && IsSpace(*at)) ++at;
      if (at < end_ && (*at == '>' || *at == '/')) break;
      if (at == attribute || Name(at).empty()) return false;
      while (at < end_ && IsSpace(*at)) ++at;
      if (at >= end_ || *at++ != '=') return false;
      while (at < end_ && IsSpace(*at)) ++at;
      if (at >= end_ || (*at != '"' && *at != '\'')) return false;
      const char quote = *at++;
      const char* close =
          static_cast<const char*>(std::memchr(at, quote, static_cast<size_t>(end_ - at)));
      if (close == nullptr || std::memchr(at, '<', static_cast<size_t>(close - at)) != nullptr)
        return false;
      at = close + 1;
    }
    const bool empty = *at == '/';
    if (empty && (at + 1 >= end_ || at[1] != '>')) return false;
    at_ = at + (empty ? 2 : 1);
    return Start(name, empty);
  }

  bool Start(std::string_view name, bool empty) {
    // One root element: what might follow it is not read the same way by every reader.
    if (open_.empty() && sawRoot_) return false;
    // The <plist> element around the list is no level of it.
    const bool wrapper = !sawRoot_ && name == "plist";
    sawRoot_ = true;
    if (wrapper) {
      wrapped_ = true;
    } else {
      ++nodes_;
      const size_t levels = open_.size() + 1 - (wrapped_ ? 1 : 0);
      if (levels > static_cast<size_t>(kMaxPropertyListDepth)) return false;
      if (name == "key" && !open_.empty() && open_.back().name == "dict") {
        std::string_view key;
        if (!empty && !KeyText(key)) return false;
        return Key(open_.back(), key);
      }
    }
    if (!empty) open_.push_back(Element{name, 0, {}});
    return true;
  }

  // Counts a key of `dictionary`. The library's reader looks a key given again up among the
  // dictionary's keys from the first on: charged as a walk over all of them.
  bool Key(Element& dictionary, std::string_view key) {
    if (++dictionary.keyTags > kMaxPropertyListKeys) return false;
    if (dictionary.keys.insert(key).second) return true;
    repeatedKeyWork_ += dictionary.keys.size();
    return repeatedKeyWork_ <= kMaxRepeatedKeyWork;
  }

  // The text of a key element whose start tag ended at at_, as the library reads it: comments
  // left out, CDATA sections as they stand, character references replaced. Any other markup, and
  // any '&' that starts no reference the scan knows, is refused. at_ ends past "</key>".
  bool KeyText(std::string_view& key) {
    const char* close = Past(at_, "</key>");
    if (close == nullptr) return false;
    const char* const textEnd = close - 6;
    const std::string_view raw(at_, static_cast<size_t>(textEnd - at_));
    if (raw.find_first_of("<&") == std::string_view::npos) {
      key = raw;
      at_ = close;
      return true;
    }
    std::string& text = decoded_.emplace_back();
    const char* at = at_;
    while (at < textEnd) {
      if (*at == '<') {
        // Only comments and CDATA sections; the first "</key>" must not fall inside one.
        const bool cdata = StartsWith(at, "<![CDATA[");
        if (!cdata && !StartsWith(at, "<!--")) return false;
        at_ = at;
        bool skipped = false;
        if (!Skipped(skipped) || at_ > textEnd) return false;
        if (cdata) text.append(at + 9, at_ - 3);
        at = at_;
      } else if (*at == '&') {
        if (!Reference(at, textEnd, text)) return false;
      } else {
        text.push_back(*at++);
      }
    }
    key = text;
    at_ = close;
    return true;
  }

  // One character reference at `at`, appended to `text` as UTF-8.
  static bool Reference(const char*& at, const char* end, std::string& text) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    const std::string_view rest(at, static_cast<size_t>(end - at));
    for (const auto& [name, character] : kNamed) {
      if (rest.starts_with(name)) {
        text.push_back(character);
        at += name.size();
        return true;
      }
    }
    const bool hex = rest.starts_with("&#x");
    if (!hex && !rest.starts_with("&#")) return false;
    size_t i = hex ? 3 : 2;
    uint32_t code = 0;
    const size_t firstDigit = i;
    for (; i < rest.size() && i - firstDigit < 8; ++i) {
      const char c = rest[i];
      int digit = -1;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      if (digit < 0) break;
      code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    if (i == firstDigit || i >= rest.size() || rest[i] != ';') return false;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code < 0x80) {
      text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      text.push_back(static_cast<char>(0xC0 | (code >> 6)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | (code >> 12)));
      text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | (code >> 18)));
      text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    at += i + 1;
    return true;
  }

  const char* at_;
  const char* const end_;
  std::vector<Element> open_;
  std::deque<std::string> decoded_;  // keys with references; the keys' sets point into them
  bool sawRoot_ = false;
  bool wrapped_ = false;
  uint64_t nodes_ = 0;
  uint64_t repeatedKeyWork_ = 0;
};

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

// A read gives the whole list or fails: an object that memory did not suffice to make ends the
// read, where leaving it out would give a list that silently lacks it. The platform's
// functions answer NULL for that; only the values it does not carry are left out on purpose.
CFTypeRef Made(CFTypeRef object) {
  if (object == nullptr) throw std::bad_alloc();
  return object;
}

CFTypeRef Convert(plist_t node, int depth);

// NULL when the text is not UTF-8 (left out, with its key); throws when memory runs out.
CFStringRef ConvertString(const char* utf8, uint64_t length) {
  if (utf8 == nullptr || length > kMaxPropertyListBytes) return nullptr;
  std::optional<std::u16string> text =
      Decode(reinterpret_cast<const UInt8*>(utf8), static_cast<CFIndex>(length),
             kCFStringEncodingUTF8, false);
  return text ? NewString(std::move(*text)) : nullptr;
}

// Walked with the library's iterator, which steps to the next sibling: fetching the elements by
// index would walk the list from the start for each of them.
CFTypeRef ConvertArray(plist_t node, int depth) {
  plist_array_iter iter = nullptr;
  plist_array_new_iter(node, &iter);
  if (iter == nullptr) throw std::bad_alloc();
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
  return Made(CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()),
                            &kCFTypeArrayCallBacks));
}

// A key given twice keeps its first stored key and its last value; nothing is lost or leaked. The
// iterator steps from one pair to the next, as the array's does.
CFTypeRef ConvertDictionary(plist_t node, int depth) {
  std::vector<Owned> held;
  std::vector<const void*> keys;
  std::vector<const void*> values;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  if (iter == nullptr) throw std::bad_alloc();
  const std::unique_ptr<void, CFree> iterMemory(iter);
  for (;;) {
    char* rawKey = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iter, &rawKey, &item);
    const std::unique_ptr<char, CFree> keyText(rawKey);
    if (item == nullptr) break;
    // The library copies the key for the caller: no key beside a value is that copy failing.
    if (rawKey == nullptr) throw std::bad_alloc();
    Owned key = Owned::Adopt(ConvertString(rawKey, std::strlen(rawKey)));
    if (!key) continue;
    Owned value = Owned::Adopt(Convert(item, depth + 1));
    if (!value) continue;
    keys.push_back(key.Get());
    values.push_back(value.Get());
    held.push_back(std::move(key));
    held.push_back(std::move(value));
  }
  return Made(CFDictionaryCreate(nullptr, keys.data(), values.data(),
                                 static_cast<CFIndex>(keys.size()), &kCFTypeDictionaryKeyCallBacks,
                                 &kCFTypeDictionaryValueCallBacks));
}

// The value of a node; NULL for a value the platform does not carry (a string that is not UTF-8,
// the library's own types such as UIDs), which is left out of its container.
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
      return Made(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
    }
    case PLIST_REAL: {
      double value = 0.0;
      plist_get_real_val(node, &value);
      return Made(CFNumberCreate(nullptr, kCFNumberFloat64Type, &value));
    }
    case PLIST_DATE: {
      // Seconds since 2001-01-01, the platform's reference date too.
      int32_t seconds = 0;
      int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      return Made(CFDateCreate(nullptr, seconds + microseconds / 1e6));
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      if (bytes == nullptr && length > 0) return nullptr;
      if (length > kMaxPropertyListBytes) return nullptr;
      return Made(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes),
                               static_cast<CFIndex>(length)));
    }
    case PLIST_ARRAY:
      return ConvertArray(node, depth);
    case PLIST_DICT:
      return ConvertDictionary(node, depth);
    default:
      return nullptr;
  }
}

// The library's readers end the process when an allocation fails inside them. So the memory a read
// needs is asked for, and given back at once, before the reader runs: when it is not there, the
// read fails as any other read that memory does not suffice for. An estimate per node, measured
// with the library's readers and the conversion (about 100 to 130 bytes a node for the library's
// tree, somewhat less for the platform's objects), with room to spare, and the bytes once more for
// the text the nodes copy. A failure it cannot foresee (memory taken by another thread meanwhile)
// still ends the process inside the library.
constexpr uint64_t kReadBytesPerNode = 320;

void EnsureMemoryForRead(uint64_t nodes, size_t size) {
  void* block = std::malloc(nodes * kReadBytesPerNode + size);
  if (block == nullptr) throw std::bad_alloc();
  std::free(block);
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

void Gather(CFTypeRef object, int depth, std::vector<CFTypeRef>& objects) {
  if (object == nullptr || depth > kMaxPropertyListDepth) return;
  objects.push_back(object);
  const CFTypeID type = CFGetTypeID(object);
  if (type == kArrayTypeID) {
    auto array = static_cast<CFArrayRef>(object);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
      Gather(CFArrayGetValueAtIndex(array, i), depth + 1, objects);
    }
  } else if (type == kDictionaryTypeID) {
    auto dictionary = static_cast<CFDictionaryRef>(object);
    const auto count = static_cast<size_t>(CFDictionaryGetCount(dictionary));
    std::vector<const void*> keys(count), values(count);
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    for (size_t i = 0; i < count; ++i) {
      Gather(keys[i], depth + 1, objects);
      Gather(values[i], depth + 1, objects);
    }
  }
}

}  // namespace

std::optional<CheckedPropertyList> CheckPropertyList(const void* bytes, size_t size) {
  if (bytes == nullptr || size == 0 || size > kMaxPropertyListBytes) return std::nullopt;
  const auto* text = static_cast<const char*>(bytes);
  if (IsBinary(text, size)) {
    uint64_t nodes = 0;
    if (!BinaryWithinLimits(static_cast<const uint8_t*>(bytes), size, nodes)) return std::nullopt;
    return CheckedPropertyList{text, size, true, nodes};
  }
  if (!IsXml(text, size)) return std::nullopt;
  // Editors may start the file with a byte-order mark, which the library does not take.
  const size_t mark = ByteOrderMarkLength(text, size);
  XmlScan scan(text + mark, size - mark);
  if (!scan.Run()) return std::nullopt;
  return CheckedPropertyList{text + mark, size - mark, false, scan.Nodes()};
}

void* ReadCheckedPropertyList(const CheckedPropertyList& checked) {
  EnsureMemoryForRead(checked.nodes, checked.size);
  plist_t root = nullptr;
  const auto length = static_cast<uint32_t>(checked.size);
  if (checked.binary) {
    plist_from_bin(checked.text, length, &root);
  } else {
    plist_from_xml(checked.text, length, &root);
  }
  return root;
}

CFTypeRef CreatePropertyList(const void* bytes, size_t size) {
  const std::optional<CheckedPropertyList> checked = CheckPropertyList(bytes, size);
  if (!checked) return nullptr;
  const Node root(ReadCheckedPropertyList(*checked));
  return Convert(root.get(), 0);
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

// Every object is found before any is marked: should memory run out on the way, none is
// permanent, and the list is freed whole by whoever holds it.
void MakePropertyListPermanent(CFTypeRef root) {
  std::vector<CFTypeRef> objects;
  Gather(root, 0, objects);
  for (CFTypeRef object : objects) MarkPermanent(const_cast<Object*>(AsObject(object)));
}

}  // namespace cfp

extern "C" CFTypeRef CFPlatformTestCreatePropertyList(const void* bytes, CFIndex size) {
  if (size < 0) return nullptr;
  return cfp::Guarded([&] { return cfp::CreatePropertyList(bytes, static_cast<size_t>(size)); });
}

extern "C" CFTypeRef CFPlatformTestCreatePropertyListFromFile(const char* path) {
  if (path == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::CreatePropertyListFromFile(path); });
}
