/* Talvenor's platform library: reference-counted platform objects behind a plain C interface.
 *
 * Usable from C and C++. Every object is reached through an opaque reference; the ownership
 * rules are the platform family's usual ones:
 *   - Create and Copy functions hand the caller one retain, which the caller gives back with
 *     CFRelease.
 *   - Get functions hand out a reference the caller does not own; retain it to keep it.
 *
 * 64-bit: pointers, CFIndex (long), CFTypeID, CFHashCode and CFOptionFlags (unsigned long) are
 * all 64 bits wide here. Lengths and positions are CFIndex throughout.
 *
 * Null references: this platform does not crash on them. CFRetain(NULL) returns NULL,
 * CFRelease(NULL) does nothing, queries on NULL give 0, false or NULL, and mutating functions
 * given NULL leave everything unchanged. */
#ifndef TALVENOR_PLATFORM_CFPLATFORM_H
#define TALVENOR_PLATFORM_CFPLATFORM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define CF_EXTERN_C_BEGIN extern "C" {
#define CF_EXTERN_C_END }
#else
#define CF_EXTERN_C_BEGIN
#define CF_EXTERN_C_END
#endif

#define CF_EXPORT extern __attribute__((visibility("default")))

CF_EXTERN_C_BEGIN

/* ---------------------------------------------------------------------------------------------
 * Base types */

typedef unsigned char Boolean;
typedef unsigned char UInt8;
typedef signed char SInt8;
typedef unsigned short UInt16;
typedef signed short SInt16;
typedef unsigned int UInt32;
typedef signed int SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef UInt16 UniChar;
typedef UInt32 UTF32Char;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;

typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

typedef const void* CFTypeRef;

typedef const struct CFPlatformAllocator* CFAllocatorRef;
typedef const struct CFPlatformString* CFStringRef;
typedef struct CFPlatformString* CFMutableStringRef;
typedef const struct CFPlatformLocale* CFLocaleRef;
typedef struct CFPlatformBundle* CFBundleRef;

typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex loc, CFIndex len) {
  CFRange range;
  range.location = loc;
  range.length = len;
  return range;
}

enum { kCFNotFound = -1 };

typedef CFIndex CFComparisonResult;
enum { kCFCompareLessThan = -1, kCFCompareEqualTo = 0, kCFCompareGreaterThan = 1 };

/* ---------------------------------------------------------------------------------------------
 * Allocators. Only the default allocator exists; every allocator argument may be NULL or any of
 * these and is otherwise ignored. */

CF_EXPORT const CFAllocatorRef kCFAllocatorDefault;       /* NULL */
CF_EXPORT const CFAllocatorRef kCFAllocatorSystemDefault; /* the same allocator */

/* ---------------------------------------------------------------------------------------------
 * The runtime every type shares */

/* Takes one retain; returns its argument (NULL for NULL). */
CF_EXPORT CFTypeRef CFRetain(CFTypeRef cf);
/* Gives one retain back; the object is freed when its count reaches zero. NULL: nothing. */
CF_EXPORT void CFRelease(CFTypeRef cf);
/* The current retain count; 0 for NULL. */
CF_EXPORT CFIndex CFGetRetainCount(CFTypeRef cf);
/* The object's type identifier, stable for the life of the library; 0 for NULL. */
CF_EXPORT CFTypeID CFGetTypeID(CFTypeRef cf);
/* Content equality; objects of different types are never equal. Two NULLs are equal. */
CF_EXPORT Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
/* A hash code consistent with CFEqual; 0 for NULL. */
CF_EXPORT CFHashCode CFHash(CFTypeRef cf);
/* A readable description (type name and value; for a string, its text). Create rule. */
CF_EXPORT CFStringRef CFCopyDescription(CFTypeRef cf);
/* The type's name, such as "CFString"; NULL for an identifier no type has. Create rule. */
CF_EXPORT CFStringRef CFCopyTypeIDDescription(CFTypeID type_id);
/* Writes the description and a line feed to standard error. */
CF_EXPORT void CFShow(CFTypeRef obj);
/* The allocator the object was made with (always the default allocator here). */
CF_EXPORT CFAllocatorRef CFGetAllocator(CFTypeRef cf);

/* ---------------------------------------------------------------------------------------------
 * Strings: Unicode text, kept as UTF-16 code units. */

typedef UInt32 CFStringEncoding;

enum {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingWindowsLatin1 = 0x0500,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingNextStepLatin = 0x0B01,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUnicode = 0x0100,
  kCFStringEncodingUTF8 = 0x08000100,
  kCFStringEncodingNonLossyASCII = 0x0BFF,
  kCFStringEncodingUTF16 = 0x0100,
  kCFStringEncodingUTF16BE = 0x10000100,
  kCFStringEncodingUTF16LE = 0x14000100,
  kCFStringEncodingUTF32 = 0x0c000100,
  kCFStringEncodingUTF32BE = 0x18000100,
  kCFStringEncodingUTF32LE = 0x1c000100
};
#define kCFStringEncodingInvalidId (0xffffffffU)

typedef CFOptionFlags CFStringCompareFlags;
enum {
  kCFCompareCaseInsensitive = 1,
  kCFCompareBackwards = 4,
  kCFCompareAnchored = 8,
  kCFCompareNonliteral = 16,
  kCFCompareLocalized = 32,
  kCFCompareNumerically = 64
};

CF_EXPORT CFTypeID CFStringGetTypeID(void);

/* Decodes numBytes bytes in the given encoding. Returns NULL when a byte sequence is invalid in
 * that encoding or the encoding is not supported: never a string with substituted characters.
 * UTF-16 and UTF-32 (the byte-order-neutral forms) honour a leading byte-order mark and drop it;
 * without one they read host byte order (little-endian here). With isExternalRepresentation, a
 * leading UTF-8 byte-order mark is dropped as well. */
CF_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes,
                                              CFIndex numBytes, CFStringEncoding encoding,
                                              Boolean isExternalRepresentation);
/* A NUL-terminated C string in an 8-bit encoding (or UTF-8). NULL when invalid. */
CF_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                                CFStringEncoding encoding);
CF_EXPORT CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                                   CFIndex numChars);
/* An immutable copy (the same text, a new object). */
CF_EXPORT CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);

/* A constant string for a C literal in UTF-8 (or ASCII): one permanent object per text, never
 * freed. Retain and release work on it as on any other object. */
CF_EXPORT CFStringRef CFStringMakeConstantString(const char* cStr);
#define CFSTR(cStr) CFStringMakeConstantString("" cStr "")

/* A new empty mutable string. maxLength 0: no limit. Otherwise the string never holds more than
 * maxLength UTF-16 code units: an edit that would exceed it is refused as a whole and the
 * string keeps its text. */
CF_EXPORT CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
/* A mutable copy of theString with the same limit rule; NULL when theString is longer than a
 * non-zero maxLength. */
CF_EXPORT CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                                       CFStringRef theString);

/* Length in UTF-16 code units. */
CF_EXPORT CFIndex CFStringGetLength(CFStringRef theString);
/* The code unit at idx; 0 when idx is out of range. */
CF_EXPORT UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
/* Copies the code units of range into buffer; nothing when the range is out of bounds. */
CF_EXPORT void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
/* Direct access to the code units of an immutable string; NULL for a mutable one. */
CF_EXPORT const UniChar* CFStringGetCharactersPtr(CFStringRef theString);

/* The whole string as a NUL-terminated C string in the encoding. False (and an empty buffer
 * when bufferSize > 0) when a character cannot be represented or the buffer is too small. */
CF_EXPORT Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                                     CFStringEncoding encoding);
/* A pointer to the string's bytes in the encoding when cheaply available; may return NULL, and
 * callers must then use CFStringGetCString. */
CF_EXPORT const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);

/* Converts the characters of range into buffer (or only measures when buffer is NULL). Stops at
 * the first character that the encoding cannot represent unless lossByte is non-zero, in which
 * case that byte stands for it (in the UTF-16 and UTF-32 forms as a whole code unit of that
 * value, so the output stays aligned); stops when the next character does not fit in maxBufLen
 * bytes.
 * Returns the number of UTF-16 code units converted; *usedBufLen (when non-NULL) receives the
 * number of bytes. isExternalRepresentation adds a byte-order mark for the UTF-16 and UTF-32
 * forms (host order). */
CF_EXPORT CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding,
                                   UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                                   CFIndex maxBufLen, CFIndex* usedBufLen);
/* The most bytes that length UTF-16 code units can take in the encoding (without terminator or
 * byte-order mark); kCFNotFound for an unsupported encoding or when it would overflow. */
CF_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
CF_EXPORT Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);
/* The platform's default 8-bit encoding: UTF-8 here. */
CF_EXPORT CFStringEncoding CFStringGetSystemEncoding(void);

/* Compares code unit by code unit; kCFCompareCaseInsensitive compares case-folded text. Other
 * flags are accepted and ignored. */
CF_EXPORT CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                             CFStringCompareFlags compareOptions);

/* Mutation. Each is defined on mutable strings only; on an immutable string (or NULL) it does
 * nothing. */
CF_EXPORT void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
CF_EXPORT void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars,
                                        CFIndex numChars);
CF_EXPORT void CFStringAppendCString(CFMutableStringRef theString, const char* cStr,
                                     CFStringEncoding encoding);
/* Case mapping by the locale's rules (NULL: locale-neutral rules). */
CF_EXPORT void CFStringLowercase(CFMutableStringRef theString, CFLocaleRef locale);
CF_EXPORT void CFStringUppercase(CFMutableStringRef theString, CFLocaleRef locale);

/* ---------------------------------------------------------------------------------------------
 * Locales */

CF_EXPORT CFTypeID CFLocaleGetTypeID(void);
/* The system locale (root: locale-neutral rules). Get rule; a permanent object. */
CF_EXPORT CFLocaleRef CFLocaleGetSystem(void);
/* The user's current locale, from the process environment. Create rule. */
CF_EXPORT CFLocaleRef CFLocaleCopyCurrent(void);
/* A locale for an identifier such as "tr_TR" or "de". Create rule; NULL for a NULL identifier. */
CF_EXPORT CFLocaleRef CFLocaleCreate(CFAllocatorRef allocator, CFStringRef localeIdentifier);
/* The locale's identifier ("" for the system locale). Get rule. */
CF_EXPORT CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale);

/* ---------------------------------------------------------------------------------------------
 * Bundles. Bundles are permanent objects: retain and release work, but a bundle is never freed
 * and its count never falls below the platform's own retain.
 *
 * The main bundle is the running program's: its root is the parent of the executable's bin/
 * folder (the executable's own folder when that is not called bin), and its information comes
 * from <root>/share/<executable name>/Info.plist when that file exists.
 *
 * This library itself is the bundle "com.apple.Carbon"; it also answers "com.apple.Cocoa". Their
 * function and data symbols are this library's exported functions and constants. */

CF_EXPORT CFTypeID CFBundleGetTypeID(void);
/* Get rule. */
CF_EXPORT CFBundleRef CFBundleGetMainBundle(void);
/* Get rule; NULL when no bundle has the identifier. */
CF_EXPORT CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
/* The address of the bundle's exported data symbol; NULL when there is none (or it names a
 * function). */
CF_EXPORT void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);
/* The address of the bundle's exported function; NULL when there is none (or it names data). */
CF_EXPORT void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
/* True when the bundle's code is loaded (it always is, for the bundles this platform knows). */
CF_EXPORT Boolean CFBundleLoadExecutable(CFBundleRef bundle);
CF_EXPORT Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
/* The bundle's identifier, NULL when it has none. Get rule. */
CF_EXPORT CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
/* A value of the bundle's information dictionary; NULL when missing. Get rule. String values
 * only, for now. */
CF_EXPORT CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);

/* Keys of the information dictionary: permanent strings, data symbols of the Carbon bundle. */
CF_EXPORT const CFStringRef kCFBundleInfoDictionaryVersionKey;
CF_EXPORT const CFStringRef kCFBundleExecutableKey;
CF_EXPORT const CFStringRef kCFBundleIdentifierKey;
CF_EXPORT const CFStringRef kCFBundleVersionKey;
CF_EXPORT const CFStringRef kCFBundleNameKey;

/* ---------------------------------------------------------------------------------------------
 * Platform constants (data symbols of the "com.apple.Carbon" bundle). */

/* Seconds from 1904-01-01 00:00 UTC to the platform's reference date, 2001-01-01 00:00 UTC. */
CF_EXPORT const CFTimeInterval kCFAbsoluteTimeIntervalSince1904;
CF_EXPORT const CFTimeInterval kCFAbsoluteTimeIntervalSince1970;

/* ---------------------------------------------------------------------------------------------
 * By-name resolution */

/* The address of an exported function or data symbol of this library; NULL when the name is
 * missing, belongs to another library, or is hidden by the test control interface. Every call
 * counts as one lookup of that name. */
CF_EXPORT void* CFPlatformResolveSymbol(const char* name);
/* The same for the functions of this interface only: NULL for a data symbol and for the test
 * controls (CFPlatformTesting.h). Counted and hidden alike. */
CF_EXPORT void* CFPlatformResolveFunction(const char* name);

CF_EXTERN_C_END

#endif /* TALVENOR_PLATFORM_CFPLATFORM_H */
