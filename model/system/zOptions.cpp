/*
 * Moves the process-wide options between memory and the settings store. One table ties each stored
 * value's key and name to a member of TKOROptions, and Load and Save both walk it, using the
 * member's type to choose how the value is read or written. Load starts from the defaults,
 * overlays what the store holds, then repairs folders and ranges; Save writes the members as they
 * stand. The name conflict mode is an enum and is handled apart from the table in both directions.
 */
#include "zOptions.h"

#include "zFolders.h"
#include "zRegistry.h"
#include "zStrings.h"

#include <variant>

namespace {

// Where each stored option lives. Load and Save walk this one table, so a value
// cannot be read under one name and written under another.
using TField = std::variant<QString TKOROptions::*, bool TKOROptions::*, int TKOROptions::*>;

// One row of the table: the member pointer in `field` says both where the value lives in the
// object and, through its type, whether it is stored as text, Boolean or number.
struct TStoredOption {
  const char* key;  // below the program's root key
  const char* valueName;
  TField field;
};

// Rows of one key stand together because Load and Save open a key again whenever it differs from
// the row before; a row placed among those of another key would still work but cost extra
// openings. A new option of type QString, bool or int needs only its member and a row here.
const TStoredOption kStoredOptions[] = {
    {"Application", "firstrun", &TKOROptions::firstRun},
    {"Application", "firstrunmodel", &TKOROptions::firstRunModel},

    {"Options", "lastdirectory", &TKOROptions::lastDirectory},
    {"Options", "lasttargetdbms", &TKOROptions::lastTargetDbms},
    {"Options", "datadirectory", &TKOROptions::dataDirectory},
    {"Options", "logfilesdirectory", &TKOROptions::logFilesDirectory},
    {"Options", "packagesdirectory", &TKOROptions::packagesDirectory},
    {"Options", "displaygrid", &TKOROptions::displayGrid},
    {"Options", "displaypagedividers", &TKOROptions::displayPageDividers},
    {"Options", "gridsize", &TKOROptions::gridSize},
    {"Options", "gridpointcolor", &TKOROptions::gridPointColor},
    {"Options", "snaptogrid", &TKOROptions::snapToGrid},
    {"Options", "sortattributes", &TKOROptions::sortAttributes},
    {"Options", "confirmdeletions", &TKOROptions::confirmDeletions},
    {"Options", "autoopen", &TKOROptions::autoOpen},
    {"Options", "createnewversion", &TKOROptions::createNewVersion},
    {"Options", "autosizeentities", &TKOROptions::autoSizeEntities},
    {"Options", "displayshadows", &TKOROptions::displayShadows},
    {"Options", "leftobjectbrowserwidth", &TKOROptions::leftObjectBrowserWidth},
    {"Options", "rightobjectbrowserwidth", &TKOROptions::rightObjectBrowserWidth},
    {"Options", "messagelistheight", &TKOROptions::messageListHeight},
    {"Options", "fkcolumnnamegenerationoption3", &TKOROptions::fkColumnNameTemplate},
    {"Options", "lastgeneratedfile", &TKOROptions::lastGeneratedFile},
    {"Options", "fkpropagateondelete", &TKOROptions::fkPropagateOnDelete},
    {"Options", "objectbrowser", &TKOROptions::objectBrowser},
    {"Options", "messageswindow", &TKOROptions::messagesWindow},
    {"Options", "minimap", &TKOROptions::minimap},
    {"Options", "leftminimap", &TKOROptions::leftMinimap},
    {"Options", "topminimap", &TKOROptions::topMinimap},

    {"Search", "text", &TKOROptions::searchText},
    {"Search", "searchcasesensitive", &TKOROptions::searchCaseSensitive},
    {"Search", "searchwholewordsonly", &TKOROptions::searchWholeWordsOnly},
    {"Search", "searchscope", &TKOROptions::searchScope},

    {"Reports", "reportoutputfile", &TKOROptions::reportOutputFile},
    {"Reports", "reportoutputdir", &TKOROptions::reportOutputDir},
    {"Reports", "htmlreportname", &TKOROptions::htmlReportName},
    {"Reports", "textreportname", &TKOROptions::textReportName},
    {"Reports", "rtfreportname", &TKOROptions::rtfReportName},
    {"Reports", "pdfreportname", &TKOROptions::pdfReportName},
    {"Reports", "reportstylesheet", &TKOROptions::reportStyleSheet},
    {"Reports", "reportdiagramimagefile", &TKOROptions::reportDiagramImageFile},
    {"Reports", "reportdiagramname", &TKOROptions::reportDiagramName},
};

// Not a table row, since TField holds no pointer to an enum member.
constexpr QLatin1String kNameConflictValue("nameconflictresolution");

QString KeyPath(const char* key) { return RegistryRootKey + u'\\' + QLatin1String(key); }

// A stored folder: "\" accepted from older settings, a trailing "/" ensured; an
// empty one keeps the default rather than pointing at the filesystem root.
void ReadFolder(QString& folder, const QString& fallback) {
  // For example " D:\work " becomes "D:/work/", while a text of blanks becomes empty and takes the
  // fallback.
  const QString stored = NormalizeFolder(folder.trimmed());
  folder = stored.isEmpty() ? fallback : stored;
}

}  // namespace

QString TKOROptions::DefaultDataDirectory() { return UserSubFolder(QString::fromLatin1(KORFolder::DbmsTemplates)); }
QString TKOROptions::DefaultPackagesDirectory() { return UserSubFolder(QString::fromLatin1(KORFolder::Packages)); }
QString TKOROptions::DefaultLogFilesDirectory() { return UserSubFolder(QString::fromLatin1(KORFolder::LogFiles)); }

// Assigning a fresh object also clears the values that are not stored, such as `busy` and the copy
// buffers, and works out the three default folders anew.
void TKOROptions::Reset() { *this = TKOROptions(); }

QStringList TKOROptions::Load() {
  Reset();
  // A second untouched object, because the members of this one are overwritten before the folder
  // and range checks need their defaults.
  const TKOROptions defaults;
  QStringList unreadable;
  std::unique_ptr<TKORRegistryKey> key;
  const char* openKey = nullptr;
  for (const TStoredOption& option : kStoredOptions) {
    if (!openKey || qstrcmp(openKey, option.key) != 0) {
      key = std::make_unique<TKORRegistryKey>(KeyPath(option.key));
      openKey = option.key;
    }
    const QString valueName = QLatin1String(option.valueName);
    // A value that is not of its kind was not written by the program: it
    // keeps the default and its key is reported.
    bool readable = true;
    // The visitor is compiled once for each pointer type in TField, and `if constexpr` keeps only
    // the branch that fits the type.
    std::visit(
        [&](auto member) {
          auto& value = this->*member;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, QString>) {
            // After Reset the member still holds its default, so it serves as the fallback for a
            // missing value.
            value = key->ReadString(valueName, value);
          } else {
            // Numbers and Booleans are read as text first, so that a missing value can be told
            // from a malformed one. Blank text returns with `readable` still true and is not
            // reported; "abc" for gridSize leaves 30 in place and reports "Options".
            const QString text = key->ReadString(valueName, QString()).trimmed();
            if (text.isEmpty()) return;
            bool ok = false;
            const int number = text.toInt(&ok);
            if constexpr (std::is_same_v<T, bool>) {
              if (!ok && (SameText(text, QStringLiteral("true")) || SameText(text, QStringLiteral("false")))) {
                value = SameText(text, QStringLiteral("true"));
                return;
              }
              // Any whole number is taken as a Boolean: "0" is false, "1" and "2" are true.
              if (ok) value = number != 0;
            } else if (ok) {
              value = number;
            }
            readable = ok;
          }
        },
        option.field);
    if (!readable && qstrcmp(option.valueName, "gridpointcolor") != 0 &&
        !unreadable.contains(QLatin1String(option.key)))
      unreadable.append(QLatin1String(option.key));
  }

  // Only 1 selects AutoRename; a missing value or another number gives ReuseExisting.
  const int mode = TKORRegistryKey(KeyPath("Options")).ReadInteger(kNameConflictValue, 0);
  nameConflictResolution = mode == 1 ? TKORNameConflictMode::AutoRename : TKORNameConflictMode::ReuseExisting;

  // Must follow the loop, which puts the raw stored texts into these members.
  ReadFolder(dataDirectory, defaults.dataDirectory);
  ReadFolder(packagesDirectory, defaults.packagesDirectory);
  ReadFolder(logFilesDirectory, defaults.logFilesDirectory);
  // The options dialog keeps the grid within 10..200; anything else is not a
  // value the program wrote, and a zero grid would break snapping.
  if (gridSize < 10 || gridSize > 200) gridSize = defaults.gridSize;
  if (searchScope != 0 && searchScope != 1) searchScope = defaults.searchScope;
  return unreadable;
}

void TKOROptions::Save() const {
  std::unique_ptr<TKORRegistryKey> key;
  const char* openKey = nullptr;
  // Flushes the open key before it is replaced, then opens the next one; nullptr only flushes and
  // closes.
  auto flushAndOpen = [&](const char* next) {
    if (key) key->Flush();
    key = next ? std::make_unique<TKORRegistryKey>(KeyPath(next)) : nullptr;
    openKey = next;
  };
  for (const TStoredOption& option : kStoredOptions) {
    if (!openKey || qstrcmp(openKey, option.key) != 0) flushAndOpen(option.key);
    const QString valueName = QLatin1String(option.valueName);
    std::visit(
        [&](auto member) {
          const auto& value = this->*member;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, QString>)
            key->WriteString(valueName, value);
          else if constexpr (std::is_same_v<T, bool>)
            key->WriteBool(valueName, value);
          else
            key->WriteInteger(valueName, value);
        },
        option.field);
  }
  // The loop flushes a key only on moving to another, so the last group needs this call.
  flushAndOpen(nullptr);
  TKORRegistryKey options(KeyPath("Options"));
  options.WriteInteger(kNameConflictValue, static_cast<int>(nameConflictResolution));
  options.Flush();
}

// The trimming serves the test only; a text that is not blank is returned exactly as stored.
QString TKOROptions::GetLastDirectory() const {
  return lastDirectory.trimmed().isEmpty() ? QString() : lastDirectory;
}

TKOROptions& Options() {
  // Built on the first call, when the default folders are computed from QStandardPaths. That
  // location depends on the application's name, so the name should be set before anything calls
  // Options().
  static TKOROptions options;
  return options;
}

QString GetLastDirectory() { return Options().GetLastDirectory(); }
