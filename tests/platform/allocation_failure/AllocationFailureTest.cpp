// The platform with memory running out. This program replaces the C++ allocation functions, for
// the platform library as for itself, so that from the n-th allocation of a call on every one
// fails, for n = 0, 1, 2, ... until the call gets through without a failure. Whatever n, no
// exception may come out of the call, what it works on is left either as it was or as the call
// makes it, never half-way, and every object it made along the way is given back. Releases, with
// no memory at all, free everything all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/allocation/Allocation.h"

using namespace platformtest;

namespace {

// From the n-th allocation of the program on (counted from 0), every one fails until StopFailing,
// which answers whether one did.
void FailAllocationsFrom(long n) { allocation::StartFailing(allocation::Failing::FromNth, n); }
using allocation::StopFailing;

// What a call left behind, as text that does not depend on addresses.
std::string Text(CFTypeRef object) {
  if (object == nullptr) return "NULL";
  const CFTypeID type = CFGetTypeID(object);
  if (type == CFStringGetTypeID()) return "'" + Utf8Of(static_cast<CFStringRef>(object)) + "'";
  if (type == CFDataGetTypeID()) {
    auto data = static_cast<CFDataRef>(object);
    return "<" +
           std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                       static_cast<size_t>(CFDataGetLength(data))) +
           ">";
  }
  if (type == CFArrayGetTypeID()) {
    auto array = static_cast<CFArrayRef>(object);
    std::string text = "[";
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
      text += (i > 0 ? " " : "") + Text(CFArrayGetValueAtIndex(array, i));
    return text + "]";
  }
  if (type == CFDictionaryGetTypeID()) {
    auto dictionary = static_cast<CFDictionaryRef>(object);
    const auto count = static_cast<size_t>(CFDictionaryGetCount(dictionary));
    std::vector<const void*> keys(count), values(count);
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    std::vector<std::string> entries;
    for (size_t i = 0; i < count; ++i) {
      // Found again by its key: a table that lost its slots still counts its entries.
      const bool found = CFDictionaryGetValue(dictionary, keys[i]) == values[i];
      entries.push_back(Text(keys[i]) + (found ? "=" : "=lost:") + Text(values[i]));
    }
    std::sort(entries.begin(), entries.end());
    std::string text = "{";
    for (const std::string& entry : entries) text += entry + ";";
    return text + "}";
  }
  if (type == CFBooleanGetTypeID())
    return CFBooleanGetValue(static_cast<CFBooleanRef>(object)) ? "true" : "false";
  if (type == CFURLGetTypeID()) return "url " + Text(CFURLGetString(static_cast<CFURLRef>(object)));
  if (type == CFLocaleGetTypeID())
    return "locale " + Text(CFLocaleGetIdentifier(static_cast<CFLocaleRef>(object)));
  return "object of type " + std::to_string(type);
}

// One call and what it works on, made with memory to spare.
struct Trial {
  std::function<void()> call;
  std::function<std::string()> state;  // what the call may change
};

struct FailureCase {
  const char* name;
  Trial (*make)();
  std::string failed;  // the state after a call that failed
  std::string done;    // the state after a call that got through
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

using Object = std::shared_ptr<Owned<CFTypeRef>>;

Object Keep(CFTypeRef object) { return std::make_shared<Owned<CFTypeRef>>(object); }

// A call that makes an object: its state is the object, or NULL.
template <class Make>
Trial Making(Make make) {
  Object result = Keep(nullptr);
  return {[=] { result->reset(make()); }, [=] { return Text(result->get()); }};
}

// A call that changes `target`: its state is what the target holds then.
template <class Change>
Trial Changing(CFTypeRef target, Change change) {
  Object held = Keep(target);
  return {[=] { change(held->get()); }, [=] { return Text(held->get()); }};
}

CFStringRef String(const char* utf8) { return MakeString(utf8).release(); }

CFMutableStringRef MutableString(const char* utf8) { return MakeMutableString(utf8).release(); }

CFMutableDataRef MutableData(const std::string& bytes) {
  CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
  CFDataAppendBytes(data, reinterpret_cast<const UInt8*>(bytes.data()),
                    static_cast<CFIndex>(bytes.size()));
  return data;
}

CFMutableArrayRef MutableArray(std::initializer_list<const char*> texts) {
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (const char* text : texts) CFArrayAppendValue(array, MakeString(text).get());
  return array;
}

// Eight entries: the table of sixteen slots is as full as it gets, so a ninth makes it grow.
CFMutableDictionaryRef FullDictionary() {
  CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (char c = 'a'; c <= 'h'; ++c) {
    const char key[] = {c, 0};
    CFDictionarySetValue(dictionary, MakeString(key).get(), kCFBooleanTrue);
  }
  return dictionary;
}

const UInt8* Bytes(const char* text) { return reinterpret_cast<const UInt8*>(text); }

const UniChar* Chars(const char16_t* text) { return reinterpret_cast<const UniChar*>(text); }

const std::string kEightEntries =
    "'a'=true;'b'=true;'c'=true;'d'=true;'e'=true;'f'=true;'g'=true;'h'=true;";

const FailureCase kCases[] = {
    {"StringCreateWithCharacters",
     [] { return Making([] { return CFStringCreateWithCharacters(nullptr, Chars(u"xyz"), 3); }); },
     "NULL", "'xyz'"},
    {"StringCreateWithBytes",
     [] {
       return Making([] {
         return CFStringCreateWithBytes(nullptr, Bytes("xyz"), 3, kCFStringEncodingUTF8, false);
       });
     },
     "NULL", "'xyz'"},
    {"StringCreateMutableCopy",
     [] {
       Object source = Keep(String("abc"));
       return Making([=] {
         return CFStringCreateMutableCopy(nullptr, 0, static_cast<CFStringRef>(source->get()));
       });
     },
     "NULL", "'abc'"},
    {"StringAppendItself",
     [] {
       return Changing(MutableString("abcdefgh"), [](CFTypeRef s) {
         CFStringAppend(static_cast<CFMutableStringRef>(const_cast<void*>(s)),
                        static_cast<CFStringRef>(s));
       });
     },
     "'abcdefgh'", "'abcdefghabcdefgh'"},
    {"StringAppendCharacters",
     [] {
       return Changing(MutableString("abc"), [](CFTypeRef s) {
         CFStringAppendCharacters(static_cast<CFMutableStringRef>(const_cast<void*>(s)),
                                  Chars(u"defghijklmnopqrstuvw"), 20);
       });
     },
     "'abc'", "'abcdefghijklmnopqrstuvw'"},
    {"StringUppercase",
     [] {
       return Changing(MutableString("gro\xC3\x9F und weit"), [](CFTypeRef s) {
         CFStringUppercase(static_cast<CFMutableStringRef>(const_cast<void*>(s)), nullptr);
       });
     },
     "'gro\xC3\x9F und weit'", "'GROSS UND WEIT'"},
    {"DataCreate", [] { return Making([] { return CFDataCreate(nullptr, Bytes("xyz"), 3); }); },
     "NULL", "<xyz>"},
    {"DataAppendBytes",
     [] {
       return Changing(MutableData("abc"), [](CFTypeRef d) {
         CFDataAppendBytes(static_cast<CFMutableDataRef>(const_cast<void*>(d)), Bytes("defgh"), 5);
       });
     },
     "<abc>", "<abcdefgh>"},
    {"DataReplaceBytesGrowing",
     [] {
       return Changing(MutableData("abcdef"), [](CFTypeRef d) {
         CFDataReplaceBytes(static_cast<CFMutableDataRef>(const_cast<void*>(d)), CFRangeMake(1, 2),
                            Bytes("WXYZ12"), 6);
       });
     },
     "<abcdef>", "<aWXYZ12def>"},
    {"ArrayCreate",
     [] {
       Object a = Keep(String("a")), b = Keep(String("b"));
       return Making([=] {
         const void* values[] = {a->get(), b->get()};
         return CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks);
       });
     },
     "NULL", "['a' 'b']"},
    {"ArrayCreateCopy",
     [] {
       Object source = Keep(MutableArray({"a", "b"}));
       return Making(
           [=] { return CFArrayCreateCopy(nullptr, static_cast<CFArrayRef>(source->get())); });
     },
     "NULL", "['a' 'b']"},
    {"ArrayAppendValue",
     [] {
       // The appended element's retain count tells whether a failed append kept a retain.
       Object element = Keep(String("new"));
       Trial trial =
           Changing(MutableArray({"a", "b", "c", "d", "e", "f", "g", "h"}), [=](CFTypeRef a) {
             CFArrayAppendValue(static_cast<CFMutableArrayRef>(const_cast<void*>(a)),
                                element->get());
           });
       return Trial{trial.call, [=] {
                      return trial.state() + " retained " +
                             std::to_string(CFGetRetainCount(element->get()));
                    }};
     },
     "['a' 'b' 'c' 'd' 'e' 'f' 'g' 'h'] retained 1",
     "['a' 'b' 'c' 'd' 'e' 'f' 'g' 'h' 'new'] retained 2"},
    {"DictionaryCreate",
     [] {
       Object a = Keep(String("a")), b = Keep(String("b"));
       return Making([=] {
         const void* keys[] = {a->get(), b->get()};
         const void* values[] = {kCFBooleanTrue, kCFBooleanFalse};
         return CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
       });
     },
     "NULL", "{'a'=true;'b'=false;}"},
    {"DictionaryCreateMutableCopy",
     [] {
       Object source = Keep(FullDictionary());
       return Making([=] {
         return CFDictionaryCreateMutableCopy(nullptr, 0,
                                              static_cast<CFDictionaryRef>(source->get()));
       });
     },
     "NULL", "{" + kEightEntries + "}"},
    {"DictionarySetValueGrowing",
     [] {
       Object key = Keep(String("i"));
       Trial trial = Changing(FullDictionary(), [=](CFTypeRef d) {
         CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(const_cast<void*>(d)), key->get(),
                              kCFBooleanTrue);
       });
       return Trial{trial.call, [=] {
                      return trial.state() + " retained " +
                             std::to_string(CFGetRetainCount(key->get()));
                    }};
     },
     "{" + kEightEntries + "} retained 1", "{" + kEightEntries + "'i'=true;} retained 2"},
    {"EqualNestedArrays",
     [] {
       // Distinct nests a few levels deep: comparing them keeps a stack of its own.
       Object left = Keep(MutableArray({"x"})), right = Keep(MutableArray({"x"}));
       for (int level = 0; level < 20; ++level) {
         for (Object* side : {&left, &right}) {
           const void* inner = (*side)->get();
           *side = Keep(CFArrayCreate(nullptr, &inner, 1, &kCFTypeArrayCallBacks));
         }
       }
       auto equal = std::make_shared<std::string>("not called");
       return Trial{[=] { *equal = CFEqual(left->get(), right->get()) ? "equal" : "not equal"; },
                    [=] { return *equal; }};
     },
     "not equal", "equal"},
    {"CopyDescription",
     [] {
       Object data = Keep(MutableData("abc")), result = Keep(nullptr);
       return Trial{[=] { result->reset(CFCopyDescription(data->get())); },
                    [=] {
                      if (*result == nullptr) return std::string("NULL");
                      // What follows the address.
                      const std::string text = Utf8Of(static_cast<CFStringRef>(result->get()));
                      return text.substr(text.find('>') + 1);
                    }};
     },
     "NULL", "{length = 3, bytes = 0x616263}"},
    {"URLCreateWithString",
     [] {
       Object text = Keep(String("http://user:pw@host:8/p?q=1"));
       return Making([=] {
         return CFURLCreateWithString(nullptr, static_cast<CFStringRef>(text->get()), nullptr);
       });
     },
     "NULL", "url 'http://user:pw@host:8/p?q=1'"},
    {"URLRelativeToWorkingFolder",
     [] {
       Object path = Keep(String("some file"));
       return Making([=] {
         return CFURLCreateWithFileSystemPath(nullptr, static_cast<CFStringRef>(path->get()),
                                              kCFURLPOSIXPathStyle, false);
       });
     },
     "NULL", "url 'some%20file'"},
    {"URLCopyHostName",
     [] {
       Object url =
           Keep(CFURLCreateWithString(nullptr, MakeString("http://h%C3%A9st/").get(), nullptr));
       return Making([=] { return CFURLCopyHostName(static_cast<CFURLRef>(url->get())); });
     },
     "NULL", "'h\xC3\xA9st'"},
    {"LocaleCreate",
     [] {
       Object name = Keep(String("tr-TR"));
       return Making(
           [=] { return CFLocaleCreate(nullptr, static_cast<CFStringRef>(name->get())); });
     },
     "NULL", "locale 'tr_TR'"},
    {"PropertyList",
     [] {
       static const char kXml[] =
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>a</key>"
           "<array><string>x</string><integer>1</integer></array></dict></plist>";
       return Making([] { return CFPlatformTestCreatePropertyList(kXml, sizeof kXml - 1); });
     },
     "NULL", "{'a'=['x' object of type 6];}"},
    {"BundleCreate",
     [] {
       Object folder =
           Keep(PosixURL(std::string(PLATFORM_TEST_FIXTURES) + "/Bundles/Sample.bundle", true)
                    .release());
       return Making([=] { return CFBundleCreate(nullptr, static_cast<CFURLRef>(folder->get())); });
     },
     "NULL", "object of type 3"},
    {"BundlesFromFolder",
     [] {
       Object folder =
           Keep(PosixURL(std::string(PLATFORM_TEST_FIXTURES) + "/Bundles", true).release());
       return Making([=] {
         return CFBundleCreateBundlesFromDirectory(nullptr, static_cast<CFURLRef>(folder->get()),
                                                   nullptr);
       });
     },
     "NULL", "[object of type 3]"},
};

class PlatformOutOfMemory : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PlatformOutOfMemory, FailsWholeOrNotAtAll) {
  const FailureCase& c = GetParam();
  long n = 0;
  for (;; ++n) {
    SCOPED_TRACE("allocations failing from the " + std::to_string(n) + "th on");
    const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
    bool ranOut = false;
    {
      Trial trial = c.make();
      FailAllocationsFrom(n);
      try {
        trial.call();
      } catch (...) {
        StopFailing();
        FAIL() << "an exception came out of the call";
      }
      ranOut = StopFailing();
      const std::string state = trial.state();
      if (ranOut) {
        EXPECT_TRUE(state == c.failed || state == c.done) << state;
      } else {
        EXPECT_EQ(state, c.done);
      }
    }
    EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore) << "objects were left behind";
    if (!ranOut || HasFailure()) break;
  }
  EXPECT_GT(n, 0) << "the call allocated nothing: the case shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Calls, PlatformOutOfMemory, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Refuses every allocation while it lives.
class NoMemory {
 public:
  NoMemory() { FailAllocationsFrom(0); }
  NoMemory(const NoMemory&) = delete;
  NoMemory& operator=(const NoMemory&) = delete;
  ~NoMemory() { StopFailing(); }
};

// Releases while no memory can be had: a release never throws for want of memory, frees all it
// has to all the same, and leaves the thread fit for the next release.

// Arrays nested a few deep around a string; each level's only retain is in the one above.
CFTypeRef NewNest() {
  CFTypeRef inner = CFStringCreateWithCString(nullptr, "leaf", kCFStringEncodingUTF8);
  for (int level = 0; level < 3; ++level) {
    CFTypeRef outer = CFArrayCreate(nullptr, &inner, 1, &kCFTypeArrayCallBacks);
    CFRelease(inner);
    inner = outer;
  }
  return inner;
}

CFTypeRef NewString() { return CFStringCreateWithCString(nullptr, "alone", kCFStringEncodingUTF8); }

struct Release {
  const char* name;
  CFTypeRef (*make)();
  bool quarantine;  // freed memory is kept in quarantine, which takes memory too
  friend void PrintTo(const Release& release, std::ostream* out) { *out << release.name; }
};

class ReleaseWithoutMemory : public ::testing::TestWithParam<Release> {
 protected:
  void SetUp() override { CFPlatformTestSetQuarantine(GetParam().quarantine); }
  void TearDown() override {
    EXPECT_EQ(CFPlatformTestDoubleReleaseCount(), 0);
    CFPlatformTestSetQuarantine(false);
  }
};

// The quarantine's insert threw out of the release, after the object was destroyed but before its
// memory was either kept or given back, and left the thread's list of objects waiting to be freed
// pointing into the frame of the free it came out of: the next release wrote there.
TEST_P(ReleaseWithoutMemory, FreesEverythingWithoutThrowing) {
  const CFIndex liveBefore = CFPlatformTestLiveObjectCount();
  CFTypeRef object = GetParam().make();
  bool threw = false;  // told outside: a failure's report takes memory
  {
    const NoMemory noMemory;
    try {
      CFRelease(object);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  }
  EXPECT_FALSE(threw) << "the release threw for want of memory";
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore);

  CFRelease(NewNest());
  EXPECT_EQ(CFPlatformTestLiveObjectCount(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Releases, ReleaseWithoutMemory,
                         ::testing::Values(Release{"StringInQuarantine", NewString, true},
                                           Release{"NestInQuarantine", NewNest, true},
                                           Release{"Nest", NewNest, false}),
                         [](const ::testing::TestParamInfo<Release>& info) {
                           return info.param.name;
                         });

}  // namespace
