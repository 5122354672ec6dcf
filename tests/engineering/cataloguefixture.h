#pragma once

// A SQLite file whose tables carry the names and columns of a database
// system's catalogue views, filled with recorded rows: the catalogue reading of
// a connection runs on it where no server of that system is at hand.

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <stdexcept>

namespace TestSupport {

// A catalogue view and its columns, in the system's order.
struct TCatalogueView {
  const char* view;
  const char* columns;
};

// The rows of each view.
using TCatalogueRows = QList<QPair<const char*, QList<QVariantList>>>;

// Writes the views, leaving out those named in `without`, with their rows into
// a new SQLite file at `path`.
template <class Views>
void WriteCatalogueFixture(const QString& path, const Views& views, const TCatalogueRows& rows,
                           const QStringList& without = {}) {
  const QString name = QUuid::createUuid().toString();
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    database.setDatabaseName(path);
    if (!database.open()) throw std::runtime_error("cannot write the catalogue fixture");
    QSqlQuery query(database);
    for (const TCatalogueView& view : views) {
      const QString table = QLatin1StringView(view.view);
      if (without.contains(table)) continue;
      // No column types: values keep the type they are stored with, text of 28
      // digits included.
      if (!query.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, QLatin1StringView(view.columns))))
        throw std::runtime_error(query.lastError().text().toStdString());
      for (const auto& [rowsView, viewRows] : rows) {
        if (table != QLatin1StringView(rowsView)) continue;
        for (const QVariantList& row : viewRows) {
          QStringList marks;
          for (int i = 0; i < row.size(); ++i) marks.append(QStringLiteral("?"));
          query.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(u',')));
          for (const QVariant& value : row) query.addBindValue(value);
          if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
        }
      }
    }
    database.close();
  }
  QSqlDatabase::removeDatabase(name);
}

}  // namespace TestSupport
