#include "zConversion.h"

#include "zDataDictionary.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zObjectTypes.h"
#include "zElementCheck.h"
#include "zPasswords.h"
#include "zVersionText.h"
#include "zStrings.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include <algorithm>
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
// version converts. The tags of its DATADICT, where it has one, without the
// places of its objects (which go with this call).
TKORElementTags ReadOlderModel(QByteArrayView version, TKORDataDictionary& dictionary) {
  dictionary.SetOldFileFormat(true);
  TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags());
  TKORElementTags tags = CheckElementText(version, Tr("The project version"), {u"DATADICT"}, &places).front();
  ReadVersionXML(nullptr, &dictionary, version, nullptr, tags);
  dictionary.UpgradeNameTemplates();
  tags.places = nullptr;
  return tags;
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
  const QString opening = VersionInfo(number, parts) % XmlBlock(QStringLiteral("PROJECTSETTINGS"), parts.properties);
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
  // the model that holds it. The text sent before it holds whole elements up
  // to the value's start tag, as StripPasswords needs. A value with the word
  // "password" in it, or one of a PASSWORD element, is left in the text, to
  // be stripped with it.
  const TXmlLongValueWriter longValues(kPieceSize, [&](QString& out, QStringView name, QStringView value) {
    if (&out != &text || name.compare(u"PASSWORD", Qt::CaseInsensitive) == 0 || HoldsPasswordWord(value))
      return false;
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
      const TKORElementTags tags = ReadOlderModel(versions[i], dictionary);
      const TOlderParts parts = ReadOlderParts(versions[i]);
      if (i > 0) {
        WriteArchivedVersion(archived, numbers[i], parts, dictionary);
        continue;
      }
      // The current version's model is read again by the project, in place
      // of its own: the two are never held together.
      converted.currentVersion = versions[i];
      converted.dictionaryTags = tags;
      converted.currentParts =
          DecodeWindows1252(EncodeLatin1WithCharRefs(XmlBlock(QStringLiteral("PROJECTSETTINGS"), parts.properties) %
                                                     XmlBlock(QStringLiteral("DIAGRAMS"), parts.diagrams)));
    }
  } catch (const EKORFormatError& e) {
    throw EKORFormatError(Tr("%1 cannot be converted: %2").arg(what, e.Message()), e.Detail());
  }
  if (versions.empty()) throw EKORFormatError(Tr("%1 is damaged: %2.").arg(what, Tr("it holds no project version")));
  return converted;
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
