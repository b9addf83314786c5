#include "framework/FolderItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QUrl>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "framework/Internal.h"
#include "framework/Services.h"

namespace fw {
namespace {

// The largest picture file read: far beyond any logo, and a bound on what a stray huge file can
// cost the application.
constexpr off_t kMaxPictureBytes = off_t{32} << 20;

bool IsSpecialFile(const struct stat& status) {
  return !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

// The bytes of a regular file of at most `limit` bytes. Nothing here waits: a FIFO, a device or
// a socket, which could block on open or read, is refused before it is opened, and the file is
// opened without blocking and looked at again in case it was swapped in between.
std::optional<QByteArray> ReadRegularFile(const std::string& path, off_t limit) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<QByteArray> bytes;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= limit) {
    QByteArray content;
    char buffer[65536];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || content.size() + n > limit) break;
      if (n == 0) {
        bytes = std::move(content);
        break;
      }
      content.append(buffer, static_cast<qsizetype>(n));
    }
  }
  close(fd);
  return bytes;
}

}  // namespace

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

// A special file would hang the application it is handed to, and one that cannot be read fails
// there: neither is handed on.
void FolderItem::Launch(bool) const {
  struct stat status {};
  if (stat(path_.c_str(), &status) == 0) {
    if (IsSpecialFile(status)) return;
    if (S_ISREG(status.st_mode) && access(path_.c_str(), R_OK) != 0) return;
  }
  Services::Current().OpenDocument(path_);
}

std::shared_ptr<Picture> FolderItem::OpenAsPicture() const {
  std::optional<QByteArray> bytes = ReadRegularFile(path_, kMaxPictureBytes);
  if (!bytes) return nullptr;
  auto impl = std::make_unique<Picture::Impl>();
  if (!impl->image.loadFromData(*bytes) || impl->image.isNull()) return nullptr;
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
  // A folder that cannot be listed and entered is as good as none.
  if (access(resources.c_str(), R_OK | X_OK) != 0) return nullptr;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(resources, ec);
  return std::make_shared<FolderItem>((ec ? resources : canonical).string());
}

}  // namespace fw
