#include "zHtmlToPdf.h"

#include "zExceptions.h"
#include "zHtmlToRtf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <new>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Reports", text); }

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
      document->print(&writer);
    }
    if (out.error() != QFileDevice::NoError || !out.commit())
      throw EKORFileError(Tr("The %1 could not write \"%2\": %3").arg(converter, native, out.errorString()));
  } catch (const std::bad_alloc&) {
    throw EKORError(Tr("Not enough memory to convert html to pdf.") + u'\n' +
                    Tr("The %1 ran out of memory on \"%2\".").arg(converter, QDir::toNativeSeparators(htmlFile)));
  }
}
