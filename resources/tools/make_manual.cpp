// Turns the user manual's Markdown source into the PDF that the Help menu opens.
//
//   talvenor_make_manual SOURCE.md LOGO.png OUT.pdf
//
// The logo is handed in so that the manual's title shows the same picture as the About window.

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextDocument>
#include <cstdio>

namespace {

QString readText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    return {};
  }
  return QString::fromUtf8(file.readAll());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE.md LOGO.png OUT.pdf\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString logoPath = QString::fromLocal8Bit(argv[2]);
  const QString out = QString::fromLocal8Bit(argv[3]);

  const QString markdown = readText(source);
  if (markdown.isEmpty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QImage logo;
  if (!logo.load(logoPath)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }

  QTextDocument doc;
  QFont body(QStringLiteral("DejaVu Sans"));
  body.setStyleHint(QFont::SansSerif);
  body.setPointSizeF(10.5);
  doc.setDefaultFont(body);
  doc.setMarkdown(markdown);
  // The source names the logo by its file name; hand the picture over rather than rely on a
  // base URL, so the PDF does not depend on where it was made. After setMarkdown, which
  // clears the document's resources.
  doc.addResource(QTextDocument::ImageResource, QUrl(QFileInfo(logoPath).fileName()), logo);

  QPdfWriter writer(out);
  writer.setTitle(QStringLiteral("Talvenor Users Manual"));
  writer.setCreator(QStringLiteral("Talvenor"));
  // print() adds its own 2 cm margins and the page numbers.
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
  doc.print(&writer);
  if (!QFileInfo(out).exists() || QFileInfo(out).size() == 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
