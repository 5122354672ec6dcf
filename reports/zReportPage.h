#pragma once

#include <QSaveFile>
#include <QString>

// One output file of a report, written as it is built: text goes into a
// buffer that is written out as UTF-8 whenever it grows large, so a page of
// any size takes little memory. The file replaces an existing one only when
// Commit succeeds; a page given up (an exception) leaves the old file whole.
class TReportPage {
public:
  // Throws EKORFileError when the file cannot be created.
  explicit TReportPage(const QString& fileName);
  ~TReportPage();
  TReportPage(const TReportPage&) = delete;
  TReportPage& operator=(const TReportPage&) = delete;

  // The line being built: append to it, then EndLine.
  QString& Text() { return m_buffer; }
  // Ends the line with "\n".
  void EndLine();
  template <class T>
  void Line(const T& piece) {
    m_buffer += piece;
    EndLine();
  }
  // Writes what is left and puts the file in place; throws EKORFileError.
  void Commit();

private:
  static constexpr qsizetype kFlushSize = 1 << 20;
  void Flush();
  [[noreturn]] void Fail();

  QSaveFile m_file;
  QString m_buffer;
};
