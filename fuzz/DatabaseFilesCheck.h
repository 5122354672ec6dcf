#pragma once

// The check of the database-file imports (shared with the test that replays
// the kept corpus): the bytes become a Paradox table, an Access file or an
// xBase table, as their first bytes say, in a folder of their own, and are
// imported as a user imports them, through the readers' own processes and
// time limits. Any input may be refused; none may crash the program, keep it
// waiting, end the import without a word, or bring in a column without a name
// (a damaged header read as if it were sound).

#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zSettingsList.h"

#include "FuzzFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

namespace FuzzChecks {

// Beyond this an import kept its user waiting: a finding.
inline constexpr qint64 kMaxImportMs = 10000;

// Empty when the import ended in time, with the model or with an error; else
// what went wrong.
inline QString CheckDatabaseFile(QByteArrayView input) {
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const bool access = input.startsWith(QByteArrayView("\x00\x01\x00\x00Standard Jet DB", 19));
  const quint8 first = input.isEmpty() ? 0 : static_cast<quint8>(input.front());
  // The version bytes of dBase, FoxPro and Visual FoxPro tables.
  const bool xbase = !access && (first == 0x02 || first == 0x03 || first == 0x04 || first == 0x30 || first == 0x31 ||
                                 first == 0x32 || first == 0x43 || first == 0x83 || first == 0x8B || first == 0x8C ||
                                 first == 0xCB || first == 0xF5 || first == 0xFB);
  QString driver, target, key, value;
  if (access) {
    driver = target = QStringLiteral("msaccess97");
    key = QStringLiteral("DATABASEFILE");
    value = dir.filePath(QStringLiteral("T.mdb"));
  } else {
    driver = xbase ? QStringLiteral("dbase") : QStringLiteral("paradox");
    target = xbase ? QStringLiteral("dbaseiv") : QStringLiteral("paradox7");
    key = QStringLiteral("DATABASEDIRECTORY");
    value = dir.path();
  }
  const QString file = access ? value : dir.filePath(xbase ? QStringLiteral("T.DBF") : QStringLiteral("T.db"));
  if (!WriteFileBytes(file, input)) return {};

  QElapsedTimer timer;
  timer.start();
  TKORDataDictionary dictionary;
  try {
    std::unique_ptr<TDBConnection> connection = CreateConnection(driver);
    connection->SetDBID(target);
    connection->Params().StoreValue(key, value);
    connection->SelectedTables() = QStringList{QStringLiteral("T")};
    dictionary.SetTargetDBMS(target);
    connection->Connect();
    connection->ReverseEngineer(&dictionary, nullptr);
  } catch (const EKORError& error) {
    if (error.Message().isEmpty()) return QStringLiteral("an error without a message");
  }
  if (timer.elapsed() > kMaxImportMs)
    return QStringLiteral("the import took %1 ms").arg(timer.elapsed());
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  for (const TKOREntity* entity : std::as_const(entities))
    for (int i = 0; i < entity->Attributes().Count(); ++i)
      if (entity->GetAttribute(i)->GetName().trimmed().isEmpty())
        return QStringLiteral("the table \"%1\" came in with a column without a name").arg(entity->GetName());
  return {};
}

}  // namespace FuzzChecks
