#include "zJetSchemaRowsets.h"

#include "zChildProcess.h"
#include "zExceptions.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>


// glib first: mdbtools.h includes it inside extern "C", where its C++
// templates do not compile.
#include <glib.h>
#include <mdbtools.h>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("JetSchemaRowsets", text); }

QString FromMdb(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// Access's own objects: flagged as system objects, named MSys... (Access 2007
// and later add MSysNavPane... tables without the flag), or named "~..."
// (temporary objects and the hidden queries of forms and reports).
bool IsSystemObject(const MdbCatalogEntry& entry) {
  const QString name = FromMdb(entry.object_name);
  return mdb_is_system_table(const_cast<MdbCatalogEntry*>(&entry)) ||
         name.startsWith(QLatin1StringView("MSys"), Qt::CaseInsensitive) || name.startsWith(u'~');
}

QString Property(const char* value) { return value ? QString::fromUtf8(value) : QString(); }

bool PropertyIsTrue(const char* value) {
  const QString text = Property(value).trimmed();
  return text.compare(u"yes", Qt::CaseInsensitive) == 0 || text.compare(u"true", Qt::CaseInsensitive) == 0 ||
         text == u"1" || text == u"-1";
}

// The ADO code, length and flags of a Jet column. Jet 4 keeps text lengths
// in bytes of UCS-2; ADO counts characters.
void SetColumnType(TJetColumnRow& row, const MdbColumn& column, bool jet4) {
  using namespace JetColumnFlag;
  unsigned flags = MayDefer | WriteUnknown;
  bool fixed = true;
  switch (column.col_type) {
    case MDB_BOOL:
      // A Yes/No column is a bit of the row's null mask: never null.
      row.dataType = JetAdoType::Boolean;
      row.nullable = false;
      break;
    case MDB_BYTE: row.dataType = JetAdoType::UnsignedTinyInt; break;
    case MDB_INT: row.dataType = JetAdoType::SmallInt; break;
    case MDB_LONGINT: row.dataType = JetAdoType::Integer; break;
    case MDB_MONEY: row.dataType = JetAdoType::Currency; break;
    case MDB_FLOAT: row.dataType = JetAdoType::Single; break;
    case MDB_DOUBLE: row.dataType = JetAdoType::Double; break;
    case MDB_DATETIME: row.dataType = JetAdoType::Date; break;
    case MDB_REPID:
      row.dataType = JetAdoType::Guid;
      // Jet 3 files give this bit for columns of every type: it means a
      // generated GUID only on a replication ID.
      row.generatedGuid = column.is_uuid_auto != 0;
      break;
    case MDB_NUMERIC:
      row.dataType = JetAdoType::Numeric;
      // libmdb has the two the other way round: col_scale holds the
      // precision, col_prec the scale.
      row.numericPrecision = column.col_scale;
      row.numericScale = column.col_prec;
      break;
    case MDB_BINARY:
      row.dataType = JetAdoType::Binary;
      row.maxLength = column.col_size;
      fixed = false;
      break;
    case MDB_TEXT:
      row.dataType = JetAdoType::WChar;
      row.maxLength = jet4 ? column.col_size / 2 : column.col_size;
      fixed = false;
      break;
    case MDB_OLE:
      row.dataType = JetAdoType::Binary;
      flags |= IsLong;
      fixed = false;
      break;
    case MDB_MEMO:
      row.dataType = JetAdoType::WChar;
      flags |= IsLong;
      fixed = false;
      break;
    default: row.dataType = JetAdoType::UserDefined; break;
  }
  if (fixed) flags |= IsFixedLength;
  // An AutoNumber is never null, yet the Jet provider flags it as one that
  // may be (90 in all); a Required column has neither null flag.
  const bool autoNumber = column.is_long_auto != 0 && column.col_type == MDB_LONGINT;
  if (autoNumber) {
    row.nullable = false;
    flags |= MaybeNull;
  } else if (row.nullable) {
    flags |= MaybeNull | IsNullable;
  }
  row.flags = flags;
}

// The values of one row of a table read through bound columns.
class TBoundRow {
public:
  TBoundRow(MdbTableDef* table, const QStringList& columns, size_t bindSize)
      : m_buffers(columns.size(), std::vector<char>(bindSize + 1, '\0')), m_lengths(columns.size(), 0) {
    for (qsizetype i = 0; i < columns.size(); ++i) {
      QByteArray name = columns.at(i).toUtf8();
      m_bound.push_back(mdb_bind_column_by_name(table, name.data(), m_buffers[i].data(), &m_lengths[i]) >= 0);
    }
  }
  bool Bound(int i) const { return m_bound[i]; }
  QString Text(int i) const {
    if (!m_bound[i] || m_lengths[i] <= 0) return {};
    return QString::fromUtf8(m_buffers[i].data(), std::min<qsizetype>(m_lengths[i], qsizetype(m_buffers[i].size() - 1)));
  }
  qint64 Integer(int i) const { return Text(i).trimmed().toLongLong(); }

private:
  std::vector<std::vector<char>> m_buffers;
  std::vector<int> m_lengths;
  std::vector<bool> m_bound;
};

// A libmdb table definition, freed on scope exit.
struct TMdbTable {
  explicit TMdbTable(MdbTableDef* table) : table(table) {}
  ~TMdbTable() {
    if (table) mdb_free_tabledef(table);
  }
  TMdbTable(const TMdbTable&) = delete;
  TMdbTable& operator=(const TMdbTable&) = delete;
  MdbTableDef* table;
};

}  // namespace

TJetSchemaRowsets::~TJetSchemaRowsets() = default;

// The rows cross from the reading process as a data stream. Beside the rows
// (not in an unnamed namespace), where the stream's list operators find them.
static QDataStream& operator<<(QDataStream& out, const TJetTableRow& row) {
  return out << row.name << row.type << row.description;
}
static QDataStream& operator>>(QDataStream& in, TJetTableRow& row) { return in >> row.name >> row.type >> row.description; }
static QDataStream& operator<<(QDataStream& out, const TJetColumnRow& row) {
  return out << row.table << row.name << row.ordinal << row.dataType << row.flags << row.maxLength
             << row.numericPrecision << row.numericScale << row.nullable << row.hasDefault << row.defaultValue
             << row.description << row.allowZeroLength << row.generatedGuid;
}
static QDataStream& operator>>(QDataStream& in, TJetColumnRow& row) {
  return in >> row.table >> row.name >> row.ordinal >> row.dataType >> row.flags >> row.maxLength >>
         row.numericPrecision >> row.numericScale >> row.nullable >> row.hasDefault >> row.defaultValue >>
         row.description >> row.allowZeroLength >> row.generatedGuid;
}
static QDataStream& operator<<(QDataStream& out, const TJetCheckRow& row) { return out << row.name << row.clause; }
static QDataStream& operator>>(QDataStream& in, TJetCheckRow& row) { return in >> row.name >> row.clause; }
static QDataStream& operator<<(QDataStream& out, const TJetIndexRow& row) {
  return out << row.table << row.index << row.primaryKey << row.unique << row.ignoreNulls << row.required
             << row.column << row.ordinal << row.descending;
}
static QDataStream& operator>>(QDataStream& in, TJetIndexRow& row) {
  return in >> row.table >> row.index >> row.primaryKey >> row.unique >> row.ignoreNulls >> row.required >>
         row.column >> row.ordinal >> row.descending;
}
static QDataStream& operator<<(QDataStream& out, const TJetForeignKeyRow& row) {
  return out << row.name << row.parentTable << row.parentColumn << row.childTable << row.childColumn << row.ordinal
             << row.updateRule << row.deleteRule << row.enforced;
}
static QDataStream& operator>>(QDataStream& in, TJetForeignKeyRow& row) {
  return in >> row.name >> row.parentTable >> row.parentColumn >> row.childTable >> row.childColumn >>
         row.ordinal >> row.updateRule >> row.deleteRule >> row.enforced;
}

namespace {

// Everything the rowsets of one file hold.
struct TMdbSchema {
  int jetVersion = 3;
  QList<TJetTableRow> tables;
  QHash<QString, QList<TJetColumnRow>> columns;
  QList<TJetCheckRow> checks;
  QHash<QString, QList<TJetIndexRow>> indexes;
  QList<TJetForeignKeyRow> foreignKeys;
  // Why the details or the relationships could not be read; empty when they were.
  QString detailsFailure, keysFailure;
};

QDataStream& operator<<(QDataStream& out, const TMdbSchema& schema) {
  return out << schema.jetVersion << schema.tables << schema.columns << schema.checks << schema.indexes
             << schema.foreignKeys << schema.detailsFailure << schema.keysFailure;
}
QDataStream& operator>>(QDataStream& in, TMdbSchema& schema) {
  return in >> schema.jetVersion >> schema.tables >> schema.columns >> schema.checks >> schema.indexes >>
         schema.foreignKeys >> schema.detailsFailure >> schema.keysFailure;
}

// A libmdb handle, closed on scope exit.
struct TMdbHandle {
  explicit TMdbHandle(MdbHandle* mdb) : mdb(mdb) {}
  ~TMdbHandle() {
    if (mdb) mdb_close(mdb);
  }
  TMdbHandle(const TMdbHandle&) = delete;
  TMdbHandle& operator=(const TMdbHandle&) = delete;
  MdbHandle* mdb;
};

QList<TJetTableRow> ReadTableList(MdbHandle* mdb) {
  QList<TJetTableRow> tables;
  for (guint i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    TJetTableRow row;
    row.name = FromMdb(entry->object_name);
    switch (entry->object_type) {
      case MDB_TABLE: row.type = IsSystemObject(*entry) ? QStringLiteral("SYSTEM TABLE") : QStringLiteral("TABLE"); break;
      case MDB_LINKED_TABLE: row.type = QStringLiteral("LINK"); break;
      case MDB_QUERY:
        if (IsSystemObject(*entry)) continue;
        row.type = QStringLiteral("VIEW");
        break;
      default: continue;
    }
    tables.append(row);
  }
  return tables;
}

// The columns, validation rules and indexes of every user table, and the
// tables' descriptions. Throws EDatabaseError.
void ReadTableDetails(MdbHandle* mdb, const QString& fileName, TMdbSchema& s) {
  const bool jet4 = s.jetVersion == 4;
  QHash<QString, MdbCatalogEntry*> entries;
  for (guint i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (entry->object_type == MDB_TABLE) entries.insert(FromMdb(entry->object_name), entry);
  }
  for (TJetTableRow& tableRow : s.tables) {
    if (tableRow.type != u"TABLE") continue;
    MdbCatalogEntry* entry = entries.value(tableRow.name);
    if (!entry) continue;
    const TMdbTable table(mdb_read_table(entry));
    if (!table.table || !mdb_read_columns(table.table))
      throw EDatabaseError(Tr("The table \"%1\" of the Access database file \"%2\" cannot be read.")
                               .arg(tableRow.name, fileName));
    const QString name = tableRow.name;
    tableRow.description = Property(mdb_table_get_prop(table.table, "Description"));
    const QString tableRule = Property(mdb_table_get_prop(table.table, "ValidationRule"));
    if (!tableRule.isEmpty())
      s.checks.append(TJetCheckRow{u'[' + name + QStringLiteral("].ValidationRule"), tableRule});

    QList<TJetColumnRow>& columns = s.columns[name];
    for (guint c = 0; c < table.table->num_cols && c < table.table->columns->len; ++c) {
      const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table.table->columns, c));
      TJetColumnRow row;
      row.table = name;
      row.name = FromMdb(column->name);
      row.ordinal = static_cast<int>(c) + 1;
      row.nullable = !PropertyIsTrue(mdb_col_get_prop(column, "Required"));
      SetColumnType(row, *column, jet4);
      const char* defaultValue = mdb_col_get_prop(column, "DefaultValue");
      row.hasDefault = defaultValue != nullptr;
      row.defaultValue = Property(defaultValue);
      row.description = Property(mdb_col_get_prop(column, "Description"));
      row.allowZeroLength = PropertyIsTrue(mdb_col_get_prop(column, "AllowZeroLength"));
      columns.append(row);
      const QString rule = Property(mdb_col_get_prop(column, "ValidationRule"));
      if (!rule.isEmpty())
        s.checks.append(
            TJetCheckRow{u'[' + name + QStringLiteral("].[") + row.name + QStringLiteral("].ValidationRule"), rule});
    }

    QList<TJetIndexRow>& indexes = s.indexes[name];
    // libmdb answers null whether or not it read them: the table says.
    mdb_read_indices(table.table);
    if (!table.table->indices) continue;
    for (guint x = 0; x < table.table->num_idxs && x < table.table->indices->len; ++x) {
      const auto* index = static_cast<MdbIndex*>(g_ptr_array_index(table.table->indices, x));
      // Type 2 is the index a relationship keeps for itself; the relationship
      // stands for it.
      if (index->index_type == 2) continue;
      TJetIndexRow row;
      row.table = name;
      row.index = FromMdb(index->name);
      row.primaryKey = index->index_type == 1;
      row.unique = (index->flags & MDB_IDX_UNIQUE) != 0;
      row.ignoreNulls = (index->flags & MDB_IDX_IGNORENULLS) != 0;
      row.required = (index->flags & MDB_IDX_REQUIRED) != 0;
      bool anyColumn = false;
      for (unsigned k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
        const int columnIndex = index->key_col_num[k] - 1;
        if (columnIndex < 0 || columnIndex >= static_cast<int>(table.table->columns->len)) continue;
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table.table->columns, columnIndex));
        row.column = FromMdb(column->name);
        row.ordinal = static_cast<int>(k) + 1;
        row.descending = index->key_col_order[k] == MDB_DESC;
        indexes.append(row);
        anyColumn = true;
      }
      // libmdb cannot map some logical indexes of a Jet 4 file to their
      // columns: the index is still there, without a column.
      if (!anyColumn) {
        row.column.clear();
        row.ordinal = 0;
        indexes.append(row);
      }
    }
  }
}

// The rows of MSysRelationships. Throws EDatabaseError.
void ReadForeignKeys(MdbHandle* mdb, const QString& fileName, TMdbSchema& s) {
  {
    MdbCatalogEntry* entry = nullptr;
    for (guint i = 0; i < mdb->num_catalog && !entry; ++i) {
      auto* candidate = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
      if (candidate->object_type == MDB_TABLE && FromMdb(candidate->object_name) == u"MSysRelationships")
        entry = candidate;
    }
    // A database that never had a relationship may lack the table.
    if (!entry) return;
    const TMdbTable table(mdb_read_table(entry));
    if (!table.table || !mdb_read_columns(table.table))
      throw EDatabaseError(
          Tr("The relationships of the Access database file \"%1\" cannot be read.").arg(fileName));
    enum { Name, Flags, Ordinal, Child, ChildColumn, Parent, ParentColumn };
    const TBoundRow row(table.table,
                        {QStringLiteral("szRelationship"), QStringLiteral("grbit"), QStringLiteral("icolumn"),
                         QStringLiteral("szObject"), QStringLiteral("szColumn"), QStringLiteral("szReferencedObject"),
                         QStringLiteral("szReferencedColumn")},
                        mdb->bind_size);
    for (int i = Name; i <= ParentColumn; ++i)
      if (!row.Bound(i))
        throw EDatabaseError(
            Tr("The relationships table of the Access database file \"%1\" lacks a column.").arg(fileName));
    mdb_rewind_table(table.table);
    while (mdb_fetch_row(table.table)) {
      // The relationship flags as Access documents them: 2 not enforced,
      // 0x100 cascading updates, 0x1000 cascading deletes.
      const qint64 flags = row.Integer(Flags);
      TJetForeignKeyRow key;
      key.name = row.Text(Name);
      key.childTable = row.Text(Child);
      key.childColumn = row.Text(ChildColumn);
      key.parentTable = row.Text(Parent);
      key.parentColumn = row.Text(ParentColumn);
      key.ordinal = static_cast<int>(row.Integer(Ordinal)) + 1;
      key.enforced = (flags & 0x2) == 0;
      key.updateRule = (flags & 0x100) ? QStringLiteral("CASCADE") : QStringLiteral("NO ACTION");
      key.deleteRule = (flags & 0x1000) ? QStringLiteral("CASCADE") : QStringLiteral("NO ACTION");
      s.foreignKeys.append(key);
    }
    // The rows of one relationship, in column order.
    std::stable_sort(s.foreignKeys.begin(), s.foreignKeys.end(),
                     [](const TJetForeignKeyRow& a, const TJetForeignKeyRow& b) {
                       return a.name != b.name ? a.name < b.name : a.ordinal < b.ordinal;
                     });
  }
}

// The schema of the file, read by libmdb in this process: what the reading
// process runs. Throws EDatabaseError when the file's catalogue cannot be read.
TMdbSchema ReadSchema(const QString& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  const TMdbHandle handle(mdb_open(path.constData(), MDB_NOFLAGS));
  if (!handle.mdb) throw EDatabaseError(Tr("The Access database file \"%1\" cannot be opened.").arg(fileName));
  if (!mdb_read_catalog(handle.mdb, MDB_ANY))
    throw EDatabaseError(Tr("The catalogue of the Access database file \"%1\" cannot be read.").arg(fileName));
  TMdbSchema schema;
  schema.jetVersion = handle.mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4;
  schema.tables = ReadTableList(handle.mdb);
  try {
    ReadTableDetails(handle.mdb, fileName, schema);
  } catch (const EDatabaseError& error) {
    schema.detailsFailure = error.Message();
  }
  try {
    ReadForeignKeys(handle.mdb, fileName, schema);
  } catch (const EDatabaseError& error) {
    schema.keysFailure = error.Message();
  }
  return schema;
}

// ReadSchema in a process of its own: libmdb trusts what it reads, and a
// damaged file can crash it, keep it going round for ever or make it print
// without end.
TMdbSchema ReadSchemaApart(const QString& fileName, const TChildRunLimits& limits, TChildOutput& output) {
  const QByteArray answer = RunFileReader(Tr("the Access database file \"%1\"").arg(fileName), kAccessSchemaJob,
                                          DataStreamBytes(fileName), limits, &output);
  QDataStream in(answer);
  TMdbSchema schema;
  in >> schema;
  if (in.status() != QDataStream::Ok)
    throw EDatabaseError(Tr("The Access database file \"%1\" is damaged and cannot be read.").arg(fileName));
  return schema;
}

}  // namespace

QByteArray ReadAccessSchemaJob(QDataStream& request) {
  QString fileName;
  request >> fileName;
  return DataStreamBytes(ReadSchema(fileName));
}

struct TMdbSchemaRowsets::TState {
  TMdbSchema schema;
};

TMdbSchemaRowsets::TMdbSchemaRowsets(std::unique_ptr<TState> state) : m_state(std::move(state)) {}

TMdbSchemaRowsets::~TMdbSchemaRowsets() = default;

int TMdbSchemaRowsets::JetVersion() const { return m_state->schema.jetVersion; }

std::unique_ptr<TMdbSchemaRowsets> TMdbSchemaRowsets::Open(const QString& fileName, int timeoutMs,
                                                           const TKORWaitEvent& keepGoing,
                                                           QStringList* readerMessages) {
  const QFileInfo info(fileName);
  if (!info.exists()) throw EDatabaseError(Tr("The Access database file \"%1\" does not exist.").arg(fileName));
  if (!info.isFile()) throw EDatabaseError(Tr("\"%1\" is not an Access database file.").arg(fileName));
  if (info.size() > kMaxFileSize)
    throw EDatabaseError(Tr("The file \"%1\" is larger than an Access database can be (2 GB).").arg(fileName));
  // The header tells a Jet file and its version before libmdb reads a page.
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EDatabaseError(Tr("The file \"%1\" cannot be read: %2").arg(fileName, file.errorString()));
  const QByteArray header = file.read(0x800);
  file.close();
  static const QByteArray jetMark = QByteArrayLiteral("\x00\x01\x00\x00Standard Jet DB");
  static const QByteArray aceMark = QByteArrayLiteral("\x00\x01\x00\x00Standard ACE DB");
  if (header.startsWith(aceMark))
    throw EDatabaseError(Tr("\"%1\" is an Access 2007 or later database (.accdb); only Access 97, 2000 and "
                            "2002-2003 files (.mdb) can be read.")
                             .arg(fileName));
  if (header.size() < 0x800 || !header.startsWith(jetMark))
    throw EDatabaseError(Tr("\"%1\" is not an Access database file.").arg(fileName));
  const char version = header.at(0x14);
  if (version != MDB_VER_JET3 && version != MDB_VER_JET4)
    throw EDatabaseError(Tr("\"%1\" is of an Access version that cannot be read.").arg(fileName));

  auto state = std::make_unique<TState>();
  TChildOutput output;
  const TChildRunLimits limits{timeoutMs < 0 ? FileReadTimeoutMs(info.size()) : timeoutMs, keepGoing};
  try {
    state->schema = ReadSchemaApart(fileName, limits, output);
  } catch (...) {
    if (readerMessages) *readerMessages = output.Summary();
    throw;
  }
  if (readerMessages) *readerMessages = output.Summary();
  return std::unique_ptr<TMdbSchemaRowsets>(new TMdbSchemaRowsets(std::move(state)));
}

const QList<TJetTableRow>& TMdbSchemaRowsets::Tables() { return m_state->schema.tables; }

const QHash<QString, QList<TJetColumnRow>>& TMdbSchemaRowsets::Columns() {
  if (!m_state->schema.detailsFailure.isEmpty()) throw EDatabaseError(m_state->schema.detailsFailure);
  return m_state->schema.columns;
}

const QList<TJetCheckRow>& TMdbSchemaRowsets::CheckConstraints() {
  Columns();
  return m_state->schema.checks;
}

const QHash<QString, QList<TJetIndexRow>>& TMdbSchemaRowsets::Indexes() {
  Columns();
  return m_state->schema.indexes;
}

const QList<TJetForeignKeyRow>& TMdbSchemaRowsets::ForeignKeys() {
  if (!m_state->schema.keysFailure.isEmpty()) throw EDatabaseError(m_state->schema.keysFailure);
  return m_state->schema.foreignKeys;
}
