/*
 * Wraps a platform URL reference and reads its parts, looking up each platform function by name
 * through ByName at every call. The New overloads forward to Construct, which runs the matching
 * Constructor overload. Functions that create or copy a URL or string pass their reference on as
 * owned. Get functions borrow theirs, so those are wrapped without ownership. Each text part goes
 * through one private StringValue, handed a delegate over a static Copy function; it answers ""
 * for a URL holding null and otherwise turns the adopted copy into a framework string.
 */
#include "corefoundation/CFURL.h"

#include "corefoundation/CFString.h"
#include "corefoundation/PlatformBinding.h"
#include "corefoundation/SharedValue.h"
#include "framework/core/MemoryBlock.h"

namespace CoreFoundation {

namespace {

// Path asks the platform with a buffer of 1024 bytes and doubles it after each refusal, up to
// this size.
constexpr int64_t kFirstPathBuffer = 1024;
// Path tries 1024, 2048, 4096, 8192, 16384, 32768 and 65536 bytes: seven attempts in all.
constexpr int64_t kLargestPathBuffer = 65536;

}  // namespace

std::shared_ptr<CFURL> CFURL::New(const std::shared_ptr<CFURL>& base, const fw::String& s) {
  return Construct<CFURL>(base, s);
}

std::shared_ptr<CFURL> CFURL::New(const std::shared_ptr<fw::FolderItem>& f) {
  return Construct<CFURL>(f);
}

std::shared_ptr<CFURL> CFURL::New(const fw::String& s) { return Construct<CFURL>(s); }

std::shared_ptr<CFURL> CFURL::New(CFTypeRef ref, bool hasOwnership) {
  return Construct<CFURL>(ref, hasOwnership);
}

CFTypeID CFURL::ClassID() {
  // The shared value is never destroyed; if looking up CFURLGetTypeID raises, only this first call
  // sees it, and later calls get the zero record.
  static auto& id = NewProcessValue<CFTypeID>();
  return id.Get([] { return CFTypeID(CFURLGetTypeID()); });
}

CFTypeID CFURL::Event_ClassID() const { return ClassID(); }

fw::Variant CFURL::Event_VariantValue() const { return fw::Variant(StringValue()); }

CFURLRef CFURL::URLReference() const { return static_cast<CFURLRef>(Reference()); }

void CFURL::Constructor(const std::shared_ptr<CFURL>& base, const fw::String& s) {
  // The function is looked up before the text is converted, following the ByName rule.
  auto create = ByName<decltype(CFURLCreateWithString)>("CFURLCreateWithString");
  const fw::CFStringRef text = fw::StringToCFString(s);
  // Text the framework cannot convert is no URL: the platform is not handed a null string.
  CFURLRef ref =
      text.IsNull() ? nullptr : create(nullptr, text.Get(), base ? base->URLReference() : nullptr);
  // CFURLCreateWithString hands over a created reference, hence ownership true.
  CFType::Constructor(ref, true);
}

void CFURL::Constructor(const std::shared_ptr<fw::FolderItem>& f) {
  if (!f) {
    // A nil item is wrapped as null and owned by no one, without reaching the platform.
    CFType::Constructor(nullptr, false);
    return;
  }
  Constructor(fw::String(f->URLPath()));
}

void CFURL::Constructor(const fw::String& s) { Constructor(nullptr, s); }

std::shared_ptr<CFURL> CFURL::CreateFromFilesystemPath(const fw::String& path, CFURLPathStyle style,
                                                       bool isDirectory) {
  auto create = ByName<decltype(CFURLCreateWithFileSystemPath)>("CFURLCreateWithFileSystemPath");
  const fw::CFStringRef text = fw::StringToCFString(path);
  CFURLRef ref = text.IsNull() ? nullptr : create(nullptr, text.Get(), style, isDirectory);
  return Construct<CFURL>(ref, true);
}

std::shared_ptr<CFURL> CFURL::CreateFromPOSIXPath(const fw::String& path, bool isDirectory) {
  return CreateFromFilesystemPath(path, kCFURLPOSIXPathStyle, isDirectory);
}

std::shared_ptr<CFURL> CFURL::CreateFromHFSPath(const fw::String& path, bool isDirectory) {
  return CreateFromFilesystemPath(path, kCFURLHFSPathStyle, isDirectory);
}

std::shared_ptr<CFURL> CFURL::AbsoluteURL() const {
  // Even a null URL gets a new object, so StringValue can always call RelativeURL on the result.
  if (IsNULL()) return Construct<CFURL>(nullptr, false);
  auto copyAbsolute = ByName<decltype(CFURLCopyAbsoluteURL)>("CFURLCopyAbsoluteURL");
  // CFURLCopyAbsoluteURL returns a copy the caller owns.
  return Construct<CFURL>(copyAbsolute(URLReference()), true);
}

std::shared_ptr<CFURL> CFURL::BaseURL() const {
  if (IsNULL()) return nullptr;
  std::shared_ptr<CFURL> base = Create<CFURL>();
  auto getBase = ByName<decltype(CFURLGetBaseURL)>("CFURLGetBaseURL");
  // CFURLGetBaseURL only lends the base, so the wrapper is told it owns nothing; a URL without a
  // base leaves the wrapper holding null, which becomes nil below.
  base->Constructor(getBase(URLReference()), false);
  return base->IsNULL() ? nullptr : base;
}

fw::String CFURL::RelativeURL() const {
  if (IsNULL()) return fw::String();
  auto getString = ByName<decltype(CFURLGetString)>("CFURLGetString");
  // The string is borrowed from the URL through a Get function, so it is wrapped without
  // ownership.
  const fw::CFStringRef ref = *CFString::New(getString(URLReference()), false);
  return fw::StringFromCFString(ref);
}

// For a null URL, AbsoluteURL gives a null object, and its RelativeURL returns "".
fw::String CFURL::StringValue() const { return AbsoluteURL()->RelativeURL(); }

fw::String CFURL::StringValue(const CopyStringValueDelegate& copier) const {
  if (IsNULL()) return fw::String();
  // The copy's one retain lives in `copied` and goes back once, when it does.
  const fw::CFStringRef copied = copier.Invoke(*this);
  return fw::StringFromCFString(copied);
}

fw::CFStringRef CFURL::CopyHostName(const CFURL& url) {
  // The lookup comes before the null check, so a missing function raises even for a URL holding
  // null; the other Copy functions do the same.
  auto copy = ByName<decltype(CFURLCopyHostName)>("CFURLCopyHostName");
  if (url.IsNULL()) return fw::CFStringRef();
  // Adopt takes over the single retain that the Copy function returned.
  return fw::CFStringRef::Adopt(copy(url.URLReference()));
}

fw::CFStringRef CFURL::CopyNetLocation(const CFURL& url) {
  auto copy = ByName<decltype(CFURLCopyNetLocation)>("CFURLCopyNetLocation");
  if (url.IsNULL()) return fw::CFStringRef();
  return fw::CFStringRef::Adopt(copy(url.URLReference()));
}

fw::CFStringRef CFURL::CopyPassword(const CFURL& url) {
  auto copy = ByName<decltype(CFURLCopyPassword)>("CFURLCopyPassword");
  if (url.IsNULL()) return fw::CFStringRef();
  return fw::CFStringRef::Adopt(copy(url.URLReference()));
}

fw::CFStringRef CFURL::CopyQueryString(const CFURL& url, const fw::String& leaveEscaped) {
  auto copy = ByName<decltype(CFURLCopyQueryString)>("CFURLCopyQueryString");
  if (url.IsNULL()) return fw::CFStringRef();
  // Characters the framework cannot convert leave every escape as it stands (a null set).
  const fw::CFStringRef characters = fw::StringToCFString(leaveEscaped);
  return fw::CFStringRef::Adopt(copy(url.URLReference(), characters.Get()));
}

fw::CFStringRef CFURL::CopyScheme(const CFURL& url) {
  auto copy = ByName<decltype(CFURLCopyScheme)>("CFURLCopyScheme");
  if (url.IsNULL()) return fw::CFStringRef();
  return fw::CFStringRef::Adopt(copy(url.URLReference()));
}

fw::CFStringRef CFURL::CopyUserName(const CFURL& url) {
  auto copy = ByName<decltype(CFURLCopyUserName)>("CFURLCopyUserName");
  if (url.IsNULL()) return fw::CFStringRef();
  return fw::CFStringRef::Adopt(copy(url.URLReference()));
}

fw::String CFURL::HostName() const {
  return StringValue(fw::CreateDelegate(&CopyHostName, kCopyStringValueSignature));
}

bool CFURL::IsDecomposable() const {
  if (IsNULL()) return false;
  // The platform answers with a Boolean, which is compared with zero.
  return ByName<decltype(CFURLCanBeDecomposed)>("CFURLCanBeDecomposed")(URLReference()) != 0;
}

fw::String CFURL::NetLocation() const {
  return StringValue(fw::CreateDelegate(&CopyNetLocation, kCopyStringValueSignature));
}

fw::String CFURL::Password() const {
  return StringValue(fw::CreateDelegate(&CopyPassword, kCopyStringValueSignature));
}

fw::String CFURL::Path(bool resolveAgainstBase) const {
  if (IsNULL()) return fw::String();
  auto block = fw::MemoryBlock::New(kFirstPathBuffer);
  for (;;) {
    // ByName runs again on each attempt, since every lookup is made afresh.
    auto getPath =
        ByName<decltype(CFURLGetFileSystemRepresentation)>("CFURLGetFileSystemRepresentation");
    if (getPath(URLReference(), resolveAgainstBase, static_cast<UInt8*>(block->Ptr()),
                static_cast<CFIndex>(block->Size()))) {
      // The platform wrote a NUL-terminated path at the block's start, read in the system's
      // default encoding.
      return fw::DefineEncoding(block->CString(0), fw::Encodings::SystemDefault());
    }
    // At 65536 bytes the next doubling would exceed the limit, so the loop stops after that
    // attempt.
    if (block->Size() * 2 > kLargestPathBuffer) break;
    block->SetSize(block->Size() * 2);
  }
  // No attempt fitted: the block holds nothing the platform promised, so nothing of it is read.
  return fw::String();
}

int32_t CFURL::Port() const {
  if (IsNULL()) return -1;
  // The platform gives -1 itself when the URL names no port.
  return ByName<decltype(CFURLGetPortNumber)>("CFURLGetPortNumber")(URLReference());
}

fw::String CFURL::QueryString(const fw::String& s) const {
  // The copier is handed only the URL; the characters to leave escaped travel bound into it.
  const CopyStringValueDelegate copier([&s](const CFURL& url) { return CopyQueryString(url, s); },
                                       kCopyStringValueSignature);
  return StringValue(copier);
}

fw::String CFURL::Scheme() const {
  return StringValue(fw::CreateDelegate(&CopyScheme, kCopyStringValueSignature));
}

fw::String CFURL::UserName() const {
  return StringValue(fw::CreateDelegate(&CopyUserName, kCopyStringValueSignature));
}

std::shared_ptr<fw::FolderItem> CFURL::Item() const {
  if (IsNULL()) return nullptr;
  // The absolute URL's text, in UTF-8, is resolved as a URL-type path.
  return fw::GetFolderItem(StringValue().ToUTF8(), fw::kPathTypeURL);
}

}  // namespace CoreFoundation
