/*
 * Loads and stores the program's settings and the places of its tool windows and tool bars, all
 * kept under one registry root. ReadSettings fills the shared options first, then places the
 * windows, and reports trouble only when that is done, unless the store itself cannot be read. It
 * also leaves a flag behind that makes WriteSettings do nothing after such a failure. The
 * functions that go back to the defaults delete the stored key and then run the ordinary restore,
 * which finds nothing stored and falls back on the default placements held here.
 */
#include "zShellSettings.h"

#include "frmMessageList.h"
#include "frmObjectBrowser.h"
#include "frmMain.h"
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
  // One flag for the whole process, handed out by reference: ReadSettings assigns it on each run
  // and WriteSettings tests it.
  static bool unreadable = false;
  return unreadable;
}

// Ties a tool bar's object name, which is also the name of its registry key, to the placement used
// when nothing is stored.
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
const TKORToolWindowPlacement kObjectBrowserDefault{
    .left = 0, .top = 12, .width = 215, .height = 504, .dockHost = "pLeftObjectBrowser"};
// Applied only after a stored placement is restored, so a browser saved very narrow stays usable.
constexpr int kMinObjectBrowserWidth = 150;

QString Tr(const char* text) { return QCoreApplication::translate("Settings", text); }

// The stored placements of the tool windows and tool bars hold numbers and
// Booleans only; anything else was not written by the program.
bool PlacementsReadable(TFormMain& form) {
  // The two windows and the tool bars of the table are checked alike, since their placements have
  // the same value names.
  QStringList names = {form.ObjectBrowser()->objectName(), form.MessagesWindow()->objectName()};
  for (const TToolbarDefault& entry : kToolbarDefaults) names.append(QLatin1String(entry.name));
  for (const QString& name : names) {
    const TKORRegistryKey key(ToolbarsKey() + u'\\' + name);
    for (const char* value : {"left", "top", "width", "height", "docked", "visible"}) {
      const QString text = key.ReadString(QLatin1String(value), QString()).trimmed();
      bool number = false;
      text.toInt(&number);
      const bool flag = qstrcmp(value, "docked") == 0 || qstrcmp(value, "visible") == 0;
      // A missing or blank value passes. "12" passes for each value, "true" only for docked and
      // visible; "true" as a width or "12px" anywhere makes the whole check fail.
      if (!text.isEmpty() && !number &&
          !(flag && (SameText(text, QStringLiteral("true")) || SameText(text, QStringLiteral("false")))))
        return false;
    }
  }
  return true;
}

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
  // Asked before WriteApplicationKey below stores the current version, after which the change
  // could no longer be seen.
  const bool versionChanged = SettingsVersionChanged(ApplicationKey(), QString(), TFormMain::VersionText);
  bool firstStart = false;
  {
    const TKORRegistryKey application(ApplicationKey());
    StoreUnreadable() = application.HasReadError();
    // Must be noted before WriteApplicationKey, which creates this key.
    firstStart = !application.Exists();
  }
  if (StoreUnreadable()) {
    // Leaves with complete defaults in memory but before any window is placed; the flag stays set,
    // so WriteSettings will not store these defaults.
    options.Reset();
    throw EKORError(Tr("Problem reading application settings from registry."));
  }
  // Every block is read, each value that is not of its kind keeping its
  // default; the first block with such a value is reported once all are read.
  QStringList unreadable = options.Load();
  if (firstStart) {
    // Comes after Load, so that loading cannot replace the folders set here.
    options.dataDirectory = TKOROptions::DefaultDataDirectory();
    options.packagesDirectory = TKOROptions::DefaultPackagesDirectory();
    options.logFilesDirectory = TKOROptions::DefaultLogFilesDirectory();
  }
  if (versionChanged) {
    // The key gets firstRun as it was loaded; only then is it set to true in memory. While it
    // stays true, WriteSettings returns without storing anything.
    WriteApplicationKey();
    options.firstRun = true;
  }
  if (!PlacementsReadable(form)) unreadable.append(QStringLiteral("Toolbars"));
  RestoreObjectBrowserPlacement(form);
  RestoreToolWindowState(ToolbarsKey(), form.MessagesWindow(), kMessagesWindowDefault);
  PlaceToolbars(form);
  if (unreadable.isEmpty()) return;
  const std::pair<const char*, const char*> messages[] = {
      {"Application", QT_TRANSLATE_NOOP("Settings", "Problem reading application settings from registry.")},
      {"Options", QT_TRANSLATE_NOOP("Settings", "Problem reading options from registry.")},
      {"Search", QT_TRANSLATE_NOOP("Settings", "Problem reading search options from registry.")},
      {"Reports", QT_TRANSLATE_NOOP("Settings", "Problem reading report options from registry.")},
      {"Toolbars", QT_TRANSLATE_NOOP("Settings", "Problem reading toolbar settings from registry.")}};
  // The order of the table decides, not the order of discovery: with both "Toolbars" and "Options"
  // unreadable, only the options message is thrown. By now the windows are placed, so the
  // exception does not cut the set-up short.
  for (const auto& [block, message] : messages)
    if (unreadable.contains(QLatin1String(block))) throw EKORError(Tr(message));
}

void RestoreObjectBrowserPlacement(TFormMain& form) {
  QWidget* browser = form.ObjectBrowser();
  RestoreToolWindowState(ToolbarsKey(), browser, kObjectBrowserDefault);
  // A stored width of 90 becomes 150, with the height kept; 150 and more stay as they are.
  if (browser->width() < kMinObjectBrowserWidth) browser->resize(kMinObjectBrowserWidth, browser->height());
}

void RestoreObjectBrowser(TFormMain& form) {
  Options().leftObjectBrowserWidth = 215;
  Options().rightObjectBrowserWidth = 215;
  // Has to go before the restore, which would otherwise bring back the stored place. The 215 above
  // matches the width of the default placement.
  DeleteToolbarKey(form.ObjectBrowser()->objectName());
  RestoreToolWindowState(ToolbarsKey(), form.ObjectBrowser(), kObjectBrowserDefault);
  form.ShowObjectBrowser(Options().objectBrowser);
}

void WriteSettings(TFormMain& form) {
  const TKOROptions& options = Options();
  if (options.firstRun || StoreUnreadable()) return;
  try {
    WriteApplicationKey();
    // Both calls come before Save, as anything they change in the options later would not be
    // stored.
    form.RememberMessagesHeight();
    form.RememberObjectBrowserWidth();
    options.Save();
    SaveToolWindowState(ToolbarsKey(), form.ObjectBrowser());
    SaveToolWindowState(ToolbarsKey(), form.MessagesWindow());
    for (QToolBar* toolBar : form.ToolBars()) SaveToolWindowState(ToolbarsKey(), toolBar);
  } catch (const EKORError& error) {
    // The original error's text is passed along as the second argument. Blocks written before the
    // failure are not taken back.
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
  // All positions are collected before the first tool bar is restored, because the docking order
  // depends on the whole set.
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
  // With the defaults each top is 2, so left decides: Standard 11, Edit 162, View 321,
  // DrawingTools 505, Database 672, Help 737. Being stable, the sort keeps the table's order for
  // equal places.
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
  // Every key is deleted before any tool bar is placed, so that the sort compares default places
  // only and no stored one is mixed in.
  for (const TToolbarDefault& entry : kToolbarDefaults) DeleteToolbarKey(QLatin1String(entry.name));
  PlaceToolbars(form);
}

void RestoreMessagesWindowPlacement(TFormMain& form) {
  RestoreToolWindowState(ToolbarsKey(), form.MessagesWindow(), kMessagesWindowDefault);
}

void RestoreMessagesWindow(TFormMain& form) {
  // The same height as in the default placement, so the option and the restored window agree.
  // Whether the window shows still follows the user's option.
  Options().messageListHeight = 100;
  DeleteToolbarKey(form.MessagesWindow()->objectName());
  RestoreMessagesWindowPlacement(form);
  form.ShowMessagesWindow(Options().messagesWindow);
}
