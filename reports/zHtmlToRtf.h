#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTextDocument;

// The one HTML document of a report read into a text document: its relative
// image names (the diagram image beside it) resolve in the file's folder.
// Throws EKORFileError naming the converter when the file cannot be read.
std::unique_ptr<QTextDocument> LoadHtmlDocument(const QString& htmlFile, const QString& converterName);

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
