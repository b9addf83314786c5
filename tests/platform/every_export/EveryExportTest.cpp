// Every exported function of the platform library with memory running out. This program replaces
// the C++ allocation functions and hands ICU allocation functions of its own, so that every
// allocation a call makes, the library's and ICU's, can be made to fail. Each row of the table
// below is one exported function and one call of it. The call runs in a child process per failure
// point, so that a first use (a table built once, a constant made on demand) meets the failure
// as well: the n-th allocation fails, alone or with all that follow, for n = 0, 1, 2, ... until
// the call gets through without one. Whatever n:
//   - no exception comes out and the process goes on;
//   - a function that cannot fail (a length, a count, a type) answers rightly all the same;
//   - any other answers its failure (NULL, 0, false, or nothing done) or the whole result;
//   - a failure does not stick: the same call made again with memory (where a second call answers
//     as the first, as a query or a create does) gives the whole result.
// The parent never calls the library itself, so each child meets every first use afresh.
// The table is checked against the library's dynamic symbol table, so a new export needs a row.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unicode/uclean.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/Boundary.h"
#include "platform/CFPlatform.h"
#include "platform/CFPlatformSymbolHash.h"
#include "platform/CFPlatformTesting.h"
#include "tests/support/allocation/Allocation.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Allocations that fail on demand

using allocation::Failing;
using allocation::FailsNow;
using allocation::StopFailing;

// A request above this is refused without being made, so that a call at the limit of what the
// library accepts can be measured on any machine.
constexpr size_t kRefusedAbove = size_t{1} << 30;

// Handed to the allocation support at start-up and asked about each request. A request of up to 1
// << 30 bytes (1073741824) is admitted; 1073741825 or more gives false.
bool Admit(size_t size) noexcept { return size <= kRefusedAbove; }

// ICU's allocations go through these once they are handed over, before any use of ICU.
void* IcuAllocate(const void*, size_t size) { return FailsNow() ? nullptr : std::malloc(size); }
// Like the allocating hook above, it asks FailsNow first, so ICU's reallocations are failure
// points too. When it answers null it has not called realloc, so ICU's old block stays as it was.
void* IcuReallocate(const void*, void* memory, size_t size) {
  return FailsNow() ? nullptr : std::realloc(memory, size);
}
// Freeing is never a failure point: each block from the two hooks above goes straight back to
// free.
void IcuFree(const void*, void* memory) { std::free(memory); }

// Answers the status ICU gives for the handover. ICU accepts new memory functions only before it
// has been used, so anything but U_ZERO_ERROR means some of ICU's allocations would bypass the
// hooks.
UErrorCode HandOverIcuAllocations() {
  UErrorCode status = U_ZERO_ERROR;
  // The first argument is the context pointer ICU passes back to each hook; the hooks ignore it,
  // so null is enough.
  u_setMemoryFunctions(nullptr, IcuAllocate, IcuReallocate, IcuFree, &status);
  return status;
}
// Initialised during static initialisation, before main and so before any test can touch ICU. The
// test body asserts this status before anything else.
const UErrorCode icuHandedOver = HandOverIcuAllocations();
// The comma expression makes SetAdmission run during static initialisation. The constant true
// exists only so the call has something to initialise.
const bool hugeRequestsRefused = (allocation::SetAdmission(Admit), true);

// ---------------------------------------------------------------------------------------------
// A fresh process per try

// Runs body in a child process and hands back what it wrote, or how the child ended when it did
// not end by itself. The parent never calls the library, so every child meets each first use.
std::string InChild(const std::function<std::string()>& body) {
  // The pipe carries whatever the child's body returns back to the parent.
  int fds[2];
  // The text "no pipe" is then parsed like any child's answer. Its first field is neither
  // "through" nor "failed", so the test's assertion fails on it.
  if (pipe(fds) != 0) return "no pipe";
  const pid_t child = fork();
  // The child runs the body once, writes its text and ends, so every state the body set up dies
  // with it.
  if (child == 0) {
    // The child only writes; it closes the read end.
    close(fds[0]);
    std::string text;
    // An exception escaping the body becomes a text the parent can compare, instead of ending the
    // child.
    try {
      text = body();
    } catch (...) {
      text = "an exception came out";
    }
    // At most 4000 bytes are written, less than the parent's 4096-byte read buffer.
    text.resize(std::min<size_t>(text.size(), 4000));
    (void)!write(fds[1], text.data(), text.size());
    // Calling _exit skips static destructors and atexit handlers in the child. Status 0 is always
    // given; the parent looks only at signals.
    _exit(0);
  }
  // Closing the parent's write end means read answers 0 once the child's end closes, that is, when
  // the child exits.
  close(fds[1]);
  std::string text;
  char buffer[4096];
  // A child that has not ended 10 seconds after the fork is treated as hung.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    pollfd ready{fds[0], POLLIN, 0};
    // Polling in 50 ms steps lets the deadline be checked even while the child writes nothing.
    if (poll(&ready, 1, 50) > 0) {
      const ssize_t got = read(fds[0], buffer, sizeof buffer);
      // A read of 0 is the end of the file: the child has closed its end by exiting. An error ends
      // the loop the same way.
      if (got <= 0) break;
      text.append(buffer, static_cast<size_t>(got));
    } else if (std::chrono::steady_clock::now() > deadline) {
      // The text is set to "hung" so that the signal check below keeps it rather than reporting
      // SIGKILL.
      kill(child, SIGKILL);
      text = "hung";
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  // Reaps the child in every case, so no zombie is left and its end status can be read.
  waitpid(child, &status, 0);
  // A child ended by a signal it did not get from the parent has its partial text replaced by the
  // signal's number and its strsignal name. A crash inside the library therefore shows as a
  // distinct answer.
  if (WIFSIGNALED(status) && text != "hung")
    text = "ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  return text;
}

// ---------------------------------------------------------------------------------------------
// What a call answered, as text that does not depend on addresses

std::string Utf8(CFStringRef string) {
  // Two passes: the first call, with no buffer, only counts the UTF-8 bytes needed into used; the
  // second fills a string of exactly that size.
  const CFIndex length = CFStringGetLength(string);
  CFIndex used = 0;
  // Characters that cannot be converted become '?', so the count never falls short of what the
  // second pass writes.
  CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, nullptr, 0,
                   &used);
  // For a one-character string whose UTF-8 form takes two bytes, length is 1 and used is 2.
  std::string text(static_cast<size_t>(used), '\0');
  CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false,
                   reinterpret_cast<UInt8*>(text.data()), used, &used);
  return text;
}

// Renders an object as text that is the same in every process, so a child's answer can be compared
// with another child's.
std::string Text(CFTypeRef object) {
  if (object == nullptr) return "NULL";
  const CFTypeID type = CFGetTypeID(object);
  if (type == CFStringGetTypeID()) return "'" + Utf8(static_cast<CFStringRef>(object)) + "'";
  // Data is shown as its raw bytes between angle brackets.
  if (type == CFDataGetTypeID()) {
    auto data = static_cast<CFDataRef>(object);
    return "<" +
           std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                       static_cast<size_t>(CFDataGetLength(data))) +
           ">";
  }
  // Every number is read as a double, so an integer 42 shows as "#42.000000" and numbers of
  // different stored types compare by value.
  if (type == CFNumberGetTypeID()) {
    double value = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(object), kCFNumberDoubleType, &value);
    return "#" + std::to_string(value);
  }
  // A date shows as its absolute time, printed by std::to_string.
  if (type == CFDateGetTypeID())
    return "date " + std::to_string(CFDateGetAbsoluteTime(static_cast<CFDateRef>(object)));
  if (type == CFBooleanGetTypeID())
    return CFBooleanGetValue(static_cast<CFBooleanRef>(object)) ? "true" : "false";
  if (type == CFArrayGetTypeID()) {
    auto array = static_cast<CFArrayRef>(object);
    std::string text = "[";
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
      text += (i > 0 ? " " : "") + Text(CFArrayGetValueAtIndex(array, i));
    return text + "]";
  }
  // The entries are sorted after rendering, so two equal dictionaries give the same text whatever
  // order CFDictionaryGetKeysAndValues yields. A dictionary of keys "a" and "b" mapped to true
  // gives "{'a'=true;'b'=true;}".
  if (type == CFDictionaryGetTypeID()) {
    auto dictionary = static_cast<CFDictionaryRef>(object);
    const auto count = static_cast<size_t>(CFDictionaryGetCount(dictionary));
    std::vector<const void*> keys(count), values(count);
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    std::vector<std::string> entries;
    for (size_t i = 0; i < count; ++i) entries.push_back(Text(keys[i]) + "=" + Text(values[i]));
    std::sort(entries.begin(), entries.end());
    std::string text = "{";
    for (const std::string& entry : entries) text += entry + ";";
    return text + "}";
  }
  // A URL shows its own string and its base. An absolute URL shows " base NULL", because
  // Text(nullptr) is "NULL".
  if (type == CFURLGetTypeID()) {
    auto url = static_cast<CFURLRef>(object);
    return "url " + Text(CFURLGetString(url)) + " base " + Text(CFURLGetBaseURL(url));
  }
  if (type == CFLocaleGetTypeID())
    return "locale " + Text(CFLocaleGetIdentifier(static_cast<CFLocaleRef>(object)));
  // A bundle shows only its identifier, through the same rendering as any string.
  if (type == CFBundleGetTypeID())
    return "bundle " +
           Text(CFBundleGetIdentifier(static_cast<CFBundleRef>(const_cast<void*>(object))));
  // kCFNull is tested after every type the function knows, so it is reached only by objects of
  // other types.
  if (object == kCFNull) return "null";
  // Any other type shows only its type number.
  return "object of type " + std::to_string(type);
}

// ---------------------------------------------------------------------------------------------
// The table

// One call, made ready with memory to spare. The call itself allocates nothing of its own: it
// keeps its answer where the state reads it afterwards.
struct Trial {
  // Runs the exported function once and keeps its answer in state shared with the state function;
  // the call returns nothing itself.
  std::function<void()> call;
  // Must render the same text for the same result in any child, which is why it goes through Text
  // and never prints addresses.
  std::function<std::string()> state;  // the answer, or what the call changed
  // Fixed when the trial is made, before any failing starts.
  std::string failure;                 // the state a failed call leaves
  // When false, a failed call is not made again, since a second call would act on the already
  // changed state.
  bool repeatable = true;              // a second call gives the same state
};

// The index of the table that both the coverage check and the parameterised test read.
struct Row {
  const char* name;  // the exported function, then "/" and a variant where there are several
  // False means every try must give the whole state; true also allows the failure state.
  bool mayFail;
  // Called in the child before failing starts, so the allocations of its setup are never failure
  // points.
  Trial (*make)();
  // Lets GoogleTest print a row by its name instead of its bytes.
  friend void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }
};

// A call that answers an object (made or got): its state is the object.
template <class Call>
Trial Answer(Call call) {
  // The slot is held by a shared pointer, so the call closure and the state closure, and every
  // copy of either, see one answer.
  auto answer = std::make_shared<CFTypeRef>(nullptr);
  return {[=] { *answer = call(); }, [=] { return Text(*answer); }, "NULL"};
}

// A call that answers a number, a flag or a character.
template <class Call>
Trial Value(Call call, long failure = 0) {
  // LONG_MIN marks a call that has not written an answer yet.
  auto answer = std::make_shared<long>(LONG_MIN);
  // Every answer is cast to long, so a flag renders as "0" or "1" and a character as its code.
  return {[=] { *answer = static_cast<long>(call()); }, [=] { return std::to_string(*answer); },
          std::to_string(failure)};
}

// A call whose answer is a pointer, right when it is `expected`.
template <class Call>
Trial Pointer(Call call, const void* expected) {
  // The state never shows the address itself, only "right", "NULL" or "wrong", so it is the same
  // in every child.
  auto answer = std::make_shared<const void*>(nullptr);
  return {[=] { *answer = reinterpret_cast<const void*>(call()); },
          [=] {
            // A pointer that is neither the expected one nor null renders as "wrong", which is
            // neither the whole state nor the failure state.
            return *answer == expected  ? std::string("right")
                   : *answer == nullptr ? std::string("NULL")
                                        : std::string("wrong");
          },
          "NULL"};
}

// A call that changes something: its state is what `observe` sees then, and a failed call
// leaves what it saw before.
template <class Call, class Observe>
Trial Effect(Call call, Observe observe) {
  // The failure state is what observe renders at make time, before the call, so a failed call must
  // leave the target as it found it. Such a call is never repeated, because a second call would
  // act on the changed target.
  return {call, observe, observe(), false};
}

// A call that changes `target`.
template <class Call>
Trial Changing(CFTypeRef target, Call call) {
  // The target is passed to the call as a plain pointer, so each row casts it back to its own
  // mutable type. The state renders the target itself.
  return Effect([=] { call(const_cast<void*>(target)); }, [=] { return Text(target); });
}

const UInt8* Bytes(const char* text) { return reinterpret_cast<const UInt8*>(text); }
const UniChar* Chars(const char16_t* text) { return reinterpret_cast<const UniChar*>(text); }

// The string's length is taken with strlen, so the text must not hold a zero byte before its end.
CFStringRef Str(const char* utf8) {
  return CFStringCreateWithBytes(nullptr, Bytes(utf8), static_cast<CFIndex>(std::strlen(utf8)),
                                 kCFStringEncodingUTF8, false);
}
// Starts empty and appends, so the result is a mutable string even for short texts.
CFMutableStringRef MutableStr(const char* utf8) {
  CFMutableStringRef string = CFStringCreateMutable(nullptr, 0);
  CFStringAppendCString(string, utf8, kCFStringEncodingUTF8);
  return string;
}
CFMutableDataRef MutableData(const char* bytes) {
  CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
  CFDataAppendBytes(data, Bytes(bytes), static_cast<CFIndex>(std::strlen(bytes)));
  return data;
}
// Each element is a fresh string made by Str.
CFMutableArrayRef Array(std::initializer_list<const char*> texts) {
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (const char* text : texts) CFArrayAppendValue(array, Str(text));
  return array;
}
// Every key maps to kCFBooleanTrue, so only the keys tell two such dictionaries apart.
CFMutableDictionaryRef Dictionary(std::initializer_list<const char*> keys) {
  CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (const char* key : keys) CFDictionarySetValue(dictionary, Str(key), kCFBooleanTrue);
  return dictionary;
}
CFNumberRef Number(int value) { return CFNumberCreate(nullptr, kCFNumberIntType, &value); }
// A relative text is resolved against base only when a base is given.
CFURLRef Url(const char* text, CFURLRef base = nullptr) {
  return CFURLCreateWithString(nullptr, Str(text), base);
}
// Looked up by identifier at make time, so a row's call never pays for the bundle's first use.
CFBundleRef Carbon() { return CFBundleGetBundleWithIdentifier(Str("com.apple.Carbon")); }
// PLATFORM_TEST_FIXTURES gives the directory the path is joined to; the URL is made as a directory
// URL.
CFURLRef FixtureUrl(const char* path) {
  const std::string full = std::string(PLATFORM_TEST_FIXTURES) + "/" + path;
  return CFURLCreateWithFileSystemPath(nullptr, Str(full.c_str()), kCFURLPOSIXPathStyle, true);
}

// A MacRoman text: "café ™".
const char kMacRomanBytes[] = "caf\x8E \xAA";

// The value of a row's mayFail flag for calls that must answer rightly whatever allocation fails.
constexpr bool kCannotFail = false;
constexpr bool kMayFail = true;

// Every row's make runs inside the child, before failing starts. The setup's first uses therefore
// happen with memory, and the failure points are only those of the call itself.
const Row kRows[] = {
    // The runtime every type shares.
    {"CFRetain", kCannotFail,
     [] {
       // The state is the retain count after the retain, or -1 when CFRetain hands back a
       // different pointer.
       CFStringRef s = Str("abc");
       return Value([=] { return CFRetain(s) == s ? CFGetRetainCount(s) : -1; });
     }},
    {"CFRelease", kCannotFail,
     [] {
       // The extra retain in setup keeps the string alive through the release in the call. The
       // state is the count left afterwards.
       CFStringRef s = Str("abc");
       CFRetain(s);
       return Value([=] {
         CFRelease(s);
         return CFGetRetainCount(s);
       });
     }},
    {"CFGetRetainCount", kCannotFail,
     [] { return Value([s = Str("abc")] { return CFGetRetainCount(s); }); }},
    {"CFGetTypeID", kCannotFail,
     [] { return Value([s = Str("abc")] { return CFGetTypeID(s) == CFStringGetTypeID(); }); }},
    {"CFEqual", kCannotFail,
     [] {
       // The two dictionaries are built with their keys in opposite orders and must still compare
       // equal, giving 1.
       return Value(
           [a = Dictionary({"a", "b"}), b = Dictionary({"b", "a"})] { return CFEqual(a, b); });
     }},
    {"CFHash", kCannotFail,
     [] {
       CFArrayRef a = Array({"x", "y"});
       // Hashes a separately built, equal array; the state is 1 when both hashes match.
       const CFHashCode expected = CFHash(Array({"x", "y"}));
       return Value([=] { return CFHash(a) == expected; });
     }},
    {"CFCopyDescription", kMayFail,
     [] { return Answer([s = CFSTR("text")] { return CFCopyDescription(s); }); }},
    {"CFCopyDescription/Number", kMayFail,
     [] {
       // Only whether a description came back is kept, as true or NULL; its text takes no part in
       // the comparison.
       return Answer([n = Number(42)] {
         CFStringRef description = CFCopyDescription(n);
         return description != nullptr ? CFTypeRef(kCFBooleanTrue) : nullptr;
       });
     }},
    {"CFCopyTypeIDDescription", kMayFail,
     [] { return Answer([] { return CFCopyTypeIDDescription(CFDataGetTypeID()); }); }},
    {"CFShow", kMayFail,
     [] {
       // The flag is set only after CFShow returns, so the state says whether the call completed.
       // The failure state is "not yet", read at make time.
       auto shown = std::make_shared<bool>(false);
       return Effect(
           [=, s = CFSTR("shown")] {
             CFShow(s);
             *shown = true;
           },
           [=] { return std::string(*shown ? "shown" : "not yet"); });
     }},
    {"CFGetAllocator", kCannotFail,
     [] { return Value([s = Str("abc")] { return CFGetAllocator(s) == kCFAllocatorDefault; }); }},

    // Strings.
    {"CFStringGetTypeID", kCannotFail, [] { return Value([] { return CFStringGetTypeID(); }); }},
    {"CFStringCreateWithBytes", kMayFail,
     [] {
       return Answer([] {
         // The length 6 is the byte count of kMacRomanBytes without its terminating zero.
         return CFStringCreateWithBytes(nullptr, Bytes(kMacRomanBytes), 6,
                                        kCFStringEncodingMacRoman, false);
       });
     }},
    {"CFStringCreateWithBytes/WindowsLatin1", kMayFail,
     [] {
       return Answer([] {
         return CFStringCreateWithBytes(nullptr, Bytes("\x80 5"), 3, kCFStringEncodingWindowsLatin1,
                                        false);
       });
     }},
    {"CFStringCreateWithBytes/UTF16", kMayFail,
     [] {
       return Answer([] {
         return CFStringCreateWithBytes(nullptr, Bytes("\xFF\xFEx\0y\0"), 6, kCFStringEncodingUTF16,
                                        true);
       });
     }},
    {"CFStringCreateWithCString", kMayFail,
     [] {
       return Answer(
           [] { return CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingUTF8); });
     }},
    {"CFStringCreateWithCharacters", kMayFail,
     [] { return Answer([] { return CFStringCreateWithCharacters(nullptr, Chars(u"xyz"), 3); }); }},
    {"CFStringCreateCopy", kMayFail,
     [] { return Answer([s = MutableStr("abc")] { return CFStringCreateCopy(nullptr, s); }); }},
    {"CFStringMakeConstantString", kMayFail,
     [] { return Answer([] { return CFStringMakeConstantString("constant"); }); }},
    {"CFStringCreateMutable", kMayFail,
     [] { return Answer([] { return CFStringCreateMutable(nullptr, 4); }); }},
    {"CFStringCreateMutableCopy", kMayFail,
     [] { return Answer([s = Str("abc")] { return CFStringCreateMutableCopy(nullptr, 0, s); }); }},
    {"CFStringGetLength", kCannotFail,
     [] { return Value([s = CFSTR("four")] { return CFStringGetLength(s); }); }},
    {"CFStringGetLength/NotAString", kCannotFail,
     [] { return Value([n = Number(1)] { return CFStringGetLength(CFStringRef(n)); }); }},
    {"CFStringGetCharacterAtIndex", kCannotFail,
     [] { return Value([s = CFSTR("xyz")] { return CFStringGetCharacterAtIndex(s, 1); }); }},
    {"CFStringGetCharacters", kCannotFail,
     [] {
       // Prefilled with dashes, so characters the call does not write remain visible. Range (1, 2)
       // of "xyz" must give "yz", making the state 1.
       auto got = std::make_shared<std::u16string>(2, u'-');
       return Value([=, s = CFSTR("xyz")] {
         CFStringGetCharacters(s, CFRangeMake(1, 2), reinterpret_cast<UniChar*>(got->data()));
         return *got == u"yz";
       });
     }},
    {"CFStringGetCharactersPtr", kCannotFail,
     [] { return Value([s = CFSTR("xyz")] { return CFStringGetCharactersPtr(s)[2] == u'z'; }); }},
    {"CFStringGetCString", kCannotFail,
     [] {
       // The state is 1 only when the conversion into the 16-byte buffer succeeds and gives
       // exactly the bytes of kMacRomanBytes.
       auto buffer = std::make_shared<std::string>(16, '-');
       return Value([=, s = Str("caf\xC3\xA9 \xE2\x84\xA2")] {
         return CFStringGetCString(s, buffer->data(), 16, kCFStringEncodingMacRoman) &&
                std::strcmp(buffer->c_str(), kMacRomanBytes) == 0;
       });
     }},
    {"CFStringGetCString/Compared", kCannotFail,
     [] {
       auto buffer = std::make_shared<std::string>(16, '-');
       return Value([=, s = CFSTR("abc"), t = Str("abc")] {
         return CFStringGetCString(s, buffer->data(), 16, kCFStringEncodingUTF8) &&
                CFStringCompare(s, t, 0) == kCFCompareEqualTo;
       });
     }},
    {"CFStringGetCStringPtr", kCannotFail,
     [] {
       // The state is 1 when the call gives no direct pointer.
       return Value([s = CFSTR("abc")] {
         return CFStringGetCStringPtr(s, kCFStringEncodingUTF8) == nullptr;
       });
     }},
    {"CFStringGetBytes", kCannotFail,
     [] {
       // Only the first two characters are converted, with no loss byte. All three checks must
       // hold: two characters done, two bytes used, and the two bytes equal to the given pair.
       auto buffer = std::make_shared<std::string>(8, '-');
       return Value([=, s = Str("\xC3\xA9\xE2\x82\xAC")] {
         CFIndex used = 0;
         const CFIndex done =
             CFStringGetBytes(s, CFRangeMake(0, 2), kCFStringEncodingWindowsLatin1, 0, false,
                              reinterpret_cast<UInt8*>(buffer->data()), 8, &used);
         return done == 2 && used == 2 && buffer->compare(0, 2, "\xE9\x80") == 0;
       });
     }},
    {"CFStringGetMaximumSizeForEncoding", kCannotFail,
     [] {
       // A pure computation with no object involved, so every try must answer the same number.
       return Value([] { return CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF8); });
     }},
    {"CFStringIsEncodingAvailable", kCannotFail,
     [] { return Value([] { return CFStringIsEncodingAvailable(kCFStringEncodingMacRoman); }); }},
    {"CFStringGetSystemEncoding", kCannotFail,
     [] { return Value([] { return CFStringGetSystemEncoding(); }); }},
    {"CFStringCompare", kCannotFail,
     [] {
       // The comparison result (-1, 0 or 1) is the state, so a failure to fold the cases would
       // show as a different number.
       return Value(
           [a = CFSTR("Stra\xC3\x9F"
                      "e"),
            b = Str("STRASSE")] { return CFStringCompare(a, b, kCFCompareCaseInsensitive); });
     }},
    {"CFStringAppend", kMayFail,
     [] {
       // Texts longer than a string keeps in place, so that the edit allocates.
       return Changing(MutableStr("abcdefghijkl"), [more = CFSTR("mnopqrstuvwxyz")](void* s) {
         // The target is made at make time with twelve characters; the call appends fourteen more.
         CFStringAppend(static_cast<CFMutableStringRef>(s), more);
       });
     }},
    {"CFStringAppendCharacters", kMayFail,
     [] {
       return Changing(MutableStr("abcdefghijkl"), [](void* s) {
         // The count 14 is the number of characters in the appended literal.
         CFStringAppendCharacters(static_cast<CFMutableStringRef>(s), Chars(u"mnopqrstuvwxyz"), 14);
       });
     }},
    {"CFStringAppendCString", kMayFail,
     [] {
       return Changing(MutableStr("abc"), [](void* s) {
         // The appended bytes are read as MacRoman, so the state shows them converted.
         CFStringAppendCString(static_cast<CFMutableStringRef>(s), kMacRomanBytes,
                               kCFStringEncodingMacRoman);
       });
     }},
    {"CFStringLowercase", kMayFail,
     [] {
       // The Turkish locale is made during setup, so its allocations are not failure points; only
       // the lowercasing is.
       CFLocaleRef turkish = CFLocaleCreate(nullptr, CFSTR("tr_TR"));
       return Changing(MutableStr("TITLE IN TURKISH"), [=](void* s) {
         CFStringLowercase(static_cast<CFMutableStringRef>(s), turkish);
       });
     }},
    {"CFStringUppercase", kMayFail,
     [] {
       return Changing(MutableStr("gro\xC3\x9F und weit"), [](void* s) {
         // A null locale is passed, so no locale-specific rules are requested.
         CFStringUppercase(static_cast<CFMutableStringRef>(s), nullptr);
       });
     }},

    {"CFStringUppercase/SystemLocale", kMayFail,
     [] {
       // The system locale is fetched at make time, so its first use happens with memory.
       return Changing(MutableStr("istanbul in the root locale"),
                       [l = CFLocaleGetSystem()](void* s) {
                         CFStringUppercase(static_cast<CFMutableStringRef>(s), l);
                       });
     }},

    // Locales.
    {"CFLocaleGetTypeID", kCannotFail, [] { return Value([] { return CFLocaleGetTypeID(); }); }},
    {"CFLocaleGetSystem", kMayFail, [] { return Answer([] { return CFLocaleGetSystem(); }); }},
    {"CFLocaleCopyCurrent", kMayFail, [] { return Answer([] { return CFLocaleCopyCurrent(); }); }},
    {"CFLocaleCreate", kMayFail,
     [] { return Answer([s = CFSTR("de-AT")] { return CFLocaleCreate(nullptr, s); }); }},
    // An empty identifier names the root locale, never ICU's default one.
    {"CFLocaleCreate/Root", kMayFail,
     [] { return Answer([s = CFSTR("")] { return CFLocaleCreate(nullptr, s); }); }},
    {"CFLocaleGetIdentifier", kCannotFail,
     [] {
       // The locale is created in setup and only its identifier is read in the call.
       return Answer(
           [l = CFLocaleCreate(nullptr, CFSTR("de"))] { return CFLocaleGetIdentifier(l); });
     }},

    // Booleans, null, numbers, dates.
    {"CFBooleanGetTypeID", kCannotFail, [] { return Value([] { return CFBooleanGetTypeID(); }); }},
    {"CFBooleanGetValue", kCannotFail,
     [] { return Value([] { return CFBooleanGetValue(kCFBooleanTrue); }); }},
    {"CFNullGetTypeID", kCannotFail, [] { return Value([] { return CFNullGetTypeID(); }); }},
    {"CFNumberGetTypeID", kCannotFail, [] { return Value([] { return CFNumberGetTypeID(); }); }},
    {"CFNumberCreate", kMayFail, [] { return Answer([] { return Number(7); }); }},
    {"CFNumberGetType", kCannotFail,
     [] { return Value([n = Number(7)] { return CFNumberGetType(n); }); }},
    {"CFNumberGetByteSize", kCannotFail,
     [] { return Value([n = Number(7)] { return CFNumberGetByteSize(n); }); }},
    {"CFNumberIsFloatType", kCannotFail,
     [] { return Value([] { return CFNumberIsFloatType(kCFNumberNaN); }); }},
    {"CFNumberGetValue", kCannotFail,
     [] {
       // 300 does not fit in an SInt8. The state packs the call's flag and the stored value into
       // one number: a true answer with value v gives 1000 + v.
       return Value([n = Number(300)] {
         SInt8 value = 0;
         return CFNumberGetValue(n, kCFNumberSInt8Type, &value) * 1000 + value;
       });
     }},
    {"CFNumberCompare", kCannotFail,
     [] { return Value([a = Number(2)] { return CFNumberCompare(a, kCFNumberNaN, nullptr); }); }},
    {"CFDateGetTypeID", kCannotFail, [] { return Value([] { return CFDateGetTypeID(); }); }},
    {"CFDateCreate", kMayFail, [] { return Answer([] { return CFDateCreate(nullptr, 1000.0); }); }},
    {"CFDateGetAbsoluteTime", kCannotFail,
     [] {
       // The date is made in setup; the state is the stored time truncated to long, here 1000.
       return Value([d = CFDateCreate(nullptr, 1000.0)] { return CFDateGetAbsoluteTime(d); });
     }},
    {"CFAbsoluteTimeGetCurrent", kCannotFail,
     [] { return Value([] { return CFAbsoluteTimeGetCurrent() > 7e8; }); }},

    // Data.
    {"CFDataGetTypeID", kCannotFail, [] { return Value([] { return CFDataGetTypeID(); }); }},
    {"CFDataCreate", kMayFail,
     [] { return Answer([] { return CFDataCreate(nullptr, Bytes("xyz"), 3); }); }},
    {"CFDataCreateMutable", kMayFail,
     [] { return Answer([] { return CFDataCreateMutable(nullptr, 8); }); }},
    {"CFDataCreateMutableCopy", kMayFail,
     [] {
       return Answer([d = MutableData("abc")] { return CFDataCreateMutableCopy(nullptr, 0, d); });
     }},
    {"CFDataGetLength", kCannotFail,
     [] { return Value([d = MutableData("abc")] { return CFDataGetLength(d); }); }},
    {"CFDataGetBytePtr", kCannotFail,
     [] { return Value([d = MutableData("abc")] { return CFDataGetBytePtr(d)[1]; }); }},
    {"CFDataGetMutableBytePtr", kCannotFail,
     [] { return Value([d = MutableData("abc")] { return CFDataGetMutableBytePtr(d)[2]; }); }},
    {"CFDataGetBytes", kCannotFail,
     [] {
       // The two bytes at indices 1 and 2 are combined into one number, the first as the high
       // byte.
       return Value([d = MutableData("abc")] {
         UInt8 got[2] = {};
         CFDataGetBytes(d, CFRangeMake(1, 2), got);
         return got[0] * 256 + got[1];
       });
     }},
    {"CFDataAppendBytes", kMayFail,
     [] {
       // Appends 23 bytes to a three-byte value, so the result is longer than the starting value.
       return Changing(MutableData("abc"), [](void* d) {
         CFDataAppendBytes(static_cast<CFMutableDataRef>(d), Bytes("defghijklmnopqrstuvwxyz"), 23);
       });
     }},
    {"CFDataDeleteBytes", kMayFail,
     [] {
       // Removes the two bytes at indices 1 and 2, leaving four.
       return Changing(MutableData("abcdef"), [](void* d) {
         CFDataDeleteBytes(static_cast<CFMutableDataRef>(d), CFRangeMake(1, 2));
       });
     }},
    {"CFDataReplaceBytes", kMayFail,
     [] {
       // Replaces two bytes with 24, so the length goes from 6 to 28.
       return Changing(MutableData("abcdef"), [](void* d) {
         CFDataReplaceBytes(static_cast<CFMutableDataRef>(d), CFRangeMake(1, 2),
                            Bytes("XYZXYZXYZXYZXYZXYZXYZXYZ"), 24);
       });
     }},

    // Arrays.
    {"CFArrayGetTypeID", kCannotFail, [] { return Value([] { return CFArrayGetTypeID(); }); }},
    {"CFArrayCreate", kMayFail,
     [] {
       // The values array lives on the call's stack; CFArrayCreate is given its address and a
       // count of 2.
       return Answer([a = CFSTR("a"), b = CFSTR("b")] {
         const void* values[] = {a, b};
         return CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks);
       });
     }},
    {"CFArrayCreateCopy", kMayFail,
     [] {
       // The source array is built in setup; only the copy is made in the call.
       return Answer([a = Array({"a", "b"})] { return CFArrayCreateCopy(nullptr, a); });
     }},
    {"CFArrayCreateMutable", kMayFail,
     [] {
       return Answer([] { return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks); });
     }},
    {"CFArrayGetCount", kCannotFail,
     [] {
       // A count query on a two-element array, expected to be 2 in every try.
       return Value([a = Array({"a", "b"})] { return CFArrayGetCount(a); });
     }},
    {"CFArrayGetValueAtIndex", kCannotFail,
     [] {
       // The element at index 1 is rendered, so a wrong element shows as a different state.
       return Answer([a = Array({"a", "b"})] { return CFArrayGetValueAtIndex(a, 1); });
     }},
    {"CFArrayAppendValue", kMayFail,
     [] {
       // Appends a ninth element to an array of eight.
       return Changing(Array({"a", "b", "c", "d", "e", "f", "g", "h"}), [i = CFSTR("i")](void* a) {
         CFArrayAppendValue(static_cast<CFMutableArrayRef>(a), i);
       });
     }},
    {"CFArraySetValueAtIndex", kMayFail,
     [] {
       // Replaces the element at index 0, so a failed call must still show "a" first.
       return Changing(Array({"a", "b"}), [z = CFSTR("z")](void* a) {
         CFArraySetValueAtIndex(static_cast<CFMutableArrayRef>(a), 0, z);
       });
     }},

    // Dictionaries.
    {"CFDictionaryGetTypeID", kCannotFail,
     [] { return Value([] { return CFDictionaryGetTypeID(); }); }},
    {"CFDictionaryCreate", kMayFail,
     [] {
       // The keys "a" and "b" map to true and false, so swapped values would show in the state.
       return Answer([a = CFSTR("a"), b = CFSTR("b")] {
         const void* keys[] = {a, b};
         const void* values[] = {kCFBooleanTrue, kCFBooleanFalse};
         return CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
       });
     }},
    {"CFDictionaryCreateCopy", kMayFail,
     [] {
       // The source dictionary is built in setup; only the copy is made in the call.
       return Answer([d = Dictionary({"a", "b"})] { return CFDictionaryCreateCopy(nullptr, d); });
     }},
    {"CFDictionaryCreateMutable", kMayFail,
     [] {
       return Answer([] {
         return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                          &kCFTypeDictionaryValueCallBacks);
       });
     }},
    {"CFDictionaryCreateMutableCopy", kMayFail,
     [] {
       return Answer(
           [d = Dictionary({"a", "b"})] { return CFDictionaryCreateMutableCopy(nullptr, 0, d); });
     }},
    {"CFDictionaryGetCount", kCannotFail,
     [] {
       return Value([d = Dictionary({"a", "b"})] { return CFDictionaryGetCount(d); });
     }},
    {"CFDictionaryGetValue", kCannotFail,
     [] {
       // The key is a separately made string equal to "b", so the lookup has to go by equality
       // rather than by pointer. The value found renders as "true".
       return Answer(
           [d = Dictionary({"a", "b"}), k = Str("b")] { return CFDictionaryGetValue(d, k); });
     }},
    {"CFDictionaryGetValueIfPresent", kCannotFail,
     [] {
       // The state is 1 only when the key is found and the value written out is kCFBooleanTrue.
       return Value([d = Dictionary({"a", "b"}), k = Str("a")] {
         const void* value = nullptr;
         return CFDictionaryGetValueIfPresent(d, k, &value) && value == kCFBooleanTrue;
       });
     }},
    {"CFDictionaryGetKeysAndValues", kCannotFail,
     [] {
       // With both keys one character long and both values true, the state is 1 + 1 + 10 = 12.
       return Value([d = Dictionary({"a", "b"})] {
         const void* keys[2] = {};
         const void* values[2] = {};
         CFDictionaryGetKeysAndValues(d, keys, values);
         return CFStringGetLength(static_cast<CFStringRef>(keys[0])) +
                CFStringGetLength(static_cast<CFStringRef>(keys[1])) +
                (values[1] == kCFBooleanTrue) * 10;
       });
     }},
    {"CFDictionaryContainsKey", kCannotFail,
     [] {
       return Value(
           [d = Dictionary({"a", "b"}), b = CFSTR("b")] { return CFDictionaryContainsKey(d, b); });
     }},
    {"CFDictionaryContainsValue", kCannotFail,
     [] {
       return Value(
           [d = Dictionary({"a", "b"})] { return CFDictionaryContainsValue(d, kCFBooleanTrue); });
     }},
    {"CFDictionarySetValue", kMayFail,
     [] {
       // Adds a ninth key, mapped to kCFNull, to a dictionary of eight.
       return Changing(Dictionary({"a", "b", "c", "d", "e", "f", "g", "h"}),
                       [i = CFSTR("i")](void* d) {
                         CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(d), i, kCFNull);
                       });
     }},
    {"CFDictionaryRemoveValue", kMayFail,
     [] {
       // Removes one of two keys; a failed call must leave both.
       return Changing(Dictionary({"a", "b"}), [a = CFSTR("a")](void* d) {
         CFDictionaryRemoveValue(static_cast<CFMutableDictionaryRef>(d), a);
       });
     }},
    {"CFDictionaryRemoveAllValues", kMayFail,
     [] {
       // Empties the dictionary; the state is then "{}".
       return Changing(Dictionary({"a", "b"}), [](void* d) {
         CFDictionaryRemoveAllValues(static_cast<CFMutableDictionaryRef>(d));
       });
     }},

    // URLs.
    {"CFURLGetTypeID", kCannotFail, [] { return Value([] { return CFURLGetTypeID(); }); }},
    {"CFURLCreateWithString", kMayFail,
     [] {
       // A relative reference resolved against the base, built in setup. The state shows both the
       // reference's string and its base.
       return Answer([base = Url("http://h/a/b"), text = CFSTR("../c?q#f")] {
         return CFURLCreateWithString(nullptr, text, base);
       });
     }},
    {"CFURLCreateWithFileSystemPath", kMayFail,
     [] {
       // The path holds a space, so the URL's string must differ from the path; the true marks a
       // directory.
       return Answer([p = Str("/tmp/a b")] {
         return CFURLCreateWithFileSystemPath(nullptr, p, kCFURLPOSIXPathStyle, true);
       });
     }},
    {"CFURLCreateWithFileSystemPath/HFS", kMayFail,
     [] {
       // The HFS path style, made as a file URL (false: not a directory).
       return Answer([p = Str("Disk:Folder::File")] {
         return CFURLCreateWithFileSystemPath(nullptr, p, kCFURLHFSPathStyle, false);
       });
     }},
    {"CFURLCopyAbsoluteURL", kMayFail,
     [] {
       // The relative URL and its base are both made in setup.
       return Answer([u = Url("../c", Url("http://h/a/b"))] { return CFURLCopyAbsoluteURL(u); });
     }},
    {"CFURLGetString", kCannotFail,
     [] { return Answer([u = Url("http://h/x")] { return CFURLGetString(u); }); }},
    {"CFURLGetBaseURL", kCannotFail,
     [] { return Answer([u = Url("x", Url("http://h/"))] { return CFURLGetBaseURL(u); }); }},
    {"CFURLCanBeDecomposed", kCannotFail,
     [] { return Value([u = Url("http://h/x")] { return CFURLCanBeDecomposed(u); }); }},
    {"CFURLGetPortNumber", kCannotFail,
     [] { return Value([u = Url("x", Url("http://h:8080/"))] { return CFURLGetPortNumber(u); }); }},
    {"CFURLCopyHostName", kMayFail,
     [] { return Answer([u = Url("http://u:p@h%41st:1/x?q")] { return CFURLCopyHostName(u); }); }},
    {"CFURLCopyNetLocation", kMayFail,
     [] {
       return Answer([u = Url("http://u:p@h%41st:1/x?q")] { return CFURLCopyNetLocation(u); });
     }},
    {"CFURLCopyPassword", kMayFail,
     [] { return Answer([u = Url("http://u:p%41@h/x")] { return CFURLCopyPassword(u); }); }},
    {"CFURLCopyQueryString", kMayFail,
     [] {
       // The second argument names the characters to leave escaped.
       return Answer([u = Url("http://h/x?a%26b%3D"), kept = CFSTR("&")] {
         return CFURLCopyQueryString(u, kept);
       });
     }},
    {"CFURLCopyScheme", kMayFail,
     [] { return Answer([u = Url("http://h/x")] { return CFURLCopyScheme(u); }); }},
    {"CFURLCopyUserName", kMayFail,
     [] { return Answer([u = Url("http://u%41:p@h/x")] { return CFURLCopyUserName(u); }); }},
    {"CFURLGetFileSystemRepresentation", kMayFail,
     [] {
       // The state is 1 only when the call succeeds and the 64-byte buffer holds the resolved,
       // unescaped path against the base.
       auto buffer = std::make_shared<std::string>(64, '-');
       return Value([=, u = Url("folder%20b/file%20c", Url("file:///top/"))] {
         return CFURLGetFileSystemRepresentation(u, true, reinterpret_cast<UInt8*>(buffer->data()),
                                                 64) &&
                std::strcmp(buffer->c_str(), "/top/folder b/file c") == 0;
       });
     }},

    // Lookups by name.
    {"CFPlatformResolveSymbol", kMayFail,
     [] {
       // The expected pointer is the address of the kCFBooleanTrue variable, not its value.
       return Pointer([] { return CFPlatformResolveSymbol("kCFBooleanTrue"); }, &kCFBooleanTrue);
     }},
    {"CFPlatformResolveFunction", kMayFail,
     [] {
       return Pointer([] { return CFPlatformResolveFunction("CFRetain"); },
                      reinterpret_cast<const void*>(&CFRetain));
     }},
    {"CFPlatformResolveFunctionWithHash", kMayFail,
     [] {
       return Pointer(
           [] {
             // The length 9 is the length of "CFRelease", and the hash comes from the same
             // NameHash the library's lookup uses.
             return CFPlatformResolveFunctionWithHash("CFRelease", 9,
                                                      cfp_hash::NameHash("CFRelease", 9));
           },
           reinterpret_cast<const void*>(&CFRelease));
     }},

    // Bundles.
    {"CFBundleGetTypeID", kCannotFail, [] { return Value([] { return CFBundleGetTypeID(); }); }},
    {"CFBundleCreate", kMayFail,
     [] {
       // The state is the new bundle's whole information dictionary, so a bundle made with part of
       // it shows as a different state.
       return Answer([u = FixtureUrl("Bundles/Sample.bundle")] {
         CFBundleRef bundle = CFBundleCreate(nullptr, u);
         return bundle != nullptr ? CFTypeRef(CFBundleGetInfoDictionary(bundle)) : nullptr;
       });
     }},
    {"CFBundleCreateBundlesFromDirectory", kMayFail,
     [] {
       // No bundle type is given, so the bundles are not filtered by type.
       return Answer([u = FixtureUrl("Bundles")] {
         return CFBundleCreateBundlesFromDirectory(nullptr, u, nullptr);
       });
     }},
    {"CFBundleGetBundleWithIdentifier", kMayFail,
     [] {
       return Answer(
           [id = CFSTR("com.apple.Cocoa")] { return CFBundleGetBundleWithIdentifier(id); });
     }},
    {"CFBundleGetMainBundle", kMayFail,
     [] { return Answer([] { return CFBundleGetMainBundle(); }); }},
    {"CFBundleGetDataPointerForName", kMayFail,
     [] {
       // Both the bundle and the name are got at make time; the call only looks up the data
       // pointer.
       return Pointer([b = Carbon(),
                       name = CFSTR("kCFNull")] { return CFBundleGetDataPointerForName(b, name); },
                      &kCFNull);
     }},
    {"CFBundleGetFunctionPointerForName", kMayFail,
     [] {
       return Pointer(
           [b = Carbon(), name = CFSTR("CFHash")] {
             return CFBundleGetFunctionPointerForName(b, name);
           },
           reinterpret_cast<const void*>(&CFHash));
     }},
    {"CFBundleLoadExecutable", kCannotFail,
     [] { return Value([b = Carbon()] { return CFBundleLoadExecutable(b); }); }},
    {"CFBundleIsExecutableLoaded", kCannotFail,
     [] { return Value([b = Carbon()] { return CFBundleIsExecutableLoaded(b); }); }},
    {"CFBundleGetIdentifier", kCannotFail,
     [] { return Answer([b = Carbon()] { return CFBundleGetIdentifier(b); }); }},
    {"CFBundleGetInfoDictionary", kMayFail,
     [] {
       // The bundle is created in setup, so its information is first read in the call itself.
       return Answer([b = CFBundleCreate(nullptr, FixtureUrl("Bundles/Sample.bundle"))] {
         return CFBundleGetInfoDictionary(b);
       });
     }},
    {"CFBundleGetValueForInfoDictionaryKey", kMayFail,
     [] {
       return Answer([b = Carbon()] {
         return CFBundleGetValueForInfoDictionaryKey(b, kCFBundleIdentifierKey);
       });
     }},
    {"CFBundleCopyBundleURL", kMayFail,
     [] {
       // Only the scheme of the URL is kept, so the state holds no paths of the machine.
       return Answer([b = CFBundleCreate(nullptr, FixtureUrl("Bundles/Sample.bundle"))] {
         CFURLRef url = CFBundleCopyBundleURL(b);
         return url != nullptr ? CFTypeRef(CFURLCopyScheme(url)) : nullptr;
       });
     }},
    {"CFBundleCopyExecutableURL", kMayFail,
     [] {
       return Answer([b = CFBundleCreate(nullptr, FixtureUrl("Bundles/Sample.bundle"))] {
         CFURLRef url = CFBundleCopyExecutableURL(b);
         return url != nullptr ? CFTypeRef(CFURLCopyScheme(url)) : nullptr;
       });
     }},
    {"CFBundleCopyPrivateFrameworksURL", kMayFail,
     [] {
       // The main bundle is got at make time, so the call is only the URL lookup.
       return Answer([b = CFBundleGetMainBundle()] {
         CFURLRef url = CFBundleCopyPrivateFrameworksURL(b);
         return url != nullptr ? CFTypeRef(CFURLCopyScheme(url)) : nullptr;
       });
     }},
    {"CFBundleCopyResourcesDirectoryURL", kMayFail,
     [] {
       return Answer([b = CFBundleCreate(nullptr, FixtureUrl("Bundles/Sample.bundle"))] {
         CFURLRef url = CFBundleCopyResourcesDirectoryURL(b);
         return url != nullptr ? CFTypeRef(CFURLCopyScheme(url)) : nullptr;
       });
     }},

    // Test controls.
    {"CFPlatformTestLookupCount", kMayFail,
     [] {
       // One lookup of CFHash during setup gives the count something to report.
       CFPlatformResolveFunction("CFHash");
       return Value([] { return CFPlatformTestLookupCount("CFHash"); });
     }},
    {"CFPlatformTestMissedNamesCounted", kMayFail,
     [] {
       // A lookup of a name that does not exist, made in setup before the call reads the count of
       // missed names.
       CFPlatformResolveFunction("NoSuchFunction");
       return Value([] { return CFPlatformTestMissedNamesCounted(); });
     }},
    {"CFPlatformTestThreadsCountingLookups", kMayFail,
     [] {
       CFPlatformResolveFunction("CFHash");
       return Value([] { return CFPlatformTestThreadsCountingLookups(); });
     }},
    {"CFPlatformTestResetLookupCounts", kMayFail,
     [] {
       // The lookup in setup makes the count nonzero, so the failure state, read before the reset,
       // differs from the whole state.
       CFPlatformResolveFunction("CFHash");
       return Effect([] { CFPlatformTestResetLookupCounts(); },
                     [] { return std::to_string(CFPlatformTestLookupCount("CFHash")); });
     }},
    {"CFPlatformTestSetFunctionHidden", kMayFail,
     [] {
       // The state is "1" once resolving CFHash gives null; the failure state, read at make time,
       // is "0".
       return Effect([] { CFPlatformTestSetFunctionHidden("CFHash", true); },
                     [] { return std::to_string(CFPlatformResolveFunction("CFHash") == nullptr); });
     }},
    {"CFPlatformTestSetDataSymbolHidden", kMayFail,
     [] {
       return Effect([] { CFPlatformTestSetDataSymbolHidden("kCFNull", true); },
                     [] { return std::to_string(CFPlatformResolveSymbol("kCFNull") == nullptr); });
     }},
    {"CFPlatformTestResetHidden", kMayFail,
     [] {
       // CFHash is hidden in setup, so the failure state is "1" and a working reset gives "0".
       CFPlatformTestSetFunctionHidden("CFHash", true);
       return Effect([] { CFPlatformTestResetHidden(); },
                     [] { return std::to_string(CFPlatformResolveFunction("CFHash") == nullptr); });
     }},
    {"CFPlatformTestSetMainBundleAbsent", kCannotFail,
     [] {
       // Marks the main bundle absent and expects CFBundleGetMainBundle to answer null in every
       // try.
       return Value([] {
         CFPlatformTestSetMainBundleAbsent(true);
         return CFBundleGetMainBundle() == nullptr;
       });
     }},
    {"CFPlatformTestCreatePropertyList", kMayFail,
     [] {
       static const char kList[] =
           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><array>"
           "<string>v</string><integer>3</integer></array></dict></plist>";
       // The size passed leaves out the literal's terminating zero.
       return Answer([] { return CFPlatformTestCreatePropertyList(kList, sizeof kList - 1); });
     }},
    {"CFPlatformTestCreatePropertyListFromFile", kMayFail,
     [] {
       return Answer([] {
         return CFPlatformTestCreatePropertyListFromFile(
             PLATFORM_TEST_FIXTURES "/Bundles/Sample.bundle/Contents/Info.plist");
       });
     }},
    {"CFPlatformTestSetQuarantine", kCannotFail,
     [] {
       // Only the call's completion is checked; the state is always 1.
       return Value([] {
         CFPlatformTestSetQuarantine(false);
         return 1;
       });
     }},
    {"CFPlatformTestLiveObjectCount", kCannotFail,
     [] {
       // The state is 1 whenever the count is not negative.
       return Value([] {
         const CFIndex before = CFPlatformTestLiveObjectCount();
         return before >= 0;
       });
     }},
    {"CFPlatformTestDoubleReleaseCount", kCannotFail,
     [] { return Value([] { return CFPlatformTestDoubleReleaseCount(); }); }},
    {"CFPlatformTestSetSystemLocaleAbsent", kCannotFail,
     [] {
       // After marking the system locale absent, CFLocaleGetSystem must answer null in every try.
       return Value([] {
         CFPlatformTestSetSystemLocaleAbsent(true);
         return CFLocaleGetSystem() == nullptr;
       });
     }},
};

// ---------------------------------------------------------------------------------------------
// The run

// One try, in the child: the row's call with the allocations failing as told, then (when it
// failed and the call can be repeated) the same call again with memory.
// Its answer: "through" or "failed", the state after the call, the failure state, and the state
// after the call made again (when it was), one to a line.
struct Outcome {
  // how is "through", "failed" or any other text the child gave. again stays empty when the call
  // was not repeated.
  std::string how, state, failure, again;
};

// Separates the four fields of a try's answer.
constexpr char kSeparator = '\x1f';

// Runs in a child: builds the trial, fails allocations as told, then renders the outcome with
// failing stopped, so the rendering itself never meets a failure.
std::string Try(const Row& row, Failing how, long n) {
  (void)!std::freopen("/dev/null", "w", stderr);  // CFShow's output
  // The trial is made before failing starts, so the setup's allocations never count among the n.
  Trial trial = row.make();
  allocation::StartFailing(how, n);
  trial.call();
  // Answers whether the chosen allocation was reached, that is, whether the call met a failure at
  // all.
  const bool failed = StopFailing();
  // A separator follows the failure state even when no repeat is made, so Parse always finds an
  // empty fourth field.
  std::string answer = std::string(failed ? "failed" : "through") + kSeparator + trial.state() +
                       kSeparator + trial.failure + kSeparator;
  // A call that met no failure has nothing to retry; a non-repeatable one would act on its changed
  // target.
  if (failed && trial.repeatable) {
    trial.call();
    answer += trial.state();
  }
  return answer;
}

// Splits a try's text at each separator into up to four fields. A text without separators, such as
// "hung", fills only how and leaves the rest empty.
Outcome Parse(const std::string& text) {
  Outcome answer;
  std::string* parts[] = {&answer.how, &answer.state, &answer.failure, &answer.again};
  size_t start = 0;
  for (std::string* part : parts) {
    const size_t end = text.find(kSeparator, start);
    *part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The last field found takes the rest of the text; fields after it keep their empty default.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return answer;
}

// One test instance per row of kRows.
class EveryExport : public ::testing::TestWithParam<Row> {};

TEST_P(EveryExport, AnswersWithMemoryRunningOut) {
  // Without the handover, ICU's allocations would escape the failure points and the results would
  // prove less.
  ASSERT_EQ(icuHandedOver, U_ZERO_ERROR) << "ICU was used before this program could see its "
                                            "allocations";
  const Row& row = GetParam();
  // Each row runs twice, failing from the n-th allocation on, then only the n-th.
  for (Failing how : {Failing::FromNth, Failing::OnlyNth}) {
    SCOPED_TRACE(how == Failing::FromNth ? "failing from the n-th on" : "failing the n-th only");
    std::vector<Outcome> failed;
    Outcome whole;
    // n counts up until a try reaches no failure point: with k allocations, tries 0 to k-1 fail
    // and try k is the whole result.
    for (long n = 0;; ++n) {
      // A call needing 5000 or more tries is counted as never getting through.
      ASSERT_LT(n, 5000) << "the call never got through";
      // Each try runs in a fresh child, so every first use meets the failure anew.
      const std::string text = InChild([&] { return Try(row, how, n); });
      const Outcome answer = Parse(text);
      if (answer.how == "through") {
        whole = answer;
        break;
      }
      // A hung child, a signal, an exception or a missing pipe gives another how and stops the row
      // here.
      ASSERT_EQ(answer.how, "failed") << "n = " << n << ": " << text;
      failed.push_back(answer);
    }
    // How many allocations the call makes, ICU's included, for the record of which calls do.
    if (how == Failing::FromNth) RecordProperty("allocations", static_cast<int>(failed.size()));
    // Without this difference, the either-or check below would pass any answer.
    if (row.mayFail) {
      ASSERT_NE(whole.state, whole.failure) << "the call gives its failure even with memory";
    }
    // This n indexes the failed tries, which were made for n = 0, 1, 2 … in order, so it is the
    // failing allocation.
    for (size_t n = 0; n < failed.size(); ++n) {
      const Outcome& answer = failed[n];
      if (row.mayFail) {
        // A call that may fail must give either the whole state or exactly the failure state,
        // never a part of the result.
        EXPECT_TRUE(answer.state == whole.state || answer.state == answer.failure)
            << "n = " << n << ": " << answer.state << " (whole: " << whole.state << ")";
      } else {
        // A call that cannot fail must answer the same whichever allocation failed inside it.
        EXPECT_EQ(answer.state, whole.state)
            << "n = " << n << ": a call that cannot fail answered otherwise";
      }
      // Only tries that failed and could be repeated have a second answer.
      if (!answer.again.empty()) {
        // The second call, made with memory, must give the whole state, so no failure may stay in
        // a cache or table.
        EXPECT_EQ(answer.again, whole.state) << "n = " << n << ": the failure stuck";
      }
    }
  }
}

// GoogleTest's names allow no '/', so a variant such as "CFStringCreateWithBytes/UTF16" becomes
// "CFStringCreateWithBytes_UTF16".
INSTANTIATE_TEST_SUITE_P(Platform, EveryExport, ::testing::ValuesIn(kRows), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
});

// ---------------------------------------------------------------------------------------------
// The table covers the library

struct Export {
  // The symbol name as the dynamic symbol table gives it.
  std::string name;
  // False for data symbols (STT_OBJECT), which the coverage test leaves out.
  bool isFunction;
};

// The library's exported symbols, read from its dynamic symbol table.
std::vector<Export> LibraryExports() {
  // The library file is found through the address of CFRetain; a failed lookup answers no exports,
  // which the callers' size checks then reject.
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&CFRetain), &info) == 0) return {};
  std::ifstream file(info.dli_fname, std::ios::binary);
  // The whole file is read into memory, and the 64-bit ELF headers are then read straight from it.
  const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (image.size() < sizeof(Elf64_Ehdr)) return {};
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  // The section header table lies at e_shoff from the start of the file.
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
  std::vector<Export> exports;
  for (int i = 0; i < header->e_shnum; ++i) {
    // Only the dynamic symbol table is read; the full symbol table is skipped.
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    // The section's sh_link names the string table that holds the symbols' names.
    const char* names = image.data() + sections[sections[i].sh_link].sh_offset;
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
    for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k) {
      const Elf64_Sym& symbol = symbols[k];
      // Undefined symbols are imports and local ones are not exported; both are skipped.
      if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
      const int type = ELF64_ST_TYPE(symbol.st_info);
      // Only functions and data objects are kept.
      if (type != STT_FUNC && type != STT_OBJECT) continue;
      exports.push_back({names + symbol.st_name, type == STT_FUNC});
    }
  }
  return exports;
}

// The table and the library's exported functions must match in both directions: an export with no
// row, or a row naming no export, fails.
TEST(EveryExportTable, HoldsEveryExportedFunctionAndNoOther) {
  std::set<std::string> exported;
  for (const Export& symbol : LibraryExports()) {
    if (symbol.isFunction) exported.insert(symbol.name);
  }
  // Fewer than 101 functions means the symbol table was not read.
  ASSERT_GT(exported.size(), 100u) << "the library's symbol table was not read";
  std::set<std::string> inTable;
  // Only the part before the first '/' counts, so "CFStringCreateWithBytes/UTF16" and its plain
  // row both give "CFStringCreateWithBytes".
  for (const Row& row : kRows)
    inTable.insert(std::string(row.name).substr(0, std::strcspn(row.name, "/")));
  std::vector<std::string> missing, unknown;
  // Both sets are sorted, as set_difference requires; missing gets the exports that have no row.
  std::set_difference(exported.begin(), exported.end(), inTable.begin(), inTable.end(),
                      std::back_inserter(missing));
  // unknown gets the rows whose name is no exported function.
  std::set_difference(inTable.begin(), inTable.end(), exported.begin(), exported.end(),
                      std::back_inserter(unknown));
  EXPECT_TRUE(missing.empty()) << "exported without a row: " << ::testing::PrintToString(missing);
  EXPECT_TRUE(unknown.empty()) << "rows of no export: " << ::testing::PrintToString(unknown);
}

// ---------------------------------------------------------------------------------------------
// Counts at the limit

// The most that a sanitizer's allocator serves at once on x86_64; it ends the process on a larger
// request instead of failing it.
constexpr size_t kSanitizerMaxRequest = size_t{1} << 40;

// Arrays and dictionaries read every element given before they allocate, so no caller reaches
// their limit without holding that many elements; their largest requests are worked out here.
static_assert(cfp::MaxLength(cfp::kArrayElementBytes) * sizeof(void*) * 2 <= cfp::kMaxRequestBytes);
// A dictionary of the largest length, with its table of roughly four slots per entry plus four,
// stays within the largest request plus 96 bytes.
static_assert((4 * cfp::MaxLength(cfp::kDictionaryEntryBytes) + 4) * 3 * sizeof(void*) <=
              cfp::kMaxRequestBytes + 96);

// One call that takes an element count, checked at the library's largest count and one past it.
struct LimitCall {
  const char* name;
  // The per-element size from which MaxLength derives the largest count the call accepts.
  size_t elementBytes;  // the bound that applies
  // Makes the call with `count` elements at `bytes` (far fewer than count: each call allocates
  // before it reads) and answers whether it was refused or failed.
  bool (*refused)(const UInt8* bytes, CFIndex count);
  // Lets GoogleTest print the row by its name.
  friend void PrintTo(const LimitCall& call, std::ostream* os) { *os << call.name; }
};

// Answers true when nothing was made.
bool NotMade(CFTypeRef object) { return object == nullptr; }

const LimitCall kLimitCalls[] = {
    {"StringCreateWithCharacters", cfp::kStringUnitBytes,
     [](const UInt8* bytes, CFIndex count) {
       // The buffer holds only 64 characters while count is far larger; the call has to stop
       // before reading past it.
       return NotMade(
           CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(bytes), count));
     }},
    {"StringCreateWithBytesUTF16", cfp::kStringUnitBytes,
     [](const UInt8* bytes, CFIndex count) {
       return NotMade(
           CFStringCreateWithBytes(nullptr, bytes, count, kCFStringEncodingUTF16LE, false));
     }},
    {"StringCreateWithBytesUTF32", cfp::kStringUnitBytes,
     [](const UInt8* bytes, CFIndex count) {
       return NotMade(
           CFStringCreateWithBytes(nullptr, bytes, count, kCFStringEncodingUTF32LE, false));
     }},
    {"StringCreateWithBytesMacRoman", cfp::kStringUnitBytes,
     [](const UInt8* bytes, CFIndex count) {
       return NotMade(
           CFStringCreateWithBytes(nullptr, bytes, count, kCFStringEncodingMacRoman, false));
     }},
    {"StringAppendCharacters", cfp::kStringUnitBytes,
     [](const UInt8* bytes, CFIndex count) {
       // A failed or refused append leaves the new string empty, so a length of 0 counts as
       // refused.
       CFMutableStringRef string = CFStringCreateMutable(nullptr, 0);
       CFStringAppendCharacters(string, reinterpret_cast<const UniChar*>(bytes), count);
       return CFStringGetLength(string) == 0;
     }},
    {"DataCreate", cfp::kDataByteBytes,
     [](const UInt8* bytes, CFIndex count) {
       return NotMade(CFDataCreate(nullptr, bytes, count));
     }},
    {"DataAppendBytes", cfp::kDataByteBytes,
     [](const UInt8* bytes, CFIndex count) {
       // The first byte comes from a separate append, so the second brings the total to exactly
       // count. A length still 1 means the second append was refused.
       CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
       CFDataAppendBytes(data, bytes, 1);
       CFDataAppendBytes(data, bytes, count - 1);
       return CFDataGetLength(data) == 1;
     }},
    {"DataReplaceBytes", cfp::kDataByteBytes,
     [](const UInt8* bytes, CFIndex count) {
       // Replacing one of two bytes with count - 1 bytes gives 2 - 1 + (count - 1) = count bytes.
       // A length still 2 means the replacement was refused.
       CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
       CFDataAppendBytes(data, bytes, 2);
       CFDataReplaceBytes(data, CFRangeMake(1, 1), bytes, count - 1);
       return CFDataGetLength(data) == 2;
     }},
};

// One test instance per row of kLimitCalls.
class CountAtTheLimit : public ::testing::TestWithParam<LimitCall> {};

// A count the library accepts may well fail for want of memory, but it never asks for more than a
// sanitizer's allocator serves: the requests are recorded (and the huge ones refused unmade).
// One past the limit is refused before anything huge is asked for.
TEST_P(CountAtTheLimit, AsksForLessThanTheSanitizerServes) {
  // For each call, the counts at the limit and one past it each run in a child of their own. The
  // child reports whether the call ended unmade and the largest request it made.
  const LimitCall& call = GetParam();
  const auto limit = static_cast<CFIndex>(cfp::MaxLength(call.elementBytes));
  // At the limit the request may be huge and is refused or fails; one past it must be turned down
  // before any large request.
  for (CFIndex count : {limit, limit + 1}) {
    const std::string answer = InChild([&] {
      std::vector<UInt8> bytes(64, 'a');
      // Only the request made by this call is measured, not those of the setup above.
      allocation::ForgetLargestRequest();
      const bool refused = call.refused(bytes.data(), count);
      return std::to_string(refused) + " " + std::to_string(allocation::LargestRequest());
    });
    SCOPED_TRACE("count " + std::to_string(count) + ": " + answer);
    size_t largest = 0;
    int refused = 0;
    // Anything other than two numbers, such as "hung" or a signal's text, fails here.
    ASSERT_EQ(std::sscanf(answer.c_str(), "%d %zu", &refused, &largest), 2);
    // Both counts must end unmade.
    EXPECT_EQ(refused, 1);
    EXPECT_LT(largest, kSanitizerMaxRequest);
    EXPECT_LE(largest, cfp::kMaxRequestBytes);
    if (count > limit) {
      // Past the limit, no request of 1 MiB or more may be made.
      EXPECT_LT(largest, size_t{1} << 20) << "a refused count was allocated for";
    }
  }
}

// Tests are named after the calls, which hold no '/'.
INSTANTIATE_TEST_SUITE_P(Platform, CountAtTheLimit, ::testing::ValuesIn(kLimitCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A lookup by name and length reads no more of the name than a name can have

TEST(ResolveFunctionWithHash, RefusesALengthNoNameHasUnread) {
  // The longest exported name; any length above it can belong to no name.
  size_t longest = 0;
  for (const Export& symbol : LibraryExports()) longest = std::max(longest, symbol.name.size());
  // A longest name of 8 bytes or fewer means the symbol table was not read.
  ASSERT_GT(longest, 8u);
  const std::string answer = InChild([&] {
    // Two pages are mapped and the second is made unreadable, so a read past the first page would
    // end the child by a signal.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* pages = static_cast<char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (pages == MAP_FAILED || mprotect(pages + page, page, PROT_NONE) != 0)
      return std::string("no pages");
    // "CFRetain" ends where the readable page does; beyond it nothing can be read.
    char* name = pages + page - 8;
    // Exactly 8 bytes are copied, with no terminating zero; the name's last byte is the last
    // readable one.
    std::memcpy(name, "CFRetain", 8);
    const uint64_t hash = cfp_hash::NameHash("CFRetain", 8);
    std::string text;
    // Twice: the first lookup of a thread goes the full way, later ones the short way first.
    for (int round = 0; round < 2; ++round) {
      // With its true length the name must be found.
      text += CFPlatformResolveFunctionWithHash(name, 8, hash) ==
                      reinterpret_cast<const void*>(&CFRetain)
                  ? "found "
                  : "missed ";
      // Three lengths no name can have, up to LONG_MAX, must each be refused both for the name and
      // for a pointer at the unreadable page. Reading either would end the child by a signal and
      // change the answer.
      for (CFIndex length : {CFIndex(longest + 1), CFIndex(page), LONG_MAX}) {
        text += CFPlatformResolveFunctionWithHash(name, length, hash) == nullptr ? "refused "
                                                                                 : "answered ";
        text += CFPlatformResolveFunctionWithHash(pages + page, length, 0) == nullptr ? "refused "
                                                                                      : "answered ";
      }
    }
    return text;
  });
  // Each round gives "found" and then six refusals, three lengths times two pointers, so seven
  // words per round.
  EXPECT_EQ(answer,
            "found refused refused refused refused refused refused "
            "found refused refused refused refused refused refused ");
}

// ---------------------------------------------------------------------------------------------
// The current locale, read from the environment

struct EnvironmentCase {
  // The case's name, used to name the test.
  const char* name;
  const char* variables;  // "NAME=value" separated by spaces; the others are unset
  // The identifier the current locale must then have.
  const char* identifier;
  friend void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }
};

// One test instance per case of the environment.
class CurrentLocale : public ::testing::TestWithParam<EnvironmentCase> {};

// The locale variables as ICU reads them for its default locale, except that an empty variable
// counts as unset, as POSIX has it.
TEST_P(CurrentLocale, IsTheOneTheEnvironmentNames) {
  const EnvironmentCase& c = GetParam();
  // The environment is changed only in the child, so each case starts from the parent's
  // environment and the locale is read fresh.
  const std::string identifier = InChild([&] {
    // All three variables are cleared first, so only those the case names are set.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(variable);
    std::string variables = c.variables;
    // Splits the settings at spaces. "LC_MESSAGES=fr_FR@euro LANG=de" sets LC_MESSAGES to
    // "fr_FR@euro" and then LANG to "de". An empty string sets nothing.
    for (size_t start = 0; start < variables.size();) {
      // The last setting has no space after it; find answers npos, and min clips it to the
      // string's size.
      const size_t end = std::min(variables.find(' ', start), variables.size());
      const std::string setting = variables.substr(start, end - start);
      const size_t equals = setting.find('=');
      // Everything after the first '=' is the value; "LC_ALL=" sets LC_ALL to the empty string.
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
      start = end + 1;
    }
    // The state carries only the locale's identifier, as "locale '…'".
    return Text(CFLocaleCopyCurrent());
  });
  EXPECT_EQ(identifier, std::string("locale '") + c.identifier + "'");
}

// Each case pairs the variables set with the identifier expected. For example, "LC_ALL=
// LANG=nb_NO.UTF-8" must give "nb_NO", since the empty LC_ALL counts as unset, and no variables at
// all must give "en_US_POSIX".
INSTANTIATE_TEST_SUITE_P(
    Platform, CurrentLocale,
    ::testing::Values(EnvironmentCase{"Language", "LANG=de_AT.UTF-8", "de_AT"},
                      EnvironmentCase{"OtherCharacterSet", "LANG=de_DE.ISO-8859-1", "de_DE"},
                      EnvironmentCase{"Modifier", "LANG=sr_RS.UTF-8@latin", "sr_RS_LATIN"},
                      EnvironmentCase{"MessagesBeforeLanguage", "LC_MESSAGES=fr_FR@euro LANG=de",
                                      "fr_FR_EURO"},
                      EnvironmentCase{"AllBeforeEverything",
                                      "LC_ALL=C LC_MESSAGES=fr_FR LANG=de_DE", "en_US_POSIX"},
                      EnvironmentCase{"EmptyIsUnset", "LC_ALL= LANG=nb_NO.UTF-8", "nb_NO"},
                      EnvironmentCase{"PosixWithCharacterSet", "LANG=C.UTF-8", "en_US_POSIX"},
                      EnvironmentCase{"Nothing", "", "en_US_POSIX"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
