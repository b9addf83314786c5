/*
 * Measures a label's text as its QLabel widget shows it, in the machine's own fonts. Both
 * functions reach the widget through the label's view, and give an empty extent or false when
 * there is no view or the widget is not a QLabel.
 */
#include "tests/support/LabelMetrics.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "framework/Internal.h"

namespace fw::testing {
namespace {

const QLabel* WidgetOf(const Label& label) {
  return label.view() ? qobject_cast<const QLabel*>(label.view()->widget.data()) : nullptr;
}

QString WithoutTrailingBlanks(QString line) {
  while (line.endsWith(QLatin1Char(' '))) line.chop(1);
  return line;
}

}  // namespace

TextExtent ShownTextExtent(const Label& label) {
  const QLabel* widget = WidgetOf(label);
  if (!widget) return {};
  QFontMetrics metrics(widget->font());
  // A line end at the very end starts a line that shows nothing.
  QString text = widget->text();
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  // Laid out as the label lays out its plain text.
  const QRect all = metrics.boundingRect(QRect(0, 0, 100000, 100000),
                                         static_cast<int>(widget->alignment()), text);
  TextExtent extent;
  extent.height = all.height();
  // The height comes from laying out all lines together, the width from the widest single line.
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    extent.width = std::max(extent.width, metrics.horizontalAdvance(WithoutTrailingBlanks(line)));
  }
  return extent;
}

bool ShownInFixedWidth(const Label& label) {
  const QLabel* widget = WidgetOf(label);
  if (!widget) return false;
  QFontMetrics metrics(widget->font());
  const int width = metrics.horizontalAdvance(QLatin1Char('0'));
  // Each of these characters must match the advance of '0': narrow and wide letters, a digit, a
  // space and punctuation.
  for (QChar c : QStringLiteral("iW1 .M")) {
    if (metrics.horizontalAdvance(c) != width) return false;
  }
  return true;
}

}  // namespace fw::testing
