#pragma once

#include <QString>

// Converts the report's one HTML document to a PDF file (A4), laid out as the
// document's own layout sets it, page breaks and the diagram image included;
// a picture larger than the page is drawn at the page's size.
// The PDF replaces an existing file only once complete. Throws EKORError
// naming the converter and the file when the HTML cannot be read, the PDF
// cannot be written or memory runs out.
void ConvertHtmlToPdf(const QString& htmlFile, const QString& pdfFile, const QString& title);
