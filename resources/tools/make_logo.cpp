// Draws the clock's logo: a blue globe behind a 24-hour dial, two hands and the letters "UTC"
// on a banner. Kept as a program so the picture can be made again at
// any size or colour without a drawing application.
//
//   talvenor_make_logo OUT.png            draws the logo into OUT.png
//   talvenor_make_logo --verify IN.png    checks that IN.png is a logo-sized picture

#include <QtCore/QCoreApplication>
#include <QtCore/QtMath>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>
#include <cstdio>
#include <cstring>

namespace {

// The About window's canvas is 148 by 144; the picture fills it exactly.
constexpr int kWidth = 148;
constexpr int kHeight = 144;

// Drawn at four times the size and scaled down, so thin lines stay smooth.
constexpr int kScale = 4;

const QColor kNight(0x0b, 0x2a, 0x5b);
const QColor kOcean(0x1f, 0x6f, 0xc5);
const QColor kGrid(0xcf, 0xe6, 0xff, 110);
const QColor kRim(0x18, 0x22, 0xcd);
const QColor kDial(0xff, 0xff, 0xff);
const QColor kHand(0xff, 0xc8, 0x3d);
const QColor kBanner(0x00, 0x3f, 0x7f);

QFont logoFont(qreal pixelSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  font.setPixelSize(qRound(pixelSize));
  return font;
}

void drawGlobe(QPainter& p, const QPointF& c, qreal r) {
  QRadialGradient sea(c - QPointF(r * 0.35, r * 0.35), r * 1.4);
  sea.setColorAt(0.0, kOcean.lighter(135));
  sea.setColorAt(0.55, kOcean);
  sea.setColorAt(1.0, kNight);
  p.setPen(Qt::NoPen);
  p.setBrush(sea);
  p.drawEllipse(c, r, r);

  // Meridians and parallels, clipped to the sphere.
  QPainterPath sphere;
  sphere.addEllipse(c, r, r);
  p.save();
  p.setClipPath(sphere);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGrid, 1.2 * kScale));
  for (int i = 1; i <= 3; ++i) {
    qreal w = r * qCos(qDegreesToRadians(30.0 * i));
    p.drawEllipse(c, w, r);
  }
  p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
  for (int lat = -60; lat <= 60; lat += 30) {
    qreal y = c.y() - r * qSin(qDegreesToRadians(double(lat)));
    qreal half = r * qCos(qDegreesToRadians(double(lat)));
    p.drawLine(QPointF(c.x() - half, y), QPointF(c.x() + half, y));
  }
  p.restore();

  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kRim, 3.0 * kScale));
  p.drawEllipse(c, r, r);
}

// A 24-hour dial: a long tick every six hours, a short one every hour.
void drawTicks(QPainter& p, const QPointF& c, qreal r) {
  for (int h = 0; h < 24; ++h) {
    qreal a = qDegreesToRadians(h * 15.0);
    bool major = h % 6 == 0;
    qreal inner = r - (major ? 12.0 : 6.0) * kScale;
    qreal outer = r - 2.5 * kScale;
    p.setPen(QPen(kDial, (major ? 3.0 : 1.6) * kScale, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(inner * qSin(a), -inner * qCos(a)),
               c + QPointF(outer * qSin(a), -outer * qCos(a)));
  }
}

void drawHand(QPainter& p, const QPointF& c, qreal angleDeg, qreal length, qreal width) {
  qreal a = qDegreesToRadians(angleDeg);
  QPointF tip = c + QPointF(length * qSin(a), -length * qCos(a));
  p.setPen(QPen(QColor(0, 0, 0, 90), (width + 1.5) * kScale, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(1.0, 1.5) * kScale, tip + QPointF(1.0, 1.5) * kScale);
  p.setPen(QPen(kHand, width * kScale, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, tip);
}

void drawBanner(QPainter& p, const QRectF& area) {
  QRectF box(area.center().x() - 34.0 * kScale, area.bottom() - 31.0 * kScale, 68.0 * kScale,
             24.0 * kScale);
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0.0, kBanner.lighter(150));
  fill.setColorAt(1.0, kBanner);
  p.setPen(QPen(kDial, 2.0 * kScale));
  p.setBrush(fill);
  p.drawRoundedRect(box, 7.0 * kScale, 7.0 * kScale);
  p.setFont(logoFont(19.0 * kScale));
  p.setPen(kDial);
  p.drawText(box, Qt::AlignCenter, QStringLiteral("UTC"));
}

QImage drawLogo() {
  QImage big(kWidth * kScale, kHeight * kScale, QImage::Format_ARGB32_Premultiplied);
  big.fill(Qt::transparent);
  QPainter p(&big);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  const QRectF area(0, 0, big.width(), big.height());
  const QPointF centre(area.center().x(), 66.0 * kScale);
  const qreal radius = 62.0 * kScale;

  drawGlobe(p, centre, radius);
  drawTicks(p, centre, radius);
  // Hands at ten past ten, the clock-maker's pose that leaves the banner free.
  drawHand(p, centre, (10.0 + 10.0 / 60.0) * 30.0, radius * 0.52, 4.5);
  drawHand(p, centre, 10.0 * 6.0, radius * 0.78, 3.0);
  p.setPen(Qt::NoPen);
  p.setBrush(kDial);
  p.drawEllipse(centre, 4.0 * kScale, 4.0 * kScale);
  drawBanner(p, area);
  p.end();

  return big.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

int verify(const char* path) {
  QImage image;
  if (!image.load(QString::fromLocal8Bit(path), "PNG")) {
    std::fprintf(stderr, "%s: not a PNG picture\n", path);
    return 1;
  }
  if (image.width() != kWidth || image.height() != kHeight) {
    std::fprintf(stderr, "%s: %dx%d, expected %dx%d\n", path, image.width(), image.height(), kWidth,
                 kHeight);
    return 1;
  }
  // A blank picture would pass the size check: the globe's centre must be drawn.
  if (qAlpha(image.pixel(kWidth / 2, 40)) == 0) {
    std::fprintf(stderr, "%s: the picture is empty\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--verify") == 0) {
    return verify(argv[2]);
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png | --verify IN.png\n", argv[0]);
    return 2;
  }
  // Text needs the font database, which needs a GUI application; no screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  if (!drawLogo().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
