#pragma once

#include <memory>
#include <string>

namespace fw {

// A picture read from a file.
class Picture {
 public:
  struct Impl;
  explicit Picture(std::unique_ptr<Impl> impl);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int Width() const;
  int Height() const;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// A file or folder, by path.
class FolderItem {
 public:
  explicit FolderItem(std::string nativePath);

  // nullptr for an empty name or one with a path separator.
  std::shared_ptr<FolderItem> Child(const std::string& name) const;
  std::shared_ptr<FolderItem> Parent() const;
  bool Exists() const;
  bool Directory() const;
  std::string Name() const;
  // Opens the file in the application associated with it; a special file (FIFO, device,
  // socket) or a file that cannot be read is not handed on.
  void Launch(bool activate = true) const;
  // nullptr when it cannot be read as a picture; only regular files are read, never blocking.
  std::shared_ptr<Picture> OpenAsPicture() const;
  // A file URL, percent-encoded.
  std::string URLPath() const;
  const std::string& NativePath() const { return path_; }

 private:
  std::string path_;
};

// From a native path or a file URL; nullptr when empty or not a file URL.
std::shared_ptr<FolderItem> GetFolderItem(const std::string& path);
// The resources folder, `<folder of the executable>/../share/talvenor`; nullptr when missing or
// when it cannot be read.
std::shared_ptr<FolderItem> GetApplicationBundleResources();

}  // namespace fw
