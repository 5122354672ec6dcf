/*
 * Keeps user settings under registry-style key paths in QSettings files, and registers a project
 * file type with a freedesktop desktop. A key path is split and folded once, when a key object is
 * opened, into a store and a group; after that reads and writes fold only the value name and work
 * inside that group. Writes may stay in memory until a flush, which is where a failure to save is
 * reported, so the one-shot writers flush before they return. Registration builds a MIME package
 * and a desktop entry as text, writes them only where they differ from the disk, and runs the
 * desktop's tools only after such a write.
 */
#include "zRegistry.h"

#include "zExceptions.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Registry", text); }

// The organisation and store names decide which settings file is opened, so a changed name leaves
// existing settings behind. LocateKey compares with a folded literal of the organisation name,
// which has to change together with this constant.
constexpr QLatin1String kOrganization("Korvanta");
constexpr QLatin1String kProgramStore("Quintor for Databases V4");
constexpr QLatin1String kCustomColorsStore("Custom Colors");

// An empty group stands for the root of the store; the key's constructor then opens no group.
struct TKeyLocation {
  QString store;  // QSettings application name
  QString group;  // folded, "/"-separated
};

// "SOFTWARE\Korvanta\<store>\a\b" -> store and group "a/b". Only the two known
// stores are separate files; any other path stays inside the program's store,
// so no key path can name a settings file of its own.
TKeyLocation LocateKey(const QString& keyPath) {
  static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
  QStringList parts;
  // Skipping empty parts makes leading, doubled and trailing separators count for nothing:
  // "\A\\B\" gives the parts "a" and "b".
  for (const QString& part : keyPath.split(separators, Qt::SkipEmptyParts))
    parts.append(LowerText(part));
  QString store = kProgramStore;
  // The prefix is recognised only with a known store name behind it. "SOFTWARE\Korvanta" alone
  // keeps its parts and becomes the group "software/korvanta" inside the program's store.
  if (parts.size() >= 3 && parts[0] == u"software" && parts[1] == u"korvanta") {
    if (parts[2] == LowerText(kProgramStore)) {
      parts.remove(0, 3);
    } else if (parts[2] == LowerText(kCustomColorsStore)) {
      store = kCustomColorsStore;
      parts.remove(0, 3);
    }
  }
  return {store, parts.join(u'/')};
}

// A value name is one key of its group: "/" and "\" would open subgroups in
// QSettings, so they are kept as escapes.
QString FoldValueName(const QString& valueName) {
  QString name = LowerText(valueName);
  // The percent sign goes first: done later, it would also escape the signs the other two
  // replacements bring in. "A/B%" becomes "a/b%25" and then "a%2fb%25".
  name.replace(u'%', QLatin1String("%25"));
  name.replace(u'/', QLatin1String("%2f"));
  name.replace(u'\\', QLatin1String("%5c"));
  return name;
}

// Undoes the escapes with the percent sign last. A value named "%5c" is stored as "%255c"; turning
// "%25" back first would leave "%5c", which would then be read as a backslash. The case lost in
// folding does not come back.
QString UnfoldValueName(QString name) {
  name.replace(QLatin1String("%5c"), QLatin1String("\\"));
  name.replace(QLatin1String("%2f"), QLatin1String("/"));
  name.replace(QLatin1String("%25"), QLatin1String("%"));
  return name;
}

EKORFileError StoreWriteError(const QString& fileName) {
  return EKORFileError(Tr("Unable to write the settings file \"%1\".").arg(QDir::toNativeSeparators(fileName)));
}

}  // namespace

// ---------------------------------------------------------------------------
// TKORRegistryKey

TKORRegistryKey::TKORRegistryKey(const QString& keyPath) {
  const TKeyLocation location = LocateKey(keyPath);
  m_settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganization, location.store);
  // The group stays open for the life of the object, so the names the methods pass to QSettings
  // are relative to this key.
  if (!location.group.isEmpty()) m_settings->beginGroup(location.group);
}

// Defined here because the header only declares QSettings, and deleting it needs the full type.
// Destroying the QSettings also saves pending writes.
TKORRegistryKey::~TKORRegistryKey() = default;

// allKeys() reaches into subgroups, so a key that holds nothing but subkeys with values exists
// too.
bool TKORRegistryKey::Exists() const { return !m_settings->allKeys().isEmpty(); }

bool TKORRegistryKey::HasReadError() const {
  if (m_settings->status() == QSettings::FormatError || m_settings->status() == QSettings::AccessError) return true;
  // The settings file is text the program wrote; what QSettings takes for one
  // is any text at all (lines it cannot read are passed over). A file that is
  // no text, or larger than any settings of this program, was not written by
  // it: reading it would give defaults and writing it would lose it.
  QFile file(m_settings->fileName());
  // No file yet is the normal state before the first write and no error; everything then reads as
  // its default.
  if (!file.exists()) return false;
  constexpr qint64 kMaxStoreSize = 16 * 1024 * 1024;
  // The size is tested before anything is read, so an oversized file is not loaded into memory.
  if (file.size() > kMaxStoreSize || !file.open(QIODevice::ReadOnly)) return true;
  const QByteArray bytes = file.readAll();
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
  // pass for control characters.
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') return true;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The conversion to QString is what runs the decoder, so hasError() has an answer only after it.
  // The stateless flag makes a sequence cut off at the end of the file an error instead of holding
  // it back for a next block.
  const QString text = utf8.decode(bytes);
  return utf8.hasError() || (text.isEmpty() && !bytes.isEmpty());
}

bool TKORRegistryKey::ValueExists(const QString& valueName) const {
  const QString name = FoldValueName(valueName);
  return m_settings->childKeys().contains(name);
}

QStringList TKORRegistryKey::ValueNames() const {
  QStringList names = m_settings->childKeys();
  // childKeys() gives the names as stored, escapes included. The names listed here can be passed
  // back to the read methods, which escape them again.
  for (QString& name : names) name = UnfoldValueName(name);
  return names;
}

// Lists direct children only. Nothing is unescaped, because LocateKey splits key paths at the
// separators and applies no escapes to group names.
QStringList TKORRegistryKey::SubKeyNames() const { return m_settings->childGroups(); }

QString TKORRegistryKey::ReadString(const QString& valueName, const QString& defaultValue) const {
  const QString name = FoldValueName(valueName);
  // contains() would also answer for a subgroup of that name; only a value counts.
  if (!m_settings->childKeys().contains(name)) return defaultValue;
  const QVariant value = m_settings->value(name);
  // An unquoted text with commas in a hand-edited file reads back as a list.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
  return value.toString();
}

bool TKORRegistryKey::ReadBool(const QString& valueName, bool defaultValue) const {
  // An empty default turns a missing and a blank value into one case, which gives the caller's
  // default.
  const QString text = ReadString(valueName, QString()).trimmed();
  if (text.isEmpty()) return defaultValue;
  bool ok = false;
  const int number = text.toInt(&ok);
  // A number other than 0 is true, so "2" and "-1" both read as true.
  if (ok) return number != 0;
  if (SameText(text, QStringLiteral("true"))) return true;
  if (SameText(text, QStringLiteral("false"))) return false;
  return defaultValue;
}

int TKORRegistryKey::ReadInteger(const QString& valueName, int defaultValue) const {
  // A missing value arrives as empty text. Empty text, "12px" and a number beyond the range of int
  // fail to convert alike and give the default.
  const QString text = ReadString(valueName, QString()).trimmed();
  bool ok = false;
  const int number = text.toInt(&ok);
  return ok ? number : defaultValue;
}

void TKORRegistryKey::WriteString(const QString& valueName, const QString& text) {
  m_settings->setValue(FoldValueName(valueName), text);
}

void TKORRegistryKey::WriteBool(const QString& valueName, bool value) {
  m_settings->setValue(FoldValueName(valueName), value ? 1 : 0);
}

void TKORRegistryKey::WriteInteger(const QString& valueName, int value) {
  m_settings->setValue(FoldValueName(valueName), value);
}

void TKORRegistryKey::DeleteValue(const QString& valueName) { m_settings->remove(FoldValueName(valueName)); }

// On the program's root key, where no group is open, this empties the whole store.
void TKORRegistryKey::DeleteKey() {
  // remove("") inside a group removes the group itself.
  m_settings->remove(QString());
}

void TKORRegistryKey::Flush() {
  // sync() returns nothing, so a failed save shows only in the status read after it. The
  // destructor saves too but cannot report, so code that has to know must call Flush.
  m_settings->sync();
  if (m_settings->status() == QSettings::AccessError) throw StoreWriteError(m_settings->fileName());
}

QString TKORRegistryKey::StoreFileName() const { return m_settings->fileName(); }

// ---------------------------------------------------------------------------
// Single values

void WriteRegistryString(const QString& keyPath, const QString& valueName, const QString& text) {
  TKORRegistryKey key(keyPath);
  key.WriteString(valueName, text);
  key.Flush();
}

void WriteRegistryInteger(const QString& keyPath, const QString& valueName, int value) {
  TKORRegistryKey key(keyPath);
  key.WriteInteger(valueName, value);
  key.Flush();
}

QString ReadRegistryString(const QString& keyPath, const QString& valueName, const QString& defaultValue) {
  // Each call opens the key again. To read several values of one key, open it once and use the Def
  // functions below.
  return TKORRegistryKey(keyPath).ReadString(valueName, defaultValue);
}

int ReadRegistryInteger(const QString& keyPath, const QString& valueName, int defaultValue) {
  return TKORRegistryKey(keyPath).ReadInteger(valueName, defaultValue);
}

QString ReadStringDef(const TKORRegistryKey& key, const QString& valueName, const QString& defaultValue) {
  return key.ReadString(valueName, defaultValue);
}

bool ReadBoolDef(const TKORRegistryKey& key, const QString& valueName, bool defaultValue) {
  return key.ReadBool(valueName, defaultValue);
}

int ReadIntegerDef(const TKORRegistryKey& key, const QString& valueName, int defaultValue) {
  return key.ReadInteger(valueName, defaultValue);
}

bool SettingsVersionChanged(const QString& keyPath, const QString& appTypeCode, const QString& versionNumber) {
  try {
    const TKORRegistryKey key(keyPath);
    // An unreadable store would give empty text for both values and look like a changed version,
    // so it is sorted out first. A key that merely lacks the values does count as changed, unless
    // both given texts are empty.
    if (key.HasReadError()) return false;
    return key.ReadString(QStringLiteral("apptypecode"), QString()) != appTypeCode ||
           key.ReadString(QStringLiteral("appversionnumber"), QString()) != versionNumber;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------
// File type registration

namespace {

constexpr QLatin1String kDesktopFileName("korvanta-quintor4.desktop");

QString XdgDataHome() {
  const QString fromEnvironment = qEnvironmentVariable("XDG_DATA_HOME");
  // The XDG base directory rules ignore a relative path.
  if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment)) return QDir::cleanPath(fromEnvironment);
  return QDir::homePath() + QLatin1String("/.local/share");
}

QString XmlText(const QString& text) { return text.toHtmlEscaped(); }

// Writes `content` unless the file already holds exactly that; true when written.
bool WriteIfChanged(const QString& fileName, const QByteArray& content) {
  QFile existing(fileName);
  // An identical file is left alone, which lets RegisterFileType tell that nothing had to be done.
  // A file that is missing or cannot be opened goes on to be written.
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return false;
  existing.close();
  if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
    throw EKORFileError(Tr("Unable to create directory \"%1\".").arg(QFileInfo(fileName).absolutePath()));
  // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
  // leaves the old file as it was.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
    throw EKORFileError(Tr("Unable to write file \"%1\": %2").arg(fileName, file.errorString()));
  return true;
}

// Runs a desktop tool with an argument list (no shell). A missing or failing
// tool is ignored: the files are in place and the desktop picks them up later.
void RunTool(const QString& program, const QStringList& arguments) {
  const QString executable = QStandardPaths::findExecutable(program);
  if (executable.isEmpty()) return;
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(executable, arguments);
  // A tool has 10 seconds to start and 60 to finish. One that hangs is killed, and the last wait
  // lets QProcess see its end before the object is destroyed.
  if (process.waitForStarted(10000) && !process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

}  // namespace

QString FileTypeMimeName(const QString& fileTypeName) {
  QString subtype;
  // A run of characters outside a-z and 0-9 becomes one "-", and none is put at the front: "A
  // (b)!" gives "a-b-", and the loop below cuts the last "-".
  for (const QChar c : fileTypeName.toLower()) {
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
      subtype += c;
    else if (!subtype.isEmpty() && !subtype.endsWith(u'-'))
      subtype += u'-';
  }
  while (subtype.endsWith(u'-')) subtype.chop(1);
  // A name without one usable character, such as a name in Cyrillic, would leave the subtype
  // empty.
  if (subtype.isEmpty()) subtype = QStringLiteral("quintor-project");
  return QLatin1String("application/x-") + subtype;
}

QString DesktopExecArgument(const QString& argument) {
  // Quoting rule of the Exec key: inside double quotes, '"', '`', '$' and '\'
  // are escaped by a backslash; a literal '%' is "%%".
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  quoted += u'"';
  // The string escapes of every value apply on top of that.
  QString value;
  value.reserve(quoted.size() + 8);
  // A reader undoes the string escapes first and the quoting second, so they are applied the other
  // way round. The path /a$b has one backslash before "$" after the first pass and two after this
  // one; a backslash in the path itself ends up as four.
  for (const QChar c : quoted) {
    switch (c.unicode()) {
      case u'\\': value += QLatin1String("\\\\"); break;
      case u'\n': value += QLatin1String("\\n"); break;
      case u'\t': value += QLatin1String("\\t"); break;
      case u'\r': value += QLatin1String("\\r"); break;
      default: value += c;
    }
  }
  return value;
}

bool RegisterFileType(const QString& extension, const QString& fileTypeName) {
  return RegisterFileType(extension, fileTypeName, QCoreApplication::applicationFilePath());
}

bool RegisterFileType(const QString& extension, const QString& fileTypeName, const QString& programFile) {
  // Checked before any file is written: the extension becomes part of the glob pattern, where a
  // "*" would widen the match.
  static const QRegularExpression plainExtension(QStringLiteral("^\\.[A-Za-z0-9]+$"));
  if (!plainExtension.match(extension).hasMatch())
    throw EKORNameError(Tr("\"%1\" is not a valid file extension.").arg(extension));

  const QString mimeName = FileTypeMimeName(fileTypeName);
  const QString dataHome = XdgDataHome();
  // section() takes the part behind the slash, so "application/x-a-b" is described in "x-a-b.xml".
  const QString mimeFile = dataHome + QLatin1String("/mime/packages/") + mimeName.section(u'/', 1) + QLatin1String(".xml");
  const QString desktopFile = dataHome + QLatin1String("/applications/") + kDesktopFileName;

  const QString mimeXml =
      QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                    "  <mime-type type=\"") +
      XmlText(mimeName) + QLatin1String("\">\n    <comment>") + XmlText(fileTypeName) +
      QLatin1String("</comment>\n    <glob pattern=\"*") + XmlText(extension.toLower()) +
      QLatin1String("\"/>\n  </mime-type>\n</mime-info>\n");
  const QString desktopEntry = QLatin1String("[Desktop Entry]\n"
                                             "Type=Application\n"
                                             "Name=Quintor for Databases\n"
                                             "Exec=") +
                               DesktopExecArgument(programFile) + QLatin1String(" %f\nMimeType=") + mimeName +
                               QLatin1String(";\nTerminal=false\nCategories=Development;Database;\n");

  // Both files are in place before a tool runs, since the tools build their databases from them.
  // The results are kept apart so that an unchanged package does not keep the desktop entry from
  // being written.
  const bool mimeWritten = WriteIfChanged(mimeFile, mimeXml.toUtf8());
  const bool desktopWritten = WriteIfChanged(desktopFile, desktopEntry.toUtf8());
  if (!mimeWritten && !desktopWritten) return false;

  if (mimeWritten) RunTool(QStringLiteral("update-mime-database"), {dataHome + QLatin1String("/mime")});
  if (desktopWritten) RunTool(QStringLiteral("update-desktop-database"), {dataHome + QLatin1String("/applications")});
  // Runs after a change of either file, because the default handler ties the desktop entry to the
  // MIME type.
  RunTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), kDesktopFileName, mimeName});
  return true;
}
