#pragma once

#include <memory>
#include <string>

namespace fw {

class Picture;

// A file or folder, by path. Everything but Launch and OpenAsPicture works without a GUI: those
// two open things on the desktop and belong to the GUI framework (framework/FolderItem.cpp), so a
// program linked to the core alone must not call them.
class FolderItem {
 public:
  explicit FolderItem(std::string nativePath);

  // nullptr for an empty name, ".", ".." or one with a path separator.
  std::shared_ptr<FolderItem> Child(const std::string& name) const;
  std::shared_ptr<FolderItem> Parent() const;
  bool Exists() const;
  bool Directory() const;
  std::string Name() const;
  // The item as a file URL: the absolute path with each segment percent-escaped.
  std::string URLPath() const;
  const std::string& NativePath() const { return path_; }

  // Opens the file in the application associated with it; a special file (FIFO, device,
  // socket) or a file that cannot be read is not handed on.
  void Launch(bool activate = true) const;
  // nullptr when it cannot be read as a picture; only regular files are read, never blocking.
  std::shared_ptr<Picture> OpenAsPicture() const;

 private:
  std::string path_;
};

// How GetFolderItem reads its text. This system has one kind of path for the other three.
enum PathType : int {
  kPathTypeAbsolute = 0,
  kPathTypeShell = 1,
  kPathTypeURL = 2,
  kPathTypeNative = 3,
};

// The item for a path of the given type; nullptr for an empty path or an unknown type. Under
// kPathTypeURL the text must be a "file:" URL on this machine (no host, or "localhost") whose
// escapes decode to a path; any other URL ("mailto:", "urn:", "http:") gives nullptr.
std::shared_ptr<FolderItem> GetFolderItem(const std::string& path, int pathType);
// A native path, or a text that starts with "file:" taken as a URL; nullptr when empty or another
// kind of URL.
std::shared_ptr<FolderItem> GetFolderItem(const std::string& path);
// The resources folder, `<folder of the executable>/../share/talvenor`; nullptr when missing or
// when it cannot be read.
std::shared_ptr<FolderItem> GetApplicationBundleResources();

}  // namespace fw
