#pragma once

#include "zReports.h"

#include <QString>

#include <functional>

class TKORProject;

// What the report command needs of the main window: its progress window and
// the desktop. Every member may stay empty; the two file hooks then open the
// file with the desktop's program (ShellOpenFile) and show a file in the
// program's own viewer.
struct TReportCommandHost {
  std::function<void(const QString& caption, const QString& text)> showProgress;
  std::function<void(const QString& text)> setProgressText;
  std::function<void(int done, int total)> setProgressCount;
  std::function<void()> hideProgress;
  // Runs the long step of a report (a script template's run) with the
  // progress window alive and its Cancel button shown (see
  // TKORReportProgress::runLong); empty: the step runs on the window's thread.
  std::function<void(const std::function<void()>& work, const std::function<void()>& cancel)> runLong;
  // Above 32 when the desktop opened the file.
  std::function<int(const QString& folder, const QString& fileName)> openFile;
  std::function<void(const QString& path)> viewFile;
};

// "HTML report...", "MS Word report...", "PDF report...": the report dialog
// of the kind, then the output folder or file made ready (the user may
// refuse), the report diagram drawn as a GIF beside the report at the size
// the user confirms (with its image map for HTML), the report of the
// project, and the offer to view it. A report diagram that is not there, or
// a size that is not confirmed, leaves the report without an image.
// Exceptions (the image, the report, a converter) reach the caller once the
// progress window is hidden.
void DoReport(TKORProject& project, TKORReportKind kind, const TReportCommandHost& host);
