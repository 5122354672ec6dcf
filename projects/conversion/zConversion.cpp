#include "zConversion.h"

#include "zDataDictionary.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zObjectTypes.h"
#include "zElementCheck.h"
#include "zOldFormat.h"
#include "zPasswords.h"
#include "zProjectFileBytes.h"
#include "zVersionText.h"
#include "zStrings.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Conversion", text); }

// The kinds of object that have symbols, in ascending order of their types.
constexpr TKORObjectType kSymbolTypes[] = {
    KORObjectType::Entity,    KORObjectType::TextArea, KORObjectType::SubCategory,
    KORObjectType::Relationship, KORObjectType::Groupbox, KORObjectType::SubCategoryConnection,
    KORObjectType::Stamp,
};

// Every element of the tag in the text (as the file stores it), in order, as
// raw values.
QList<QByteArrayView> AllElementValues(const QString& tag, QByteArrayView text) {
  QList<QByteArrayView> values;
  qsizetype position = 0;
  while (true) {
    const qsizetype before = position;
    const QByteArrayView value = XmlReadElementView(tag, position, text);
    if (position == before) break;
    values.append(value);
  }
  return values;
}

// XmlReadElement of the text as the file stores it: only the value is decoded.
QString ReadElement(const QString& tag, qsizetype& position, QByteArrayView text) {
  return DecodeWindows1252(XmlReadElementView(tag, position, text));
}

// The symbols of the version, moved out of the objects into the diagrams'
// content: the older layout kept them inside the model's objects.
void MoveSymbols(QByteArrayView version, QString& diagrams) {
  qsizetype position = 0;
  const QString firstEntitySymbol = ReadElement(QStringLiteral("ENTC"), position, version);
  position = 0;
  const bool symbolsHaveIDs = !XmlReadElement(QStringLiteral("ID"), position, firstEntitySymbol).trimmed().isEmpty();
  for (const TKORObjectType type : kSymbolTypes) {
    const QString symbolTag = ObjectTypeControlCode(type);
    if (symbolsHaveIDs) {
      for (const QByteArrayView symbol : AllElementValues(symbolTag, version))
        if (!symbol.isEmpty()) diagrams += XmlBlock(symbolTag, DecodeWindows1252(symbol));
      continue;
    }
    // Only an object that holds a symbol is decoded: one described at length
    // is not copied for nothing.
    const QByteArray symbolStart = '<' + symbolTag.toLatin1() + '>';
    for (const QByteArrayView object : AllElementValues(ObjectTypeCode(type), version)) {
      if (!object.contains(symbolStart)) continue;
      const QString id = XmlReadOwnElement(QStringLiteral("ID"), DecodeWindows1252(object));
      for (const QByteArrayView symbol : AllElementValues(symbolTag, object))
        diagrams += XmlBlock(symbolTag, QStringLiteral("<ID>") % id % QStringLiteral("</ID>") % DecodeWindows1252(symbol));
    }
  }
}

// A version's parts beside its model: its number as the old file gave it
// (empty for none), its date and comments, the content of PROJECTPROPERTIES
// and the diagrams' content with the symbols it takes from the objects.
struct TOlderParts {
  QString number;
  QString date;
  QString comments;
  QString properties;
  QString diagrams;
};

// The version's number as the old file gave it: the first VERSIONNUMBER after
// its PROJECTPROPERTIES. `position` is left after it.
QString OlderVersionNumber(QByteArrayView version, qsizetype& position) {
  position = 0;
  XmlReadElementView(QStringLiteral("PROJECTPROPERTIES"), position, version);
  return XmlUnescape(ReadElement(QStringLiteral("VERSIONNUMBER"), position, version)).trimmed();
}

TOlderParts ReadOlderParts(QByteArrayView version) {
  TOlderParts parts;
  qsizetype position = 0;
  parts.diagrams = ReadElement(QStringLiteral("DIAGRAMS"), position, version);
  if (!parts.diagrams.contains(QStringLiteral("<ENTC>"))) MoveSymbols(version, parts.diagrams);
  position = 0;
  parts.properties = ReadElement(QStringLiteral("PROJECTPROPERTIES"), position, version);
  parts.number = OlderVersionNumber(version, position);
  if (!parts.number.isEmpty()) {
    parts.date = XmlUnescape(ReadElement(QStringLiteral("VERSIONDATE"), position, version));
    parts.comments = XmlUnescape(ReadElement(QStringLiteral("VERSIONCOMMENTS"), position, version));
  }
  return parts;
}

// The version's model read in the older layout: what tells whether the
// version converts. The version as its check found it, without the places of
// its objects (which go with this call).
TKORCheckedVersion ReadOlderModel(QByteArrayView version, TKORDataDictionary& dictionary) {
  TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags());
  TKORCheckedVersion checked =
      CheckedVersion(version, CheckElementText(version, Tr("The project version"), {u"DATADICT"}, &places).front());
  ReadStoredVersion(nullptr, &dictionary, {checked, true, {}}, nullptr);
  checked.places = nullptr;
  return checked;
}

QString VersionInfo(const QString& number, const TOlderParts& parts) {
  TKORVersionInfo entry;
  entry.SetVersionNumber(number);
  entry.SetVersionLabel(QStringLiteral("Archived version ") % number);
  entry.SetVersionDate(TextToDateTime(parts.date));
  entry.SetComments(parts.comments);
  entry.SetVersionType(TKORVersionType::DiagramsAndDictionary);
  return entry.WriteXML();
}

// Writes an archived version's VERSION block as the version store holds it
// (its content as the element reader gives it, without the line breaks at
// its ends). The model goes out object by object: a model of many megabytes
// is never held whole as text beside it.
void WriteArchivedVersion(QIODevice& device, const QString& number, const TOlderParts& parts,
                          const TKORDataDictionary& dictionary) {
  constexpr qsizetype kPieceSize = 1 << 18;
  // An older program may have kept a password among the project's
  // properties; the model's settings are written without one.
  const QString opening = VersionInfo(number, parts) %
                          XmlBlock(QStringLiteral("PROJECTSETTINGS"), SettingsBlockWithoutPasswords(parts.properties));
  QString text = QStringLiteral("<VERSION>") % XmlCleanedValue(QStringView(opening));
  QByteArray piece;
  // After a failed write the device tells why; nothing more is written.
  bool written = true;
  const auto spill = [&](qsizetype from) {
    if (text.size() < from) return;
    written = written && WriteStoredText(device, text, piece);
    text.resize(0);
  };
  // A long value (a pasted document as a description) goes out by itself, a
  // piece at a time, after the text before it: it is not copied whole beside
  // the model that holds it.
  const TXmlLongValueWriter longValues(kPieceSize, [&](QString& out, QStringView, QStringView value) {
    if (&out != &text) return false;
    spill(0);
    written = written && WriteStoredValue(device, value, piece);
    return true;
  });
  dictionary.SaveToXML(text, [&] { spill(kPieceSize); });
  text += XmlBlock(QStringLiteral("DIAGRAMS"), parts.diagrams) % QStringLiteral("</VERSION>\r\n");
  spill(0);
}

// A version number the current format takes: a whole number above zero.
bool IsVersionNumber(const QString& number) {
  bool ok = false;
  return number.toLongLong(&ok) > 0 && ok;
}

}  // namespace

TKORConvertedFile ConvertVersion3Text(QByteArrayView fileText, const QString& what, QIODevice& archived) {
  CheckElementText(fileText, what, {});
  // One version's text at a time: a version may be most of the file.
  std::vector<QByteArrayView> versions;
  qsizetype position = 0;
  while (true) {
    const qsizetype before = position;
    const QByteArrayView content = XmlReadElementView(QStringLiteral("VERSION"), position, fileText);
    if (position == before) break;
    versions.push_back(content);
  }

  // Numbers identify archived versions: one that is missing or taken already
  // would drop the version at the next save, or stop the open. They are known
  // before the first version is written.
  std::vector<QString> numbers(versions.size());
  QSet<QString> taken;
  qint64 highest = 0;
  for (std::size_t i = 1; i < versions.size(); ++i) {
    qsizetype at = 0;
    const QString number = OlderVersionNumber(versions[i], at);
    if (IsVersionNumber(number) && !taken.contains(QString::number(number.toLongLong()))) {
      numbers[i] = QString::number(number.toLongLong());
      taken.insert(numbers[i]);
      highest = std::max(highest, number.toLongLong());
    }
  }
  for (std::size_t i = 1; i < versions.size(); ++i)
    if (numbers[i].isEmpty()) numbers[i] = QString::number(++highest);

  TKORConvertedFile converted;
  try {
    for (std::size_t i = 0; i < versions.size(); ++i) {
      // Each version's model is let go before the next is read.
      TKORDataDictionary dictionary;
      const TKORCheckedVersion checked = ReadOlderModel(versions[i], dictionary);
      const TOlderParts parts = ReadOlderParts(versions[i]);
      if (i > 0) {
        WriteArchivedVersion(archived, numbers[i], parts, dictionary);
        continue;
      }
      // The current version's model is read again by the project, in place
      // of its own: the two are never held together.
      converted.current.checked = checked;
      converted.current.olderLayout = true;
      converted.current.currentParts =
          DecodeWindows1252(EncodeLatin1WithCharRefs(XmlBlock(QStringLiteral("PROJECTSETTINGS"), parts.properties) %
                                                     XmlBlock(QStringLiteral("DIAGRAMS"), parts.diagrams)));
    }
  } catch (const EKORFormatError& e) {
    throw EKORFormatError(Tr("%1 cannot be converted: %2").arg(what, e.Message()), e.Detail());
  }
  if (versions.empty()) throw EKORFormatError(Tr("%1 is damaged: %2.").arg(what, Tr("it holds no project version")));
  return converted;
}

namespace {

// The version-2 file's text as one version of the format-3 layout, for the
// target hooks.askTargetDBMS chooses, written to `out` as a file stores it
// (TKOROldFormat::ConvertVersion2File); false when `out` does not take it.
bool ConvertFromVersion2(QByteArrayView storedText, QIODevice& out, const TKORConversionHooks& hooks) {
  QString targetID;
  if (hooks.askTargetDBMS) targetID = hooks.askTargetDBMS();
  if (targetID.isEmpty()) throw EKORError(Tr("Conversion aborted by user."));
  TKOROldFormat reader(storedText);
  reader.SetTargetID(targetID);
  reader.SetOnProgress([&hooks](int percent) {
    if (hooks.progress) hooks.progress(percent);
  });
  return reader.ConvertVersion2File(out);
}

}  // namespace

void ReadOlderFile(const QString& fileName, QByteArrayView text, const QString& format, const TKORProjectParts& parts,
                   const TKORConversionHooks& hooks, const TKORVersionFrame& frame) {
  const QString what = Tr("The project file \"%1\"").arg(fileName);
  // A value longer than any a project may hold is refused before the text is
  // decoded and converted, which take several times its size.
  {
    qsizetype runStart = 0, line = 1, runLine = 1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
      const char c = i < text.size() ? text[i] : '\n';
      if (c != '\n' && c != '<' && c != '>') continue;
      if (i - runStart > kMaxProjectTextRun)
        throw EKORFormatError(Tr("%1 is damaged: %2.")
                                  .arg(what, Tr("the text on line %1 is longer than %2 MB, more than any value of a "
                                                "project may be")
                                                 .arg(runLine)
                                                 .arg(kMaxProjectTextRun >> 20)));
      if (c == '\n') ++line;
      runStart = i + 1;
      runLine = line;
    }
  }
  // The owner is told the format and the backup's name before anything is
  // converted, so that its messages can name both.
  const QString backupFileName = ConversionBackupFileName(fileName, format);
  if (hooks.starting) hooks.starting(format, backupFileName);

  // The archived versions go into a store of their own as each is converted;
  // the current version's model is read into the project below, from the
  // file's bytes as they stand. No version's model is written out as text to
  // be read back, and no two models are held together.
  // A version-2 file is first read into one version of the format-3 layout,
  // written to a temporary file as each object's text is made and then read
  // as a format-3 file's bytes are: neither the decoded file nor the
  // version's text is held whole in memory.
  // The file goes when the open ends, either way, after its bytes are unmapped.
  struct TRemovedFile {
    QString name;
    ~TRemovedFile() {
      if (!name.isEmpty()) QFile::remove(name);
    }
  } version3Name;
  std::optional<TKORProjectFileBytes> version3;
  if (format == u"20") {
    QFile file;
    version3Name.name = OpenUniqueFile(file, GetTempFolder(), QStringLiteral("qtrconvert"), QStringLiteral(".qtr"),
                                       QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
      if (!ConvertFromVersion2(text, file, hooks) || !file.flush())
        throw EKORFileError(
            Tr("Cannot write the temporary file \"%1\": %2").arg(version3Name.name, WriteFailure(file)));
    } catch (const EKORFormatError& e) {
      throw EKORFormatError(Tr("%1 cannot be converted: %2").arg(what, e.Message()), e.Detail());
    }
    file.close();
    version3.emplace(version3Name.name);
  }
  TKORConvertedFile converted;
  TKORStagedStore store([&](QIODevice& archived) {
    converted = ConvertVersion3Text(version3 ? version3->Bytes() : text, what, archived);
  });
  if (hooks.done) hooks.done();
  // The backup only of a file that converts: a refusal leaves nothing beside
  // it. The copy never replaces a file: the name was free when it was chosen,
  // and one made since then stops the open rather than being lost.
  QFile source(fileName);
  if (!source.copy(backupFileName))
    throw EKORFileError(Tr("Cannot make the backup copy \"%1\" of the project file \"%2\": %3")
                            .arg(backupFileName, fileName, source.errorString()));
  bool versionReplaced = false;
  try {
    try {
      ReadFileVersions(parts, converted.current, store, [&](qsizetype size, const std::function<void()>& read) {
                         frame(size, [&] {
                           read();
                           versionReplaced = true;
                         });
                       });
    } catch (const EKORFormatError& e) {
      throw EKORFormatError(Tr("%1 cannot be opened: %2").arg(what, e.Message()), e.Detail());
    }
  } catch (...) {
    // The copy made above, of a file that is not opened after all.
    if (!versionReplaced) QFile::remove(backupFileName);
    throw;
  }
}

QString ConversionBackupFileName(const QString& fileName, const QString& format) {
  const QFileInfo info(fileName);
  const QString base = info.absolutePath() % u'/' % FileNameWithoutExt(fileName) %
                       (format == u"20" ? QStringLiteral(" quintorv2") : QStringLiteral(" quintorv3"));
  QString candidate = base % QStringLiteral(".qtr");
  for (int n = 2; QFileInfo::exists(candidate); ++n) candidate = base % u' ' % QString::number(n) % QStringLiteral(".qtr");
  return candidate;
}

QString BeforeConversionMessage(const QString& fileName, const QString& backupFileName, const QString& format) {
  const QString version =
      format == u"20"
          ? Tr("This is a project file for Quintor for Databases version 2. This file will be converted now.")
          : Tr("This is a project file for Quintor for Databases version 3. This file will be converted now.");
  return version % QStringLiteral("\r\n\r\n") %
         Tr("For your convenience, a backup of the (original) file will be created. The original file \"%1\" will be "
            "saved as \"%2\".")
             .arg(fileName, QFileInfo(backupFileName).fileName()) %
         QStringLiteral("\r\n\r\n") %
         Tr("Please note that when you save the converted project, the project can't be opened in an older version of "
            "Quintor for Databases anymore.");
}

QString OldFileTargetMessage(const QString& fileName, const QString& backupFileName) {
  return Tr("The file \"%1\" has the old file format (Quintor v2.x). The file will now be converted. First step in the "
            "conversion is to specify the target DBMS. You only have to do this conversion once.")
             .arg(fileName) %
         QStringLiteral("\r\n\r\n") %
         Tr("Please note that files saved in Quintor for Databases v4 cannot be opened in Quintor for Databases v2.") %
         QStringLiteral("\r\n\r\n") %
         Tr("A backup of the file in the old format will be created automatically. The backup file is named \"%1\".")
             .arg(backupFileName);
}
