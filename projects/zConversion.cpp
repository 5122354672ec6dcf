#include "zConversion.h"

#include "zDataDictionary.h"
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

// Every element of the tag in the text, in order, as raw values.
QStringList AllElementValues(const QString& tag, const QString& text) {
  QStringList values;
  qsizetype position = 0;
  while (true) {
    const qsizetype before = position;
    QString value = XmlReadElement(tag, position, text);
    if (position == before) break;
    values.append(std::move(value));
  }
  return values;
}

// The symbols of the version, moved out of the objects into the diagrams'
// content: the older layout kept them inside the model's objects.
void MoveSymbols(const QString& version, QString& diagrams) {
  qsizetype position = 0;
  const QString firstEntitySymbol = XmlReadElement(QStringLiteral("ENTC"), position, version);
  position = 0;
  const bool symbolsHaveIDs = !XmlReadElement(QStringLiteral("ID"), position, firstEntitySymbol).trimmed().isEmpty();
  for (const TKORObjectType type : kSymbolTypes) {
    const QString symbolTag = ObjectTypeControlCode(type);
    if (symbolsHaveIDs) {
      for (const QString& symbol : AllElementValues(symbolTag, version))
        if (!symbol.isEmpty()) diagrams += XmlBlock(symbolTag, symbol);
      continue;
    }
    for (const QString& object : AllElementValues(ObjectTypeCode(type), version)) {
      const QString id = XmlReadOwnElement(QStringLiteral("ID"), object);
      for (const QString& symbol : AllElementValues(symbolTag, object))
        diagrams += XmlBlock(symbolTag, QStringLiteral("<ID>") % id % QStringLiteral("</ID>") % symbol);
    }
  }
}

// One converted version: its number as the old file gave it (empty for
// none) and the parts of its VERSION block.
struct TConvertedVersion {
  QString number;
  QString date;
  QString comments;
  QString body;  // PROJECTSETTINGS, DATADICT and DIAGRAMS
};

TConvertedVersion ConvertVersionParts(const QString& version) {
  TConvertedVersion converted;
  TKORDataDictionary dictionary;
  dictionary.SetOldFileFormat(true);
  ReadVersionXML(nullptr, nullptr, &dictionary, version, nullptr);
  dictionary.UpgradeNameTemplates();

  qsizetype position = 0;
  QString diagrams = XmlReadElement(QStringLiteral("DIAGRAMS"), position, version);
  if (!diagrams.contains(QStringLiteral("<ENTC>"))) MoveSymbols(version, diagrams);

  position = 0;
  const QString properties = XmlReadElement(QStringLiteral("PROJECTPROPERTIES"), position, version);
  converted.number = XmlReadValue(QStringLiteral("VERSIONNUMBER"), position, version).trimmed();
  if (!converted.number.isEmpty()) {
    converted.date = XmlReadValue(QStringLiteral("VERSIONDATE"), position, version);
    converted.comments = XmlReadValue(QStringLiteral("VERSIONCOMMENTS"), position, version);
  }
  converted.body = XmlBlock(QStringLiteral("PROJECTSETTINGS"), properties) % dictionary.SaveToXML() %
                   XmlBlock(QStringLiteral("DIAGRAMS"), diagrams);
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

QString ConvertOldVersion(const QString& versionContent) {
  const TConvertedVersion converted = ConvertVersionParts(versionContent);
  const QString info = converted.number.isEmpty() ? QString() : VersionInfo(converted);
  return XmlBlock(QStringLiteral("VERSION"), info % converted.body);
}

QString ConvertVersion3Text(const QString& fileText, const QString& what) {
  CheckElementText(fileText, what);
  std::vector<TConvertedVersion> versions;
  try {
    // One version's text at a time: a version may be most of the file.
    qsizetype position = 0;
    while (true) {
      const qsizetype before = position;
      const QString content = XmlReadElement(QStringLiteral("VERSION"), position, fileText);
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

  QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><quintor>\r\n") %
                 XmlElement(QStringLiteral("FILEFORMATVERSION"), QStringLiteral("41")) % QStringLiteral("\r\n");
  for (std::size_t i = 0; i < versions.size(); ++i) {
    const QString info = i == 0 ? QString() : VersionInfo(versions[i]);
    text += XmlTrimText(XmlBlock(QStringLiteral("VERSION"), info % std::exchange(versions[i].body, QString()))) %
            QStringLiteral("\r\n");
  }
  text += QStringLiteral("\r\n</quintor>");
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
