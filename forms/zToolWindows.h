#pragma once

#include <QString>
#include <Qt>

class QMainWindow;
class QWidget;

// Placement of a tool window (QDockWidget) or toolbar (QToolBar) of the main
// window, kept under key + "\" + the widget's object name with the values
// "docked", "dockhost", "visible", "left", "top", "width" and "height".
// Designated initialisers keep the numbers in their places:
//   RestoreToolWindowState(key, dock, {.left = 0, .top = 12, .width = 215, .height = 504,
//                                      .dockHost = "pLeftObjectBrowser"});
struct TKORToolWindowPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool visible = true;
  bool docked = true;
  QString dockHost;  // name of the dock host; empty when floating
};

// Dock hosts are the main window's docking sites by name (names compare without
// regard to case). The shell names its sites ("ControlBar1" -> top,
// "pLeftObjectBrowser" -> left, ...); the names "Top", "Bottom", "Left" and
// "Right" always name the four areas.
void SetDockHost(QMainWindow* mainWindow, const QString& name, Qt::DockWidgetArea area);

// Writes the six values of the widget's placement. Nothing is done for a null
// widget, one without an object name or one outside a QMainWindow. Throws
// EKORFileError when the settings cannot be written.
void SaveToolWindowState(const QString& keyPath, QWidget* toolWindow);

// Places the widget as stored, missing values taken from `defaults`: docked into
// the named host, or floating at left, top with width and height; then shown or
// hidden. Never throws: on any failure (an unknown dock host, no main window)
// the widget is left as it was.
void RestoreToolWindowState(const QString& keyPath, QWidget* toolWindow, const TKORToolWindowPlacement& defaults);
