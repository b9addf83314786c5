// Finding exported symbols by name: this library's own (the Carbon and Cocoa bundles, the
// by-name resolvers) and the main program's.
#pragma once

#include <cstddef>

namespace cfp {

// What a lookup accepts. An interface function is a function of the platform's C interface:
// any exported function except the test controls (named CFPlatformTest...).
enum class SymbolKind { Any, Function, InterfaceFunction, Data };

// An exported symbol of this library: counted as a lookup, NULL when hidden, missing, of another
// kind, or defined by another library. A data symbol's address is the one the process uses: the
// main program's copy when the program has one. No allocation and no lock for a name this
// library exports; `length` is the name's length in bytes.
void* ResolveOwnSymbol(const char* name, size_t length, SymbolKind kind);
void* ResolveOwnSymbol(const char* name, SymbolKind kind);

// An exported symbol of the main program (which exports only what it was linked to export).
void* ResolveMainProgramSymbol(const char* name, size_t length, SymbolKind kind);

// The path of this library's file.
const char* OwnLibraryPath();

}  // namespace cfp
