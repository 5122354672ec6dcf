/*
 * Reads an HTML file into a QTextDocument and turns that document into RTF text, which is saved as
 * a file. Loading and image lookup stand apart from the writer, so that the PDF conversion uses
 * them too. The writer walks the frames down to tables, paragraphs and character fragments and
 * appends RTF to one body buffer. On the way it collects the fonts and colours the body refers to,
 * so the header with their tables is put together after the body. Bookmark names are handed out
 * before the walk, because a link may come before its target.
 */
#include "zHtmlToRtf.h"

#include "zExceptions.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Reports", text); }

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The page: A4 with 2 cm margins, in twips (1/1440 inch).
constexpr int kPaperWidth = 11906;
constexpr int kPaperHeight = 16838;
constexpr int kMargin = 1134;
// 11906 - 2 * 1134 = 9638 twips, about 17 cm: the width of a table that sets none, and the upper
// limit for pictures.
constexpr int kTextWidth = kPaperWidth - 2 * kMargin;
// A CSS pixel is 1/96 inch.
constexpr int kTwipsPerPixel = 15;
// A quarter of an inch, or 24 pixels. A floor above zero keeps the right edges of a row's cells
// strictly rising.
constexpr int kMinColumnWidth = 360;

// Rounds to the nearest twip: 10.5 pixels give 157.5 and so 158.
int PixelsToTwips(qreal pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }

// Good for one Write call, since the body is not cleared and a second call would append the
// content again. It keeps a reference to the document, which must outlive it.
class TRtfWriter {
public:
  TRtfWriter(const QTextDocument& document, const QString& title) : m_document(document), m_title(title) {
    const QFont font = document.defaultFont();
    m_defaultFamily = font.family();
    // QFont gives a point size of -1 when the font was set in pixels; 10 points stand in then.
    m_defaultPointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    // Registered before any other font, so the default family gets number 0, the one \deff0 in the
    // header names.
    FontIndex(m_defaultFamily);
  }

  QByteArray Write() {
    // Must come before the walk: a link whose target has no bookmark yet would be written as plain
    // text.
    CollectBookmarks();
    // Fills the body and, as a side effect, the font and colour tables. Writing the header earlier
    // would leave out entries the body uses.
    WriteFrame(m_document.rootFrame());
    QByteArray rtf;
    rtf.reserve(m_body.size() + 1024);
    rtf += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i)
      rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + Escape(m_fonts[i]) + ";}";
    // The semicolon right after \colortbl is the empty entry 0, the automatic colour; the
    // collected colours therefore start at 1.
    rtf += "}\n{\\colortbl;";
    for (const QColor& color : std::as_const(m_colors))
      rtf += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) + "\\blue" +
             QByteArray::number(color.blue()) + ';';
    rtf += "}\n{\\info{\\title " + Escape(m_title) + "}}\n";
    rtf += "\\paperw" + QByteArray::number(kPaperWidth) + "\\paperh" + QByteArray::number(kPaperHeight) + "\\margl" +
           QByteArray::number(kMargin) + "\\margr" + QByteArray::number(kMargin) + "\\margt" +
           QByteArray::number(kMargin) + "\\margb" + QByteArray::number(kMargin) + "\\viewkind1\n";
    rtf += m_body;
    rtf += "}\n";
    return rtf;
  }

private:
  // ---- Texts --------------------------------------------------------------------------

  // RTF's own characters escaped; Latin-1 letters in the document's code
  // page, anything else as a Unicode character with "?" for readers that
  // know none.
  static QByteArray Escape(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      switch (u) {
        case u'\\': out += "\\\\"; break;
        case u'{': out += "\\{"; break;
        case u'}': out += "\\}"; break;
        case u'\t': out += "\\tab "; break;
        case 0x00A0: out += "\\~"; break;
        // The line separator is how a text document holds a line break inside a paragraph, so the
        // paragraph goes on after it.
        case 0x2028: out += "\\line "; break;
        case 0x2029: out += "\\par "; break;
        // The placeholder a text document keeps where an image or another object stands; it has no
        // text of its own.
        case QChar::ObjectReplacementCharacter: break;
        default:
          // Control characters other than the tab handled above are dropped.
          if (u < 0x20) break;
          if (u < 0x80) {
            out += static_cast<char>(u);
          } else if (u >= 0xA0 && u <= 0xFF) {
            // The document's code page holds these as they are: every
            // reader knows them.
            out += "\\'" + QByteArray::number(u, 16);
          } else {
            // RTF takes the number as signed 16 bits: U+20AC is written as 8364, but U+F0B7
            // (61623) as -3913. U+0080 to U+009F come here as well, because the code page holds
            // other characters at those bytes.
            out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + '?';
          }
      }
    }
    return out;
  }

  // Returns the font's number in the font table and adds the family when it is new. The number is
  // the position in m_fonts, so entries may not be removed or reordered once the body uses them.
  int FontIndex(const QString& family) {
    const qsizetype index = m_fonts.indexOf(family);
    if (index >= 0) return static_cast<int>(index);
    m_fonts.append(family);
    return static_cast<int>(m_fonts.size() - 1);
  }

  // Index in the colour table (0 is the reader's automatic colour).
  int ColorIndex(const QColor& color) {
    // rgb() leaves out the transparency, so colours that differ only in that share one entry.
    const QRgb rgb = color.rgb();
    if (const auto it = m_colorIndex.constFind(rgb); it != m_colorIndex.cend()) return *it;
    m_colors.append(color);
    // Taken after the append, so the first colour gets 1 and 0 stays free for the automatic
    // colour.
    const int index = static_cast<int>(m_colors.size());
    m_colorIndex.insert(rgb, index);
    return index;
  }

  // ---- Bookmarks ----------------------------------------------------------------------

  // Word accepts bookmark names of letters, digits and "_" only, up to 40
  // characters: each anchor of the document gets a name of its own, known
  // before the first link to it is written.
  void CollectBookmarks() {
    // Runs over all blocks of the document, those in table cells included. The first anchor name
    // becomes QA1, the next new one QA2; a name met again keeps its first bookmark.
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isAnchor()) continue;
        for (const QString& name : format.anchorNames())
          if (!name.isEmpty() && !m_bookmarks.contains(name))
            m_bookmarks.insert(name, "QA" + QByteArray::number(m_bookmarks.size() + 1));
      }
  }

  // ---- Frames, tables, paragraphs -------------------------------------------------------

  void WriteFrame(QTextFrame* frame) {
    // Each step of the iterator stands on either a child frame or a block. Frames that are not
    // tables are flattened: their content is written in place, without borders or margins of the
    // frame itself.
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        // A table is a frame too, so it has to be told apart before the plain recursion.
        if (auto* table = qobject_cast<QTextTable*>(child))
          WriteTable(*table);
        else
          WriteFrame(child);
      } else {
        WriteParagraph(it.currentBlock(), false, "\\par\n");
      }
    }
  }

  // The blocks of a frame in reading order; a table inside is read row by
  // row, cell by cell.
  static void CollectBlocks(QTextFrame::iterator it, std::vector<QTextBlock>& blocks) {
    for (; !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
          for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) {
              const QTextTableCell cell = table->cellAt(row, column);
              // cellAt returns the same cell for every grid position it spans. Taking it only at
              // its own top left position keeps a cell of two by two from being read four times.
              if (cell.row() == row && cell.column() == column) CollectBlocks(cell.begin(), blocks);
            }
        } else {
          CollectBlocks(child->begin(), blocks);
        }
      } else {
        blocks.push_back(it.currentBlock());
      }
    }
  }

  // Works out the column widths in twips: columns with a width of their own come first, then the
  // rest share what is left. With a full-width table and columns of 50%, none and none, the first
  // gets 4819 and the others (9638 - 4819) / 2 = 2409 each.
  std::vector<int> ColumnWidths(const QTextTable& table) const {
    const QTextTableFormat format = table.format();
    const QTextLength width = format.width();
    int tableWidth = kTextWidth;
    if (width.type() == QTextLength::PercentageLength)
      tableWidth = static_cast<int>(kTextWidth * std::clamp(width.rawValue(), 1.0, 100.0) / 100.0);
    else if (width.type() == QTextLength::FixedLength)
      tableWidth = std::clamp(PixelsToTwips(width.rawValue()), kMinColumnWidth, kTextWidth);
    const int columns = table.columns();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    std::vector<int> widths(static_cast<size_t>(columns), 0);
    int taken = 0;
    int open = 0;
    for (int column = 0; column < columns; ++column) {
      // value() gives a default length, which is neither a percentage nor fixed, when the list is
      // shorter than the table; such a column counts as open.
      const QTextLength constraint = constraints.value(column);
      int& w = widths[static_cast<size_t>(column)];
      if (constraint.type() == QTextLength::PercentageLength)
        w = static_cast<int>(tableWidth * constraint.rawValue() / 100.0);
      else if (constraint.type() == QTextLength::FixedLength)
        w = PixelsToTwips(constraint.rawValue());
      else
        ++open;
      taken += w;
    }
    // Without open columns there is nothing to share and no division by zero. When the set widths
    // already exceed the table, the quotient is negative and the minimum takes over.
    const int share = open > 0 ? std::max(kMinColumnWidth, (tableWidth - taken) / open) : 0;
    for (int& w : widths)
      if (w == 0) w = share;
    // Applied last, to set widths as well, so the sum may come out larger than the table's width.
    for (int& w : widths) w = std::max(w, kMinColumnWidth);
    return widths;
  }

  // An RTF row first defines its cells, each closed by \cellx, and then gives their contents, each
  // closed by \cell. Both loops below must yield the same number of cells in the same order, which
  // is why the first one records them.
  void WriteTable(const QTextTable& table) {
    const std::vector<int> widths = ColumnWidths(table);
    const bool borders = table.format().border() > 0;
    for (int row = 0; row < table.rows(); ++row) {
      m_body += "\\trowd\\trgaph108\\trleft0";
      // The cells of the row: a cell spanning columns is one cell; a cell
      // that a cell above spans into continues that one.
      struct TCellEntry {
        QTextTableCell cell;
        bool continued;
      };
      std::vector<TCellEntry> cells;
      int right = 0;
      for (int column = 0; column < table.columns();) {
        const QTextTableCell cell = table.cellAt(row, column);
        // The columns the cell still covers from here on. At least 1, so the loop always moves
        // forward.
        const int span = std::max(1, cell.isValid() ? cell.columnSpan() - (column - cell.column()) : 1);
        // A cell that starts in a row above is met again here through its row span.
        const bool continued = cell.isValid() && cell.row() != row;
        if (continued)
          m_body += "\\clvmrg";
        else if (cell.isValid() && cell.rowSpan() > 1)
          m_body += "\\clvmgf";
        if (cell.isValid()) {
          const QBrush background = cell.format().background();
          if (background.style() != Qt::NoBrush)
            m_body += "\\clcbpat" + QByteArray::number(ColorIndex(background.color()));
        }
        if (borders)
          m_body += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
        // \cellx takes the right edge counted from the start of the row, not the cell's width:
        // widths of 4819, 2409 and 2409 give 4819, 7228 and 9637. A spanning cell adds up all its
        // columns.
        for (int c = column; c < column + span && c < table.columns(); ++c) right += widths[static_cast<size_t>(c)];
        m_body += "\\cellx" + QByteArray::number(right);
        cells.push_back({cell, continued});
        column += span;
      }
      m_body += '\n';
      for (const TCellEntry& entry : cells) {
        // A continued cell has its text in the row where it starts, yet still needs its own \cell
        // to match the definition above.
        if (entry.continued || !entry.cell.isValid()) {
          m_body += "\\pard\\intbl\\cell\n";
          continue;
        }
        std::vector<QTextBlock> blocks;
        CollectBlocks(entry.cell.begin(), blocks);
        if (blocks.empty()) {
          m_body += "\\pard\\intbl\\cell\n";
          continue;
        }
        // The last paragraph ends with \cell instead of \par; with both, the cell would show an
        // empty line at its end.
        for (size_t i = 0; i < blocks.size(); ++i)
          WriteParagraph(blocks[i], true, i + 1 == blocks.size() ? "\\cell\n" : "\\par\n");
      }
      m_body += "\\row\n";
    }
  }

  // Writes one paragraph. `end` closes it, and the caller picks it by where the paragraph stands:
  // \par in running text and between the paragraphs of a cell, \cell for the last one in a cell.
  void WriteParagraph(const QTextBlock& block, bool inTable, const char* end) {
    const QTextBlockFormat format = block.blockFormat();
    // RTF carries formatting over from one paragraph to the next, so both paragraph and character
    // settings are reset first.
    m_body += "\\pard\\plain";
    if (inTable) m_body += "\\intbl";
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
      m_body += "\\qc";
    else if (alignment & Qt::AlignRight)
      m_body += "\\qr";
    else if (alignment & Qt::AlignJustify)
      m_body += "\\qj";
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) m_body += "\\pagebb";
    if (format.topMargin() > 0) m_body += "\\sb" + QByteArray::number(PixelsToTwips(format.topMargin()));
    if (format.bottomMargin() > 0) m_body += "\\sa" + QByteArray::number(PixelsToTwips(format.bottomMargin()));
    // One indent level is 360 twips, or 24 pixels.
    int indent = PixelsToTwips(format.leftMargin()) + format.indent() * 360;
    const QTextList* list = block.textList();
    if (list) indent += 360 * std::max(1, list->format().indent());
    if (indent > 0) m_body += "\\li" + QByteArray::number(indent);
    // Pulls the first line back by one level, so the bullet hangs left of the text. A list of
    // indent 2 with a left margin of 10 pixels has its text at 150 + 720 = 870 and its bullet at
    // 510.
    if (list) m_body += "\\fi-360";
    m_body += ' ';
    if (list) m_body += "\\bullet\\tab ";
    for (auto it = block.begin(); !it.atEnd(); ++it) WriteFragment(it.fragment());
    m_body += end;
  }

  // ---- Characters ---------------------------------------------------------------------

  qreal PointSize(const QTextCharFormat& format) const {
    // The first size found counts: points, then the HTML size step, then pixels, then the
    // document's default.
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0) return format.fontPointSize();
    if (format.hasProperty(QTextFormat::FontSizeAdjustment)) {
      // The steps of HTML's <font size=1..7>, as the document lays them out.
      static constexpr qreal kScale[7] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
      // An adjustment of 0 is the normal size, at position 2 of the table. An adjustment of 1
      // gives position 3, so a default of 10 points becomes 12; values outside the table are held
      // at its ends.
      const int step = std::clamp(format.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0, 6);
      return m_defaultPointSize * kScale[step];
    }
    if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
      return format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    return m_defaultPointSize;
  }

  // Builds the codes for font, size, style and colour. Asking for the font and colour numbers also
  // enters them in the tables, so this has to run before the header is written.
  QByteArray CharacterCodes(const QTextCharFormat& format) {
    QByteArray codes;
    const QStringList families = format.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? m_defaultFamily : families.first();
    codes += "\\f" + QByteArray::number(FontIndex(family));
    // \fs counts half points: 10.5 points are written as 21.
    codes += "\\fs" + QByteArray::number(static_cast<int>(std::lround(PointSize(format) * 2)));
    if (format.fontWeight() >= QFont::DemiBold) codes += "\\b";
    if (format.fontItalic()) codes += "\\i";
    if (format.fontUnderline()) codes += "\\ul";
    const QBrush foreground = format.foreground();
    if (foreground.style() != Qt::NoBrush) codes += "\\cf" + QByteArray::number(ColorIndex(foreground.color()));
    return codes;
  }

  void WriteFragment(const QTextFragment& fragment) {
    const QTextCharFormat format = fragment.charFormat();
    if (format.isImageFormat()) {
      WriteImage(format.toImageFormat());
      return;
    }
    // The braces make a group, so the codes end with the fragment and do not reach the next one.
    QByteArray text = "{" + CharacterCodes(format) + ' ' + Escape(fragment.text()) + '}';
    if (format.isAnchor()) {
      // Start and end of the bookmark stand together before the text: an empty mark is enough as
      // the target of a jump.
      for (const QString& name : format.anchorNames())
        if (const auto it = m_bookmarks.constFind(name); it != m_bookmarks.cend())
          m_body += "{\\*\\bkmkstart " + *it + "}{\\*\\bkmkend " + *it + '}';
      const QString href = format.anchorHref();
      if (!href.isEmpty()) {
        QByteArray instruction;
        if (href.startsWith(u'#')) {
          // A link into the document: to its bookmark, or plain text when the
          // document has no such anchor.
          const auto it = m_bookmarks.constFind(QUrl::fromPercentEncoding(href.mid(1).toUtf8()));
          // The doubled backslash is RTF's escape; the field itself reads \l, the switch for a
          // place inside the document. The anchor was looked up percent-decoded, so "#a%20b" finds
          // "a b".
          if (it != m_bookmarks.cend()) instruction = "HYPERLINK \\\\l \"" + *it + '"';
        } else {
          // The encoded address is plain ASCII, so reading it as Latin-1 loses nothing.
          instruction = "HYPERLINK \"" + Escape(QString::fromLatin1(QUrl(href).toEncoded())) + '"';
        }
        // The text is already a group with its own codes and becomes the visible result of the
        // field.
        if (!instruction.isEmpty()) text = "{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt" + text + "}}";
      }
    }
    m_body += text;
  }

  // Embeds the picture as PNG in hexadecimal, at the size the document draws it.
  void WriteImage(const QTextImageFormat& format) {
    const QImage image = DocumentImage(m_document, format);
    // An image that cannot be read leaves no picture.
    if (image.isNull()) return;
    const QSizeF size = DrawnImageSize(format, image);
    int widthTwips = PixelsToTwips(size.width());
    int heightTwips = PixelsToTwips(size.height());
    // A picture wider than the page is shown at the page's width.
    if (widthTwips > kTextWidth) {
      // Must come before the width is replaced, as it divides by the old one. A picture of 1000 by
      // 500 pixels is 15000 by 7500 twips and becomes 9638 by 4819. The product is taken as a
      // double so that it cannot overflow an int.
      heightTwips = static_cast<int>(std::lround(static_cast<double>(heightTwips) * kTextWidth / widthTwips));
      widthTwips = kTextWidth;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Nothing has gone into the body yet, so a failure here leaves no group open.
    if (!image.save(&buffer, "PNG")) return;
    // \picw and \pich give the picture's own pixels, the two goal values the size shown, in twips.
    m_body += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
              QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(widthTwips) + "\\pichgoal" +
              QByteArray::number(heightTwips) + '\n';
    const QByteArray hex = png.toHex();
    // Lines of 128 digits, or 64 bytes; readers skip the line breaks between the digits.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
      m_body += hex.mid(i, 128);
      m_body += '\n';
    }
    m_body += '}';
  }

  const QTextDocument& m_document;
  QString m_title;
  QString m_defaultFamily;
  qreal m_defaultPointSize = 10;
  QByteArray m_body;
  QStringList m_fonts;
  // The colour at position i has number i + 1 in the colour table.
  QList<QColor> m_colors;
  // Finds a colour's number by its RGB value; kept in step with m_colors by ColorIndex.
  QHash<QRgb, int> m_colorIndex;
  // From the anchor name in the HTML to the bookmark name in the RTF.
  QHash<QString, QByteArray> m_bookmarks;
};

}  // namespace

// Loads the file or throws EKORFileError. `converterName` goes into the message, as more than one
// converter loads its HTML here.
std::unique_ptr<QTextDocument> LoadHtmlDocument(const QString& htmlFile, const QString& converterName) {
  QFile file(htmlFile);
  if (!file.open(QIODevice::ReadOnly))
    throw EKORFileError(Tr("The %1 could not read \"%2\": %3").arg(converterName, Native(htmlFile), file.errorString()));
  const QByteArray bytes = file.readAll();
  // readAll returns what it got and reports no failure itself, so a read that broke off shows only
  // in the file's error state.
  if (file.error() != QFileDevice::NoError)
    throw EKORFileError(Tr("The %1 could not read \"%2\": %3").arg(converterName, Native(htmlFile), file.errorString()));
  auto document = std::make_unique<QTextDocument>();
  // Relative picture names resolve against this address. Without the closing slash the last folder
  // would be taken for a file name and dropped.
  document->setBaseUrl(QUrl::fromLocalFile(QFileInfo(htmlFile).absolutePath() + u'/'));
  // The bytes are read as UTF-8, whatever character set the HTML declares.
  document->setHtml(QString::fromUtf8(bytes));
  return document;
}

// Finds the picture of an image format, through the document's resources, as an image, a pixmap or
// the undecoded bytes of an image file. Returns a null image when there is none.
QImage DocumentImage(const QTextDocument& document, const QTextImageFormat& format) {
  const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
  QImage image;
  if (resource.canConvert<QImage>())
    image = resource.value<QImage>();
  else if (resource.canConvert<QPixmap>())
    image = resource.value<QPixmap>().toImage();
  if (image.isNull() && resource.canConvert<QByteArray>()) image = QImage::fromData(resource.toByteArray());
  // Callers test for a null image and then divide by its width and height, so an empty one must
  // not get through.
  if (image.width() <= 0 || image.height() <= 0) return {};
  return image;
}

// A size the HTML leaves out follows from the other by the picture's proportions: a picture of 400
// by 200 with a width of 100 is drawn at 100 by 50. With both given they hold as they are, with
// neither the picture's own size does. `image` must not be empty, since its sides are divisors.
QSizeF DrawnImageSize(const QTextImageFormat& format, const QImage& image) {
  qreal width = format.width() > 0 ? format.width() : image.width();
  qreal height = format.height() > 0 ? format.height() : image.height();
  if (format.width() > 0 && format.height() <= 0) height = image.height() * width / image.width();
  if (format.height() > 0 && format.width() <= 0) width = image.width() * height / image.height();
  return {width, height};
}

QByteArray DocumentToRtf(const QTextDocument& document, const QString& title) {
  return TRtfWriter(document, title).Write();
}

// Builds the whole RTF in memory before the target is opened, so a failed load or conversion
// leaves an existing file as it was.
void ConvertHtmlToRtf(const QString& htmlFile, const QString& rtfFile, const QString& title) {
  const QString converter = Tr("HTML to RTF converter");
  QByteArray rtf;
  try {
    std::unique_ptr<QTextDocument> document = LoadHtmlDocument(htmlFile, converter);
    rtf = DocumentToRtf(*document, title);
  } catch (const std::bad_alloc&) {
    throw EKORError(Tr("Not enough memory to convert html to rtf.") + u'\n' +
                    Tr("The %1 ran out of memory on \"%2\".").arg(converter, Native(htmlFile)));
  }
  // Writes to a temporary file that takes the target's name on commit; leaving by an exception
  // before that discards it.
  QSaveFile out(rtfFile);
  if (!out.open(QIODevice::WriteOnly)) {
    // A name that something occupies and that cannot be written (a folder,
    // a file that may not be replaced) cannot be opened; any other name cannot
    // be created.
    const bool taken = QFileInfo::exists(rtfFile);
    throw EKORFileError((taken ? Tr("Can't open RTF file.") : Tr("Can't create RTF file.")) + u'\n' +
                        Tr("The %1 could not write \"%2\": %3").arg(converter, Native(rtfFile), out.errorString()));
  }
  // commit runs only after all bytes were accepted, so a short write does not replace the old
  // file.
  if (out.write(rtf) != rtf.size() || !out.commit())
    throw EKORFileError(Tr("Can't create RTF file.") + u'\n' +
                        Tr("The %1 could not write \"%2\": %3").arg(converter, Native(rtfFile), out.errorString()));
}
