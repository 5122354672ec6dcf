#include "zConversion.h"

#include "zDataDictionary.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zObjectTypes.h"
#include "zQuintorXMLUtils.h"
#include "zStrings.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <utility>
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

// One converted version: its number as the old file gave it (empty for
// none) and the parts of its VERSION block.
struct TConvertedVersion {
  QString number;
  QString date;
  QString comments;
  QByteArray body;  // PROJECTSETTINGS, DATADICT and DIAGRAMS, as the file stores them
};

TConvertedVersion ConvertVersionParts(QByteArrayView version) {
  TConvertedVersion converted;
  TKORDataDictionary dictionary;
  dictionary.SetOldFileFormat(true);
  // The model is read from the bytes object by object, as a current file's is:
  // the version's text is never decoded whole.
  TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags());
  const TKORElementTags tags =
      CheckElementText(version, Tr("The project version"), {u"DATADICT"}, &places).front();
  ReadVersionXML(nullptr, &dictionary, version, nullptr, tags);
  dictionary.UpgradeNameTemplates();

  qsizetype position = 0;
  QString diagrams = ReadElement(QStringLiteral("DIAGRAMS"), position, version);
  if (!diagrams.contains(QStringLiteral("<ENTC>"))) MoveSymbols(version, diagrams);

  position = 0;
  const QString properties = ReadElement(QStringLiteral("PROJECTPROPERTIES"), position, version);
  converted.number = XmlUnescape(ReadElement(QStringLiteral("VERSIONNUMBER"), position, version)).trimmed();
  if (!converted.number.isEmpty()) {
    converted.date = XmlUnescape(ReadElement(QStringLiteral("VERSIONDATE"), position, version));
    converted.comments = XmlUnescape(ReadElement(QStringLiteral("VERSIONCOMMENTS"), position, version));
  }
  // The model's text goes into the bytes object by object: a model of many
  // megabytes is never held whole as text beside them.
  constexpr qsizetype kPieceSize = 1 << 18;
  QString text = XmlBlock(QStringLiteral("PROJECTSETTINGS"), properties);
  const auto spill = [&](qsizetype from) {
    if (text.size() < from) return;
    AppendLatin1WithCharRefs(converted.body, text);
    text.resize(0);
  };
  dictionary.SaveToXML(text, [&] { spill(kPieceSize); });
  text += XmlBlock(QStringLiteral("DIAGRAMS"), diagrams);
  spill(0);
  return converted;
}

QString VersionInfo(const TConvertedVersion& version) {
  TKORVersionInfo entry;
  entry.SetVersionNumber(version.number);
  entry.SetVersionLabel(QStringLiteral("Archived version ") % version.number);
  entry.SetVersionDate(TextToDateTime(version.date));
  entry.SetComments(version.comments);
  entry.SetVersionType(TKORVersionType::DiagramsAndDictionary);
  return entry.WriteXML();
}

// A version number the current format takes: a whole number above zero.
bool IsVersionNumber(const QString& number) {
  bool ok = false;
  return number.toLongLong(&ok) > 0 && ok;
}

}  // namespace

QByteArray ConvertVersion3Text(QByteArrayView fileText, const QString& what) {
  CheckElementText(fileText, what, {});
  std::vector<TConvertedVersion> versions;
  try {
    // One version's text at a time: a version may be most of the file.
    qsizetype position = 0;
    while (true) {
      const qsizetype before = position;
      const QByteArrayView content = XmlReadElementView(QStringLiteral("VERSION"), position, fileText);
      if (position == before) break;
      versions.push_back(ConvertVersionParts(content));
    }
  } catch (const EKORFormatError& e) {
    throw EKORFormatError(Tr("%1 cannot be converted: %2").arg(what, e.Message()), e.Detail());
  }
  if (versions.empty()) throw EKORFormatError(Tr("%1 is damaged: %2.").arg(what, Tr("it holds no project version")));

  // Numbers identify archived versions: one that is missing or taken already
  // would drop the version at the next save, or stop the open.
  QSet<QString> taken;
  qint64 highest = 0;
  for (std::size_t i = 1; i < versions.size(); ++i) {
    TConvertedVersion& version = versions[i];
    if (IsVersionNumber(version.number) && !taken.contains(QString::number(version.number.toLongLong()))) {
      version.number = QString::number(version.number.toLongLong());
      taken.insert(version.number);
      highest = std::max(highest, version.number.toLongLong());
    } else {
      version.number.clear();
    }
  }
  for (std::size_t i = 1; i < versions.size(); ++i)
    if (versions[i].number.isEmpty()) versions[i].number = QString::number(++highest);

  QByteArray text = EncodeLatin1WithCharRefs(
      QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><quintor>\r\n") %
      XmlElement(QStringLiteral("FILEFORMATVERSION"), QStringLiteral("41")) % QStringLiteral("\r\n"));
  qsizetype size = text.size();
  for (const TConvertedVersion& version : versions) size += version.body.size() + 1024;
  text.reserve(size);
  // Each version's block as XmlBlock writes it, without the line break before
  // it; a version's bytes are let go once they are in the text.
  for (std::size_t i = 0; i < versions.size(); ++i) {
    text += "<VERSION>";
    if (i > 0) AppendLatin1WithCharRefs(text, VersionInfo(versions[i]));
    text += std::exchange(versions[i].body, QByteArray());
    text += "\r\n</VERSION>\r\n";
  }
  text += "\r\n</quintor>";
  return text;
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
