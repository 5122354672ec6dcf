#include "zReportScripts.h"

#include "frmEditor.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zKORScript.h"
#include "zReports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Reports", text); }

TScriptErrorsDisplay& ErrorsDisplay() {
  static TScriptErrorsDisplay display = [](const QString& messages) {
    // The edited text is of no use: the editor only shows the messages.
    EditText(messages, Tr("Script errors"));
  };
  return display;
}

// The folder the template's files go to: the output folder of an HTML report,
// else the folder of the output file (empty when it names none: then the
// file functions refuse every name).
QString ScriptOutputFolder(const TKORReportSettings& settings) {
  if (settings.kind == TKORReportKind::Html) return settings.outputDir;
  const qsizetype slash = settings.outputFile.lastIndexOf(u'/');
  return slash < 0 ? QString() : settings.outputFile.left(slash + 1);
}

QByteArray ReadTemplate(const QString& templatePath) {
  QFile file(templatePath);
  if (!file.exists())
    throw EKORFileError(
        Tr("The report template \"%1\" does not exist.").arg(QDir::toNativeSeparators(templatePath)));
  if (!file.open(QIODevice::ReadOnly))
    throw EKORFileError(Tr("Unable to open file \"%1\": %2")
                            .arg(QDir::toNativeSeparators(templatePath), file.errorString()));
  return file.readAll();
}

void SaveOutput(const QString& fileName, QString text) {
  if (!text.endsWith(u'\n')) text += u'\n';
  QSaveFile file(fileName);
  const QByteArray bytes = text.toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw EKORFileError(
        Tr("Unable to write file \"%1\": %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

// The files a cancelled run leaves behind, a few by name.
QString CancelledMessage(const QStringList& written) {
  constexpr int kListed = 10;
  QString message = Tr("The report was cancelled.");
  if (written.isEmpty()) return message;
  message += u'\n' + Tr("The files the report template wrote before the cancel remain:");
  const qsizetype shown = std::min<qsizetype>(written.size(), kListed);
  for (qsizetype i = 0; i < shown; ++i) message += QStringLiteral("\n  ") + QDir::toNativeSeparators(written[i]);
  if (written.size() > shown) message += QStringLiteral("\n  ") + Tr("... and %1 more").arg(written.size() - shown);
  return message;
}

}  // namespace

TScriptErrorsDisplay SetScriptErrorsDisplay(TScriptErrorsDisplay display) {
  TScriptErrorsDisplay before = std::move(ErrorsDisplay());
  ErrorsDisplay() = std::move(display);
  return before;
}

QList<QPair<QString, QString>> ReportScriptConstants(const TKORReportSettings& settings) {
  QList<QPair<QString, QString>> constants{
      // PDF reports run as RTF reports do: one document, converted afterwards.
      {QStringLiteral("C_REPORTTYPE"),
       settings.kind == TKORReportKind::Html ? QStringLiteral("HTML") : QStringLiteral("RTF")},
      {QStringLiteral("C_REPORTNAME"), settings.name},
      {QStringLiteral("C_REPORTOUTPUTFILE"), settings.outputFile},
      {QStringLiteral("C_REPORTOUTPUTDIR"), settings.outputDir},
      {QStringLiteral("C_REPORTSTYLESHEET"), settings.styleSheet},
      {QStringLiteral("C_REPORTDIAGRAMNAME"), settings.diagramName},
      {QStringLiteral("C_REPORTDIAGRAMIMAGEFILE"), settings.imageFile},
      {QStringLiteral("C_REPORTDIAGRAMIMAGEWIDTH"), QString::number(settings.imageWidth)},
      {QStringLiteral("C_REPORTDIAGRAMIMAGEHEIGHT"), QString::number(settings.imageHeight)},
      {QStringLiteral("C_REPORTIMAGEMAP"), settings.imageMap},
      {QStringLiteral("C_REPORTRTFHEXIMAGEFILE"), QString()},
  };
  for (int bit = 0; bit < kReportOptionCount; ++bit)
    constants.append({QLatin1String(ReportOptionNames[static_cast<size_t>(bit)].constant),
                      (settings.options & (1u << bit)) ? QStringLiteral("1") : QStringLiteral("0")});
  return constants;
}

bool GenerateFromTemplate(const QString& templatePath, const QString& outputFile, TKORDataDictionary& dictionary,
                          const TKORSettingsList& projectSettings, const TKORReportSettings& settings,
                          const TKORReportProgress& progress) {
  const QByteArray source = ReadTemplate(templatePath);
  // The include files of this run in a folder of its own: two runs at once
  // (two windows, two users) cannot read each other's model.
  QTemporaryDir dataFolder(QDir::tempPath() + QStringLiteral("/quintor-report-XXXXXX"));
  if (!dataFolder.isValid())
    throw EKORFileError(Tr("Unable to create a folder for the report's include files: %1")
                            .arg(dataFolder.errorString()));

  TKORScript script;
  script.SetSettings(&projectSettings);
  script.SetReportConstants(ReportScriptConstants(settings));
  script.SetDataFolder(dataFolder.path());
  script.SetTemplateFolders({ProgramSubFolder(QString::fromLatin1(KORFolder::DbmsTemplates)),
                             QFileInfo(templatePath).absolutePath()});
  script.SetOutputFolder(ScriptOutputFolder(settings));
  std::atomic<bool> cancel{false};
  script.SetCancelFlag(&cancel);
  script.WriteIncludeFiles(dictionary);
  // The interpreter touches only its own program, the include files and the
  // output folder: it may run on another thread while the window stays alive.
  bool ok = false;
  const auto work = [&] { ok = script.ExecuteScript(source, QFileInfo(templatePath).fileName()); };
  if (progress.runLong)
    progress.runLong(work, [&cancel] { cancel.store(true); });
  else
    work();
  if (script.Cancelled()) throw EKORError(CancelledMessage(script.WrittenFiles()));
  if (!ok) {
    ErrorsDisplay()(script.CompileMessages().join(u'\n') + u'\n' + script.ExecMessages().join(u'\n'));
    return false;
  }
  if (!outputFile.isEmpty()) SaveOutput(outputFile, script.Output());
  return true;
}
