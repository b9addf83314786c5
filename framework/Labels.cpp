#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Internal.h"
#include "framework/Runtime.h"

namespace fw {
namespace {

// Turns the label's widget events into the label's own events.
class LabelEvents : public QObject {
 public:
  LabelEvents(QObject* parent, std::weak_ptr<Label> label) : QObject(parent), label_(label) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    std::shared_ptr<Label> label = label_.lock();
    if (!label || label->IsClosed()) return false;
    switch (event->type()) {
      // The second click of a double click comes as a double-click event: still a mouse-down.
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QPoint at = mouse->position().toPoint();
        detail::QtCallbackScope scope;
        detail::MouseDownOnLabel(*label, at.x(), at.y(), mouse->button() == Qt::RightButton,
                                 mouse->modifiers());
        return true;
      }
      case QEvent::Enter: {
        detail::QtCallbackScope scope;
        RunHandler([&label] { label->MouseEnter.Raise(label); });
        return false;
      }
      case QEvent::Leave: {
        detail::QtCallbackScope scope;
        RunHandler([&label] { label->MouseExit.Raise(label); });
        return false;
      }
      default:
        return false;
    }
  }

 private:
  std::weak_ptr<Label> label_;
};

// Layouts are laid out in pixels, and the default unit is the desktop point of a 72 dpi screen:
// one pixel. Sizing the default unit in device-independent points would make 12 "points" 16
// pixels at 96 dpi and cut text off in the fixed-size labels.
void ApplyTextSize(QFont& font, double size, int32_t unit) {
  if (size <= 0) return;
  constexpr double kPointsPerInch = 72.0;
  constexpr double kMillimetresPerInch = 25.4;
  switch (unit) {
    case 2:  // points
      font.setPointSizeF(size);
      break;
    case 3:  // inches
      font.setPointSizeF(size * kPointsPerInch);
      break;
    case 4:  // millimetres
      font.setPointSizeF(size * kPointsPerInch / kMillimetresPerInch);
      break;
    default:  // 0, the default, and 1, pixels
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
      break;
  }
}

// Layouts made for a fixed-width font give a line 4/3 of the font's size (the calendar holds 24
// lines of size 12 in 390 pixels), and line up their columns. A stand-in with taller lines cuts
// the last lines off.
bool SuitsFixedWidthLayouts(const QFont& font) {
  QFontMetrics metrics(font);
  const int size = QFontInfo(font).pixelSize();
  return metrics.lineSpacing() * 3 <= size * 4 &&
         metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

// The named fixed-width font where it is installed; else the first stand-in that suits its
// layouts: the desktop's own fixed-width font, else DejaVu Sans Mono (which scripts/setup
// installs) or Liberation Mono; where none does, the one with the shortest lines.
QFont FixedWidthFont(const std::string& name, double size, int32_t unit) {
  std::vector<QFont> candidates;
  if (QFontDatabase::hasFamily(QString::fromStdString(name))) {
    candidates.emplace_back(QString::fromStdString(name));
  } else {
    candidates.push_back(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const char* family : {"DejaVu Sans Mono", "Liberation Mono"}) {
      if (QFontDatabase::hasFamily(QLatin1String(family))) candidates.emplace_back(family);
    }
  }
  for (QFont& candidate : candidates) {
    candidate.setStyleHint(QFont::TypeWriter);
    ApplyTextSize(candidate, size, unit);
    if (SuitsFixedWidthLayouts(candidate)) return candidate;
  }
  return *std::ranges::min_element(
      candidates, {}, [](const QFont& font) { return QFontMetrics(font).lineSpacing(); });
}

QFont FontFor(const std::string& name, double size, int32_t unit) {
  QFont font;
  if (name.empty() || name == "System" || name == "SmallSystem") {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  } else if (name == "Monaco" || name == "Courier" || name == "Courier New") {
    return FixedWidthFont(name, size, unit);
  } else {
    font = QFont(QString::fromStdString(name));
  }
  ApplyTextSize(font, size, unit);
  return font;
}

Qt::Alignment AlignmentFor(int32_t align, bool multiline) {
  Qt::Alignment vertical = multiline ? Qt::AlignTop : Qt::AlignVCenter;
  switch (align) {
    case 1:
      return Qt::AlignHCenter | vertical;
    case 2:
      return Qt::AlignRight | vertical;
    default:
      return Qt::AlignLeft | vertical;
  }
}

}  // namespace

Label::Label() = default;
Label::~Label() = default;

// Each setter pushes only its own part to the widget, and nothing when the value is the same:
// the clock sets the same text and font at every refresh.
void Label::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  ApplyText();
}
void Label::SetTextFont(const std::string& font) {
  if (font == textFont_) return;
  textFont_ = font;
  ApplyFont();
}
void Label::SetTextSize(double size) {
  if (size == textSize_) return;
  textSize_ = size;
  ApplyFont();
}
void Label::SetTextUnit(int32_t unit) {
  if (unit == textUnit_) return;
  textUnit_ = unit;
  ApplyFont();
}
void Label::SetTextColor(Color color) {
  if (color == textColor_) return;
  textColor_ = color;
  ApplyColor();
}
void Label::SetTextAlign(int32_t align) {
  if (align == textAlign_) return;
  textAlign_ = align;
  ApplyAlignment();
}
void Label::SetUnderline(bool underline) {
  if (underline == underline_) return;
  underline_ = underline;
  ApplyFont();
}
void Label::SetBold(bool bold) {
  if (bold == bold_) return;
  bold_ = bold;
  ApplyFont();
}
void Label::SetItalic(bool italic) {
  if (italic == italic_) return;
  italic_ = italic;
  ApplyFont();
}
void Label::SetMultiline(bool multiline) {
  if (multiline == multiline_) return;
  multiline_ = multiline;
  ApplyAlignment();
}
void Label::SetHelpTag(const std::string& helpTag) {
  if (helpTag == helpTag_) return;
  helpTag_ = helpTag;
  ApplyHelpTag();
}

void Label::SetProperty(const std::string& name, const PropertyValue& value) {
  if (name == "Text") {
    SetText(PropertyAsString(value));
  } else if (name == "TextFont") {
    SetTextFont(PropertyAsString(value));
  } else if (name == "TextSize") {
    SetTextSize(PropertyAsDouble(value));
  } else if (name == "TextUnit") {
    SetTextUnit(static_cast<int32_t>(PropertyAsInt(value)));
  } else if (name == "TextColor") {
    SetTextColor(PropertyAsColor(value));
  } else if (name == "TextAlign") {
    SetTextAlign(static_cast<int32_t>(PropertyAsInt(value)));
  } else if (name == "Underline") {
    SetUnderline(PropertyAsBool(value));
  } else if (name == "Bold") {
    SetBold(PropertyAsBool(value));
  } else if (name == "Italic") {
    SetItalic(PropertyAsBool(value));
  } else if (name == "Multiline") {
    SetMultiline(PropertyAsBool(value));
  } else if (name == "HelpTag") {
    SetHelpTag(PropertyAsString(value));
  } else {
    Control::SetProperty(name, value);
  }
}

void Label::CreateView() {
  std::shared_ptr<fw::Window> window = Window();
  QWidget* client = window ? detail::ClientWidget(*window) : nullptr;
  if (!client) return;
  auto* label = new QLabel(client);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  label->setAttribute(Qt::WA_Hover, true);
  label->installEventFilter(
      new LabelEvents(label, std::static_pointer_cast<Label>(shared_from_this())));
  view_ = std::make_unique<View>();
  view_->widget = label;
  label->show();
}

QLabel* Label::Widget() const {
  return view_ ? static_cast<QLabel*>(view_->widget.data()) : nullptr;
}

void Label::Refresh() {
  Control::Refresh();
  ApplyText();
  ApplyFont();
  ApplyColor();
  ApplyAlignment();
  ApplyHelpTag();
}

void Label::ApplyText() {
  QLabel* label = Widget();
  if (!label) return;
  ++view_->pushes.text;
  label->setText(QString::fromStdString(text_));
}

void Label::ApplyFont() {
  QLabel* label = Widget();
  if (!label) return;
  ++view_->pushes.font;
  QFont font = FontFor(textFont_, textSize_, textUnit_);
  font.setBold(bold_);
  font.setItalic(italic_);
  font.setUnderline(underline_);
  label->setFont(font);
}

void Label::ApplyColor() {
  QLabel* label = Widget();
  if (!label) return;
  ++view_->pushes.color;
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(textColor_.rgb));
  label->setPalette(palette);
}

void Label::ApplyAlignment() {
  QLabel* label = Widget();
  if (!label) return;
  ++view_->pushes.alignment;
  label->setAlignment(AlignmentFor(textAlign_, multiline_));
}

void Label::ApplyHelpTag() {
  QLabel* label = Widget();
  if (!label) return;
  ++view_->pushes.helpTag;
  // Help tags break their lines with carriage returns.
  QString tip = QString::fromStdString(helpTag_);
  tip.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
  label->setToolTip(tip);
}

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

void Canvas::SetBackdrop(std::shared_ptr<Picture> picture) {
  if (picture == backdrop_) return;
  backdrop_ = std::move(picture);
  ApplyBackdrop();
}

void Canvas::CreateView() {
  std::shared_ptr<fw::Window> window = Window();
  QWidget* client = window ? detail::ClientWidget(*window) : nullptr;
  if (!client) return;
  auto* label = new QLabel(client);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Clicks on the picture belong to the window.
  label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  view_ = std::make_unique<View>();
  view_->widget = label;
  label->show();
}

void Canvas::Refresh() {
  Control::Refresh();
  ApplyBackdrop();
}

void Canvas::ApplyBackdrop() {
  if (!view_ || !view_->widget) return;
  ++view_->pushes.picture;
  auto* label = static_cast<QLabel*>(view_->widget.data());
  if (backdrop_) {
    label->setPixmap(QPixmap::fromImage(backdrop_->impl().image));
  } else {
    label->clear();
  }
}

}  // namespace fw
