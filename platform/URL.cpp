/*
 * Implements the URL object. Its text is parsed once, when the URL is made, and a relative text is
 * resolved then against its base's absolute form; both forms are stored in the object. Most
 * getters read through ResolvedParts, so scheme, host, port and user info come from the absolute
 * form when there is one. The query string is the exception and comes from the URL's own text.
 * File-system paths go both ways: NewFileURL escapes a path into a file URL, using the working
 * folder as base for relative paths, and FileSystemPath unescapes a file URL's path back.
 */
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "platform/Boundary.h"
#include "platform/Encodings.h"
#include "platform/StringObject.h"
#include "platform/URLText.h"

// A URL is immutable: its text is taken apart, and resolved against its base, once when it is
// made.
struct CFPlatformURL : cfp::Object {
  cfp::Holder<CFStringRef> string;  // the text as given, handed out by CFURLGetString
  cfp::Holder<CFURLRef> base;
  // The UTF-8 bytes of the given text, which equality and hashing compare; they are parsed without
  // any base into parts.
  std::string text;
  cfp::url::Parts parts;
  // The absolute form: the text itself without base; nothing when the base chain never reaches
  // a URL with a scheme.
  std::optional<std::string> absoluteText;
  // Only meaningful while absoluteText is set; ResolvedParts checks that before using it.
  cfp::url::Parts absoluteParts;
};

namespace cfp {
namespace {

// Case folding byte by byte, ASCII only, so "FILE" equals "file".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

const CFPlatformURL* AsURL(CFURLRef url) {
  // Null for a null object or one of another type, so every entry point can be handed any object.
  if (url == nullptr || url->typeID != kURLTypeID) return nullptr;
  return url;
}

// Equal text against equal bases, all the way down the chain.
bool URLsEqual(const Object* a, const Object* b) {
  const auto* left = static_cast<const CFPlatformURL*>(a);
  const auto* right = static_cast<const CFPlatformURL*>(b);
  // Walks both chains in step. Reaching the same object means the rest is shared. If one chain
  // ends first, the loop stops with one side null, and the final check then gives false.
  while (left != nullptr && right != nullptr) {
    if (left == right) return true;
    if (left->text != right->text) return false;
    left = left->base.Get();
    right = right->base.Get();
  }
  return left == right;
}

CFHashCode HashURL(const Object* object) {
  // Hashes only the URL's own text. Equal URLs have equal text, so this agrees with URLsEqual.
  return std::hash<std::string>{}(static_cast<const CFPlatformURL*>(object)->text);
}

// The text, then " -- " and the base's description.
std::u16string DescribeURL(const Object* object) {
  std::u16string description;
  for (auto* url = static_cast<const CFPlatformURL*>(object); url != nullptr;
       url = url->base.Get()) {
    if (!description.empty()) description += u" -- ";
    description += Chars(url->string.Get());
  }
  return description;
}

// Freeing a URL gives back its base; a long chain of bases is freed one after another (see
// Free in Runtime.cpp).
const TypeClass kURLClass{kURLTypeID, "CFURL",     DestroyAs<CFPlatformURL>, URLsEqual,
                          HashURL,    DescribeURL, Holds::kObjects};
PLATFORM_REGISTER_TYPE(kURLClass)

CFURLRef NewURL(std::string text, const CFPlatformURL* base) {
  std::optional<url::Parts> parts = url::Parse(text);
  // A text that does not parse makes no URL, and nothing is allocated.
  if (!parts) return nullptr;
  // Held until complete: should anything fail, the URL is freed with what it holds so far.
  auto made = Holder<CFPlatformURL*>::Adopt(NewObject<CFPlatformURL>(kURLTypeID));
  CFPlatformURL* object = made.Get();
  object->string = Holder<CFStringRef>::Adopt(NewString(Widen(text)));
  object->text = std::move(text);
  object->parts = std::move(*parts);
  // A text with its own scheme ignores the base entirely: the base is not kept, and the text is
  // its own absolute form.
  if (base != nullptr && !object->parts.scheme) {
    object->base = Holder<CFURLRef>::Retain(base);
    // A base with no absolute form leaves this URL without one as well.
    if (base->absoluteText) {
      object->absoluteText = url::Resolve(*base->absoluteText, object->text);
      std::optional<url::Parts> absolute;
      // The resolved text must parse again. If resolving or reparsing fails, absoluteText is
      // cleared, so ResolvedParts falls back to the URL's own parts.
      if (object->absoluteText) absolute = url::Parse(*object->absoluteText);
      if (absolute) {
        object->absoluteParts = std::move(*absolute);
      } else {
        object->absoluteText.reset();
      }
    }
  } else {
    // With no base, the text counts as absolute even when it has no scheme.
    object->absoluteText = object->text;
    object->absoluteParts = object->parts;
  }
  return made.Release();
}

// The scheme and the net location come from the absolute form when there is one.
const url::Parts& ResolvedParts(const CFPlatformURL* url) {
  return url->absoluteText ? url->absoluteParts : url->parts;
}

CFStringRef NewStringFromUtf8(const std::optional<std::string>& utf8) {
  if (!utf8) return nullptr;
  std::optional<std::u16string> text =
      Decode(reinterpret_cast<const UInt8*>(utf8->data()), static_cast<CFIndex>(utf8->size()),
             kCFStringEncodingUTF8, false);
  // A null input or a failed UTF-8 decode gives null rather than an empty string.
  return text ? NewString(std::move(*text)) : nullptr;
}

// A part of the net location, with its escapes decoded.
CFStringRef CopyDecodedPart(CFURLRef anURL, std::optional<std::string> url::Parts::*part) {
  const CFPlatformURL* url = AsURL(anURL);
  if (url == nullptr) return nullptr;
  // `part` selects a member, such as &url::Parts::host, of the resolved parts.
  const std::optional<std::string>& text = ResolvedParts(url).*part;
  if (!text) return nullptr;
  return NewStringFromUtf8(url::UnescapeText(*text, u""));
}

std::optional<std::string> UserInfoPiece(const url::Parts& parts, bool password) {
  if (!parts.userInfo) return std::nullopt;
  // Splits at the first colon: "bob:pw:x" gives user "bob" and password "pw:x". With no colon, the
  // user is the whole text and there is no password.
  const size_t colon = parts.userInfo->find(':');
  if (password) {
    if (colon == std::string::npos) return std::nullopt;
    return parts.userInfo->substr(colon + 1);
  }
  return parts.userInfo->substr(0, colon);
}

CFStringRef CopyUserInfoPiece(CFURLRef anURL, bool password) {
  const CFPlatformURL* url = AsURL(anURL);
  if (url == nullptr) return nullptr;
  std::optional<std::string> piece = UserInfoPiece(ResolvedParts(url), password);
  if (!piece) return nullptr;
  return NewStringFromUtf8(url::UnescapeText(*piece, u""));
}

// The path a URL gives the file system; nothing when it has none.
std::optional<std::string> FileSystemPath(const CFPlatformURL* url, bool resolveAgainstBase) {
  // Resolving needs the absolute form; without resolving, only the URL's own parts are read.
  if (resolveAgainstBase && !url->absoluteText) return std::nullopt;
  const url::Parts& parts = resolveAgainstBase ? url->absoluteParts : url->parts;
  // A scheme other than file, or a host other than empty or localhost, means the URL names no
  // local file. A text with no scheme but with a net location is refused too.
  if (parts.scheme && !EqualsIgnoringCase(*parts.scheme, "file")) return std::nullopt;
  if (parts.host && !parts.host->empty() && !EqualsIgnoringCase(*parts.host, "localhost"))
    return std::nullopt;
  if (!parts.scheme && parts.netLocation) return std::nullopt;
  std::optional<std::string> path = url::UnescapePathBytes(parts.path);
  if (!path || path->empty()) return std::nullopt;
  // Drops one trailing slash but keeps the root: "/tmp/" becomes "/tmp", while "/" stays "/".
  if (path->size() > 1 && path->back() == '/') path->pop_back();
  return path;
}

// A file URL for the current working folder, the base of relative paths.
CFURLRef NewWorkingFolderURL() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  // Only an absolute folder path can form a file URL with no base.
  if (error || folder.empty() || folder.front() != '/') return nullptr;
  if (folder.back() != '/') folder += '/';
  return NewURL("file://" + url::EscapePath(folder), nullptr);
}

CFURLRef NewFileURL(const std::string& posixPath, bool isDirectory) {
  if (posixPath.empty()) return nullptr;
  std::string text = url::EscapePath(posixPath);
  if (isDirectory && text.back() != '/') text += '/';
  // An absolute path needs no base. A relative one gets the working folder as base; if that folder
  // cannot be made, the base is null and the text stands alone.
  if (posixPath.front() == '/') return NewURL("file://" + text, nullptr);
  // The holder releases this reference to the folder once NewURL has retained it as base.
  Holder<CFURLRef> folder = Holder<CFURLRef>::Adopt(NewWorkingFolderURL());
  return NewURL(std::move(text), AsURL(folder.Get()));
}

}  // namespace
}  // namespace cfp

using cfp::AsURL;

extern "C" {

CFTypeID CFURLGetTypeID(void) { return cfp::kURLTypeID; }

CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL) {
  (void)allocator;
  // The allocator is ignored. A non-string text, or a base that is not a URL, gives null.
  if (CFGetTypeID(URLString) != cfp::kStringTypeID) return nullptr;
  if (baseURL != nullptr && AsURL(baseURL) == nullptr) return nullptr;
  // URL text is ASCII: any other character (an unpaired surrogate included) fails the parse.
  return cfp::Guarded([&] { return cfp::NewURL(cfp::Utf8(URLString), AsURL(baseURL)); });
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
  (void)allocator;
  if (CFGetTypeID(filePath) != cfp::kStringTypeID) return nullptr;
  return cfp::Guarded([&]() -> CFURLRef {
    const std::string path = cfp::Utf8(filePath);
    // A path with an embedded NUL is refused, since the C path handed out later would end at that
    // byte.
    if (path.find('\0') != std::string::npos) return nullptr;
    std::optional<std::string> posix;
    if (pathStyle == kCFURLPOSIXPathStyle) posix = path;
    // Only the POSIX and HFS styles are handled; any other style leaves posix empty and gives
    // null.
    if (pathStyle == kCFURLHFSPathStyle) posix = cfp::url::HFSToPOSIX(path);
    if (!posix) return nullptr;
    return cfp::NewFileURL(*posix, isDirectory != 0);
  });
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
  const CFPlatformURL* url = AsURL(relativeURL);
  if (url == nullptr || !url->absoluteText) return nullptr;
  // A URL with no base is already absolute and is returned retained; otherwise a new base-less URL
  // is made from the absolute text.
  if (!url->base) return static_cast<CFURLRef>(CFRetain(url));
  return cfp::Guarded([&] { return cfp::NewURL(*url->absoluteText, nullptr); });
}

CFStringRef CFURLGetString(CFURLRef anURL) {
  const CFPlatformURL* url = AsURL(anURL);
  return url != nullptr ? url->string.Get() : nullptr;
}

CFURLRef CFURLGetBaseURL(CFURLRef anURL) {
  const CFPlatformURL* url = AsURL(anURL);
  return url != nullptr ? url->base.Get() : nullptr;
}

Boolean CFURLCanBeDecomposed(CFURLRef anURL) {
  const CFPlatformURL* url = AsURL(anURL);
  return url != nullptr && cfp::ResolvedParts(url).decomposable;
}

SInt32 CFURLGetPortNumber(CFURLRef anURL) {
  const CFPlatformURL* url = AsURL(anURL);
  if (url == nullptr) return -1;
  const std::optional<std::string>& port = cfp::ResolvedParts(url).port;
  // A cap of ten characters keeps stoll from overflowing. A value above INT32_MAX, such as
  // "4294967296", gives -1, while "8080" gives 8080.
  if (!port || port->empty() || port->size() > 10) return -1;
  const long long value = std::stoll(*port);  // digits only: the parser saw to that
  return value <= INT32_MAX ? static_cast<SInt32>(value) : -1;
}

CFStringRef CFURLCopyHostName(CFURLRef anURL) {
  return cfp::Guarded([&] { return cfp::CopyDecodedPart(anURL, &cfp::url::Parts::host); });
}

CFStringRef CFURLCopyNetLocation(CFURLRef anURL) {
  const CFPlatformURL* url = AsURL(anURL);
  if (url == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::NewStringFromUtf8(cfp::ResolvedParts(url).netLocation); });
}

CFStringRef CFURLCopyPassword(CFURLRef anURL) {
  return cfp::Guarded([&] { return cfp::CopyUserInfoPiece(anURL, true); });
}

CFStringRef CFURLCopyQueryString(CFURLRef anURL, CFStringRef charactersToLeaveEscaped) {
  const CFPlatformURL* url = AsURL(anURL);
  // The query comes from the URL's own parts, but whether it can be decomposed is judged on the
  // resolved parts.
  if (url == nullptr || !url->parts.query || !cfp::ResolvedParts(url).decomposable) return nullptr;
  return cfp::Guarded([&] {
    // Without a string of characters to leave escaped, the query is returned still fully escaped.
    if (CFGetTypeID(charactersToLeaveEscaped) != cfp::kStringTypeID)
      return cfp::NewStringFromUtf8(url->parts.query);
    return cfp::NewStringFromUtf8(
        cfp::url::UnescapeText(*url->parts.query, cfp::Chars(charactersToLeaveEscaped)));
  });
}

CFStringRef CFURLCopyScheme(CFURLRef anURL) {
  const CFPlatformURL* url = AsURL(anURL);
  if (url == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::NewStringFromUtf8(cfp::ResolvedParts(url).scheme); });
}

CFStringRef CFURLCopyUserName(CFURLRef anURL) {
  return cfp::Guarded([&] { return cfp::CopyUserInfoPiece(anURL, false); });
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen) {
  if (buffer == nullptr || maxBufLen <= 0) return false;
  // The buffer is cleared first, so that every failure after this point leaves an empty C string.
  buffer[0] = 0;
  const CFPlatformURL* object = AsURL(url);
  if (object == nullptr) return false;
  return cfp::Guarded([&] {
    std::optional<std::string> path = cfp::FileSystemPath(object, resolveAgainstBase != 0);
    // The path plus its terminator must fit: "/tmp" needs maxBufLen of at least 5. The memcpy
    // takes size+1 bytes to copy the std::string's terminating zero.
    if (!path || static_cast<CFIndex>(path->size()) >= maxBufLen) return false;
    std::memcpy(buffer, path->data(), path->size() + 1);
    return true;
  });
}

}  // extern "C"
