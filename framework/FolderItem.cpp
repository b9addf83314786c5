// The parts of FolderItem that need the desktop: opening a document and reading a picture.
#include "framework/FolderItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cerrno>
#include <optional>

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

// Qt reads PNG itself. Named as such, it is read at once; left to be found out, Qt first asks every
// image format plug-in, loading each with its libraries.
bool DecodePicture(const QByteArray& bytes, QImage& image) {
  // Plain bytes rather than a static QByteArray: nothing here for the end of the process to
  // destroy while something may still be reading.
  constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
  if (!bytes.startsWith(QByteArrayView(kPngSignature, sizeof kPngSignature - 1)))
    return image.loadFromData(bytes);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read(&image);
}

}  // namespace

Picture::Picture(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Picture::~Picture() = default;
int Picture::Width() const { return impl_->image.width(); }
int Picture::Height() const { return impl_->image.height(); }

// A special file would hang the application it is handed to, and one that cannot be read fails
// there: neither is handed on.
void FolderItem::Launch(bool) const {
  struct stat status {};
  if (stat(NativePath().c_str(), &status) == 0) {
    if (IsSpecialFile(status)) return;
    if (S_ISREG(status.st_mode) && access(NativePath().c_str(), R_OK) != 0) return;
  }
  Services::Current().OpenDocument(NativePath());
}

std::shared_ptr<Picture> FolderItem::OpenAsPicture() const {
  std::optional<QByteArray> bytes = ReadRegularFile(path_, kMaxPictureBytes);
  if (!bytes) return nullptr;
  auto impl = std::make_unique<Picture::Impl>();
  if (!DecodePicture(*bytes, impl->image) || impl->image.isNull()) return nullptr;
  return std::make_shared<Picture>(std::move(impl));
}

}  // namespace fw
