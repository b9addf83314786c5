#include <atomic>
#include <filesystem>
#include <string_view>

#include "platform/CFPlatformTesting.h"
#include "platform/PropertyList.h"
#include "platform/StringObject.h"
#include "platform/Symbols.h"

namespace fs = std::filesystem;

struct CFPlatformBundle : cfp::Object {
  // Whose exported symbols the bundle answers with.
  enum class Code { MainProgram, ThisLibrary };
  Code code = Code::MainProgram;
  std::string path;                  // the bundle's folder
  CFStringRef identifier = nullptr;  // permanent; NULL when the bundle has none
  CFDictionaryRef info = nullptr;    // permanent; NULL when the bundle has no information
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
const TypeClass kBundleClass{kBundleTypeID, "CFBundle", DestroyAs<CFPlatformBundle>,
                             nullptr,       nullptr,    DescribeBundle};
PLATFORM_REGISTER_TYPE(kBundleClass)

const CFPlatformBundle* AsBundle(CFBundleRef bundle) {
  if (bundle == nullptr || bundle->typeID != kBundleTypeID) return nullptr;
  return bundle;
}

CFPlatformBundle* NewPermanentBundle(CFPlatformBundle::Code code, std::string path) {
  auto* bundle = NewObject<CFPlatformBundle>(kBundleTypeID);
  bundle->code = code;
  bundle->path = std::move(path);
  return MakePermanent(bundle);
}

// A bundle's information dictionary, kept for good like the bundle. A file that is missing,
// refused or not a dictionary leaves the bundle without information.
void ReadInfoPlist(CFPlatformBundle* bundle, const fs::path& file) {
  CFTypeRef list = CreatePropertyListFromFile(file.string());
  if (CFGetTypeID(list) != kDictionaryTypeID) {
    CFRelease(list);
    return;
  }
  MakePropertyListPermanent(list);
  bundle->info = static_cast<CFDictionaryRef>(list);
}

void SetLibraryInfo(CFPlatformBundle* bundle, const char* identifier, const char* name) {
  const void* keys[] = {CFSTR("CFBundleIdentifier"), CFSTR("CFBundleName")};
  const void* values[] = {NewPermanentString(Widen(identifier)), NewPermanentString(Widen(name))};
  CFTypeRef info = CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks);
  MakePropertyListPermanent(info);
  bundle->info = static_cast<CFDictionaryRef>(info);
}

void TakeIdentifierFromInfo(CFPlatformBundle* bundle) {
  const void* identifier = CFDictionaryGetValue(bundle->info, CFSTR("CFBundleIdentifier"));
  if (CFGetTypeID(identifier) == kStringTypeID) {
    bundle->identifier = static_cast<CFStringRef>(identifier);
  }
}

// The running program's bundle: its root is the parent of the executable's bin/ folder, its
// information the Info.plist installed for the program under share/.
CFPlatformBundle* MakeMainBundle() {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  fs::path folder = executable.parent_path();
  fs::path root = folder.filename() == "bin" ? folder.parent_path() : folder;
  auto* bundle = NewPermanentBundle(CFPlatformBundle::Code::MainProgram, root.string());
  ReadInfoPlist(bundle, root / "share" / executable.filename() / "Info.plist");
  TakeIdentifierFromInfo(bundle);
  return bundle;
}

CFPlatformBundle* MakeLibraryBundle(const char* identifier, const char* name) {
  auto* bundle = NewPermanentBundle(CFPlatformBundle::Code::ThisLibrary,
                                    fs::path(OwnLibraryPath()).parent_path().string());
  SetLibraryInfo(bundle, identifier, name);
  TakeIdentifierFromInfo(bundle);
  return bundle;
}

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

}  // namespace
}  // namespace cfp

extern "C" {

const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");

CFTypeID CFBundleGetTypeID(void) { return cfp::kBundleTypeID; }

CFBundleRef CFBundleGetMainBundle(void) { return cfp::MainBundle(); }

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  if (CFGetTypeID(bundleID) != cfp::kStringTypeID) return nullptr;
  const std::string identifier = cfp::Utf8(bundleID);
  if (identifier == cfp::kCarbonIdentifier) return cfp::CarbonBundle();
  if (identifier == cfp::kCocoaIdentifier) return cfp::CocoaBundle();
  CFPlatformBundle* main = cfp::MainBundle();
  if (main != nullptr && main->identifier != nullptr && CFEqual(main->identifier, bundleID))
    return main;
  return nullptr;
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName) {
  return cfp::SymbolOf(bundle, symbolName, cfp::SymbolKind::Data);
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  return cfp::SymbolOf(bundle, functionName, cfp::SymbolKind::Function);
}

// Every bundle this platform knows is an image that is already loaded.
Boolean CFBundleLoadExecutable(CFBundleRef bundle) { return cfp::AsBundle(bundle) != nullptr; }

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) { return cfp::AsBundle(bundle) != nullptr; }

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  const CFPlatformBundle* object = cfp::AsBundle(bundle);
  return object != nullptr ? object->identifier : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  const CFPlatformBundle* object = cfp::AsBundle(bundle);
  if (object == nullptr || CFGetTypeID(key) != cfp::kStringTypeID) return nullptr;
  return CFDictionaryGetValue(object->info, key);
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
  const CFPlatformBundle* object = cfp::AsBundle(bundle);
  return object != nullptr ? object->info : nullptr;
}

void CFPlatformTestSetMainBundleAbsent(Boolean absent) { cfp::mainBundleAbsent.store(absent != 0); }

}  // extern "C"
