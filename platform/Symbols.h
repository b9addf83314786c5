// Finding exported symbols by name: this library's own (the Carbon and Cocoa bundles, the
// by-name resolver) and the main program's.
#pragma once

namespace cfp {

enum class SymbolKind { Any, Function, Data };

// An exported symbol of this library: counted as a lookup, NULL when hidden, missing, of another
// kind, or defined by another library.
void* ResolveOwnSymbol(const char* name, SymbolKind kind);

// An exported symbol of the main program (which exports only what it was linked to export).
void* ResolveMainProgramSymbol(const char* name, SymbolKind kind);

// The path of this library's file.
const char* OwnLibraryPath();

}  // namespace cfp
