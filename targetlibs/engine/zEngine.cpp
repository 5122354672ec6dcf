/*
 * Stores each table as one SQLite file in the database folder: the dictionary (name, description,
 * fields, indexes, constraints) in four tables of that file and the rows as packed values in a
 * fifth. TEngineDatabase turns a name into a path through TablePath, opens a TStore for the one
 * call and lets it close on return. ReadTable is the gate: the methods that change an existing
 * table or read its rows call it first, so a file of another format is refused before it is
 * touched. System rows go to a separate catalogue file.
 */
#include "zEngine.h"

#include "zExceptions.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Engine", text); }

// WriteDictionary stores this text in each table file and ReadTable demands it exactly, so
// changing it makes existing tables unreadable.
constexpr char kFormat[] = "Quintor embedded engine 1";
constexpr char kCatalogueFile[] = "engine.catalogue";
const QStringList kSystemTables = {QStringLiteral("#triggers"), QStringLiteral("#views"),
                                   QStringLiteral("#procedures")};

// One SQLite file, open for one call.
class TStore {
public:
  // Without create a missing file is an error; SQLite would otherwise leave a new empty one
  // behind.
  TStore(const QString& path, bool create) : m_path(path) {
    const int flags = create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) Fail();
    sqlite3_busy_timeout(m_db, 5000);
  }
  // Closing rolls back a transaction still open, so an exception between BEGIN and COMMIT leaves
  // the file as it was.
  ~TStore() { sqlite3_close(m_db); }
  TStore(const TStore&) = delete;
  TStore& operator=(const TStore&) = delete;

  void Exec(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }

  // Runs a statement with bound values; calls `row` for each result row.
  template <typename RowFunction>
  void Run(const char* sql, const QVariantList& values, RowFunction row) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) Fail();
    // Finalizes the statement on every way out, also when Fail or row throws; sqlite3_close
    // refuses to close a connection that still has statements.
    struct TFinalize {
      sqlite3_stmt* s;
      ~TFinalize() { sqlite3_finalize(s); }
    } finalize{statement};
    // SQLite counts parameters from 1, the list from 0. SQLITE_TRANSIENT makes SQLite copy the
    // bytes, which are gone by the time the statement steps. What is neither a byte array, an int
    // nor a bool is bound as text.
    for (int i = 0; i < values.size(); ++i) {
      const QVariant& value = values.at(i);
      if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, i + 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Bool) {
        sqlite3_bind_int64(statement, i + 1, value.toLongLong());
      } else {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
    }
    for (;;) {
      const int step = sqlite3_step(statement);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) Fail();
      row(statement);
    }
  }
  void Run(const char* sql, const QVariantList& values = {}) {
    Run(sql, values, [](sqlite3_stmt*) {});
  }

  // A NULL column gives a null string. The length is asked after the text, so that it counts the
  // bytes of the UTF-8 form.
  static QString Text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
  }
  // SQLite returns a null pointer for an empty blob as well as for NULL; both give an empty array,
  // which Unpack then refuses as damaged.
  static QByteArray Blob(sqlite3_stmt* statement, int column) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return data ? QByteArray(data, sqlite3_column_bytes(statement, column)) : QByteArray();
  }

  [[noreturn]] void Fail() {
    const QString detail = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
    throw EDatabaseError(Tr("The file \"%1\" cannot be used by the engine.").arg(QDir::toNativeSeparators(m_path)),
                         detail);
  }

private:
  QString m_path;
  sqlite3* m_db = nullptr;
};

QByteArray Pack(const QVariant& value) {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream << value;
  return bytes;
}

// The values nest no deeper than this: a row is one list, a record one map.
constexpr int kMaxValueNesting = 32;

[[noreturn]] void ThrowDamaged(const QString& path) {
  throw EDatabaseError(Tr("The file \"%1\" is damaged: a value stored in it cannot be read.")
                           .arg(QDir::toNativeSeparators(path)));
}

// The value types a stored value may hold besides lists and maps: those
// QDataStream reads without reading a value inside them.
bool IsPlainValueType(quint32 typeId) {
  switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
      return true;
    default:
      return false;
  }
}

// Reads one value as QDataStream writes a QVariant. Lists and maps are read
// here, their depth counted; QDataStream's own reading would follow a file's
// nesting down to the end of the stack. A list's count is not trusted for
// memory: the items are read one by one until the bytes run out.
bool ReadValue(QDataStream& in, QVariant& value, int depth) {
  const qint64 start = in.device()->pos();
  quint32 typeId = 0;
  qint8 isNull = 0;
  in >> typeId >> isNull;
  if (in.status() != QDataStream::Ok) return false;
  const bool list = typeId == QMetaType::QVariantList;
  const bool map = typeId == QMetaType::QVariantMap || typeId == QMetaType::QVariantHash;
  if (!list && !map) {
    // The header was read only to learn the type. The stream goes back to its start, because
    // reading a QVariant expects the type and null flag again.
    if (!IsPlainValueType(typeId) || !in.device()->seek(start)) return false;
    in >> value;
    return in.status() == QDataStream::Ok;
  }
  // The outermost value has depth 0, so containers fit at depths 0 to 31. A plain value inside the
  // last of them, at depth 32, is still read; a list there is refused.
  if (depth >= kMaxValueNesting) return false;
  quint32 count = 0;
  in >> count;
  QVariantList items;
  QVariantMap pairs;
  QVariantHash hashed;
  for (quint32 i = 0; i < count; ++i) {
    QString key;
    if (!list) in >> key;
    QVariant item;
    // Reading past the end sets the status, so a list with a count of a million followed by two
    // items stops at the third.
    if (in.status() != QDataStream::Ok || !ReadValue(in, item, depth + 1)) return false;
    if (list)
      items.append(item);
    else if (typeId == QMetaType::QVariantMap)
      pairs.insert(key, item);
    else
      hashed.insert(key, item);
  }
  value = list ? QVariant(items) : typeId == QMetaType::QVariantMap ? QVariant(pairs) : QVariant(hashed);
  return true;
}

// A stored value of the file at `path`; a damaged one is refused naming it.
QVariant Unpack(const QByteArray& bytes, const QString& path) {
  QDataStream stream(bytes);
  QVariant value;
  // Bytes left over after the value count as damage too: Pack writes exactly one value.
  if (!ReadValue(stream, value, 0) || !stream.atEnd()) ThrowDamaged(path);
  return value;
}

// A table name becomes a file name: it must stay inside the folder.
void CheckTableName(const QString& name) {
  if (name.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.') ||
      name.contains(QChar(0)))
    throw EDatabaseError(Tr("\"%1\" is no valid table name.").arg(name));
}

void WriteDictionary(TStore& store, const TEngineTable& table) {
  // Replaces the dictionary whole and leaves engine_rows alone. The caller must have a transaction
  // open, or a failure after the DELETE would lose the definition.
  store.Exec("DELETE FROM engine_table; DELETE FROM engine_fields; DELETE FROM engine_indexes; "
             "DELETE FROM engine_constraints");
  store.Run("INSERT INTO engine_table(key, value) VALUES ('format', ?), ('name', ?), ('description', ?)",
            {QString::fromLatin1(kFormat), table.name, table.description});
  for (int i = 0; i < table.fields.size(); ++i) {
    const TEngineField& f = table.fields.at(i);
    // The values go in by position, so their order must match the columns CreateTable declares.
    // The list index becomes pos, by which ReadTable restores the order.
    store.Run("INSERT INTO engine_fields VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
              {i, f.name, f.description, f.typeCode, f.units, f.decimals, f.required ? 1 : 0, f.defaultValue});
  }
  for (int i = 0; i < table.indexes.size(); ++i) {
    const TEngineIndex& x = table.indexes.at(i);
    store.Run("INSERT INTO engine_indexes VALUES (?, ?, ?, ?, ?, ?, ?)",
              {i, x.name, x.fields.join(u';'), x.descendingFields.join(u';'), x.unique ? 1 : 0,
               x.caseInsensitive ? 1 : 0, x.primary ? 1 : 0});
  }
  for (const auto& constraint : table.constraints)
    store.Run("INSERT INTO engine_constraints VALUES (?, ?)", {constraint.first, constraint.second});
}

}  // namespace

// Blanks are trimmed and collapsed first, so " double  precision " is looked up as "DOUBLE
// PRECISION". The dialect's own names win over synonyms, whose keys must be in upper case to be
// found; an unknown name gives -1.
int TEngineDialect::TypeCode(const QString& name) const {
  const QString upper = name.simplified().toUpper();
  for (auto it = typeNames.cbegin(); it != typeNames.cend(); ++it)
    if (it.value().toUpper() == upper) return it.key();
  return synonyms.value(upper, -1);
}

int TEngineTable::FieldIndex(const QString& name) const {
  for (int i = 0; i < fields.size(); ++i)
    if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int TEngineTable::IndexIndex(const QString& name) const {
  for (int i = 0; i < indexes.size(); ++i)
    if (indexes.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

TEngineDatabase::TEngineDatabase(const QString& folder, const TEngineDialect& dialect)
    : m_folder(QDir::fromNativeSeparators(folder)), m_dialect(dialect) {
  // An empty folder stays empty: a slash added to it would name the root of the file system, and
  // Exists would accept it.
  if (!m_folder.isEmpty() && !m_folder.endsWith(u'/')) m_folder += u'/';
}

bool TEngineDatabase::Exists() const { return !m_folder.isEmpty() && QFileInfo(m_folder).isDir(); }

// The methods that open, move or delete a table file get its path here, so the name is checked
// before it is used.
QString TEngineDatabase::TablePath(const QString& name) const {
  CheckTableName(name);
  return m_folder + name + m_dialect.tableExtension;
}

// Goes by the extension without opening the files, so a foreign file with the same extension is
// listed here and refused by ReadTable. With ".dat" as extension, "customer.dat" gives "customer".
QStringList TEngineDatabase::TableNames() const {
  if (!Exists()) return {};
  QStringList names;
  const QFileInfoList files =
      QDir(m_folder).entryInfoList({QStringLiteral("*") + m_dialect.tableExtension}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) names.append(file.fileName().chopped(m_dialect.tableExtension.size()));
  return names;
}

bool TEngineDatabase::TableExists(const QString& name) const { return QFileInfo(TablePath(name)).isFile(); }

TEngineTable TEngineDatabase::ReadTable(const QString& name) const {
  const QString path = TablePath(name);
  if (!QFileInfo(path).isFile()) throw EDatabaseError(Tr("The table \"%1\" does not exist.").arg(name));
  TEngineTable table;
  try {
    TStore store(path, false);
    QString format;
    store.Run("SELECT key, value FROM engine_table", {}, [&](sqlite3_stmt* s) {
      const QString key = TStore::Text(s, 0);
      if (key == u"format") format = TStore::Text(s, 1);
      if (key == u"name") table.name = TStore::Text(s, 1);
      if (key == u"description") table.description = TStore::Text(s, 1);
    });
    // The empty message is not seen: the handler below replaces whatever the engine reports with
    // one text.
    if (format != QLatin1StringView(kFormat)) throw EDatabaseError(QString());
    store.Run("SELECT name, description, typecode, units, decimals, required, defaultvalue FROM engine_fields "
              "ORDER BY pos",
              {}, [&](sqlite3_stmt* s) {
                TEngineField f;
                f.name = TStore::Text(s, 0);
                f.description = TStore::Text(s, 1);
                f.typeCode = sqlite3_column_int(s, 2);
                f.units = sqlite3_column_int(s, 3);
                f.decimals = sqlite3_column_int(s, 4);
                f.required = sqlite3_column_int(s, 5) != 0;
                f.defaultValue = TStore::Text(s, 6);
                table.fields.append(f);
              });
    store.Run("SELECT name, fields, descfields, isunique, nocase, isprimary FROM engine_indexes ORDER BY pos", {},
              [&](sqlite3_stmt* s) {
                TEngineIndex x;
                x.name = TStore::Text(s, 0);
                // Skipping empty parts turns an empty text into an empty list instead of a list
                // with one empty name.
                x.fields = TStore::Text(s, 1).split(u';', Qt::SkipEmptyParts);
                x.descendingFields = TStore::Text(s, 2).split(u';', Qt::SkipEmptyParts);
                x.unique = sqlite3_column_int(s, 3) != 0;
                x.caseInsensitive = sqlite3_column_int(s, 4) != 0;
                x.primary = sqlite3_column_int(s, 5) != 0;
                table.indexes.append(x);
              });
    store.Run("SELECT name, definition FROM engine_constraints", {}, [&](sqlite3_stmt* s) {
      table.constraints.append({TStore::Text(s, 0), TStore::Text(s, 1)});
    });
  } catch (const EDatabaseError&) {
    throw EDatabaseError(Tr("The file of the table \"%1\" is no table of this program's engine; the files of the "
                            "real engine cannot be read.")
                             .arg(name));
  }
  if (table.name.isEmpty()) table.name = name;
  return table;
}

void TEngineDatabase::CreateTable(const TEngineTable& table) {
  const QString path = TablePath(table.name);
  if (QFileInfo::exists(path)) throw EDatabaseError(Tr("The table \"%1\" already exists.").arg(table.name));
  if (!QDir().mkpath(m_folder))
    throw EDatabaseError(Tr("Unable to create directory \"%1\".").arg(QDir::toNativeSeparators(m_folder)));
  // Works on a copy, since the dialect's sequential index may have to be added. It goes in first
  // place, and only when the table has no index of that name.
  TEngineTable stored = table;
  if (!m_dialect.sequentialIndexName.isEmpty() && stored.IndexIndex(m_dialect.sequentialIndexName) < 0) {
    TEngineIndex sequential;
    sequential.name = m_dialect.sequentialIndexName;
    stored.indexes.prepend(sequential);
  }
  try {
    TStore store(path, true);
    // One transaction covers the tables and their first contents. WriteDictionary fills the
    // fields, indexes and constraints by column position, so a changed column order has to be
    // changed there too.
    store.Exec("BEGIN; "
               "CREATE TABLE engine_table(key TEXT PRIMARY KEY, value TEXT); "
               "CREATE TABLE engine_fields(pos INTEGER PRIMARY KEY, name TEXT, description TEXT, typecode INTEGER, "
               "units INTEGER, decimals INTEGER, required INTEGER, defaultvalue TEXT); "
               "CREATE TABLE engine_indexes(pos INTEGER PRIMARY KEY, name TEXT, fields TEXT, descfields TEXT, "
               "isunique INTEGER, nocase INTEGER, isprimary INTEGER); "
               "CREATE TABLE engine_constraints(name TEXT, definition TEXT); "
               "CREATE TABLE engine_rows(pos INTEGER PRIMARY KEY, data BLOB);");
    WriteDictionary(store, stored);
    store.Exec("COMMIT");
  } catch (...) {
    // The store is a local of the try block and is closed by now, so the half-made file can be
    // removed; left behind, it would block the next attempt with "already exists".
    QFile::remove(path);
    throw;
  }
}

void TEngineDatabase::WriteTable(const TEngineTable& table) {
  const QString path = TablePath(table.name);
  // Read for its exceptions only: a missing file or one of another format is refused before
  // WriteDictionary deletes anything.
  ReadTable(table.name);
  TStore store(path, false);
  store.Exec("BEGIN");
  WriteDictionary(store, table);
  store.Exec("COMMIT");
}

void TEngineDatabase::DropTable(const QString& name) {
  ReadTable(name);
  if (!QFile::remove(TablePath(name))) throw EDatabaseError(Tr("The table \"%1\" cannot be dropped.").arg(name));
}

void TEngineDatabase::RenameTable(const QString& name, const QString& newName) {
  TEngineTable table = ReadTable(name);
  // A change of case alone is let through: where the file system ignores case, "Orders" would find
  // the file of "orders" and look taken.
  if (TableExists(newName) && name.compare(newName, Qt::CaseInsensitive) != 0)
    throw EDatabaseError(Tr("The table \"%1\" already exists.").arg(newName));
  if (!QFile::rename(TablePath(name), TablePath(newName)))
    throw EDatabaseError(Tr("The table \"%1\" cannot be renamed to \"%2\".").arg(name, newName));
  // The file moves first, because WriteTable looks for the table under its new name.
  table.name = newName;
  WriteTable(table);
}

QList<QVariantList> TEngineDatabase::Rows(const QString& table) const {
  ReadTable(table);
  QList<QVariantList> rows;
  const QString path = TablePath(table);
  TStore store(path, false);
  store.Run("SELECT data FROM engine_rows ORDER BY pos", {}, [&](sqlite3_stmt* s) {
    const QVariant row = Unpack(TStore::Blob(s, 0), path);
    // AppendRow packs a row as a list, so a value of another type, though readable, counts as
    // damage.
    if (row.typeId() != QMetaType::QVariantList) ThrowDamaged(path);
    rows.append(row.toList());
  });
  return rows;
}

void TEngineDatabase::AppendRow(const QString& table, const QVariantList& values) {
  ReadTable(table);
  TStore store(TablePath(table), false);
  // pos is left out, so SQLite gives the row one more than the highest pos; Rows sorts by it and
  // returns the rows in the order they were added.
  store.Run("INSERT INTO engine_rows(data) VALUES (?)", {Pack(values)});
}

void TEngineDatabase::DeleteRows(const QString& table) {
  ReadTable(table);
  TStore store(TablePath(table), false);
  store.Exec("DELETE FROM engine_rows");
}

QList<TEngineRecord> TEngineDatabase::SystemRows(const QString& name) const {
  if (!m_dialect.systemTables || !kSystemTables.contains(name, Qt::CaseInsensitive))
    throw EDatabaseError(Tr("The table \"%1\" does not exist.").arg(name));
  QList<TEngineRecord> rows;
  const QString path = m_folder + QLatin1StringView(kCatalogueFile);
  // AddSystemRow makes the catalogue file on first use, so its absence means that nothing was
  // added yet.
  if (!QFileInfo(path).isFile()) return rows;
  TStore store(path, false);
  // AddSystemRow stores the name in lower case too, so "#Views" finds what was added as "#views".
  store.Run("SELECT data FROM system_rows WHERE tablename = ? ORDER BY pos", {name.toLower()},
            [&](sqlite3_stmt* s) {
              const QVariant record = Unpack(TStore::Blob(s, 0), path);
              if (record.typeId() != QMetaType::QVariantMap) ThrowDamaged(path);
              rows.append(record.toMap());
            });
  return rows;
}

void TEngineDatabase::AddSystemRow(const QString& name, const TEngineRecord& record) {
  if (!m_dialect.systemTables || !kSystemTables.contains(name, Qt::CaseInsensitive))
    throw EDatabaseError(Tr("The table \"%1\" does not exist.").arg(name));
  if (!QDir().mkpath(m_folder))
    throw EDatabaseError(Tr("Unable to create directory \"%1\".").arg(QDir::toNativeSeparators(m_folder)));
  TStore store(m_folder + QLatin1StringView(kCatalogueFile), true);
  store.Exec("CREATE TABLE IF NOT EXISTS system_rows(pos INTEGER PRIMARY KEY, tablename TEXT, data BLOB)");
  store.Run("INSERT INTO system_rows(tablename, data) VALUES (?, ?)", {name.toLower(), Pack(QVariant(record))});
}
