#pragma once

// Paradox tables for the tests: the sample tables of the shared test data
// (made by Paradox and the Borland engine), read in place or copied into a
// temporary folder before anything writes to them, and small tables made with
// pxlib.

#include "zParadoxStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace ParadoxFixture {

inline QString SampleFolder(const QString& group = {}) {
  const QString root = QStringLiteral(QUINTOR_SHARED_TESTDATA "/paradox");
  return group.isEmpty() ? root : root + u'/' + group;
}

inline bool HaveSamples() { return QFileInfo(SampleFolder()).isDir(); }

// Copies every family file of the named tables (any case) from the sample
// group into the folder, writable.
inline void CopyTables(const QString& group, const QStringList& tables, const QString& folder) {
  const QDir source(SampleFolder(group));
  for (const QString& entry : source.entryList(QDir::Files)) {
    const QFileInfo info(entry);
    if (info.suffix().compare(u"txt", Qt::CaseInsensitive) == 0) continue;
    bool wanted = false;
    for (const QString& table : tables) wanted = wanted || info.completeBaseName().compare(table, Qt::CaseInsensitive) == 0;
    if (!wanted) continue;
    const QString target = folder + u'/' + entry;
    QFile::copy(source.filePath(entry), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
  }
}

// A record of the table from one text per field (empty: no value).
inline QByteArray Record(const TPxTable& table, const QStringList& values) {
  QByteArray record;
  for (qsizetype i = 0; i < table.fields.size(); ++i) {
    const TPxField& field = table.fields.at(i);
    const QString text = values.value(i);
    QByteArray value = text.isEmpty() ? QByteArray() : PxValueFromText(field, text);
    value.resize(field.size, '\0');
    record += value;
  }
  return record;
}

// The records of the table file as texts, one line per record, fields by name
// in the order given; pxlib reads them.
inline QStringList RecordTexts(const QString& path, const QStringList& fieldNames) {
  const TPxTable table = ReadParadoxTable(path, true);
  QStringList lines;
  for (const QByteArray& record : table.records) {
    QStringList values;
    for (const QString& name : fieldNames) {
      int offset = 0;
      QString text = QStringLiteral("<no field>");
      for (const TPxField& field : table.fields) {
        if (field.name == name) {
          text = field.IsBlob() ? QString::fromLatin1(record.mid(offset, field.size).toHex())
                                : PxValueToText(field, record.mid(offset, field.size));
          break;
        }
        offset += field.size;
      }
      values.append(text);
    }
    lines.append(values.join(u'|'));
  }
  return lines;
}

// The bytes of every file of the folder, by name.
inline QMap<QString, QByteArray> FolderBytes(const QString& folder) {
  QMap<QString, QByteArray> result;
  const QDir dir(folder);
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
    QFile file(dir.filePath(entry));
    if (file.open(QIODevice::ReadOnly)) result.insert(entry, file.readAll());
  }
  return result;
}

}  // namespace ParadoxFixture

#define QUINTOR_REQUIRE_PARADOX_SAMPLES()                                                                     \
  if (!ParadoxFixture::HaveSamples())                                                                         \
  GTEST_SKIP() << "The Paradox sample tables are missing: " << ParadoxFixture::SampleFolder().toStdString()
