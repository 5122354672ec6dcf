#include "zHtmlToPdf.h"

#include "zExceptions.h"
#include "zHtmlToRtf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <new>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Reports", text); }

// The dots per inch of a text document's own pixels when it is laid out
// without a paint device: the screen's, as Qt takes them.
qreal DocumentDpi() {
  if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) return 96;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) return qRound(screen->logicalDotsPerInchX());
  return 100;
}

// The room a printed text document gives its content on one page, in the
// document's pixels: the writer's page inside its margins (2 mm where it has
// none, as printing sets them), less the 2 cm printing keeps on every side.
QSizeF PrintedTextSize(const QPdfWriter& writer) {
  const QPageLayout layout = writer.pageLayout();
  QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  if (margins.isNull()) margins = QMarginsF(2, 2, 2, 2);
  const QSizeF page = layout.pageSize().size(QPageSize::Millimeter);
  const qreal dpi = DocumentDpi();
  const qreal frame = 2 * static_cast<int>(2 / 2.54 * dpi);
  return {(page.width() - margins.left() - margins.right()) / 25.4 * dpi - frame,
          (page.height() - margins.top() - margins.bottom()) / 25.4 * dpi - frame};
}

// Makes every picture of the document part of it, so that the copy Qt prints
// finds it (the copy knows no folder to read it from and would show a
// placeholder), and draws each no larger than `room` (a picture as tall as
// the page leaves a little for the heading above it), its proportions kept.
void EmbedAndFitImages(QTextDocument& document, const QSizeF& room) {
  struct TPlaced {
    int position;
    int length;
    QTextImageFormat format;
  };
  QList<TPlaced> placed;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().isImageFormat())
        placed.append({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
    }
  const qreal maxWidth = room.width() * 0.98;
  const qreal maxHeight = room.height() * 0.9;
  for (TPlaced& image : placed) {
    const QImage picture = DocumentImage(document, image.format);
    if (picture.isNull()) continue;
    const QUrl name(image.format.name());
    document.addResource(QTextDocument::ImageResource, name, picture);
    document.addResource(QTextDocument::ImageResource, document.baseUrl().resolved(name), picture);
    const QSizeF size = DrawnImageSize(image.format, picture);
    const qreal scale = std::min({1.0, maxWidth / size.width(), maxHeight / size.height()});
    if (scale >= 1.0) continue;
    image.format.setWidth(size.width() * scale);
    image.format.setHeight(size.height() * scale);
    QTextCursor cursor(&document);
    cursor.setPosition(image.position);
    cursor.setPosition(image.position + image.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(image.format);
  }
}

}  // namespace

void ConvertHtmlToPdf(const QString& htmlFile, const QString& pdfFile, const QString& title) {
  const QString converter = Tr("HTML to PDF converter");
  const QString native = QDir::toNativeSeparators(pdfFile);
  try {
    std::unique_ptr<QTextDocument> document = LoadHtmlDocument(htmlFile, converter);
    QSaveFile out(pdfFile);
    if (!out.open(QIODevice::WriteOnly))
      throw EKORFileError(Tr("The %1 could not write \"%2\": %3").arg(converter, native, out.errorString()));
    {
      QPdfWriter writer(&out);
      writer.setTitle(title);
      writer.setCreator(QStringLiteral("Quintor for Databases"));
      writer.setPageSize(QPageSize(QPageSize::A4));
      EmbedAndFitImages(*document, PrintedTextSize(writer));
      document->print(&writer);
    }
    if (out.error() != QFileDevice::NoError || !out.commit())
      throw EKORFileError(Tr("The %1 could not write \"%2\": %3").arg(converter, native, out.errorString()));
  } catch (const std::bad_alloc&) {
    throw EKORError(Tr("Not enough memory to convert html to pdf.") + u'\n' +
                    Tr("The %1 ran out of memory on \"%2\".").arg(converter, QDir::toNativeSeparators(htmlFile)));
  }
}
