/*
 * Runs one report command from the settings dialog to the viewer. DoReport makes the output place
 * ready, paints the chosen diagram to an image beside the report if asked to, generates the report
 * and offers to open it. The local settings carry the image file, size and map from the picture
 * step to the generator, while the shared options keep the size and map after the run. Progress
 * goes through the host's hooks, and one flag tells whether the window is up.
 */
#include "zReportCommand.h"

#include "cvDiagramCanvas.h"
#include "frmDialog.h"
#include "frmEditor.h"
#include "frmGenerateReport.h"
#include "frmResizeBitmap.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zFolders.h"
#include "zImageExport.h"
#include "zOptions.h"
#include "zProject.h"
#include "zPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The context has to match the one in the QT_TRANSLATE_NOOP marks below, or the translations of
// those texts are not found.
QString Tr(const char* text) { return QCoreApplication::translate("ReportCommand", text); }

// Progress texts keep the window's width from line to line.
QString Padded(const char* text) { return Tr(text).leftJustified(45); }

}  // namespace

void DoReport(TKORProject& project, TKORReportKind kind, const TReportCommandHost& host) {
  if (!ShowReportDialog(kind)) return;
  TKOROptions& options = Options();
  TKORReportSettings settings = TKORReportSettings::FromOptions();
  if (kind == TKORReportKind::Html) {
    if (!EnsureDirectoryExists(settings.outputDir)) return;
  } else if (!PrepareOutputFile(settings.outputFile)) {
    return;
  }
  // The trailing slash lets file names be appended directly: the output file C:/out/shop.rtf gives
  // C:/out/ here.
  const QString folder = kind == TKORReportKind::Html
                             ? IncludeTrailingSlash(settings.outputDir)
                             : IncludeTrailingSlash(QFileInfo(settings.outputFile).absolutePath());

  bool progressShown = false;
  const auto showProgress = [&](const char* text) {
    if (host.showProgress) host.showProgress(Tr("Generating report..."), Padded(text));
    progressShown = true;
  };
  // Does nothing while the flag is down, so the explicit calls below and the one at scope end can
  // follow each other.
  const auto hideProgress = [&] {
    if (progressShown && host.hideProgress) host.hideProgress();
    progressShown = false;
  };
  // Hidden however the run ends.
  struct THide {
    // The stored lambda refers to progressShown and host, which outlive this object because it is
    // declared after them.
    std::function<void()> hide;
    ~THide() { hide(); }
  } hideAtEnd{hideProgress};

  options.reportImageMap.clear();
  settings.imageMap.clear();
  // Without a picture confirmed in this run the pages show none: a file
  // named by an earlier run may be stale or gone.
  settings.imageFile.clear();
  settings.imageWidth = settings.imageHeight = 0;
  if (settings.Has(TKORReportOption::ERDiagram)) {
    showProgress(QT_TRANSLATE_NOOP("ReportCommand", "Exporting diagram as image..."));
    const TKORDiagram* diagram = project.Diagrams().FindByName(settings.diagramName);
    auto* canvas = diagram ? dynamic_cast<TCVDiagramCanvas*>(diagram->Canvas()) : nullptr;
    if (canvas && !canvas->Panel().Controls().isEmpty()) {
      const QString imageFile = ReportImageFileName(project.FileName(), diagram->Name());
      options.reportDiagramImageFile = imageFile;
      const TDiagramMetafile picture = PaintToMetafile(canvas->Panel(), true, false, true, true);
      // The window goes away before the size question. If no size is confirmed the flag stays
      // down, and the generating step opens the window again.
      hideProgress();
      int width = picture.width;
      int height = picture.height;
      if (AskImageSize(picture, true, width, height)) {
        QCoreApplication::processEvents();
        showProgress(QT_TRANSLATE_NOOP("ReportCommand", "Exporting diagram as image..."));
        SaveMetafileAsImage(picture, folder + imageFile, width, height);
        settings.imageFile = imageFile;
        settings.imageWidth = options.reportImageWidth = width;
        settings.imageHeight = options.reportImageHeight = height;
        if (kind == TKORReportKind::Html) {
          if (host.setProgressText) host.setProgressText(Padded(QT_TRANSLATE_NOOP("ReportCommand", "Creating imagemap for diagram...")));
          // Built with the confirmed size, so that the areas fit the image as saved and not the
          // size it was painted at.
          settings.imageMap = options.reportImageMap = BuildImageMap(diagram, width, height);
        }
      }
    }
  }
  // A window still up just gets a new text. After no picture or an unconfirmed size it is down and
  // has to be opened.
  if (progressShown && host.setProgressText)
    host.setProgressText(Padded(QT_TRANSLATE_NOOP("ReportCommand", "Generating report. Please wait...")));
  else if (!progressShown)
    showProgress(QT_TRANSLATE_NOOP("ReportCommand", "Generating report. Please wait..."));

  TKORReport report(project, settings);
  report.SetProgress({host.setProgressText, host.setProgressCount, host.runLong});
  // A false result ends the command without a message from here; hideAtEnd takes the window down.
  if (!report.Generate()) return;
  hideProgress();

  const auto open = [&host](const QString& file) {
    const QFileInfo info(file);
    return host.openFile ? host.openFile(info.absolutePath(), info.fileName())
                         : ShellOpenFile(info.absolutePath(), info.fileName());
  };
  if (kind == TKORReportKind::Html) {
    const QString shown = QDir::toNativeSeparators(folder);
    if (QFileInfo::exists(folder + QStringLiteral("index.html"))) {
      if (ConfirmYesNo(Tr("Report generated. You can find the generated file(s) in directory \"%1\". Do you want to "
                          "view the report now?")
                           .arg(shown))) {
        QCoreApplication::processEvents();
        open(folder + QStringLiteral("index.html"));
      }
    } else {
      ShowInfoMessage(Tr("Report generated. You can find the generated file(s) in directory \"%1\".").arg(shown));
    }
    return;
  }
  if (!ConfirmYesNo(Tr("Report generated. Do you want to view the report now?"))) return;
  QCoreApplication::processEvents();
  // A result of 33 counts as opened, while 32 or less goes on to the internal viewer.
  if (open(settings.outputFile) > 32) return;
  // The suffix is what follows the last dot: shop.final.rtf is reported as ".rtf".
  ShowInfoMessage(Tr("No application found that can open files with a \"%1\" extension. Quintor will now use the "
                     "internal viewer.")
                      .arg(u'.' + QFileInfo(settings.outputFile).suffix()));
  if (host.viewFile)
    host.viewFile(settings.outputFile);
  else
    ShowTextFile(settings.outputFile);
}
