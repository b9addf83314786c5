/* Control interface of the platform library for tests. The product never calls it. Every
 * control is named CFPlatformTest...: CFPlatformResolveFunction leaves them out by that name.
 *
 * Hiding: a hidden name is not found by CFPlatformResolveSymbol, CFPlatformResolveFunction nor
 * by the Carbon and Cocoa bundles' symbol lookups, as if this library did not export it. Linked
 * calls are unaffected.
 *
 * Live objects: every object the platform allocates counts until it is freed, except permanent
 * ones (bundles, constant strings, the system locale, the Boolean and null objects and the
 * special numbers).
 *
 * Double release: a release of an already freed object cannot be seen once its memory is
 * reused. With quarantine on, freed objects are finalised but their memory is kept, so a later
 * CFRetain or CFRelease of such an address is recognised, counted and otherwise ignored. The kept
 * memory is unreadable to AddressSanitizer and valgrind, which report any other use of a freed
 * object as they would without quarantine. An
 * over-release of a permanent object (below the platform's own retain) is always counted and
 * ignored. */
#ifndef TALVENOR_PLATFORM_CFPLATFORMTESTING_H
#define TALVENOR_PLATFORM_CFPLATFORMTESTING_H

#include "platform/CFPlatform.h"

CF_EXTERN_C_BEGIN

CF_EXPORT void CFPlatformTestSetFunctionHidden(const char* name, Boolean hidden);
CF_EXPORT void CFPlatformTestSetDataSymbolHidden(const char* name, Boolean hidden);
/* Un-hides every name. */
CF_EXPORT void CFPlatformTestResetHidden(void);

/* The number of objects allocated and not yet freed, permanent objects excluded. */
CF_EXPORT CFIndex CFPlatformTestLiveObjectCount(void);

/* How often the resolvers (directly or through a bundle) were asked for the name since the last
 * reset, found or not. Exact for every name this library exports. Names it does not export are
 * counted one by one for the first 1024 distinct ones (of up to 256 bytes) since the reset; the
 * lookups of any further name share one overflow count, which is what such a name then reads:
 * never less than its own count. */
CF_EXPORT CFIndex CFPlatformTestLookupCount(const char* name);
CF_EXPORT void CFPlatformTestResetLookupCounts(void);
/* How many names that this library does not export have a lookup count of their own. */
CF_EXPORT CFIndex CFPlatformTestMissedNamesCounted(void);
/* How many threads hold lookup counts of their own: a thread does from its first lookup until it
 * ends. */
CF_EXPORT CFIndex CFPlatformTestThreadsCountingLookups(void);

/* Turning quarantine on starts a fresh double-release count; turning it off frees the memory of
 * the quarantined objects and of the record of their addresses. */
CF_EXPORT void CFPlatformTestSetQuarantine(Boolean on);
/* Releases and retains of freed (quarantined) objects plus over-releases of permanent objects
 * since quarantine was last turned on. */
CF_EXPORT CFIndex CFPlatformTestDoubleReleaseCount(void);

/* Simulate a system without a system locale (CFLocaleGetSystem returns NULL) or a process
 * without a main bundle (CFBundleGetMainBundle returns NULL, and the main bundle's identifier is
 * not found). */
CF_EXPORT void CFPlatformTestSetSystemLocaleAbsent(Boolean absent);
CF_EXPORT void CFPlatformTestSetMainBundleAbsent(Boolean absent);

/* The platform's property-list reader (the one bundles read their Info.plist with) over bytes.
 * Create rule; NULL when the bytes are refused. */
CF_EXPORT CFTypeRef CFPlatformTestCreatePropertyList(const void* bytes, CFIndex size);
/* The same reader over a file, as a bundle opens its Info.plist. */
CF_EXPORT CFTypeRef CFPlatformTestCreatePropertyListFromFile(const char* path);

CF_EXTERN_C_END

#endif /* TALVENOR_PLATFORM_CFPLATFORMTESTING_H */
