/*
 * Collects page text in memory and passes it to a QSaveFile as UTF-8, so the target changes only
 * in Commit.
 */
#include "zReportPage.h"

#include "zExceptions.h"

#include <QCoreApplication>
#include <QDir>

TReportPage::TReportPage(const QString& fileName) : m_file(fileName) {
  if (!m_file.open(QIODevice::WriteOnly)) Fail();
  m_buffer.reserve(kFlushSize + kFlushSize / 4);
}

TReportPage::~TReportPage() {
  if (m_file.isOpen()) m_file.cancelWriting();
}

void TReportPage::EndLine() {
  m_buffer += u'\n';
  // Flushing here comes after a line end, so no surrogate pair is split.
  if (m_buffer.size() >= kFlushSize) Flush();
}

void TReportPage::Commit() {
  Flush();
  if (!m_file.commit()) Fail();
}

void TReportPage::Flush() {
  if (m_buffer.isEmpty()) return;
  const QByteArray bytes = m_buffer.toUtf8();
  if (m_file.write(bytes) != bytes.size()) Fail();
  m_buffer.resize(0);
}

void TReportPage::Fail() {
  // Taken before cancelWriting, so the message holds the first error.
  const QString reason = m_file.errorString();
  if (m_file.isOpen()) m_file.cancelWriting();
  throw EKORFileError(QCoreApplication::translate("Reports", "Unable to write file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(m_file.fileName()), reason));
}
