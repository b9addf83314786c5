#include "platform/URLText.h"

#include <uriparser/Uri.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Encodings.h"

namespace cfp::url {
namespace {

// uriparser's structure, given back however parsing ends.
struct ParsedUri {
  UriUriA uri{};
  bool ok = false;

  explicit ParsedUri(std::string_view text) {
    if (text.size() > kMaxTextLength) return;
    const char* errorPos = nullptr;
    ok = uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorPos) ==
         URI_SUCCESS;
  }
  ~ParsedUri() { uriFreeUriMembersA(&uri); }
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;
};

std::optional<std::string> Slice(const UriTextRangeA& range) {
  if (range.first == nullptr) return std::nullopt;
  return std::string(range.first, range.afterLast);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the escape at text[at] ("%XX"); -1 when there is none.
int EscapedByte(std::string_view text, size_t at) {
  if (at + 2 >= text.size() || text[at] != '%') return -1;
  const int high = HexValue(text[at + 1]);
  const int low = HexValue(text[at + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The length of the UTF-8 sequence that `lead` starts; 0 when it starts none.
size_t SequenceLength(int lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::optional<Parts> Parse(std::string_view text) {
  ParsedUri parsed(text);
  if (!parsed.ok) return std::nullopt;
  const UriUriA& uri = parsed.uri;
  const char* const begin = text.data();
  const char* const end = begin + text.size();

  Parts parts;
  parts.scheme = Slice(uri.scheme);
  const char* afterScheme = uri.scheme.first != nullptr ? uri.scheme.afterLast + 1 : begin;
  parts.decomposable = !parts.scheme || (afterScheme < end && *afterScheme == '/');

  // Where the authority and the path end is where the grammar says: neither holds a
  // delimiter that ends it. (uriparser's ranges of empty parts need not point into the text.)
  const std::string_view rest(afterScheme, static_cast<size_t>(end - afterScheme));
  size_t pathBegin = 0;
  if (uri.hostText.first != nullptr) {
    pathBegin = std::min(rest.find_first_of("/?#", 2), rest.size());
    parts.netLocation = std::string(rest.substr(2, pathBegin - 2));
    parts.userInfo = Slice(uri.userInfo);
    parts.host = Slice(uri.hostText);
    parts.port = Slice(uri.portText);
  }
  parts.query = Slice(uri.query);
  parts.fragment = Slice(uri.fragment);
  const size_t pathEnd = std::min(rest.find_first_of("?#", pathBegin), rest.size());
  parts.path = std::string(rest.substr(pathBegin, pathEnd - pathBegin));
  return parts;
}

std::optional<std::string> Resolve(std::string_view base, std::string_view reference) {
  ParsedUri absolute(base);
  ParsedUri relative(reference);
  if (!absolute.ok || !relative.ok) return std::nullopt;
  UriUriA resolved{};
  // Freed however this ends, memory running out included.
  const std::unique_ptr<UriUriA, void (*)(UriUriA*)> freed(&resolved, uriFreeUriMembersA);
  std::optional<std::string> text;
  if (uriAddBaseUriExA(&resolved, &relative.uri, &absolute.uri, URI_RESOLVE_STRICTLY) ==
      URI_SUCCESS) {
    int required = 0;
    if (uriToStringCharsRequiredA(&resolved, &required) == URI_SUCCESS) {
      std::string out(static_cast<size_t>(required) + 1, '\0');
      int written = 0;
      if (uriToStringA(out.data(), &resolved, required + 1, &written) == URI_SUCCESS) {
        out.resize(static_cast<size_t>(required));
        text = std::move(out);
      }
    }
  }
  return text;
}

std::string EscapePath(std::string_view path) {
  std::string escaped;
  bool first = true;
  for (std::string_view segment : Split(path, '/')) {
    if (!first) escaped += '/';
    first = false;
    std::string out(segment.size() * 3 + 1, '\0');
    const char* last = uriEscapeExA(segment.data(), segment.data() + segment.size(), out.data(),
                                    URI_FALSE, URI_FALSE);
    escaped.append(out.data(), static_cast<size_t>(last - out.data()));
  }
  return escaped;
}

std::optional<std::string> UnescapePathBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int byte = EscapedByte(text, i);
    if (byte <= 0 || byte == '/') return std::nullopt;
    out += static_cast<char>(byte);
    i += 2;
  }
  return out;
}

std::optional<std::string> UnescapeText(std::string_view text, std::u16string_view leaveEscaped) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '%') {
      out += text[i++];
      continue;
    }
    // One character: its lead escape and the escapes of its continuation bytes.
    const size_t length = SequenceLength(EscapedByte(text, i));
    if (length == 0) return std::nullopt;
    std::string bytes;
    for (size_t k = 0; k < length; ++k) {
      const int byte = EscapedByte(text, i + 3 * k);
      if (byte < 0 || (k > 0 && (byte & 0xC0) != 0x80)) return std::nullopt;
      bytes += static_cast<char>(byte);
    }
    std::optional<std::u16string> character =
        Decode(reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()),
               kCFStringEncodingUTF8, false);
    if (!character || character->empty()) return std::nullopt;
    const bool keep = leaveEscaped.find(*character) != std::u16string_view::npos;
    out += keep ? std::string(text.substr(i, 3 * length)) : bytes;
    i += 3 * length;
  }
  return out;
}

std::optional<std::string> HFSToPOSIX(std::string_view hfs) {
  if (hfs.empty()) return std::nullopt;
  const bool relative = hfs.front() == ':';
  std::vector<std::string_view> components = Split(relative ? hfs.substr(1) : hfs, ':');
  if (!relative) components.erase(components.begin());  // the volume: the root
  // A trailing ":" marks a folder; it leaves an empty last component that climbs nowhere.
  const bool folder = !components.empty() && components.back().empty();
  if (folder) components.pop_back();

  // Each other empty component climbs one folder, resolved here in the text: a ".." left to the
  // kernel would follow a symbolic link first, or fail on a missing folder. Above the root there
  // is only the root; above a relative path's start, "..".
  std::vector<std::string_view> names;
  size_t climbs = 0;
  for (std::string_view component : components) {
    if (!component.empty()) {
      names.push_back(component);
    } else if (!names.empty()) {
      names.pop_back();
    } else if (relative) {
      ++climbs;
    }
  }

  std::string posix(relative ? 0 : 1, '/');
  for (size_t i = 0; i < climbs; ++i) posix += i > 0 ? "/.." : "..";
  for (std::string_view name : names) {
    if (!posix.empty() && posix.back() != '/') posix += '/';
    for (char c : name) posix += c == '/' ? ':' : c;
  }
  if (posix.empty()) posix += '.';
  if (folder && posix.back() != '/') posix += '/';
  return posix;
}

}  // namespace cfp::url
