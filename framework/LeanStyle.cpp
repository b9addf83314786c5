// The application's style, less what it would load without need. A menu bar fetches the icon of
// its overflow button when it is made, and that first icon load has Qt try every image format
// plug-in (and their libraries) before it reads the built-in PNG. The overflow button shows only
// when the menus do not fit, so the icon is fetched when it is first drawn.
#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <optional>

#include "framework/Internal.h"

namespace fw::detail {
namespace {

class LeanStyle;

// Stands for one of the style's standard icons until the icon is needed.
class DeferredIcon : public QIconEngine {
 public:
  explicit DeferredIcon(QStyle::StandardPixmap which) : which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Real().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().pixmap(size, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Real().availableSizes(mode, state);
  }
  // The style's standard icons are never empty.
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("talvenor.deferred"); }
  QIconEngine* clone() const override { return new DeferredIcon(which_); }

 private:
  const QIcon& Real();

  QStyle::StandardPixmap which_;
  std::optional<QIcon> real_;
};

class LeanStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (which == SP_ToolBarHorizontalExtensionButton ||
        which == SP_ToolBarVerticalExtensionButton) {
      return QIcon(new DeferredIcon(which));
    }
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

const QIcon& DeferredIcon::Real() {
  if (!real_) {
    QStyle* style = QApplication::style();
    if (auto* lean = dynamic_cast<LeanStyle*>(style)) style = lean->baseStyle();
    real_ = style ? style->standardIcon(which_) : QIcon();
  }
  return *real_;
}

}  // namespace

void UseLeanStyle() {
  if (!HaveWidgets() || dynamic_cast<LeanStyle*>(QApplication::style())) return;
  // The same style as before, wrapped; the application owns the wrapper, the wrapper its base.
  QStyle* base = QStyleFactory::create(QApplication::style()->name());
  QApplication::setStyle(base ? new LeanStyle(base) : new LeanStyle());
}

}  // namespace fw::detail
