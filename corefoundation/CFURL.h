#pragma once

#include <cstdint>
#include <memory>

#include "corefoundation/CFType.h"
#include "framework/core/CFStringRef.h"
#include "framework/core/Delegate.h"
#include "framework/core/FolderItem.h"

namespace CoreFoundation {

// A platform URL: text, optionally relative to a base URL. Every operation that derives another
// URL hands out a new object; a URL holding null gives neutral answers ("", false, -1, nil)
// without reaching the platform.
class CFURL : public CFType {
 public:
  // Copies one part of a URL out of the platform: the CFStringRef holds the retain that the
  // platform's Copy function handed over, or is null when the URL lacks the part.
  using CopyStringValueDelegate = fw::Delegate<fw::CFStringRef(const CFURL&)>;
  static constexpr const char* kCopyStringValueSignature =
      "( CoreFoundation.CFURL ) as CFStringRef";

  // A URL from text, resolved against `base` when the text is relative; holds null when the
  // platform takes the text for no URL. A nil base, or one holding null, is no base.
  static std::shared_ptr<CFURL> New(const std::shared_ptr<CFURL>& base, const fw::String& s);
  // The file URL of an item; holds null for a nil item.
  static std::shared_ptr<CFURL> New(const std::shared_ptr<fw::FolderItem>& f);
  static std::shared_ptr<CFURL> New(const fw::String& s);
  // A wrapper of a platform URL (the ownership rule of CFType::New).
  static std::shared_ptr<CFURL> New(CFTypeRef ref, bool hasOwnership);
  // New(nullptr, "text") would otherwise wrap a null reference, the text read as a Boolean.
  static std::shared_ptr<CFURL> New(CFTypeRef ref, const char* s) = delete;

  static CFTypeID ClassID();
  // File URLs for paths; never nil, holding null when the platform makes no URL of the path.
  static std::shared_ptr<CFURL> CreateFromHFSPath(const fw::String& path, bool isDirectory);
  static std::shared_ptr<CFURL> CreateFromPOSIXPath(const fw::String& path, bool isDirectory);

  CFTypeID Event_ClassID() const override;
  // The text of the absolute URL, "" for a URL holding null.
  fw::Variant Event_VariantValue() const override;

  // The URL resolved against its base, as a new object; holds null when this one does.
  virtual std::shared_ptr<CFURL> AbsoluteURL() const;
  using CFType::Constructor;
  virtual void Constructor(const std::shared_ptr<CFURL>& base, const fw::String& s);
  virtual void Constructor(const std::shared_ptr<fw::FolderItem>& f);
  virtual void Constructor(const fw::String& s);
  // The parts, "" when the URL lacks them. Host, user name and password are decoded.
  virtual fw::String HostName() const;
  virtual bool IsDecomposable() const;
  virtual fw::String NetLocation() const;
  virtual fw::String Password() const;
  // The file-system path, with escapes decoded; "" when the URL has none.
  virtual fw::String Path(bool resolveAgainstBase) const;
  // -1 when the URL has no port.
  virtual int32_t Port() const;
  // The query without its "?": escapes of the characters in `s` stay, the others are decoded.
  virtual fw::String QueryString(const fw::String& s) const;
  virtual fw::String Scheme() const;
  virtual fw::String UserName() const;

  // A new object over the base; nil when there is none.
  std::shared_ptr<CFURL> BaseURL() const;
  // The item that the absolute URL names; nil unless it is a file URL on this machine.
  std::shared_ptr<fw::FolderItem> Item() const;
  // The URL's own text, relative to its base when it has one.
  fw::String RelativeURL() const;
  // The text of the absolute URL.
  fw::String StringValue() const;

 protected:
  friend class CFType;
  CFURL() = default;

 private:
  static std::shared_ptr<CFURL> CreateFromFilesystemPath(const fw::String& path,
                                                         CFURLPathStyle style, bool isDirectory);
  static fw::CFStringRef CopyHostName(const CFURL& url);
  static fw::CFStringRef CopyNetLocation(const CFURL& url);
  static fw::CFStringRef CopyPassword(const CFURL& url);
  static fw::CFStringRef CopyQueryString(const CFURL& url, const fw::String& leaveEscaped);
  static fw::CFStringRef CopyScheme(const CFURL& url);
  static fw::CFStringRef CopyUserName(const CFURL& url);
  fw::String StringValue(const CopyStringValueDelegate& copier) const;

  CFURLRef URLReference() const;
};

}  // namespace CoreFoundation
