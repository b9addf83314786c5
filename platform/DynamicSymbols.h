// An image's exported symbols, read from its own dynamic symbol table as the loader mapped it:
// this library's (the Carbon and Cocoa bundles) and the main program's.
#pragma once

#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Symbols.h"

namespace cfp {

struct LoadedImage {
  uintptr_t base = 0;
  const ElfW(Dyn) * dynamic = nullptr;
  std::string path;
};

// The loaded image that holds the address; the main program for null.
LoadedImage ImageHolding(const void* address);

struct Export {
  std::string_view name;
  void* address = nullptr;
  // InterfaceFunction, Function (the test controls: functions outside the interface) or Data.
  SymbolKind kind = SymbolKind::Any;
};

class DynamicSymbols {
 public:
  explicit DynamicSymbols(const LoadedImage& image);

  // Calls visit(const Export&) for each function and data symbol the image defines and exports.
  template <class Visit>
  void ForEachExport(Visit&& visit) const {
    for (size_t i = 0; i < count_; ++i) {
      Export found;
      if (AsExport(symbols_[i], found)) visit(found);
    }
  }

 private:
  uintptr_t Address(uintptr_t value) const;
  bool AsExport(const ElfW(Sym) & symbol, Export& found) const;
  void* ResolvedIndirect(const char* name) const;

  uintptr_t base_ = 0;
  std::string path_;
  const ElfW(Sym) * symbols_ = nullptr;
  const char* strings_ = nullptr;
  size_t stringsSize_ = 0;
  size_t count_ = 0;
};

}  // namespace cfp
