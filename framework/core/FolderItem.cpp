/*
 * Turns paths and file URLs into FolderItem objects and back, using uriparser to escape path
 * segments for URLPath and to parse a "file:" URL before its path is unescaped. A FolderItem holds
 * only its path text; Exists, Directory, Name and Parent ask std::filesystem again on each call.
 * Child and Parent build new items rather than changing this one. GetFolderItem chooses between
 * taking text as a native path and parsing it as a URL, and the resources folder is found from the
 * running executable's link.
 */
#include "framework/core/FolderItem.h"

#include <unistd.h>
#include <uriparser/Uri.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fw {

namespace {

// Each segment escaped but for letters, digits and "-._~"; the slashes stay.
std::string EscapePath(const std::string& path) {
  std::string escaped;
  size_t start = 0;
  // Example: "/a b/c" splits into "", "a b" and "c", giving "/a%20b/c"; the empty first segment
  // keeps the leading slash.
  for (;;) {
    const size_t end = std::min(path.find('/', start), path.size());
    // Each byte escapes to at most three characters, plus room for the terminating zero the
    // escaper writes; the returned pointer marks that zero, so its distance from the start is the
    // escaped length.
    std::string out((end - start) * 3 + 1, '\0');
    const char* last =
        uriEscapeExA(path.data() + start, path.data() + end, out.data(), URI_FALSE, URI_FALSE);
    escaped.append(out.data(), static_cast<size_t>(last - out.data()));
    if (end == path.size()) return escaped;
    escaped += '/';
    start = end + 1;
  }
}

// -1 marks anything that is not a hex digit, which UnescapePath then rejects.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path's escapes decoded; nothing for one that stands for a zero byte or a slash, which no
// file name holds (the path would name another file).
std::optional<std::string> UnescapePath(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two more characters after it; with fewer, decoding gives nothing.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    // Computed before the checks but used only once both digits are valid; "%00" and "%2F" are
    // refused.
    const int byte = high * 16 + low;
    if (high < 0 || low < 0 || byte == 0 || byte == '/') return std::nullopt;
    out += static_cast<char>(byte);
    i += 2;
  }
  return out;
}

// `lower` must already be lower case, because only `text` is folded.
bool IsIgnoringCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::string_view Range(const UriTextRangeA& range) {
  // A component uriparser did not find has a null start and reads as empty.
  if (range.first == nullptr) return {};
  return std::string_view(range.first, static_cast<size_t>(range.afterLast - range.first));
}

// The local path of a "file:" URL; nothing for any other URL or text.
std::optional<std::string> LocalPathOf(const std::string& text) {
  UriUriA uri{};
  const char* errorPos = nullptr;
  std::optional<std::string> path;
  const bool parsed =
      uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorPos) == URI_SUCCESS;
  const std::string_view host = Range(uri.hostText);
  if (parsed && IsIgnoringCase(Range(uri.scheme), "file") &&
      (host.empty() || IsIgnoringCase(host, "localhost"))) {
    // The path runs from the first "/" after "file:" (and the authority) to the query.
    const std::string_view rest(text.data() + 5, text.size() - 5);
    const size_t begin = uri.hostText.first != nullptr ? rest.find_first_of("/?#", 2) : 0;
    // Clamping begin keeps find in range when no path start was found; begin is then not below
    // end, and nothing is returned.
    const size_t end =
        std::min(rest.find_first_of("?#", std::min(begin, rest.size())), rest.size());
    // Only a path that starts with "/" is taken; one that starts with a query or fragment gives
    // nothing.
    if (begin < end && rest[begin] == '/') path = UnescapePath(rest.substr(begin, end - begin));
  }
  // The parsed members are freed whether or not parsing succeeded.
  uriFreeUriMembersA(&uri);
  return path;
}

}  // namespace

FolderItem::FolderItem(std::string nativePath) : path_(std::move(nativePath)) {}

std::shared_ptr<FolderItem> FolderItem::Child(const std::string& name) const {
  // Rejecting "." and ".." keeps the child inside this folder.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return nullptr;
  }
  std::string base = path_;
  // A slash is added only when one is missing, so "/" and "/a/" give "/x" and "/a/x".
  if (base.empty() || base.back() != '/') base += '/';
  return std::make_shared<FolderItem>(base + name);
}

std::shared_ptr<FolderItem> FolderItem::Parent() const {
  std::filesystem::path p(path_);
  // The root is its own parent and a bare name has none; both give nullptr.
  if (!p.has_parent_path() || p.parent_path() == p) return nullptr;
  return std::make_shared<FolderItem>(p.parent_path().string());
}

bool FolderItem::Exists() const {
  // The error_code overload turns a failing query into false instead of an exception.
  std::error_code ec;
  return std::filesystem::exists(path_, ec);
}

bool FolderItem::Directory() const {
  std::error_code ec;
  return std::filesystem::is_directory(path_, ec);
}

std::string FolderItem::Name() const { return std::filesystem::path(path_).filename().string(); }

std::string FolderItem::URLPath() const {
  std::error_code ec;
  std::string path = path_;
  if (path.empty() || path.front() != '/') {
    const std::filesystem::path absolute = std::filesystem::absolute(path_, ec);
    if (!ec) path = absolute.string();
  }
  // If making the path absolute failed, a '/' is still put in front so the URL keeps an absolute
  // form.
  if (path.empty() || path.front() != '/') path.insert(0, 1, '/');
  return "file://" + EscapePath(path);
}

std::shared_ptr<FolderItem> GetFolderItem(const std::string& path, int pathType) {
  if (path.empty()) return nullptr;
  switch (pathType) {
    case kPathTypeAbsolute:
    case kPathTypeShell:
    case kPathTypeNative:
      return std::make_shared<FolderItem>(path);
    case kPathTypeURL: {
      std::optional<std::string> local = LocalPathOf(path);
      return local ? std::make_shared<FolderItem>(*local) : nullptr;
    }
    default:
      return nullptr;
  }
}

std::shared_ptr<FolderItem> GetFolderItem(const std::string& path) {
  // Only a lower-case "file:" prefix is read as a URL here; any other text containing "://" counts
  // as another kind of URL.
  if (path.rfind("file:", 0) == 0) return GetFolderItem(path, kPathTypeURL);
  if (path.find("://") != std::string::npos) return nullptr;
  return GetFolderItem(path, kPathTypeNative);
}

std::shared_ptr<FolderItem> GetApplicationBundleResources() {
  std::error_code ec;
  // The executable's path comes from the /proc link, so the folder is found only where that link
  // exists.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return nullptr;
  std::filesystem::path resources = exe.parent_path() / ".." / "share" / "talvenor";
  if (!std::filesystem::is_directory(resources, ec)) return nullptr;
  // A folder that cannot be listed and entered is as good as none.
  if (access(resources.c_str(), R_OK | X_OK) != 0) return nullptr;
  // The ".." is resolved when possible; otherwise the unresolved path is used.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(resources, ec);
  return std::make_shared<FolderItem>((ec ? resources : canonical).string());
}

}  // namespace fw
