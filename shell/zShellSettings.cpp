#include "zShellSettings.h"

#include "frmMessageList.h"
#include "main.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zOptions.h"
#include "zRegistry.h"
#include "zStrings.h"
#include "zToolWindows.h"

#include <QCoreApplication>
#include <QToolBar>

#include <algorithm>
#include <vector>

namespace {

QString ApplicationKey() { return RegistryRootKey + QLatin1String("\\Application"); }

// Set when the store could not be read: writing would replace what the user
// had with the defaults.
bool& StoreUnreadable() {
  static bool unreadable = false;
  return unreadable;
}

struct TToolbarDefault {
  const char* name;
  TKORToolWindowPlacement placement;
};

// The default places; the tool bars are placed in the order of these.
const TToolbarDefault kToolbarDefaults[] = {
    {"ToolBarStandard", {.left = 11, .top = 2, .width = 138, .height = 24, .dockHost = "ControlBar1"}},
    {"ToolBarDrawingTools", {.left = 505, .top = 2, .width = 234, .height = 24, .dockHost = "ControlBar1"}},
    {"ToolBarDatabase", {.left = 672, .top = 2, .width = 52, .height = 24, .dockHost = "ControlBar1"}},
    {"ToolBarEdit", {.left = 162, .top = 2, .width = 146, .height = 24, .dockHost = "ControlBar1"}},
    {"ToolBarView", {.left = 321, .top = 2, .width = 143, .height = 24, .dockHost = "ControlBar1"}},
    {"ToolBarHelp", {.left = 737, .top = 2, .width = 26, .height = 24, .dockHost = "ControlBar1"}},
};

const TKORToolWindowPlacement kMessagesWindowDefault{
    .left = 12, .top = 0, .width = 1012, .height = 100, .dockHost = "pMessageList"};

QString Tr(const char* text) { return QCoreApplication::translate("Settings", text); }

}  // namespace

QString ToolbarsKey() { return RegistryRootKey + QLatin1String("\\Toolbars"); }

void WriteApplicationKey() {
  TKORRegistryKey key(ApplicationKey());
  key.WriteString(QStringLiteral("appversionnumber"), TFormMain::VersionText);
  key.WriteBool(QStringLiteral("firstrun"), Options().firstRun);
  key.WriteString(QStringLiteral("firstrunmodel"), Options().firstRunModel);
  key.WriteString(QStringLiteral("installdir"), GetAppFolder());
  key.Flush();
}

void ReadSettings(TFormMain& form) {
  TKOROptions& options = Options();
  const bool versionChanged = SettingsVersionChanged(ApplicationKey(), QString(), TFormMain::VersionText);
  bool firstStart = false;
  {
    const TKORRegistryKey application(ApplicationKey());
    StoreUnreadable() = application.HasReadError();
    firstStart = !application.Exists();
  }
  if (StoreUnreadable()) {
    options.Reset();
    throw EKORError(Tr("Problem reading application settings from registry."));
  }
  options.Load();
  if (firstStart) {
    options.dataDirectory = TKOROptions::DefaultDataDirectory();
    options.packagesDirectory = TKOROptions::DefaultPackagesDirectory();
    options.logFilesDirectory = TKOROptions::DefaultLogFilesDirectory();
  }
  if (versionChanged) {
    WriteApplicationKey();
    options.firstRun = true;
  }
  RestoreToolWindowState(ToolbarsKey(), form.MessagesWindow(), kMessagesWindowDefault);
  PlaceToolbars(form);
}

void WriteSettings(TFormMain& form) {
  const TKOROptions& options = Options();
  if (options.firstRun || StoreUnreadable()) return;
  try {
    WriteApplicationKey();
    form.RememberMessagesHeight();
    options.Save();
    SaveToolWindowState(ToolbarsKey(), form.MessagesWindow());
    for (QToolBar* toolBar : form.ToolBars()) SaveToolWindowState(ToolbarsKey(), toolBar);
  } catch (const EKORError& error) {
    throw EKORError(Tr("Unable to write to the registry. Settings not stored. Please be sure you've got write access "
                       "in the CURRENT_USER section of the windows registry."),
                    error.Message());
  }
}

void PlaceToolbars(TFormMain& form) {
  // Docked tool bars line up in the order they are docked: that of their
  // places, stored or default, top row first and from the left.
  struct TPlaced {
    const TToolbarDefault* entry;
    QToolBar* toolBar;
    int top;
    int left;
  };
  std::vector<TPlaced> placed;
  for (const TToolbarDefault& entry : kToolbarDefaults) {
    for (QToolBar* toolBar : form.ToolBars()) {
      if (toolBar->objectName() != QLatin1String(entry.name)) continue;
      TPlaced place{&entry, toolBar, entry.placement.top, entry.placement.left};
      try {
        const TKORRegistryKey key(ToolbarsKey() + u'\\' + toolBar->objectName());
        place.top = ReadIntegerDef(key, QStringLiteral("top"), place.top);
        place.left = ReadIntegerDef(key, QStringLiteral("left"), place.left);
      } catch (...) {
        // A store that cannot be read leaves the default place.
      }
      placed.push_back(place);
    }
  }
  std::stable_sort(placed.begin(), placed.end(), [](const TPlaced& a, const TPlaced& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  for (const TPlaced& place : placed) RestoreToolWindowState(ToolbarsKey(), place.toolBar, place.entry->placement);
}

void DeleteToolbarKey(const QString& name) {
  TKORRegistryKey key(ToolbarsKey() + u'\\' + name);
  if (key.Exists()) {
    key.DeleteKey();
    key.Flush();
  }
}

void RestoreToolbars(TFormMain& form) {
  for (const TToolbarDefault& entry : kToolbarDefaults) DeleteToolbarKey(QLatin1String(entry.name));
  PlaceToolbars(form);
}

void RestoreMessagesWindowPlacement(TFormMain& form) {
  RestoreToolWindowState(ToolbarsKey(), form.MessagesWindow(), kMessagesWindowDefault);
}

void RestoreMessagesWindow(TFormMain& form) {
  Options().messageListHeight = 100;
  DeleteToolbarKey(form.MessagesWindow()->objectName());
  RestoreMessagesWindowPlacement(form);
  form.ShowMessagesWindow(Options().messagesWindow);
}
