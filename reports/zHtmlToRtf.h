#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

class QTextDocument;
class QTextImageFormat;

// The one HTML document of a report read into a text document: its relative
// image names (the diagram image beside it) resolve in the file's folder.
// Throws EKORFileError naming the converter when the file cannot be read.
std::unique_ptr<QTextDocument> LoadHtmlDocument(const QString& htmlFile, const QString& converterName);

// The picture an image of the document shows; null when it cannot be read.
QImage DocumentImage(const QTextDocument& document, const QTextImageFormat& format);
// The size the document draws the picture at, in its pixels: the format's
// width and height, one that is missing kept in the picture's proportion.
QSizeF DrawnImageSize(const QTextImageFormat& format, const QImage& image);

// The document as RTF: paragraphs with their alignment, spacing and page
// breaks, character formats (font, size, bold, italic, underline, colour),
// line breaks, tables (cell widths, background colours, spanned cells; a
// table inside a cell is written as the cell's paragraphs), images as PNG
// (RTF cannot hold GIF), bookmarks for the document's anchors and hyperlinks
// (a link to an anchor of the document leads to its bookmark). A4 pages.
QByteArray DocumentToRtf(const QTextDocument& document, const QString& title);

// Converts the report's HTML file to an RTF file, which replaces an existing
// one only once complete. Throws EKORError naming the converter and the file:
// "Not enough memory to convert html to rtf.", "Can't create RTF file." (no
// such folder, or it cannot be written), "Can't open RTF file." (the name is
// taken by something that cannot be written), or the read error of the HTML.
void ConvertHtmlToRtf(const QString& htmlFile, const QString& rtfFile, const QString& title);
