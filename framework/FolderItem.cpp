#include "framework/FolderItem.h"

#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "framework/Internal.h"
#include "framework/Services.h"

namespace fw {

Picture::Picture(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Picture::~Picture() = default;
int Picture::Width() const { return impl_->image.width(); }
int Picture::Height() const { return impl_->image.height(); }

FolderItem::FolderItem(std::string nativePath) : path_(std::move(nativePath)) {}

std::shared_ptr<FolderItem> FolderItem::Child(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return nullptr;
  }
  std::string base = path_;
  if (base.empty() || base.back() != '/') base += '/';
  return std::make_shared<FolderItem>(base + name);
}

std::shared_ptr<FolderItem> FolderItem::Parent() const {
  std::filesystem::path p(path_);
  if (!p.has_parent_path() || p.parent_path() == p) return nullptr;
  return std::make_shared<FolderItem>(p.parent_path().string());
}

bool FolderItem::Exists() const {
  std::error_code ec;
  return std::filesystem::exists(path_, ec);
}

bool FolderItem::Directory() const {
  std::error_code ec;
  return std::filesystem::is_directory(path_, ec);
}

std::string FolderItem::Name() const { return std::filesystem::path(path_).filename().string(); }

void FolderItem::Launch(bool) const { Services::Current().OpenDocument(path_); }

std::shared_ptr<Picture> FolderItem::OpenAsPicture() const {
  // A FIFO or a device would block the reader: only regular files are pictures.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path_, ec)) return nullptr;
  QFile file(QString::fromStdString(path_));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&file);
  // Qt reads PNG itself. Named as such, it is read at once; left to be found out, Qt first asks
  // every image format plug-in, loading each with its libraries.
  static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
  if (file.peek(kPngSignature.size()) == kPngSignature) {
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
  }
  auto impl = std::make_unique<Picture::Impl>();
  if (!reader.read(&impl->image) || impl->image.isNull()) return nullptr;
  return std::make_shared<Picture>(std::move(impl));
}

std::string FolderItem::URLPath() const {
  return QUrl::fromLocalFile(QString::fromStdString(path_))
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

std::shared_ptr<FolderItem> GetFolderItem(const std::string& path) {
  if (path.empty()) return nullptr;
  if (path.rfind("file:", 0) == 0) {
    QUrl url(QString::fromStdString(path));
    if (!url.isValid() || !url.isLocalFile()) return nullptr;
    return std::make_shared<FolderItem>(url.toLocalFile().toStdString());
  }
  if (path.find("://") != std::string::npos) return nullptr;
  return std::make_shared<FolderItem>(path);
}

std::shared_ptr<FolderItem> GetApplicationBundleResources() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return nullptr;
  std::filesystem::path resources = exe.parent_path() / ".." / "share" / "talvenor";
  if (!std::filesystem::is_directory(resources, ec)) return nullptr;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(resources, ec);
  return std::make_shared<FolderItem>((ec ? resources : canonical).string());
}

}  // namespace fw
