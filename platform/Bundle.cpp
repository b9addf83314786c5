#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Boundary.h"
#include "platform/CFPlatformTesting.h"
#include "platform/PropertyList.h"
#include "platform/StringObject.h"
#include "platform/Symbols.h"
#include "platform/URLText.h"

namespace fs = std::filesystem;

struct CFPlatformBundle : cfp::Object {
  // Whose exported symbols the bundle answers with.
  // A bundle made from a folder has no loaded code: Folder answers no symbol.
  enum class Code { MainProgram, ThisLibrary, Folder };
  Code code = Code::MainProgram;
  std::string path;                  // the bundle's folder
  CFStringRef identifier = nullptr;  // a value of info; NULL when the bundle has none
  // NULL when the bundle has no information. Only bundles made from folders are ever freed once
  // made; the others, and their information, are permanent.
  cfp::Holder<CFDictionaryRef> info;
};

namespace cfp {
namespace {

constexpr const char* kCarbonIdentifier = "com.apple.Carbon";
constexpr const char* kCocoaIdentifier = "com.apple.Cocoa";

std::atomic<bool> mainBundleAbsent{false};

std::u16string DescribeBundle(const Object* object) {
  const auto* bundle = static_cast<const CFPlatformBundle*>(object);
  std::u16string identifier = bundle->identifier != nullptr ? Chars(bundle->identifier) : u"";
  return u"<CFBundle " + AddressText(object) + u">{identifier = " + identifier + u", path = " +
         Widen(bundle->path) + u"}";
}

// Bundles compare by identity: each stands for one loaded image.
const TypeClass kBundleClass{kBundleTypeID,  "CFBundle", DestroyAs<CFPlatformBundle>,
                             nullptr,        nullptr,    DescribeBundle,
                             Holds::kObjects};
PLATFORM_REGISTER_TYPE(kBundleClass)

const CFPlatformBundle* AsBundle(CFBundleRef bundle) {
  if (bundle == nullptr || bundle->typeID != kBundleTypeID) return nullptr;
  return bundle;
}

// A bundle being made, held until it is complete: should anything fail, it is freed with what it
// holds so far.
Holder<CFBundleRef> NewBundle(CFPlatformBundle::Code code, std::string path) {
  auto bundle = Holder<CFBundleRef>::Adopt(NewObject<CFPlatformBundle>(kBundleTypeID));
  bundle.Get()->code = code;
  bundle.Get()->path = std::move(path);
  return bundle;
}

// A complete bundle kept for the life of the process, with its information. Nothing is marked
// until the whole information has been gone through, so a failure on the way leaves the bundle
// to be freed whole by its holder.
CFPlatformBundle* MakeBundlePermanent(Holder<CFBundleRef> bundle) {
  MakePropertyListPermanent(bundle.Get()->info.Get());
  return MakePermanent(bundle.Release());
}

// A bundle's information dictionary, kept as long as the bundle. A file that is missing, refused
// or not a dictionary leaves the bundle without information; memory running out while it is read
// throws, so that no bundle is made with only some of it.
void ReadInfoPlist(CFPlatformBundle* bundle, const fs::path& file) {
  Holder<CFTypeRef> list = Holder<CFTypeRef>::Adopt(CreatePropertyListFromFile(file.string()));
  if (CFGetTypeID(list.Get()) != kDictionaryTypeID) return;
  bundle->info = Holder<CFDictionaryRef>::Adopt(static_cast<CFDictionaryRef>(list.Release()));
}

void SetLibraryInfo(CFPlatformBundle* bundle, const char* identifier, const char* name) {
  const auto identifierText = Holder<CFStringRef>::Adopt(NewString(Widen(identifier)));
  const auto nameText = Holder<CFStringRef>::Adopt(NewString(Widen(name)));
  const void* keys[] = {CFSTR("CFBundleIdentifier"), CFSTR("CFBundleName")};
  const void* values[] = {identifierText.Get(), nameText.Get()};
  CFDictionaryRef info = CFDictionaryCreate(
      nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (info == nullptr) throw std::bad_alloc();
  bundle->info = Holder<CFDictionaryRef>::Adopt(info);
}

void TakeIdentifierFromInfo(CFPlatformBundle* bundle) {
  const void* identifier = CFDictionaryGetValue(bundle->info.Get(), CFSTR("CFBundleIdentifier"));
  if (CFGetTypeID(identifier) == kStringTypeID) {
    bundle->identifier = static_cast<CFStringRef>(identifier);
  }
}

// The kernel names the executable of a running program "<path> (deleted)" once its file was
// deleted or replaced. The program's name and folder are still those of <path>; only a file that
// really has such a name is the running one itself.
fs::path WithoutDeletedMark(const fs::path& link) {
  constexpr std::string_view kMark = " (deleted)";
  const std::string& text = link.native();
  if (!text.ends_with(kMark)) return link;
  std::error_code error;
  if (fs::equivalent(link, "/proc/self/exe", error)) return link;
  return fs::path(text.substr(0, text.size() - kMark.size()));
}

// Empty when the system does not tell.
fs::path OwnExecutable() {
  std::error_code error;
  const fs::path link = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : WithoutDeletedMark(link);
}

// The running program's bundle: its root is the parent of the executable's bin/ folder, its
// information the Info.plist installed for the program under share/.
CFPlatformBundle* MakeMainBundle() {
  const fs::path executable = OwnExecutable();
  if (executable.empty()) return nullptr;
  fs::path folder = executable.parent_path();
  fs::path root = folder.filename() == "bin" ? folder.parent_path() : folder;
  auto bundle = NewBundle(CFPlatformBundle::Code::MainProgram, root.string());
  ReadInfoPlist(bundle.Get(), root / "share" / executable.filename() / "Info.plist");
  TakeIdentifierFromInfo(bundle.Get());
  return MakeBundlePermanent(std::move(bundle));
}

CFPlatformBundle* MakeLibraryBundle(const char* identifier, const char* name) {
  auto bundle = NewBundle(CFPlatformBundle::Code::ThisLibrary,
                          fs::path(OwnLibraryPath()).parent_path().string());
  SetLibraryInfo(bundle.Get(), identifier, name);
  TakeIdentifierFromInfo(bundle.Get());
  return MakeBundlePermanent(std::move(bundle));
}

// The permanent bundles are made at their first use. A making that memory did not suffice for
// throws, and then the next use makes the bundle again (a function's static is initialized again
// after its initializer threw, and only by one thread at a time), so that no permanent bundle
// keeps what a failed read got.
CFPlatformBundle* MainBundle() {
  static CFPlatformBundle* const bundle = MakeMainBundle();
  return mainBundleAbsent.load() ? nullptr : bundle;
}

CFPlatformBundle* CarbonBundle() {
  static CFPlatformBundle* const bundle = MakeLibraryBundle(kCarbonIdentifier, "Carbon");
  return bundle;
}

CFPlatformBundle* CocoaBundle() {
  static CFPlatformBundle* const bundle = MakeLibraryBundle(kCocoaIdentifier, "Cocoa");
  return bundle;
}

// Symbol names are short ASCII: such a name is copied to the caller's buffer as it is, so that
// a lookup allocates nothing. Any other name is left to the full conversion.
constexpr size_t kShortName = 128;

bool CopyShortAscii(const std::u16string& chars, char (&buffer)[kShortName]) {
  if (chars.size() >= kShortName) return false;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] >= 0x80) return false;
    buffer[i] = static_cast<char>(chars[i]);
  }
  return true;
}

void* SymbolOf(CFBundleRef bundleRef, CFStringRef name, SymbolKind kind) {
  const CFPlatformBundle* bundle = AsBundle(bundleRef);
  if (bundle == nullptr || CFGetTypeID(name) != kStringTypeID) return nullptr;
  if (bundle->code == CFPlatformBundle::Code::Folder) return nullptr;
  char buffer[kShortName];
  std::string converted;
  std::string_view symbol;
  if (CopyShortAscii(Chars(name), buffer)) {
    symbol = std::string_view(buffer, Chars(name).size());
  } else {
    converted = Utf8(name);
    symbol = converted;
  }
  // No symbol name holds a NUL; cut off there, the name would find a symbol it does not name.
  if (symbol.find('\0') != std::string_view::npos) return nullptr;
  return bundle->code == CFPlatformBundle::Code::ThisLibrary
             ? ResolveOwnSymbol(symbol.data(), symbol.size(), kind)
             : ResolveMainProgramSymbol(symbol.data(), symbol.size(), kind);
}

bool HasLoadedCode(CFBundleRef bundleRef) {
  const CFPlatformBundle* bundle = AsBundle(bundleRef);
  return bundle != nullptr && bundle->code != CFPlatformBundle::Code::Folder;
}

// ---------------------------------------------------------------------------------------------
// Bundles made from folders, and every bundle's locations.

std::optional<fs::path> PathOf(CFURLRef url) {
  if (CFGetTypeID(url) != kURLTypeID) return std::nullopt;
  std::vector<UInt8> buffer(4096);
  if (!CFURLGetFileSystemRepresentation(url, true, buffer.data(),
                                        static_cast<CFIndex>(buffer.size()))) {
    return std::nullopt;
  }
  return fs::path(reinterpret_cast<const char*>(buffer.data()));
}

// Made from the path's bytes, not from text: a folder's name need not be UTF-8 (a Latin-1
// "Lat\xE9.bundle"), and a file URL carries any byte as a percent escape, which the file-system
// representation turns back into the same byte.
CFURLRef NewFileURL(const fs::path& path, bool isDirectory) {
  if (path.empty()) return nullptr;
  std::error_code error;
  const fs::path absolute = path.is_absolute() ? path : fs::absolute(path, error);
  if (error) return nullptr;
  std::string text = "file://" + url::EscapePath(absolute.native());
  if (isDirectory && text.back() != '/') text += '/';
  auto string = Holder<CFStringRef>::Adopt(
      CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                              static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false));
  if (!string) return nullptr;
  return CFURLCreateWithString(nullptr, string.Get(), nullptr);
}

CFURLRef NewURLIfFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error) ? NewFileURL(path, true) : nullptr;
}

// The entries of a folder; nothing when it cannot be read, what was read so far when reading
// fails half-way. Read with the system's calls: the standard folder iterator's non-throwing forms
// allocate, and end the process when memory runs out.
std::optional<std::vector<fs::path>> FolderEntries(const fs::path& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  std::vector<fs::path> entries;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back(folder / name);
  }
  return entries;
}

// A folder is a bundle when it holds a Contents folder.
bool IsBundleFolder(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder / "Contents", error);
}

CFPlatformBundle* NewFolderBundle(const fs::path& folder) {
  auto bundle = NewBundle(CFPlatformBundle::Code::Folder, folder.string());
  ReadInfoPlist(bundle.Get(), folder / "Contents" / "Info.plist");
  TakeIdentifierFromInfo(bundle.Get());
  return bundle.Release();
}

// The executable a folder bundle's information names: a plain file name, so that a name such
// as "../../elsewhere" cannot point outside the bundle.
std::optional<fs::path> FolderExecutable(const CFPlatformBundle* bundle) {
  const void* name = CFDictionaryGetValue(bundle->info.Get(), CFSTR("CFBundleExecutable"));
  if (CFGetTypeID(name) != kStringTypeID) return std::nullopt;
  const std::string file = Utf8(static_cast<CFStringRef>(name));
  if (file.empty() || file == "." || file == ".." ||
      file.find_first_of(std::string("/\0", 2)) != std::string::npos) {
    return std::nullopt;
  }
  return fs::path(bundle->path) / "Contents" / "MacOS" / file;
}

CFURLRef ExecutableURL(const CFPlatformBundle* bundle) {
  std::optional<fs::path> file;
  switch (bundle->code) {
    case CFPlatformBundle::Code::MainProgram:
      file = OwnExecutable();
      break;
    case CFPlatformBundle::Code::ThisLibrary:
      file = fs::path(OwnLibraryPath());
      break;
    case CFPlatformBundle::Code::Folder:
      file = FolderExecutable(bundle);
      break;
  }
  std::error_code error;
  if (!file || file->empty() || !fs::is_regular_file(*file, error)) return nullptr;
  return NewFileURL(*file, false);
}

CFURLRef ResourcesURL(const CFPlatformBundle* bundle) {
  switch (bundle->code) {
    case CFPlatformBundle::Code::MainProgram:
      // The program's resources are installed under share/<program name>/ beside bin/.
      return NewFileURL(fs::path(bundle->path) / "share" / OwnExecutable().filename(), true);
    case CFPlatformBundle::Code::Folder:
      return NewFileURL(fs::path(bundle->path) / "Contents" / "Resources", true);
    case CFPlatformBundle::Code::ThisLibrary:
      break;
  }
  return nullptr;
}

CFURLRef PrivateFrameworksURL(const CFPlatformBundle* bundle) {
  switch (bundle->code) {
    case CFPlatformBundle::Code::MainProgram:
      return NewURLIfFolder(fs::path(bundle->path) / "lib");
    case CFPlatformBundle::Code::Folder:
      return NewURLIfFolder(fs::path(bundle->path) / "Contents" / "Frameworks");
    case CFPlatformBundle::Code::ThisLibrary:
      break;
  }
  return nullptr;
}

}  // namespace
}  // namespace cfp

extern "C" {

const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");

CFTypeID CFBundleGetTypeID(void) { return cfp::kBundleTypeID; }

// A bundle that memory did not suffice to make is made by a later call.
CFBundleRef CFBundleGetMainBundle(void) {
  return cfp::Guarded([] { return cfp::MainBundle(); });
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  if (CFGetTypeID(bundleID) != cfp::kStringTypeID) return nullptr;
  return cfp::Guarded([&]() -> CFBundleRef {
    const std::string identifier = cfp::Utf8(bundleID);
    if (identifier == cfp::kCarbonIdentifier) return cfp::CarbonBundle();
    if (identifier == cfp::kCocoaIdentifier) return cfp::CocoaBundle();
    CFPlatformBundle* main = cfp::MainBundle();
    if (main != nullptr && main->identifier != nullptr && CFEqual(main->identifier, bundleID))
      return main;
    return nullptr;
  });
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName) {
  return cfp::Guarded([&] { return cfp::SymbolOf(bundle, symbolName, cfp::SymbolKind::Data); });
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  return cfp::Guarded(
      [&] { return cfp::SymbolOf(bundle, functionName, cfp::SymbolKind::Function); });
}

// Every bundle this platform knows is an image that is already loaded.
Boolean CFBundleLoadExecutable(CFBundleRef bundle) { return cfp::HasLoadedCode(bundle); }

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) { return cfp::HasLoadedCode(bundle); }

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  const CFPlatformBundle* object = cfp::AsBundle(bundle);
  return object != nullptr ? object->identifier : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  const CFPlatformBundle* object = cfp::AsBundle(bundle);
  if (object == nullptr || CFGetTypeID(key) != cfp::kStringTypeID) return nullptr;
  return CFDictionaryGetValue(object->info.Get(), key);
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
  const CFPlatformBundle* object = cfp::AsBundle(bundle);
  return object != nullptr ? object->info.Get() : nullptr;
}

void CFPlatformTestSetMainBundleAbsent(Boolean absent) { cfp::mainBundleAbsent.store(absent != 0); }

CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL) {
  (void)allocator;
  return cfp::Guarded([&]() -> CFBundleRef {
    const std::optional<fs::path> folder = cfp::PathOf(bundleURL);
    if (!folder || !cfp::IsBundleFolder(*folder)) return nullptr;
    return cfp::NewFolderBundle(*folder);
  });
}

CFArrayRef CFBundleCreateBundlesFromDirectory(CFAllocatorRef allocator, CFURLRef directoryURL,
                                              CFStringRef bundleType) {
  (void)allocator;
  return cfp::Guarded([&]() -> CFArrayRef {
    const std::optional<fs::path> folder = cfp::PathOf(directoryURL);
    if (!folder) return nullptr;
    if (bundleType != nullptr && CFGetTypeID(bundleType) != cfp::kStringTypeID) return nullptr;
    const std::string extension =
        bundleType != nullptr ? std::string(".").append(cfp::Utf8(bundleType)) : std::string();
    const std::optional<std::vector<fs::path>> entries = cfp::FolderEntries(*folder);
    if (!entries) return nullptr;
    std::vector<fs::path> found;
    for (const fs::path& path : *entries) {
      if (bundleType != nullptr && path.extension() != extension) continue;
      if (cfp::IsBundleFolder(path)) found.push_back(path);
    }
    std::sort(found.begin(), found.end());
    std::vector<cfp::Holder<CFBundleRef>> bundles;
    std::vector<const void*> refs;
    for (const fs::path& path : found) {
      bundles.push_back(cfp::Holder<CFBundleRef>::Adopt(cfp::NewFolderBundle(path)));
      refs.push_back(bundles.back().Get());
    }
    return CFArrayCreate(nullptr, refs.data(), static_cast<CFIndex>(refs.size()),
                         &kCFTypeArrayCallBacks);
  });
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  const CFPlatformBundle* object = cfp::AsBundle(bundle);
  if (object == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::NewFileURL(object->path, true); });
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  const CFPlatformBundle* object = cfp::AsBundle(bundle);
  if (object == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::ExecutableURL(object); });
}

CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle) {
  const CFPlatformBundle* object = cfp::AsBundle(bundle);
  if (object == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::PrivateFrameworksURL(object); });
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  const CFPlatformBundle* object = cfp::AsBundle(bundle);
  if (object == nullptr) return nullptr;
  return cfp::Guarded([&] { return cfp::ResourcesURL(object); });
}

}  // extern "C"
