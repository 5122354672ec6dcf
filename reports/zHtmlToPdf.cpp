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
#include <QTextDocumentFragment>
#include <QTextTable>

#include <algorithm>
#include <new>
#include <vector>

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

// The characters a table cell keeps: a little more than half a page of text.
constexpr int kCellChars = 3000;

void CollectTables(QTextFrame* frame, std::vector<QTextTable*>& tables) {
  for (QTextFrame* child : frame->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child)) tables.push_back(table);
    CollectTables(child, tables);
  }
}

// Whether the row's cells each stand in this row alone, so that rows inserted
// below it take no part of a cell.
bool RowStandsAlone(QTextTable& table, int row) {
  for (int column = 0; column < table.columns(); ++column)
    if (table.cellAt(row, column).rowSpan() != 1) return false;
  return true;
}

bool HoldsFrames(const QTextTableCell& cell) {
  for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
    if (it.currentFrame()) return true;
  return false;
}

// Where the cell's text is cut into pieces of about kCellChars: after a
// paragraph or line break, else after a blank, near each step; positions in
// the document, ascending, the cell's start not among them.
std::vector<int> CellCuts(QTextDocument& document, const QTextTableCell& cell) {
  QTextCursor all(&document);
  all.setPosition(cell.firstPosition());
  all.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
  const QString text = all.selectedText();
  std::vector<int> cuts;
  qsizetype from = 0;
  while (text.size() - from > kCellChars) {
    qsizetype cut = from + kCellChars;
    qsizetype blank = -1;
    for (qsizetype i = cut; i > from + kCellChars / 2; --i) {
      const QChar c = text.at(i - 1);
      if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
        cut = i;
        blank = -1;
        break;
      }
      if (blank < 0 && c == u' ') blank = i;
    }
    if (blank >= 0) cut = blank;
    cuts.push_back(cell.firstPosition() + static_cast<int>(cut));
    from = cut;
  }
  return cuts;
}

// Qt lays out and draws a table cell that runs over many pages again for
// every page it reaches, so one long text in a cell (a description of a
// megabyte) made the PDF's time and size grow with the square of the text.
// Such a cell's text is spread over rows inserted below its own, each well
// within a page; the other cells of those rows stay empty, in the formats of
// the cells above them.
void SplitLongCells(QTextDocument& document) {
  std::vector<QTextTable*> tables;
  CollectTables(document.rootFrame(), tables);
  for (QTextTable* table : tables) {
    for (int row = table->rows() - 1; row >= 0; --row) {
      int added = 0;
      // From the last column: cutting a cell moves only the cells after it.
      for (int column = table->columns() - 1; column >= 0; --column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.row() != row || cell.column() != column) continue;
        if (cell.lastPosition() - cell.firstPosition() <= kCellChars) continue;
        if (!RowStandsAlone(*table, row) || HoldsFrames(cell)) continue;
        const std::vector<int> cuts = CellCuts(document, cell);
        if (static_cast<int>(cuts.size()) > added) {
          table->insertRows(row + 1 + added, static_cast<int>(cuts.size()) - added);
          for (int extra = row + 1 + added; extra <= row + static_cast<int>(cuts.size()); ++extra)
            for (int c = 0; c < table->columns(); ++c) {
              QTextTableCell below = table->cellAt(extra, c);
              below.setFormat(table->cellAt(row, c).format());
            }
          added = static_cast<int>(cuts.size());
        }
        // Each piece is copied into its row, all below the cell, so the
        // cell's positions stay; then the copied text leaves the cell in
        // one step (every removal from a long paragraph lays it out anew).
        const int cellEnd = cell.lastPosition();
        for (size_t piece = 0; piece < cuts.size(); ++piece) {
          QTextCursor copied(&document);
          copied.setPosition(cuts[piece]);
          copied.setPosition(piece + 1 < cuts.size() ? cuts[piece + 1] : cellEnd, QTextCursor::KeepAnchor);
          QTextCursor into = table->cellAt(row + 1 + static_cast<int>(piece), column).firstCursorPosition();
          into.insertFragment(copied.selection());
        }
        QTextCursor moved(&document);
        moved.setPosition(cuts.front());
        moved.setPosition(cellEnd, QTextCursor::KeepAnchor);
        moved.removeSelectedText();
        // A break the cut left at the cell's end would show as an empty line.
        const QChar before = document.characterAt(moved.position() - 1);
        if (before == QChar::ParagraphSeparator || before == QChar::LineSeparator) moved.deletePreviousChar();
      }
    }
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
      SplitLongCells(*document);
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
