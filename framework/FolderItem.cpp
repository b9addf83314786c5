// The parts of FolderItem that need the desktop: opening a document and reading a picture.
#include "framework/FolderItem.h"

#include "framework/Internal.h"
#include "framework/Services.h"

namespace fw {

Picture::Picture(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Picture::~Picture() = default;
int Picture::Width() const { return impl_->image.width(); }
int Picture::Height() const { return impl_->image.height(); }

void FolderItem::Launch(bool) const { Services::Current().OpenDocument(NativePath()); }

std::shared_ptr<Picture> FolderItem::OpenAsPicture() const {
  auto impl = std::make_unique<Picture::Impl>();
  if (!impl->image.load(QString::fromStdString(NativePath())) || impl->image.isNull()) {
    return nullptr;
  }
  return std::make_shared<Picture>(std::move(impl));
}

}  // namespace fw
