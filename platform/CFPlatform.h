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
 * Bundles. The main, Carbon and Cocoa bundles are permanent objects: retain and release work,
 * but such a bundle is never freed and its count never falls below the platform's own retain.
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
/* A value of the bundle's information dictionary; NULL when missing. Get rule. */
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
 * Booleans and null. The platform has exactly one true object, one false object and one null
 * object, all permanent: every Boolean any function hands out is kCFBooleanTrue or
 * kCFBooleanFalse, so Booleans may be told apart by identity. The constants are pointer
 * variables (data symbols of the Carbon bundle holding the reference). */

typedef const struct CFPlatformBoolean* CFBooleanRef;
typedef const struct CFPlatformNull* CFNullRef;

CF_EXPORT const CFBooleanRef kCFBooleanTrue;
CF_EXPORT const CFBooleanRef kCFBooleanFalse;
CF_EXPORT const CFNullRef kCFNull;

CF_EXPORT CFTypeID CFBooleanGetTypeID(void);
/* False for kCFBooleanFalse, NULL and anything that is not a Boolean. */
CF_EXPORT Boolean CFBooleanGetValue(CFBooleanRef boolean);
CF_EXPORT CFTypeID CFNullGetTypeID(void);

/* ---------------------------------------------------------------------------------------------
 * Numbers: a signed integer of up to 64 bits or a double, with the type code it was made with,
 * which CFNumberGetType reports. */

typedef const struct CFPlatformNumber* CFNumberRef;
typedef CFIndex CFNumberType;

enum {
  kCFNumberSInt8Type = 1,
  kCFNumberSInt16Type = 2,
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat32Type = 5,
  kCFNumberFloat64Type = 6,
  kCFNumberCharType = 7,       /* signed char, 1 byte */
  kCFNumberShortType = 8,      /* 2 bytes */
  kCFNumberIntType = 9,        /* 4 bytes */
  kCFNumberLongType = 10,      /* 8 bytes here */
  kCFNumberLongLongType = 11,  /* 8 bytes */
  kCFNumberFloatType = 12,     /* 4 bytes */
  kCFNumberDoubleType = 13,    /* 8 bytes */
  kCFNumberCFIndexType = 14,   /* 8 bytes here */
  kCFNumberNSIntegerType = 15, /* 8 bytes here */
  kCFNumberCGFloatType = 16,   /* a double here */
  kCFNumberMaxType = 16
};

/* Permanent numbers of type kCFNumberFloat64Type. */
CF_EXPORT const CFNumberRef kCFNumberNaN;
CF_EXPORT const CFNumberRef kCFNumberNegativeInfinity;
CF_EXPORT const CFNumberRef kCFNumberPositiveInfinity;

CF_EXPORT CFTypeID CFNumberGetTypeID(void);
/* Reads a value of theType at valuePtr. NULL for a NULL valuePtr or a type code outside 1 to 16. */
CF_EXPORT CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType,
                                     const void* valuePtr);
/* The type code the number was made with; 0 for NULL. */
CF_EXPORT CFNumberType CFNumberGetType(CFNumberRef number);
/* The size in bytes of the number's own type; 0 for NULL. */
CF_EXPORT CFIndex CFNumberGetByteSize(CFNumberRef number);
CF_EXPORT Boolean CFNumberIsFloatType(CFNumberRef number);
/* Stores the number, converted to theType, at valuePtr. Returns false when the conversion
 * loses value or range; it still stores the nearest it can: a fraction cut toward zero, a value
 * outside theType's range clamped to that range's nearer end, NaN read as an integer as 0.
 * Stores nothing (and returns false) for NULL, a NULL valuePtr or an unknown type code. */
CF_EXPORT Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
/* Orders by value across types; NaN sorts below every other value and equals NaN. */
CF_EXPORT CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber,
                                             void* context);

/* ---------------------------------------------------------------------------------------------
 * Dates: one point in time, in seconds since the reference date 2001-01-01 00:00:00 GMT. */

typedef const struct CFPlatformDate* CFDateRef;

CF_EXPORT CFTypeID CFDateGetTypeID(void);
CF_EXPORT CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
/* 0.0 for NULL. */
CF_EXPORT CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);
/* The current time from the system clock. */
CF_EXPORT CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

/* ---------------------------------------------------------------------------------------------
 * Data: byte buffers, immutable or mutable. A mutable buffer made with a non-zero capacity never
 * holds more than that many bytes: an edit that would exceed it is refused as a whole. Every
 * range must lie inside the data (location and length not negative, location + length at most
 * the length): one that does not is refused, and nothing outside the data is read or written.
 * The edits are defined on mutable data only; on immutable data (or NULL) they do nothing. */

typedef const struct CFPlatformData* CFDataRef;
typedef struct CFPlatformData* CFMutableDataRef;

CF_EXPORT CFTypeID CFDataGetTypeID(void);
/* A copy of length bytes at bytes. NULL for a negative length, or NULL bytes with a length. */
CF_EXPORT CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
/* capacity 0: no limit. NULL for a negative capacity. */
CF_EXPORT CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
/* A mutable copy; NULL for NULL data or data longer than a non-zero capacity. */
CF_EXPORT CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                   CFDataRef theData);
/* 0 for NULL. */
CF_EXPORT CFIndex CFDataGetLength(CFDataRef theData);
/* The bytes, valid until the data changes; NULL for NULL. */
CF_EXPORT const UInt8* CFDataGetBytePtr(CFDataRef theData);
/* The bytes of mutable data, valid until its length changes; NULL for immutable data. */
CF_EXPORT UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData);
/* Copies the bytes of range into buffer; nothing for a range outside the data. */
CF_EXPORT void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer);
/* Appends length bytes read at bytes (which may lie in the data itself). */
CF_EXPORT void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length);
CF_EXPORT void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range);
/* Puts newLength bytes read at newBytes in the place of range; the data grows or shrinks by
 * newLength - range.length. */
CF_EXPORT void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes,
                                  CFIndex newLength);

/* ---------------------------------------------------------------------------------------------
 * By-name resolution */

/* The address of an exported function or data symbol of this library; NULL when the name is
 * missing, belongs to another library, or is hidden by the test control interface. Every call
 * counts as one lookup of that name. */
CF_EXPORT void* CFPlatformResolveSymbol(const char* name);
/* The same for the functions of this interface only: NULL for a data symbol and for the test
 * controls (CFPlatformTesting.h). Counted and hidden alike. */
CF_EXPORT void* CFPlatformResolveFunction(const char* name);
/* The same for a name of `length` bytes (no NUL needed) whose hash the caller worked out
 * beforehand with the library's name hash (CFPlatformSymbolHash.h), so that the lookup need not
 * read the name twice. The name's bytes are still compared; a hash that is not the name's only
 * makes the lookup slower. */
CF_EXPORT void* CFPlatformResolveFunctionWithHash(const char* name, CFIndex length, UInt64 hash);

/* ---------------------------------------------------------------------------------------------
 * URLs (RFC 3986). A URL is its text, as given, and an optional base URL against which that
 * text is a reference; absolute text keeps no base. Parts are read from the URL's own text,
 * except the scheme, the net location and its parts, and the port, which a reference without
 * them takes from its base. A URL that cannot be decomposed (its text after the scheme does not
 * start with "/", as in "mailto:" and "urn:" URLs) has only a scheme. Every function refuses
 * NULL and references of other types with NULL, false or -1. */

typedef const struct CFPlatformURL* CFURLRef;

typedef CFIndex CFURLPathStyle;
enum { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1, kCFURLWindowsPathStyle = 2 };

CF_EXPORT CFTypeID CFURLGetTypeID(void);

/* A URL from its text, a reference resolved against baseURL when the text has no scheme. NULL
 * when the text is not a valid URL reference (RFC 3986: ASCII only, with characters outside
 * the grammar percent-escaped), is longer than 8 MiB, or baseURL is not a URL. Create rule. */
CF_EXPORT CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString,
                                         CFURLRef baseURL);
/* A file URL for a path in the POSIX style (kCFURLPOSIXPathStyle) or the HFS style
 * (kCFURLHFSPathStyle: "Volume:Folder:File"; the volume is the root of the file system, a
 * leading ":" makes the path relative, and "::" climbs one folder, resolved in the text: above
 * the root is the root, above a relative path's start ".."). Each path segment is percent-escaped;
 * isDirectory adds the trailing slash. A relative path gives a reference against the current
 * working folder. NULL for an empty path, one holding a zero character, or another style. Create
 * rule. */
CF_EXPORT CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                                 CFURLPathStyle pathStyle, Boolean isDirectory);
/* The URL resolved against its base (RFC 3986 section 5), as a URL without base. A URL without
 * base gives itself, retained. NULL when the base chain ends in a URL without scheme. Create
 * rule. */
CF_EXPORT CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);
/* The URL's own text (relative to its base when it has one). Get rule. */
CF_EXPORT CFStringRef CFURLGetString(CFURLRef anURL);
/* The base URL; NULL when there is none. Get rule. */
CF_EXPORT CFURLRef CFURLGetBaseURL(CFURLRef anURL);
CF_EXPORT Boolean CFURLCanBeDecomposed(CFURLRef anURL);
/* The port; -1 when there is none (or it is empty or out of range). */
CF_EXPORT SInt32 CFURLGetPortNumber(CFURLRef anURL);
/* The parts, each NULL when the URL lacks it. Host name, user name and password come with their
 * escapes decoded (NULL when they do not decode to UTF-8); the net location and the scheme as
 * they stand. The query string comes without its "?": charactersToLeaveEscaped NULL leaves
 * every escape as it stands, otherwise escapes of the characters it holds stay and the others
 * are decoded. Create rule. */
CF_EXPORT CFStringRef CFURLCopyHostName(CFURLRef anURL);
CF_EXPORT CFStringRef CFURLCopyNetLocation(CFURLRef anURL);
CF_EXPORT CFStringRef CFURLCopyPassword(CFURLRef anURL);
CF_EXPORT CFStringRef CFURLCopyQueryString(CFURLRef anURL, CFStringRef charactersToLeaveEscaped);
CF_EXPORT CFStringRef CFURLCopyScheme(CFURLRef anURL);
CF_EXPORT CFStringRef CFURLCopyUserName(CFURLRef anURL);
/* The file-system path of a "file:" URL (or of a reference without scheme or net location), its
 * escapes decoded, without a trailing slash (the root excepted), NUL-terminated in buffer.
 * resolveAgainstBase: the path of the absolute URL, else of the URL's own text. False (and an
 * empty buffer when maxBufLen > 0) when the URL has no such path, an escape stands for a zero
 * byte or a slash, or the path and its terminator do not fit in maxBufLen bytes. */
CF_EXPORT Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase,
                                                   UInt8* buffer, CFIndex maxBufLen);

/* ---------------------------------------------------------------------------------------------
 * Arrays and dictionaries.
 *
 * The callback tables say how a container treats what it holds. The exported tables
 * kCFTypeArrayCallBacks, kCFTypeDictionaryKeyCallBacks and kCFTypeDictionaryValueCallBacks
 * retain and release platform objects, compare them with CFEqual and hash them with CFHash: a key
 * made elsewhere with equal content finds the entry. A NULL table stores plain pointers, compared
 * by address and never retained. A table's NULL entries do the same for that one job. The tables
 * are copied when a container is made.
 *
 * A release callback of the caller's runs, when a container is freed, as it would outside any
 * release: what it releases in turn is freed before it returns. In a nest whose containers'
 * release callbacks release the next level, that holds for the callbacks of the 15 outermost
 * levels freed; what the callbacks of deeper levels release is freed before the 15th level's
 * callback returns, so that a nest of any depth is freed without a deeper stack.
 *
 * A C++ exception that a callback of the caller's throws goes on out of the function that called
 * it, once that function has given back all it had to: a retain, hash or equal callback that
 * throws leaves the container as it was (a create or copy gives back what it had taken and makes
 * nothing); a release callback that throws has still given its value back, and every other
 * release the function had to make is still made: a CFRelease gives back every element of the
 * container, and all else it freed; a remove, every entry it removes. When several callbacks
 * throw during one call, the first exception goes on and the others are dropped.
 *
 * A container made immutable is never changed: the mutating functions leave it as it is. So do
 * they when given NULL. What a Get function hands out belongs to the container and lives as long
 * as it holds it. Two arrays are equal when they hold as many elements and the two at each index
 * are one pointer or, when both arrays have the same equal callback, equal by it. Two dictionaries
 * are equal when they hold as many entries, their keys hash and compare by the same callbacks, and
 * every key of one finds in the other a value that is the same pointer or, when both have the
 * same value equal callback, equal by it. Any two empty containers of one type are equal. Equal
 * containers hash alike. A NULL element, key or value is refused: a create function given one
 * gives NULL, a mutating function does nothing. */

typedef const struct CFPlatformArray* CFArrayRef;
typedef struct CFPlatformArray* CFMutableArrayRef;
typedef const struct CFPlatformDictionary* CFDictionaryRef;
typedef struct CFPlatformDictionary* CFMutableDictionaryRef;

typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFArrayEqualCallBack)(const void* value1, const void* value2);
typedef struct {
  CFIndex version;
  CFArrayRetainCallBack retain;
  CFArrayReleaseCallBack release;
  CFArrayCopyDescriptionCallBack copyDescription;
  CFArrayEqualCallBack equal;
} CFArrayCallBacks;

CF_EXPORT const CFArrayCallBacks kCFTypeArrayCallBacks;

CF_EXPORT CFTypeID CFArrayGetTypeID(void);
/* An immutable array of numValues values. values may be NULL when numValues is 0; NULL values
 * with a positive count, or a negative count, give NULL. */
CF_EXPORT CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                                   const CFArrayCallBacks* callBacks);
/* An immutable array with the elements and callbacks of theArray. */
CF_EXPORT CFArrayRef CFArrayCreateCopy(CFAllocatorRef allocator, CFArrayRef theArray);
/* A new empty mutable array. capacity 0: no limit; otherwise it never holds more than capacity
 * elements, and an append beyond that is refused. A negative capacity gives NULL. */
CF_EXPORT CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFArrayCallBacks* callBacks);
CF_EXPORT CFIndex CFArrayGetCount(CFArrayRef theArray);
/* The element at idx (Get rule); NULL when idx is out of range. */
CF_EXPORT const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);
CF_EXPORT void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value);
/* Replaces the element at idx; idx equal to the count appends. Out of range: nothing. */
CF_EXPORT void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value);

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);
typedef struct {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
  CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;
typedef struct {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;

CF_EXPORT const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
CF_EXPORT const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CF_EXPORT CFTypeID CFDictionaryGetTypeID(void);
/* An immutable dictionary mapping keys[i] to values[i]. The arrays may be NULL when numValues is
 * 0; otherwise NULL arrays or a negative count give NULL. A key given twice keeps its first
 * stored key and its last value. */
CF_EXPORT CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys,
                                             const void** values, CFIndex numValues,
                                             const CFDictionaryKeyCallBacks* keyCallBacks,
                                             const CFDictionaryValueCallBacks* valueCallBacks);
CF_EXPORT CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef theDict);
/* capacity as for CFArrayCreateMutable, counted in entries. */
CF_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutable(
    CFAllocatorRef allocator, CFIndex capacity, const CFDictionaryKeyCallBacks* keyCallBacks,
    const CFDictionaryValueCallBacks* valueCallBacks);
/* A mutable copy; NULL when theDict holds more than a non-zero capacity. */
CF_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator,
                                                               CFIndex capacity,
                                                               CFDictionaryRef theDict);
CF_EXPORT CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
/* The value for key (Get rule); NULL when absent. */
CF_EXPORT const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key);
/* True when key is present; *value (when value is non-NULL) receives its value (Get rule). */
CF_EXPORT Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                                const void** value);
/* Fills keys and values (each may be NULL) with count entries, in the dictionary's own order. */
CF_EXPORT void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys,
                                            const void** values);
CF_EXPORT Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key);
CF_EXPORT Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value);
/* Adds the entry, or replaces the value of an equal key (the stored key stays). */
CF_EXPORT void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key,
                                    const void* value);
CF_EXPORT void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key);
CF_EXPORT void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict);

/* ---------------------------------------------------------------------------------------------
 * Bundle information and bundles from folders.
 *
 * A bundle's information comes from its Info.plist, XML or binary, with values of every
 * property-list type. An Info.plist that is missing, not a regular file, larger than 4 MiB,
 * nested deeper than 256 levels, malformed or not a dictionary leaves the bundle without
 * information, and so does one holding a string with a NUL in it, key or value (it would be read
 * cut). A string that is not valid UTF-8 is left out together with its key. An XML Info.plist may
 * start with a UTF-8 byte-order mark. */

/* The bundle's information dictionary (Get rule; it lives as long as the bundle); NULL when the
 * bundle has none. */
CF_EXPORT CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);

/* A bundle for a folder that is one: a folder holding Contents/, laid out as
 *   Contents/Info.plist, Contents/Resources/, Contents/MacOS/<CFBundleExecutable>,
 *   Contents/Frameworks/.
 * Create rule; NULL when the URL is not a file URL of such a folder. Unlike the main, Carbon and
 * Cocoa bundles, a bundle made from a folder is an ordinary object, freed with its last release,
 * and has no loaded code: it answers no symbol. */
CF_EXPORT CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
/* The bundles in a folder, in name order (Create rule): an empty array when there are none, NULL
 * when the folder cannot be read. bundleType, when not NULL, keeps only folders whose names end
 * in "." bundleType. */
CF_EXPORT CFArrayRef CFBundleCreateBundlesFromDirectory(CFAllocatorRef allocator,
                                                        CFURLRef directoryURL,
                                                        CFStringRef bundleType);
/* The bundle's locations as file URLs (Create rule), made from the paths' bytes, so a folder
 * name need not be UTF-8. The main bundle's folder is the parent of the program's bin/ folder,
 * its resources folder share/<program name>/ there, its private frameworks folder lib/ there; a
 * program whose file was deleted or replaced while it runs keeps its name and folders. The
 * executable URL is NULL when the file is missing, the private frameworks URL when that folder is
 * missing. The Carbon and Cocoa bundles have no resources or frameworks folder. */
CF_EXPORT CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CF_EXPORT CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CF_EXPORT CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle);
CF_EXPORT CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);

CF_EXTERN_C_END

#endif /* TALVENOR_PLATFORM_CFPLATFORM_H */
