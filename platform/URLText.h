// URL text for the URL type: taking references apart and resolving them (RFC 3986, through
// liburiparser), percent escapes, and file-system paths as URL text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cfp::url {

// The components of a valid URL reference, as they stand in its text (still escaped). A
// component the text lacks is empty; an empty one that is there ("http://h?") is "".
struct Parts {
  std::optional<std::string> scheme;
  std::optional<std::string> netLocation;  // the authority: everything between "//" and the path
  std::optional<std::string> userInfo;
  std::optional<std::string> host;  // an IP literal without its brackets
  std::optional<std::string> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  // The text after the scheme starts with "/" (or there is no scheme): the URL has the
  // hierarchical parts (net location, path, query) at all.
  bool decomposable = true;
};

// The longest URL text taken: the parser is recursive descent, and no input may decide how deep
// it goes.
inline constexpr size_t kMaxTextLength = size_t{8} << 20;

// The parts of `text`; nothing when it is not a URL reference or longer than kMaxTextLength.
std::optional<Parts> Parse(std::string_view text);

// `reference` resolved against the absolute URL `base`; nothing when either is not valid (or too
// long) or `base` has no scheme.
std::optional<std::string> Resolve(std::string_view base, std::string_view reference);

// A path with each segment percent-escaped (everything but letters, digits and "-._~"); the
// slashes stay.
std::string EscapePath(std::string_view path);

// Every escape decoded to its byte. Nothing when an escape is malformed, or when it stands for
// a zero byte or a slash (which no file name holds: such a path would name another file).
std::optional<std::string> UnescapePathBytes(std::string_view text);

// Escapes decoded as UTF-8 text, except those of characters in `leaveEscaped` (UTF-16), which
// stay as they are. Nothing when an escape is malformed or the decoded bytes are not UTF-8.
std::optional<std::string> UnescapeText(std::string_view text, std::u16string_view leaveEscaped);

// An HFS path ("Volume:Folder:File", ":Relative:File") as a POSIX path. The volume is the root
// of the file system: this system has one root, and its volumes are mounted inside it. An empty
// component (from "::") climbs one folder, resolved in the text ("Disk:a:b::c" is "/a/c"; above
// the root is the root, above a relative path's start ".."); a "/" in a name is the HFS spelling
// of ":".
std::optional<std::string> HFSToPOSIX(std::string_view hfs);

}  // namespace cfp::url
