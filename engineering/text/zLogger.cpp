#include "zLogger.h"

#include "zExceptions.h"
#include "zFiles.h"
#include "zFolders.h"
#include "zOptions.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString FullNameOf(const TKORNamedObject* object) { return object ? object->GetFullName() : QString(); }

// Whether the text holds CR LF: a search for the CR alone, as a run logs a
// line for every object and a general string search costs more to set up
// than these short lines take to read.
bool HoldsLineBreak(QStringView text) {
  for (qsizetype at = text.indexOf(u'\r'); at >= 0; at = text.indexOf(u'\r', at + 1))
    if (at + 1 < text.size() && text[at + 1] == u'\n') return true;
  return false;
}

}  // namespace

TKORLogger::~TKORLogger() = default;

QString TKORLogger::BuildLine(TKORLogOptions options, MessageKind kind, const TKORNamedObject* object,
                              const QString& text) {
  const bool isError = kind == MessageKind::Error;
  QString line;
  if (isError ? (options & KORLogOption::PrefixErrors) : (options & KORLogOption::PrefixObjectNames)) {
    const QString fullName = FullNameOf(object);
    if (!fullName.isEmpty()) line = fullName % u" : ";
  }
  if (isError && (options & KORLogOption::PrefixErrors)) line.prepend(QStringLiteral("Error : "));
  line += text;
  // A statement spread over several lines is closed by a line of its own, so
  // the reader sees where it ends.
  if ((options & KORLogOption::MarkMultiLine) && HoldsLineBreak(line)) line += kCrLf % u'?';
  return line;
}

void TKORLogger::Log(MessageKind kind, TKORNamedObject* object, const QString& text) {
  if (m_onLog) m_onLog(this, kind, object, text);
  if (!m_enabled) return;
  m_lines.append(BuildLine(m_options, kind, object, text));
  if (kind != MessageKind::Error) return;
  ++m_errorCount;
  if (!m_continueOnError) throw EKORError(text);
}

void TKORLogger::Clear() {
  m_errorCount = 0;
  m_lines.clear();
}

QString TKORLogger::SaveLogToFile(const QString& folder, const QString& baseName) const {
  return SaveLinesToFile(m_lines, folder, baseName);
}

QString TKORLogger::SaveLinesToFile(const QStringList& lines, const QString& folder, const QString& baseName) {
  const QString name = baseName % u'_' % QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  QFile file;
  QString path;
  try {
    // The log holds every statement of the run, so only its owner may read it.
    path = OpenUniqueFile(file, folder, name, QStringLiteral(".txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  } catch (const EKORError&) {
    return {};
  }
  bool written = true;
  for (const QString& entry : lines) {
    QString line = entry;
    line.replace(kCrLf, QStringLiteral("\n"));
    line += u'\n';
    if (file.write(line.toUtf8()) < 0) {
      written = false;
      break;
    }
  }
  // A log that could not be written whole is not left behind half written.
  if (!written || !file.flush()) {
    file.remove();
    return {};
  }
  file.close();
  if (file.error() != QFileDevice::NoError) {
    file.remove();
    return {};
  }
  return path;
}

QString TKORLogger::SaveLogToLogFolder(const QString& baseName) const { return SaveLinesToLogFolder(m_lines, baseName); }

QString TKORLogger::SaveLinesToLogFolder(const QStringList& lines, const QString& baseName) {
  const QString folder = NormalizeFolder(::Options().logFilesDirectory);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return SaveLinesToFile(lines, folder, baseName);
}
