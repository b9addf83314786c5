#include "platform/DynamicSymbols.h"

#include <dlfcn.h>

#include <cstring>

namespace cfp {
namespace {

// The test controls are exported like the interface but are no part of it.
constexpr std::string_view kTestControlPrefix = "CFPlatformTest";

struct ImageQuery {
  const void* address = nullptr;  // the image that holds this address; null: the main program
  LoadedImage image;
};

int FindImage(dl_phdr_info* info, size_t, void* data) {
  auto* query = static_cast<ImageQuery*>(data);
  const auto address = reinterpret_cast<uintptr_t>(query->address);
  const ElfW(Dyn)* dynamic = nullptr;
  bool holds = query->address == nullptr;  // the loader reports the main program first
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_DYNAMIC) dynamic = reinterpret_cast<const ElfW(Dyn)*>(start);
    if (segment.p_type == PT_LOAD && address >= start && address - start < segment.p_memsz)
      holds = true;
  }
  if (!holds) return 0;
  query->image = {info->dlpi_addr, dynamic, info->dlpi_name != nullptr ? info->dlpi_name : ""};
  return 1;
}

// The GNU hash section has no symbol count: the highest index is the end of the longest chain.
size_t CountFromGnuHash(const uint32_t* table) {
  const uint32_t bucketCount = table[0];
  const uint32_t firstHashed = table[1];
  const uint32_t bloomWords = table[2];
  const auto* bloom = reinterpret_cast<const ElfW(Addr)*>(table + 4);
  const auto* buckets = reinterpret_cast<const uint32_t*>(bloom + bloomWords);
  const uint32_t* chains = buckets + bucketCount;
  uint32_t last = 0;
  for (uint32_t i = 0; i < bucketCount; ++i) last = buckets[i] > last ? buckets[i] : last;
  if (last < firstHashed) return firstHashed;
  while ((chains[last - firstHashed] & 1) == 0) ++last;
  return last + 1;
}

}  // namespace

LoadedImage ImageHolding(const void* address) {
  ImageQuery query;
  query.address = address;
  dl_iterate_phdr(FindImage, &query);
  return query.image;
}

DynamicSymbols::DynamicSymbols(const LoadedImage& image) : base_(image.base), path_(image.path) {
  const uint32_t* hash = nullptr;
  const uint32_t* gnuHash = nullptr;
  for (const ElfW(Dyn)* entry = image.dynamic; entry != nullptr && entry->d_tag != DT_NULL;
       ++entry) {
    const uintptr_t value = entry->d_un.d_ptr;
    switch (entry->d_tag) {
      case DT_SYMTAB:
        symbols_ = reinterpret_cast<const ElfW(Sym)*>(Address(value));
        break;
      case DT_STRTAB:
        strings_ = reinterpret_cast<const char*>(Address(value));
        break;
      case DT_STRSZ:
        stringsSize_ = entry->d_un.d_val;
        break;
      case DT_HASH:
        hash = reinterpret_cast<const uint32_t*>(Address(value));
        break;
      case DT_GNU_HASH:
        gnuHash = reinterpret_cast<const uint32_t*>(Address(value));
        break;
      default:
        break;
    }
  }
  if (symbols_ == nullptr || strings_ == nullptr) return;
  if (hash != nullptr) {
    count_ = hash[1];  // one chain entry per symbol
  } else if (gnuHash != nullptr) {
    count_ = CountFromGnuHash(gnuHash);
  }
}

// The loader has relocated the dynamic section's addresses in place on most machines; where it
// has not, they are still offsets into the image.
uintptr_t DynamicSymbols::Address(uintptr_t value) const {
  return value < base_ ? base_ + value : value;
}

bool DynamicSymbols::AsExport(const ElfW(Sym) & symbol, Export& found) const {
  if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= stringsSize_) return false;
  const unsigned binding = symbol.st_info >> 4;
  if (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) return false;
  const unsigned visibility = symbol.st_other & 0x3;
  if (visibility != STV_DEFAULT && visibility != STV_PROTECTED) return false;
  const char* name = strings_ + symbol.st_name;
  found.name = std::string_view(name, strnlen(name, stringsSize_ - symbol.st_name));
  const unsigned type = symbol.st_info & 0xF;
  if (type == STT_FUNC || type == STT_GNU_IFUNC) {
    found.kind = found.name.starts_with(kTestControlPrefix) ? SymbolKind::Function
                                                            : SymbolKind::InterfaceFunction;
  } else if (type == STT_OBJECT || type == STT_COMMON) {
    found.kind = SymbolKind::Data;
  } else {
    return false;  // untyped markers (_edata, __bss_start, ...), thread-local data
  }
  found.address = reinterpret_cast<void*>(symbol.st_shndx == SHN_ABS ? symbol.st_value
                                                                     : base_ + symbol.st_value);
  // An indirect function's symbol is its resolver; the loader knows what it chose.
  if (type == STT_GNU_IFUNC) found.address = ResolvedIndirect(name);
  return true;
}

void* DynamicSymbols::ResolvedIndirect(const char* name) const {
  void* handle = dlopen(path_.empty() ? nullptr : path_.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  void* address = dlsym(handle, name);
  dlclose(handle);
  return address;
}

}  // namespace cfp
