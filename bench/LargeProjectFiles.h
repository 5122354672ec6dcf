#pragma once

// Project files whose size lies in their archived versions or in a few very
// long values: what the benchmark of opening them (ArchivedVersionsBench.cpp)
// and the tool that measures a whole process opening them (tool/OpenMemory.cpp)
// both open.

#include "BenchSupport.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zProject.h"
#include "zVersions.h"

#include <QFile>
#include <QTemporaryDir>

namespace BenchSupport {

inline QByteArray SavedBytes(TKORProject& project, const QString& fileName) {
  project.SetFileName(fileName);
  project.SaveProject();
  QFile file(fileName);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

inline void WriteFile(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(bytes);
}

// A project file whose current version is the 1,000-table model and whose
// archived versions, copies of that version numbered 1, 2, ..., take at least
// `megabytes` MB.
inline QByteArray VersionsFile(int megabytes) {
  static const QByteArray base = [] {
    QTemporaryDir dir;
    TKORProject project;
    project.DataDictionary().CopyFrom(Model(1000));
    project.Diagrams().NewMainDiagram();
    project.ArchiveVersion(project.Versions().NewVersionInfo());
    return SavedBytes(project, dir.filePath(QStringLiteral("versions.qtr")));
  }();
  const qsizetype archivedStart = base.indexOf("<VERSION>", base.indexOf("</VERSION>"));
  const qsizetype archivedEnd = base.indexOf("</VERSION>\r\n", archivedStart) + 12;
  const QByteArray archived = base.sliced(archivedStart, archivedEnd - archivedStart);
  QByteArray bytes = base.first(archivedStart);
  for (int number = 1; bytes.size() - archivedStart < qsizetype(megabytes) << 20; ++number) {
    QByteArray version = archived;
    version.replace("<VERSIONNUMBER>1</VERSIONNUMBER>",
                    QByteArray("<VERSIONNUMBER>" + QByteArray::number(number) + "</VERSIONNUMBER>"));
    version.replace("</VERSIONLABEL>", QByteArray(' ' + QByteArray::number(number) + "</VERSIONLABEL>"));
    bytes += version;
  }
  bytes += base.sliced(archivedEnd);
  return bytes;
}

// Text of that many bytes, one line, as a pasted document might be.
inline QByteArray LongText(qsizetype size) {
  const QByteArray sentence = "The quick brown fox jumps over the lazy dog, again and again. ";
  QByteArray text;
  text.reserve(size);
  while (text.size() < size) text += sentence;
  text.truncate(size);
  return text;
}

// A VERSION element of the older format 30 of `tables` tables, each described
// in `length` bytes; `number` makes it an archived version.
inline QByteArray OlderLongValuesVersion(int tables, qsizetype length, const QByteArray& number = {}) {
  QByteArray bytes = "\r\n<VERSION>\r\n<PROJECTPROPERTIES>\r\n<PROJECTNAME>Long</PROJECTNAME>\r\n</PROJECTPROPERTIES>\r\n";
  if (!number.isEmpty())
    bytes += "<VERSIONNUMBER>" + number + "</VERSIONNUMBER>\r\n<VERSIONDATE>2003-04-05 10:20</VERSIONDATE>\r\n";
  bytes += "<DBID>" + TargetID().toLatin1() + "</DBID>\r\n<LASTID>" + QByteArray::number(tables) +
           "</LASTID>\r\n<DIAGRAMS>\r\n<DIAGRAM>\r\n<ID>0</ID>\r\n<NAME>Main Diagram</NAME>\r\n<ISMAINDIAGRAM>1"
           "</ISMAINDIAGRAM>\r\n</DIAGRAM>\r\n</DIAGRAMS>\r\n<ENTITIES>";
  const QByteArray text = LongText(length);
  for (int i = 1; i <= tables; ++i)
    bytes += "\r\n<ENT>\r\n<ID>" + QByteArray::number(i) + "</ID>\r\n<NAME>T" + QByteArray::number(i) +
             "</NAME>\r\n<DESC>" + text + "</DESC>\r\n</ENT>";
  return bytes + "\r\n</ENTITIES>\r\n</VERSION>";
}

inline const QByteArray kOlderFileStart =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><quintor>\r\n<QUINTORVERSIONNUMBER>3.0</QUINTORVERSIONNUMBER>";

// A project file of `tables` tables, each described in `megabytes` MB, written
// to fileName: in format 41 by the program (format 41), or in format 30 as the
// older releases wrote it. Its bytes.
inline QByteArray LongValuesFile(int format, int tables, int megabytes, const QString& fileName) {
  const qsizetype length = qsizetype(megabytes) << 20;
  if (format == 30) {
    const QByteArray bytes = kOlderFileStart + OlderLongValuesVersion(tables, length) + "\r\n</quintor>";
    WriteFile(fileName, bytes);
    return bytes;
  }
  TKORProject project;
  project.DataDictionary().SetTargetDBMS(TargetID());
  project.Diagrams().NewMainDiagram();
  const QString text = QString::fromLatin1(LongText(length));
  for (int i = 1; i <= tables; ++i) {
    auto* entity = project.DataDictionary().AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(QStringLiteral("T%1").arg(i));
    entity->SetDescription(text);
  }
  return SavedBytes(project, fileName);
}

// A project file in the older format 30 whose archived version 1 holds one
// table described in `megabytes` MB, its current version one described in a
// few words: what the conversion writes into the version store.
inline QByteArray OlderArchivedLongValueFile(int megabytes) {
  return kOlderFileStart + OlderLongValuesVersion(1, 64) + OlderLongValuesVersion(1, qsizetype(megabytes) << 20, "1") +
         "\r\n</quintor>";
}

// A project file in the older format 30 whose current version is a model of
// 200 tables, each of six columns and its symbol inside it as that format
// keeps it, and whose archived versions, copies of it numbered 1, 2, ...,
// take at least `megabytes` MB: what the conversion reads version by version.
inline QByteArray OlderVersionsFile(int megabytes) {
  QByteArray model = "<DBID>" + TargetID().toLatin1() +
                     "</DBID>\r\n<DIAGRAMS>\r\n<DIAGRAM>\r\n<ID>0</ID>\r\n<NAME>Main Diagram</NAME>\r\n"
                     "<ISMAINDIAGRAM>1</ISMAINDIAGRAM>\r\n</DIAGRAM>\r\n</DIAGRAMS>\r\n<ENTITIES>";
  int id = 0;
  for (int table = 1; table <= 200; ++table) {
    model += "\r\n<ENT>\r\n<ID>" + QByteArray::number(++id) + "</ID>\r\n<NAME>TABLE" + QByteArray::number(table) +
             "</NAME>\r\n<DESC>" + LongText(200) + "</DESC>\r\n<ATTRIBUTES>";
    for (int column = 1; column <= 6; ++column)
      model += "\r\n<ATTR>\r\n<ID>" + QByteArray::number(++id) + "</ID>\r\n<NAME>COLUMN" + QByteArray::number(column) +
               "</NAME>\r\n<PK>" + (column == 1 ? "1" : "0") +
               "</PK>\r\n<DOMAINID>-1</DOMAINID>\r\n<DT>\r\n<DTLISTNAME>INTEGER</DTLISTNAME>\r\n</DT>\r\n</ATTR>";
    model += "\r\n</ATTRIBUTES>\r\n<ENTITYCONTROLS>\r\n<ENTC>\r\n<DIAGRAMID>0</DIAGRAMID>\r\n<L>" +
             QByteArray::number(table % 20 * 150) + "</L>\r\n<T>" + QByteArray::number(table / 20 * 120) +
             "</T>\r\n</ENTC>\r\n</ENTITYCONTROLS>\r\n</ENT>";
  }
  model += "\r\n</ENTITIES>\r\n<LASTID>" + QByteArray::number(id) + "</LASTID>\r\n";
  const QByteArray properties = "<PROJECTPROPERTIES>\r\n<PROJECTNAME>History</PROJECTNAME>\r\n</PROJECTPROPERTIES>\r\n";
  QByteArray bytes = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><quintor>\r\n<QUINTORVERSIONNUMBER>3.0"
                     "</QUINTORVERSIONNUMBER>\r\n<VERSION>\r\n" +
                     properties + model + "</VERSION>\r\n";
  const qsizetype archivedStart = bytes.size();
  for (int number = 1; bytes.size() - archivedStart < qsizetype(megabytes) << 20; ++number)
    bytes += "<VERSION>\r\n" + properties + "<VERSIONNUMBER>" + QByteArray::number(number) +
             "</VERSIONNUMBER>\r\n<VERSIONDATE>2003-04-05 10:20</VERSIONDATE>\r\n" + model + "</VERSION>\r\n";
  return bytes + "</quintor>";
}

// A project file in the oldest format 20, a line for each value, of tables
// of six columns, each table described in 200 bytes, added until it takes
// `megabytes` MB; or (oneLongValue) of one such table described in
// `megabytes` MB instead.
inline QByteArray Version2File(int megabytes, bool oneLongValue) {
  const QByteArray header = "***VERSION***\r\n2.0\r\n\r\nOld\r\n\r\nA. Writer\r\n\r\n\r\n1999-12-31\r\n\r\n"
                            "4000\r\n3000\r\n\r\n\r\n\r\n\r\n";
  const qsizetype size = qsizetype(megabytes) << 20;
  QByteArray bytes = header;
  for (int table = 1; oneLongValue ? table == 1 : bytes.size() < size; ++table) {
    const QByteArray name = "TABLE" + QByteArray::number(table);
    bytes += "***ENTITY***\r\n" + name + "\r\n" + name + "\r\n" + LongText(oneLongValue ? size : 200) +
             "\r\n\r\n" + QByteArray::number(table % 20 * 150) + "\r\n" + QByteArray::number(table / 20 * 120) +
             "\r\n120\r\n80\r\n";
    for (int column = 1; column <= 6; ++column)
      bytes += "***ATTRIBUTE***\r\n" + name + "\r\nCOLUMN" + QByteArray::number(column) +
               "\r\n\r\n\r\nINTEGER\r\n\r\n\r\n\r\nno\r\n" + (column == 1 ? "YES" : "NO") +
               "\r\nyes\r\nA column\r\n\r\n\r\n";
  }
  return bytes + "***ENDOFVERSION***\r\n";
}

}  // namespace BenchSupport
