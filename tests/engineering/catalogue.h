#pragma once

// A plain Qt connection to a scratch database, for reading its catalogue
// beside the connection classes under test.

#include "scratchdatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace TestSupport {

class TCatalogue {
public:
  TCatalogue(TServerKind kind, const TServerAccess& access) : m_connection(kind, access) {}

  // The first column of every row, trimmed; the values bound in order.
  QStringList Values(const QString& sql, const QVariantList& values = {}) const {
    QStringList result;
    ForEachRow(sql, values, [&result](const QSqlQuery& query) { result.append(query.value(0).toString().trimmed()); });
    return result;
  }
  // Every row as its columns, each trimmed, joined by " | " (NULL as "-").
  QStringList Rows(const QString& sql, const QVariantList& values = {}) const {
    QStringList result;
    ForEachRow(sql, values, [&result](const QSqlQuery& query) {
      QStringList columns;
      for (int i = 0; i < query.record().count(); ++i)
        columns.append(query.isNull(i) ? QStringLiteral("-") : query.value(i).toString().trimmed());
      result.append(columns.join(QStringLiteral(" | ")));
    });
    return result;
  }
  void Exec(const QString& sql) const {
    QSqlQuery query(m_connection.Database());
    if (!query.exec(sql)) throw std::runtime_error("catalogue: " + sql.toStdString());
  }

private:
  template <class Each>
  void ForEachRow(const QString& sql, const QVariantList& values, Each each) const {
    QSqlQuery query(m_connection.Database());
    query.prepare(sql);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw std::runtime_error("catalogue: " + sql.toStdString());
    while (query.next()) each(query);
  }

  TPlainConnection m_connection;
};

}  // namespace TestSupport
