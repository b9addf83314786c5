#include "platform/Symbols.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/CFPlatformTesting.h"

namespace cfp {
namespace {

struct Image {
  void* handle = nullptr;
  const void* linkMap = nullptr;
  std::string path;
};

const Image& OwnImage() {
  static const Image image = [] {
    Image own;
    Dl_info info{};
    void* linkMap = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&CFPlatformResolveSymbol), &info, &linkMap,
                RTLD_DL_LINKMAP) != 0) {
      own.linkMap = linkMap;
      own.path = info.dli_fname != nullptr ? info.dli_fname : "";
      // Already loaded (this code runs in it): only a handle for dlsym is wanted.
      own.handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }
    return own;
  }();
  return image;
}

const Image& MainProgramImage() {
  static const Image image = [] {
    Image main;
    main.handle = dlopen(nullptr, RTLD_NOW);
    void* linkMap = nullptr;
    if (main.handle != nullptr && dlinfo(main.handle, RTLD_DI_LINKMAP, &linkMap) == 0)
      main.linkMap = linkMap;
    return main;
  }();
  return image;
}

// dlsym searches an image's dependencies as well; only the image's own definitions of the
// wanted kind count.
bool DefinedBy(const void* address, const Image& image, SymbolKind kind) {
  Dl_info info{};
  void* linkMap = nullptr;
  if (dladdr1(address, &info, &linkMap, RTLD_DL_LINKMAP) == 0 || linkMap != image.linkMap)
    return false;
  if (kind == SymbolKind::Any) return true;
  void* entry = nullptr;
  if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) return false;
  const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
  const unsigned type = symbol->st_info & 0xF;
  if (kind == SymbolKind::Function) return type == STT_FUNC || type == STT_GNU_IFUNC;
  return type == STT_OBJECT || type == STT_COMMON;
}

void* Lookup(const Image& image, const char* name, SymbolKind kind) {
  if (image.handle == nullptr) return nullptr;
  void* address = dlsym(image.handle, name);
  return address != nullptr && DefinedBy(address, image, kind) ? address : nullptr;
}

struct LookupControl {
  std::mutex mutex;
  std::set<std::string, std::less<>> hiddenFunctions;
  std::set<std::string, std::less<>> hiddenData;
  std::unordered_map<std::string, CFIndex> counts;

  // Counts the lookup; true when the name is hidden.
  bool CountAndCheckHidden(const char* name) {
    std::lock_guard lock(mutex);
    ++counts[name];
    return hiddenFunctions.count(name) != 0 || hiddenData.count(name) != 0;
  }

  void SetHidden(std::set<std::string, std::less<>>& names, const char* name, bool hidden) {
    if (name == nullptr) return;
    std::lock_guard lock(mutex);
    if (hidden) {
      names.emplace(name);
    } else {
      names.erase(std::string(name));
    }
  }
};

LookupControl& Control() {
  static auto* control = new LookupControl;  // outlives every static destructor
  return *control;
}

}  // namespace

void* ResolveOwnSymbol(const char* name, SymbolKind kind) {
  if (name == nullptr || Control().CountAndCheckHidden(name)) return nullptr;
  void* address = Lookup(OwnImage(), name, kind);
  if (address == nullptr || kind == SymbolKind::Function) return address;
  // A program that reads one of our data symbols directly gets its own copy of it (a copy
  // relocation), and from then on every user, this library included, uses that copy. Hand out
  // the address the process really uses, so that it matches the program's own &symbol.
  void* canonical = dlsym(RTLD_DEFAULT, name);
  if (canonical != nullptr && canonical != address &&
      DefinedBy(canonical, MainProgramImage(), SymbolKind::Data))
    return canonical;
  return address;
}

void* ResolveMainProgramSymbol(const char* name, SymbolKind kind) {
  if (name == nullptr) return nullptr;
  return Lookup(MainProgramImage(), name, kind);
}

const char* OwnLibraryPath() { return OwnImage().path.c_str(); }

}  // namespace cfp

extern "C" {

void* CFPlatformResolveSymbol(const char* name) {
  return cfp::ResolveOwnSymbol(name, cfp::SymbolKind::Any);
}

void CFPlatformTestSetFunctionHidden(const char* name, Boolean hidden) {
  cfp::LookupControl& control = cfp::Control();
  control.SetHidden(control.hiddenFunctions, name, hidden != 0);
}

void CFPlatformTestSetDataSymbolHidden(const char* name, Boolean hidden) {
  cfp::LookupControl& control = cfp::Control();
  control.SetHidden(control.hiddenData, name, hidden != 0);
}

void CFPlatformTestResetHidden(void) {
  cfp::LookupControl& control = cfp::Control();
  std::lock_guard lock(control.mutex);
  control.hiddenFunctions.clear();
  control.hiddenData.clear();
}

CFIndex CFPlatformTestLookupCount(const char* name) {
  if (name == nullptr) return 0;
  cfp::LookupControl& control = cfp::Control();
  std::lock_guard lock(control.mutex);
  auto found = control.counts.find(name);
  return found != control.counts.end() ? found->second : 0;
}

void CFPlatformTestResetLookupCounts(void) {
  cfp::LookupControl& control = cfp::Control();
  std::lock_guard lock(control.mutex);
  control.counts.clear();
}

}  // extern "C"
