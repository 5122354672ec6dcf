#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// User settings keep the key paths of the registry they came from
// ("SOFTWARE\Korvanta\Quintor for Databases V4\Options") but live in QSettings:
// "SOFTWARE\Korvanta\<application>" selects the settings store of organisation
// "Korvanta" and that application, the rest of the path its group. A path
// without that prefix is taken relative to the program's root key. The registry
// ignores case and QSettings on Linux does not, so key and value names are
// folded to lower case; "\" and "/" both separate keys, and a trailing separator
// changes nothing.

// The program's root key; settings of the program live below it.
inline constexpr QLatin1String RegistryRootKey("SOFTWARE\\Korvanta\\Quintor for Databases V4");
// The key of the colour dialog's custom colours (a store of its own).
inline constexpr QLatin1String CustomColorsKey("SOFTWARE\\Korvanta\\Custom Colors");

// An open registry key. Opening a key does not create it: a key appears in the
// store only when a value is written into it. Reads of a missing or malformed
// value give the caller's default. Writes are kept until Flush or destruction.
class TKORRegistryKey {
public:
  explicit TKORRegistryKey(const QString& keyPath);
  ~TKORRegistryKey();
  TKORRegistryKey(const TKORRegistryKey&) = delete;
  TKORRegistryKey& operator=(const TKORRegistryKey&) = delete;

  // True when the key holds at least one value or subkey.
  bool Exists() const;
  // True when the settings file exists but cannot be read or parsed; values then
  // read as their defaults.
  bool HasReadError() const;
  bool ValueExists(const QString& valueName) const;
  // Value and subkey names, folded to lower case.
  QStringList ValueNames() const;
  QStringList SubKeyNames() const;

  QString ReadString(const QString& valueName, const QString& defaultValue) const;
  // Booleans are stored as 1 and 0; "true"/"false" are read too.
  bool ReadBool(const QString& valueName, bool defaultValue) const;
  int ReadInteger(const QString& valueName, int defaultValue) const;

  void WriteString(const QString& valueName, const QString& text);
  void WriteBool(const QString& valueName, bool value);
  void WriteInteger(const QString& valueName, int value);
  void DeleteValue(const QString& valueName);
  // Removes the key with its values and subkeys.
  void DeleteKey();

  // Writes pending changes to the store; throws EKORFileError when the store
  // cannot be written.
  void Flush();

  // The settings file behind the key (for messages).
  QString StoreFileName() const;

private:
  std::unique_ptr<QSettings> m_settings;
};

// Single values under the current user's settings. The writers throw
// EKORFileError when the store cannot be written; the readers give the default
// for a missing value and never create the key.
void WriteRegistryString(const QString& keyPath, const QString& valueName, const QString& text);
void WriteRegistryInteger(const QString& keyPath, const QString& valueName, int value);
QString ReadRegistryString(const QString& keyPath, const QString& valueName, const QString& defaultValue);
int ReadRegistryInteger(const QString& keyPath, const QString& valueName, int defaultValue);

// Values of an already opened key, or the default when the value is absent.
QString ReadStringDef(const TKORRegistryKey& key, const QString& valueName, const QString& defaultValue);
bool ReadBoolDef(const TKORRegistryKey& key, const QString& valueName, bool defaultValue);
int ReadIntegerDef(const TKORRegistryKey& key, const QString& valueName, int defaultValue);

// True when the string values "apptypecode" or "appversionnumber" of the key
// (empty when absent) differ from the given texts (exact comparison). Never
// throws: an unreadable store gives false.
bool SettingsVersionChanged(const QString& keyPath, const QString& appTypeCode, const QString& versionNumber);

// Registers the project file type for the current user the freedesktop way: a
// shared-mime-info package for "*<extension>" described by `fileTypeName`, a
// desktop entry that opens such files with this program, and this program as
// the type's default handler. Files go below $XDG_DATA_HOME (the user's data
// folder). Nothing is written or run when the registration is already in place;
// returns true when it was (re)written. Throws EKORFileError when a file cannot
// be written; failures of the desktop's update tools are ignored.
bool RegisterFileType(const QString& extension, const QString& fileTypeName);
// The same for another program file (the registration names it in Exec).
bool RegisterFileType(const QString& extension, const QString& fileTypeName, const QString& programFile);

// The MIME type registered for the project file type `fileTypeName`
// ("Quintor Project File" -> "application/x-quintor-project-file").
QString FileTypeMimeName(const QString& fileTypeName);

// One argument of a desktop entry's Exec key, quoted and escaped by the Desktop
// Entry rules, so that any path stays one argument and cannot inject fields.
QString DesktopExecArgument(const QString& argument);
