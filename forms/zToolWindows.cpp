/*
 * Saves where a dock widget or toolbar sits in its main window and puts it back later, under a key
 * made from the given path and the widget's object name. Docked windows are stored by host name
 * rather than by Qt area; names set through SetDockHost are looked up before the four standard
 * ones. Saving and restoring find the main window through the parent chain, so the tool window
 * needs a parent and an object name first; otherwise both calls do nothing.
 */
#include "zToolWindows.h"

#include "zRegistry.h"
#include "zStrings.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>

#include <optional>

namespace {

// The dock hosts of one main window, kept as a hidden child so they live and
// die with it.
class TDockHosts : public QObject {
public:
  static constexpr const char* kObjectName = "korDockHosts";

  explicit TDockHosts(QMainWindow* mainWindow) : QObject(mainWindow) { setObjectName(QLatin1String(kObjectName)); }

  static TDockHosts* Of(QMainWindow* mainWindow, bool create) {
    // The class has no Q_OBJECT macro, so dynamic_cast does the type check; a direct child of
    // another type with this name counts as no hosts.
    auto* hosts = dynamic_cast<TDockHosts*>(
        mainWindow->findChild<QObject*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly));
    if (!hosts && create) hosts = new TDockHosts(mainWindow);
    return hosts;
  }

  // Names stay unique: adding a known name moves that host to the new area instead of making a
  // second entry.
  void Add(const QString& name, Qt::DockWidgetArea area) {
    for (auto& host : m_hosts)
      if (SameText(host.first, name)) {
        host.second = area;
        return;
      }
    m_hosts.append({name, area});
  }

  std::optional<Qt::DockWidgetArea> Find(const QString& name) const {
    for (const auto& host : m_hosts)
      if (SameText(host.first, name)) return host.second;
    return std::nullopt;
  }

  // When several names share an area, the one added first is returned; an empty string means no
  // host has it.
  QString NameOf(Qt::DockWidgetArea area) const {
    for (const auto& host : m_hosts)
      if (host.second == area) return host.first;
    return {};
  }

private:
  QList<QPair<QString, Qt::DockWidgetArea>> m_hosts;
};

struct TStandardHost {
  const char* name;
  Qt::DockWidgetArea area;
};
// These names end up in saved placements, so renaming one would leave FindDockHost without a match
// for placements stored under the old name.
constexpr TStandardHost kStandardHosts[] = {{"Top", Qt::TopDockWidgetArea},
                                            {"Bottom", Qt::BottomDockWidgetArea},
                                            {"Left", Qt::LeftDockWidgetArea},
                                            {"Right", Qt::RightDockWidgetArea}};

// Registered hosts win, so a form can point even a standard name such as "Left" at another area.
std::optional<Qt::DockWidgetArea> FindDockHost(QMainWindow* mainWindow, const QString& name) {
  if (const TDockHosts* hosts = TDockHosts::Of(mainWindow, false))
    if (auto area = hosts->Find(name)) return area;
  for (const TStandardHost& host : kStandardHosts)
    if (SameText(name, QLatin1String(host.name))) return host.area;
  return std::nullopt;
}

QString DockHostName(QMainWindow* mainWindow, Qt::DockWidgetArea area) {
  if (const TDockHosts* hosts = TDockHosts::Of(mainWindow, false)) {
    const QString name = hosts->NameOf(area);
    if (!name.isEmpty()) return name;
  }
  for (const TStandardHost& host : kStandardHosts)
    if (host.area == area) return QLatin1String(host.name);
  return {};
}

Qt::DockWidgetArea ToDockArea(Qt::ToolBarArea area) {
  switch (area) {
    case Qt::TopToolBarArea: return Qt::TopDockWidgetArea;
    case Qt::BottomToolBarArea: return Qt::BottomDockWidgetArea;
    case Qt::LeftToolBarArea: return Qt::LeftDockWidgetArea;
    case Qt::RightToolBarArea: return Qt::RightDockWidgetArea;
    default: return Qt::NoDockWidgetArea;
  }
}

Qt::ToolBarArea ToToolBarArea(Qt::DockWidgetArea area) {
  switch (area) {
    case Qt::BottomDockWidgetArea: return Qt::BottomToolBarArea;
    case Qt::LeftDockWidgetArea: return Qt::LeftToolBarArea;
    case Qt::RightDockWidgetArea: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
  }
}

// The search starts at the parent, so with nested main windows the nearest enclosing one is used,
// and a widget is never its own host.
QMainWindow* MainWindowOf(QWidget* widget) {
  for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
    if (auto* mainWindow = qobject_cast<QMainWindow*>(parent)) return mainWindow;
  return nullptr;
}

QString ToolWindowKey(const QString& keyPath, const QWidget* toolWindow) {
  return keyPath + u'\\' + toolWindow->objectName();
}

// A floating toolbar is the toolbar itself as a frameless tool window that
// stays in the main window's layout (Qt skips window items when laying out), so
// the user can still drag it back.
void FloatToolBar(QMainWindow* mainWindow, QToolBar* toolBar) {
  // A toolbar that is in no area yet is added first, so it has a place in the layout before it
  // becomes a window.
  if (mainWindow->toolBarArea(toolBar) == Qt::NoToolBarArea) mainWindow->addToolBar(toolBar);
  if (!toolBar->isWindow()) toolBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
}

void DockToolBar(QMainWindow* mainWindow, QToolBar* toolBar, Qt::DockWidgetArea area) {
  // Replacing Qt::Tool with Qt::Widget turns the floating window back into a child. Changing the
  // flags also hides the toolbar, so the caller has to set its visibility afterwards.
  if (toolBar->isWindow()) toolBar->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
  mainWindow->addToolBar(ToToolBarArea(area), toolBar);
}

}  // namespace

void SetDockHost(QMainWindow* mainWindow, const QString& name, Qt::DockWidgetArea area) {
  if (mainWindow && !name.isEmpty()) TDockHosts::Of(mainWindow, true)->Add(name, area);
}

void SaveToolWindowState(const QString& keyPath, QWidget* toolWindow) {
  if (!toolWindow || toolWindow->objectName().isEmpty()) return;
  QMainWindow* mainWindow = MainWindowOf(toolWindow);
  if (!mainWindow) return;

  bool docked = false;
  Qt::DockWidgetArea area = Qt::NoDockWidgetArea;
  if (auto* dock = qobject_cast<QDockWidget*>(toolWindow)) {
    docked = !dock->isFloating();
    area = mainWindow->dockWidgetArea(dock);
  } else if (auto* toolBar = qobject_cast<QToolBar*>(toolWindow)) {
    docked = !toolBar->isFloating();
    area = ToDockArea(mainWindow->toolBarArea(toolBar));
  } else {
    return;
  }

  // pos() of a floating window is the position of its frame.
  TKORRegistryKey key(ToolWindowKey(keyPath, toolWindow));
  key.WriteBool(QStringLiteral("docked"), docked);
  // A floating window stores an empty host name, since its restore path uses only the position and
  // size.
  key.WriteString(QStringLiteral("dockhost"), docked ? DockHostName(mainWindow, area) : QString());
  // isHidden() reports the widget's own state; isVisible() would also be false while the main
  // window is hidden or not yet shown, and the tool window would then come back hidden.
  key.WriteBool(QStringLiteral("visible"), !toolWindow->isHidden());
  key.WriteInteger(QStringLiteral("width"), toolWindow->width());
  key.WriteInteger(QStringLiteral("height"), toolWindow->height());
  key.WriteInteger(QStringLiteral("left"), toolWindow->pos().x());
  key.WriteInteger(QStringLiteral("top"), toolWindow->pos().y());
  key.Flush();
}

void RestoreToolWindowState(const QString& keyPath, QWidget* toolWindow, const TKORToolWindowPlacement& defaults) {
  try {
    if (!toolWindow || toolWindow->objectName().isEmpty()) return;
    QMainWindow* mainWindow = MainWindowOf(toolWindow);
    auto* dock = qobject_cast<QDockWidget*>(toolWindow);
    auto* toolBar = qobject_cast<QToolBar*>(toolWindow);
    if (!mainWindow || (!dock && !toolBar)) return;

    const TKORRegistryKey key(ToolWindowKey(keyPath, toolWindow));
    // All values, the dock host included, are read before the window is first changed, so an
    // exception while reading leaves it as it was.
    const int left = ReadIntegerDef(key, QStringLiteral("left"), defaults.left);
    const int top = ReadIntegerDef(key, QStringLiteral("top"), defaults.top);
    const int width = ReadIntegerDef(key, QStringLiteral("width"), defaults.width);
    const int height = ReadIntegerDef(key, QStringLiteral("height"), defaults.height);
    const bool visible = ReadBoolDef(key, QStringLiteral("visible"), defaults.visible);
    const bool docked = ReadBoolDef(key, QStringLiteral("docked"), defaults.docked);

    if (docked) {
      const auto area = FindDockHost(mainWindow, ReadStringDef(key, QStringLiteral("dockhost"), defaults.dockHost));
      if (!area) return;  // that host is gone: keep the window as it is
      if (dock) {
        dock->setFloating(false);
        mainWindow->addDockWidget(*area, dock);
        // Only the size across the dock area is requested, because the layout decides the other
        // one: a dock saved as 240 x 600 asks for width 240 on the left, but height 600 at the
        // top. Zero or less asks for nothing.
        const bool sideways = *area == Qt::LeftDockWidgetArea || *area == Qt::RightDockWidgetArea;
        if ((sideways ? width : height) > 0)
          mainWindow->resizeDocks({dock}, {sideways ? width : height}, sideways ? Qt::Horizontal : Qt::Vertical);
      } else {
        DockToolBar(mainWindow, toolBar, *area);
      }
    } else {
      if (dock)
        dock->setFloating(true);
      else
        FloatToolBar(mainWindow, toolBar);
      // Moving comes after floating because only a window takes these as screen coordinates; a
      // child would read them relative to its parent. The size is applied only when both values
      // are positive.
      toolWindow->move(left, top);
      if (width > 0 && height > 0) toolWindow->resize(width, height);
    }
    // Visibility comes last, since changing a toolbar's window flags above hides it.
    toolWindow->setVisible(visible);
  } catch (...) {
    // Placement is a convenience: a broken store must not stop the start-up.
  }
}
