/*
 * Reads the schema of an Oracle user from the USER_ data-dictionary views and builds a data
 * dictionary of tables, sequences, relationships, triggers, procedures and views from it.
 * TCatalogue reads whole views and keeps their rows in hashes and lists, and the import methods
 * look up what they need there instead of querying per object. Relationships and triggers attach
 * to entities that the dictionary already holds, so the tables have to be imported before them.
 * Connect drops the kept rows, so what a later import sees belongs to the new session. The import
 * methods catch EKORError at several levels and log it, so one bad column, key or object does not
 * end the run.
 */
#include "zOracleConnection.h"

#include "zAttribute.h"
#include "zCatalogueImport.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zRestructure.h"
#include "zSequence.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTrigger.h"
#include "zView.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>

#include <cmath>
#include <limits>
#include <optional>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("OracleConnection", text); }

const QString kCRLF = QStringLiteral("\r\n");

// The statements run on Oracle and on the SQLite stand-in alike: plain
// SELECTs of the views' own columns, with every value they filter on bound.
// Each view is read once for the whole run.
const char kTablesSql[] = "SELECT TABLE_NAME FROM USER_TABLES";
// The USER_ views hold the user's own objects only: ALL_TAB_COMMENTS and
// ALL_COL_COMMENTS also hold other schemas' tables of the same names.
const char kTableCommentsSql[] = "SELECT TABLE_NAME, COMMENTS FROM USER_TAB_COMMENTS WHERE COMMENTS IS NOT NULL";
// The rows are read by position, so the order of the columns here must match the indexes in
// Columns(). COLUMN_ID gives the order in which the table declares its columns, and the import
// adds the attributes in that order.
const char kColumnsSql[] =
    "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, DATA_DEFAULT,"
    " CHAR_LENGTH FROM USER_TAB_COLUMNS ORDER BY TABLE_NAME, COLUMN_ID";
const char kColumnCommentsSql[] =
    "SELECT TABLE_NAME, COLUMN_NAME, COMMENTS FROM USER_COL_COMMENTS WHERE COMMENTS IS NOT NULL";
// The one placeholder takes the index type to leave out. The names come sorted, so the indexes of
// a table are imported in the same order on each run.
const char kIndexesSql[] =
    "SELECT TABLE_NAME, INDEX_NAME, INDEX_TYPE, UNIQUENESS FROM USER_INDEXES WHERE INDEX_TYPE <> ?"
    " ORDER BY TABLE_NAME, INDEX_NAME";
const char kIndexColumnsSql[] =
    "SELECT INDEX_NAME, COLUMN_NAME FROM USER_IND_COLUMNS ORDER BY INDEX_NAME, COLUMN_POSITION";
// The two placeholders take the constraint types to read. DELETE_RULE and the R_ columns have a
// value for foreign keys only and are empty for a primary key.
const char kConstraintsSql[] =
    "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, OWNER, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE"
    " FROM USER_CONSTRAINTS WHERE CONSTRAINT_TYPE = ? OR CONSTRAINT_TYPE = ? ORDER BY TABLE_NAME, CONSTRAINT_NAME";
// The order by POSITION matters: the columns are appended as they arrive, and a foreign key's
// columns are later paired with the parent key's by their place in the list.
const char kConstraintColumnsSql[] =
    "SELECT CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME FROM USER_CONS_COLUMNS ORDER BY CONSTRAINT_NAME, POSITION";
const char kSequencesSql[] =
    "SELECT SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER"
    " FROM USER_SEQUENCES ORDER BY SEQUENCE_NAME";
const char kTriggersSql[] = "SELECT TRIGGER_NAME, TABLE_NAME FROM USER_TRIGGERS ORDER BY TRIGGER_NAME";
const char kObjectsSql[] =
    "SELECT OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_TYPE = ? OR OBJECT_TYPE = ? ORDER BY OBJECT_NAME";
// LINE must be the last sort key, because Sources() joins the text of an object simply by
// appending the rows as they come.
const char kSourceSql[] =
    "SELECT NAME, TYPE, TEXT FROM USER_SOURCE WHERE TYPE = ? OR TYPE = ? OR TYPE = ? ORDER BY NAME, TYPE, LINE";
const char kViewsSql[] = "SELECT VIEW_NAME, TEXT FROM USER_VIEWS ORDER BY VIEW_NAME";



// A catalogue number as a 64-bit integer: Oracle's NUMBER may be written with
// a fraction or an exponent, and may not fit.
std::optional<qint64> ReadInt64(const QString& text) {
  // The integer reading comes first because a double holds only about 15 to 17 digits: a value
  // such as 9007199254740993 would change on the way through it.
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  if (ok) return value;
  const double number = text.trimmed().toDouble(&ok);
  // The bounds lie just inside the 64-bit range (about 9.223e18), so the cast cannot overflow.
  // "1.5E3" gives 1500 and "12.7" gives 12, as the cast cuts the fraction off. An empty text or a
  // number of 28 digits gives no value.
  if (ok && std::isfinite(number) && number > -9.2e18 && number < 9.2e18) return static_cast<qint64>(number);
  return std::nullopt;
}

// The same reading narrowed to an int: a value outside the range gives nothing instead of
// wrapping, so 2147483648 has no result while 2147483647 has one.
std::optional<int> ReadInt(const QString& text) {
  const std::optional<qint64> value = ReadInt64(text);
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace

// ---- Catalogue ----------------------------------------------------------------------------

// The rows of the data-dictionary views, each view read once when first
// needed. A view that cannot be read gives its failure again on each later
// call, without a new query.
struct TOracleConnection::TCatalogue {
  // Numbers stay as text here and are parsed where they are used. hasDefault is kept beside
  // dataDefault because a text alone cannot tell a column without a default from one whose default
  // reads as empty.
  struct TColumnRow {
    QString name, dataType, dataLength, dataPrecision, dataScale, nullable, dataDefault, charLength;
    bool hasDefault = false;
  };
  struct TIndexRow {
    QString name, type, uniqueness;
  };
  // Holds both kinds of key. The referenced fields name the parent's constraint and not its table,
  // so the table has to be looked up in ConstraintColumns().
  struct TConstraintRow {
    QString name, type, table, owner, referencedOwner, referencedName, deleteRule;
  };
  // The table is kept with the columns because a foreign key knows its parent only by constraint
  // name; this entry turns that name into a table and its columns.
  struct TConstraintColumns {
    QString table;
    QStringList columns;
  };
  struct TSequenceRow {
    QString name, minValue, maxValue, incrementBy, cycleFlag, orderFlag, cacheSize, lastNumber;
  };

  template <class T>
  using TView = TCatalogueView<T>;

  explicit TCatalogue(const QSqlDatabase& database) : m_database(database) {}

  // The number of statements started, failed ones included, since Read counts before it runs the
  // query.
  int QueryCount() const { return m_queries; }

  const QStringList& Tables() {
    return m_tables.Get([this](QStringList& result) {
      Read(kTablesSql, {}, [&result](const TCatalogueRow& row) {
        const QString name = row.Text(0);
        // A dropped table stays in the recycle bin under a name of its own.
        if (!name.startsWith(u"BIN$")) result.append(name);
      });
    });
  }
  // Table -> comment.
  const QHash<QString, QString>& TableComments() {
    return m_tableComments.Get([this](QHash<QString, QString>& result) {
      Read(kTableCommentsSql, {}, [&result](const TCatalogueRow& row) { result.insert(row.Text(0), row.RawText(1)); });
    });
  }
  // Table -> its columns in order.
  const QHash<QString, QList<TColumnRow>>& Columns() {
    return m_columns.Get([this](QHash<QString, QList<TColumnRow>>& result) {
      Read(kColumnsSql, {}, [&result](const TCatalogueRow& row) {
        // The fields are filled by position in the order TColumnRow declares them; a field added
        // to the struct or to the SELECT has to be added at the same place in all three.
        result[row.Text(0)].append(TColumnRow{row.Text(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5),
                                              row.Text(6), row.RawText(7), row.Text(8), !row.IsNull(7)});
      });
    });
  }
  // Table "\n" column -> comment.
  const QHash<QString, QString>& ColumnComments() {
    return m_columnComments.Get([this](QHash<QString, QString>& result) {
      Read(kColumnCommentsSql, {}, [&result](const TCatalogueRow& row) {
        // The line break separates the two names so that different pairs cannot run together:
        // without it table "AB" with column "C" and table "A" with column "BC" would share the key
        // "ABC". ImportColumns builds the same key to look a comment up.
        result.insert(row.Text(0) % u'\n' % row.Text(1), row.RawText(2));
      });
    });
  }
  // Table -> its indexes; the indexes of LOB columns are the database's own.
  const QHash<QString, QList<TIndexRow>>& Indexes() {
    return m_indexes.Get([this](QHash<QString, QList<TIndexRow>>& result) {
      Read(kIndexesSql, {QStringLiteral("LOB")}, [&result](const TCatalogueRow& row) {
        result[row.Text(0)].append(TIndexRow{row.Text(1), row.Text(2), row.Text(3)});
      });
    });
  }
  // Index -> its columns in order.
  const QHash<QString, QStringList>& IndexColumns() {
    return m_indexColumns.Get([this](QHash<QString, QStringList>& result) {
      // The key is the index name alone, which is enough because index names are unique within an
      // Oracle schema.
      Read(kIndexColumnsSql, {}, [&result](const TCatalogueRow& row) { result[row.Text(0)].append(row.Text(1)); });
    });
  }
  // The primary and foreign keys.
  const QList<TConstraintRow>& Constraints() {
    return m_constraints.Get([this](QList<TConstraintRow>& result) {
      Read(kConstraintsSql, {QStringLiteral("P"), QStringLiteral("R")}, [&result](const TCatalogueRow& row) {
        result.append(TConstraintRow{row.Text(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5),
                                     row.Text(6)});
      });
    });
  }
  // Constraint -> its table and columns in order.
  const QHash<QString, TConstraintColumns>& ConstraintColumns() {
    return m_constraintColumns.Get([this](QHash<QString, TConstraintColumns>& result) {
      Read(kConstraintColumnsSql, {}, [&result](const TCatalogueRow& row) {
        // The first row of a constraint creates its entry and the later ones extend it. Each row
        // writes the same table name again, which changes nothing.
        TConstraintColumns& entry = result[row.Text(0)];
        entry.table = row.Text(1);
        entry.columns.append(row.Text(2));
      });
    });
  }
  const QList<TSequenceRow>& Sequences() {
    return m_sequences.Get([this](QList<TSequenceRow>& result) {
      Read(kSequencesSql, {}, [&result](const TCatalogueRow& row) {
        result.append(TSequenceRow{row.Text(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5),
                                   row.Text(6), row.Text(7)});
      });
    });
  }
  // (trigger, table).
  const QList<QPair<QString, QString>>& Triggers() {
    return m_triggers.Get([this](QList<QPair<QString, QString>>& result) {
      Read(kTriggersSql, {}, [&result](const TCatalogueRow& row) { result.append({row.Text(0), row.Text(1)}); });
    });
  }
  // (name, PROCEDURE or FUNCTION).
  const QList<QPair<QString, QString>>& Routines() {
    return m_routines.Get([this](QList<QPair<QString, QString>>& result) {
      Read(kObjectsSql, {QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION")},
           [&result](const TCatalogueRow& row) { result.append({row.Text(0), row.Text(1)}); });
    });
  }
  // Type "\n" name -> the source text, its lines joined as stored.
  const QHash<QString, QString>& Sources() {
    return m_sources.Get([this](QHash<QString, QString>& result) {
      // Each row is one line of source and is appended raw, with the line end it was stored with.
      // The type is part of the key because a trigger may have the same name as a procedure in
      // Oracle.
      Read(kSourceSql, {QStringLiteral("TRIGGER"), QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION")},
           [&result](const TCatalogueRow& row) { result[row.Text(1) % u'\n' % row.Text(0)].append(row.RawText(2)); });
    });
  }
  // (view, text).
  const QList<QPair<QString, QString>>& Views() {
    return m_views.Get([this](QList<QPair<QString, QString>>& result) {
      Read(kViewsSql, {}, [&result](const TCatalogueRow& row) { result.append({row.Text(0), row.RawText(1)}); });
    });
  }

private:
  // The one place where the catalogue starts a query. The values are bound to the statement's
  // placeholders in order, so their number must match the question marks in it.
  void Read(const char* statement, const QVariantList& values,
            const std::function<void(const TCatalogueRow&)>& handleRow) {
    ++m_queries;
    ForEachCatalogueRow(m_database, QLatin1StringView(statement), values, handleRow);
  }

  // A QSqlDatabase is a handle that shares the connection with its copies, so this one must be
  // gone before the connection is removed; the destructor of TOracleConnection sees to that.
  QSqlDatabase m_database;
  int m_queries = 0;
  TView<QStringList> m_tables;
  TView<QHash<QString, QString>> m_tableComments;
  TView<QHash<QString, QList<TColumnRow>>> m_columns;
  TView<QHash<QString, QString>> m_columnComments;
  TView<QHash<QString, QList<TIndexRow>>> m_indexes;
  TView<QHash<QString, QStringList>> m_indexColumns;
  TView<QList<TConstraintRow>> m_constraints;
  TView<QHash<QString, TConstraintColumns>> m_constraintColumns;
  TView<QList<TSequenceRow>> m_sequences;
  TView<QList<QPair<QString, QString>>> m_triggers;
  TView<QList<QPair<QString, QString>>> m_routines;
  TView<QHash<QString, QString>> m_sources;
  TView<QList<QPair<QString, QString>>> m_views;
};

// Makes the catalogue on first use and again after Connect has dropped it. References taken from
// it, to its rows as well, end with the next Connect.
TOracleConnection::TCatalogue& TOracleConnection::Catalogue() {
  if (!m_catalogue) m_catalogue = std::make_unique<TCatalogue>(m_database);
  return *m_catalogue;
}

// Does not create a catalogue just to ask: before the first read, and right after Connect, the
// count is 0.
int TOracleConnection::CatalogueQueryCount() const { return m_catalogue ? m_catalogue->QueryCount() : 0; }

// ---- Connection ---------------------------------------------------------------------------

namespace {

QString QtDriverName(TOracleBackend backend) {
  return backend == TOracleBackend::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QOCI");
}

}  // namespace

TOracleConnection::TOracleConnection(TOracleBackend backend) : m_backend(backend) {
  // Without the driver the connection still serves script generation; only
  // Connect needs it, and says so.
  const QString driver = QtDriverName(backend);
  // The database handle must exist before CreateQuery, which builds the query on it.
  m_database = AddCatalogueDatabase(driver, QStringLiteral("quintor-oracle-"), m_connectionName);
  SetQuery(CreateQuery());
  SetRestructure(std::make_unique<TDBRestructure>(this));
}

TOracleConnection::~TOracleConnection() {
  // Every handle on the database goes before the database itself.
  SetQuery(nullptr);
  // The catalogue holds its own copy of the database handle, so it goes before the connection is
  // released by name.
  m_catalogue.reset();
  ReleaseCatalogueDatabase(m_database, m_connectionName);
}

// Gives a text to show to the user, not a connect string. Without a host it is user@server name.
// With user SCOTT, host db1, port 1521 and database ORCL it is "SCOTT@ORCL on db1:1521:ORCL".
// Connect also uses it in its error message.
QString TOracleConnection::GetDatabaseName() {
  const TKORSettingsList& params = Params();
  const QString user = params.GetValue(QLatin1StringView(KORConnectionParam::UserName));
  const QString host = params.GetValue(QLatin1StringView(KORConnectionParam::Host)).trimmed();
  if (host.isEmpty()) return user % u'@' % params.GetValue(QLatin1StringView(KORConnectionParam::ServerName)).trimmed();
  const QString database = params.GetValue(QLatin1StringView(KORConnectionParam::DatabaseName)).trimmed();
  return user % u'@' % database % u" on " % host % u':' %
         params.GetValue(QLatin1StringView(KORConnectionParam::Port)).trimmed() % u':' % database;
}

std::unique_ptr<TDBQuery> TOracleConnection::CreateQuery() { return std::make_unique<TOracleQuery>(this, m_database); }

// Opens the database anew with the current parameters and throws EDatabaseError when the driver is
// missing or the opening fails. It may be called on an open connection, which it closes first.
void TOracleConnection::Connect() {
  if (!m_database.isValid())
    throw EDatabaseError(
        Tr("The Oracle client is missing: connecting to an Oracle database needs Qt's Oracle driver (QOCI) and "
           "Oracle's client libraries, and neither is installed."));
  const TKORSettingsList& params = Params();
  m_database.close();
  // The rows read so far belong to the previous session, perhaps to another user or database, so
  // the next import has to read them again.
  m_catalogue.reset();
  if (m_backend == TOracleBackend::SQLite) {
    m_database.setDatabaseName(params.GetValue(QLatin1StringView(KORConnectionParam::DatabaseName)));
    // A missing file is an error, not a new empty database.
    m_database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
  } else {
    const QString host = params.GetValue(QLatin1StringView(KORConnectionParam::Host)).trimmed();
    m_database.setHostName(host);
    bool isPort = false;
    const int port = params.GetValue(QLatin1StringView(KORConnectionParam::Port)).trimmed().toInt(&isPort);
    // -1 is Qt's value for "no port set" and leaves the choice to the driver. An empty text, a
    // word, 0 and a negative number all end there.
    m_database.setPort(isPort && port > 0 ? port : -1);
    // With a host the driver asks for the SID; without one the name is looked
    // up among the client's TNS names.
    m_database.setDatabaseName(
        host.isEmpty() ? params.GetValue(QLatin1StringView(KORConnectionParam::ServerName)).trimmed()
                       : params.GetValue(QLatin1StringView(KORConnectionParam::DatabaseName)).trimmed());
    // Every field in separate parts: a password with "/" or "@" stays whole.
    m_database.setUserName(params.GetValue(QLatin1StringView(KORConnectionParam::UserName)));
    m_database.setPassword(params.GetValue(QLatin1StringView(KORConnectionParam::Password)));
    // NUMBER values arrive as their text, so that a sequence's limits of 28
    // digits are not rounded.
    m_database.setNumericalPrecisionPolicy(QSql::HighPrecision);
  }
  const bool opened = m_database.open();
  // Cleared before the result is looked at, so the handle keeps the password neither after a
  // success nor after a failure. Every Connect sets it again from the parameters.
  m_database.setPassword(QString());
  if (!opened)
    throw EDatabaseError(
        Tr("Could not connect to database %1: %2").arg(GetDatabaseName(), m_database.lastError().text().trimmed()));
}

// Closes the database but keeps the catalogue, so views already read still answer from memory
// until the next Connect.
void TOracleConnection::Disconnect() { m_database.close(); }

// Case and outer blanks do not matter. NO ACTION, an empty rule and any text not known here all
// read as None.
TKORReferentialAction TOracleConnection::DeleteRuleFromText(const QString& text) {
  const QString rule = text.trimmed();
  if (rule.compare(u"CASCADE", Qt::CaseInsensitive) == 0) return TKORReferentialAction::Cascade;
  // SET NULL stays Set Null: read as no action, the key made again from the
  // model would refuse the deletes that the database lets clear the child's
  // columns.
  if (rule.compare(u"SET NULL", Qt::CaseInsensitive) == 0) return TKORReferentialAction::SetNull;
  return TKORReferentialAction::None;
}

// Turns the catalogue's figures into a type name, a length and a precision, trying the most
// telling source first: a figure within the name, then DATA_PRECISION, then the special case of
// NUMBER, then the length in characters, and last the length in bytes. The order matters, since
// DATA_LENGTH also has a value for types whose declared size stands elsewhere.
TOracleColumnType TOracleConnection::ReadColumnType(const QString& dataType, const QString& dataLength,
                                                    const QString& dataPrecision, const QString& dataScale,
                                                    const QString& charLength) {
  TOracleColumnType result;
  // TIMESTAMP(6) WITH TIME ZONE, INTERVAL DAY(2) TO SECOND(6): the catalogue
  // writes the fraction into the name, and its figures in DATA_LENGTH are
  // bytes. The first figure is the one the data-type file's template takes.
  static const QRegularExpression figure(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
  QString name = dataType.trimmed();
  const QRegularExpressionMatch match = figure.match(name);
  // TIMESTAMP(6) WITH TIME ZONE gives length "6" and the name TIMESTAMP WITH TIME ZONE. INTERVAL
  // DAY(2) TO SECOND(6) gives length "2" and INTERVAL DAY TO SECOND, because captured(1) comes
  // from the first match while remove takes out all of them.
  if (match.hasMatch()) {
    result.length = match.captured(1);
    name.remove(figure);
    result.typeName = name.simplified();
    return result;
  }
  result.typeName = name;
  const std::optional<qint64> precision = ReadInt64(dataPrecision);
  // The total number of digits becomes the length and the scale becomes the precision:
  // NUMBER(10,2) gives length "10" and precision 2. A missing scale counts as 0. A missing or zero
  // precision falls through to the cases below.
  if (precision && *precision != 0) {
    result.length = QString::number(*precision);
    result.precision = ReadInt(dataScale).value_or(0);
    return result;
  }
  if (name.compare(u"NUMBER", Qt::CaseInsensitive) == 0) {
    // NUMBER without a precision takes any; with scale 0 it is what INTEGER
    // declares. Its DATA_LENGTH is the 22 bytes of storage, no precision:
    // as a length it would make NUMBER(22), a narrower column, so none is kept.
    result.length = QStringLiteral("0");
    // A missing scale is no value and does not equal 0, so a plain NUMBER keeps its name and only
    // an explicit scale of 0 makes it INTEGER.
    if (ReadInt64(dataScale) == 0) result.typeName = QStringLiteral("INTEGER");
    return result;
  }
  // A character column's DATA_LENGTH counts bytes: NVARCHAR2(20) takes 40.
  const std::optional<qint64> characters = ReadInt64(charLength);
  // The length in characters is wanted, so NVARCHAR2(20) gives "20". Types that are not character
  // types have no positive count here and go on to the bytes.
  if (characters && *characters > 0) {
    result.length = QString::number(*characters);
    return result;
  }
  const std::optional<qint64> bytes = ReadInt64(dataLength);
  // What is left takes its size in bytes, for example RAW(16) with "16"; a length that cannot be
  // read becomes "0".
  result.length = bytes ? QString::number(*bytes) : QStringLiteral("0");
  return result;
}


void TOracleConnection::GetTableNames(QStringList& names) { names = Catalogue().Tables(); }

// ---- Tables -------------------------------------------------------------------------------

void TOracleConnection::ImportTables(TKORDataDictionary& dictionary) {
  try {
    QStringList names;
    GetTableNames(names);
    // Both sides go through FoldName, so a selected name is compared in the same folded form as
    // the catalogue's. With no table selected, nothing is imported.
    QSet<QString> selected;
    for (const QString& name : std::as_const(SelectedTables())) selected.insert(FoldName(name));
    for (const QString& name : std::as_const(names)) {
      if (!selected.contains(FoldName(name))) continue;
      auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
      // An error inside ends the rest of this table only. The entity stays in the dictionary with
      // what it received so far, and the loop goes on with the next name.
      try {
        entity->SetName(name);
        Log(MessageKind::Info, entity, Tr("Adding table \"%1\".").arg(name));
        DoObjectAdded(entity);
        // The comments have a try of their own, so that an unreadable comment view does not cost
        // the table its columns, indexes and key.
        try {
          entity->SetDescription(Catalogue().TableComments().value(name));
        } catch (const EKORError& error) {
          Log(MessageKind::Error, nullptr,
              Tr("Error while retrieving table comments for table \"%1\".").arg(name) + error.Message());
        }
        // The columns come first: the indexes and the primary key find their columns by name among
        // the entity's attributes, and would find none before this call.
        ImportColumns(*entity, dictionary.DataTypes());
        ImportIndexes(*entity);
        ImportPrimaryKey(*entity);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving table \"%1\".").arg(name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving tables.") + error.Message());
  }
}

// Adds the table's columns in catalogue order. types is only consulted for a warning; a type it
// does not hold is still set on the attribute. A failure to read the column view itself is not
// caught here and goes up to ImportTables.
void TOracleConnection::ImportColumns(TKOREntity& entity, const TSLDatatypes& types) {
  const QString table = entity.GetName();
  const QList<TCatalogue::TColumnRow> columns = Catalogue().Columns().value(table);
  // Comments are a nicety: a view that cannot be read costs them alone.
  QHash<QString, QString> comments;
  try {
    comments = Catalogue().ColumnComments();
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving column comments for table \"%1\".").arg(table) + error.Message());
  }
  for (const TCatalogue::TColumnRow& row : columns) {
    // A name the entity already has is skipped, so an existing attribute is neither doubled nor
    // overwritten.
    if (entity.Attributes().FindByName(row.name)) continue;
    auto* attribute = entity.AddChild<TKORAttribute>();
    try {
      attribute->SetName(row.name);
      Log(MessageKind::Info, attribute, Tr("Adding column \"%1.%2\".").arg(table, row.name));
      const TOracleColumnType type =
          ReadColumnType(row.dataType, row.dataLength, row.dataPrecision, row.dataScale, row.charLength);
      TKORDataType& dataType = attribute->GetDataType();
      dataType.SetTypeName(type.typeName);
      dataType.SetLength(type.length);
      dataType.SetPrecision(type.precision);
      if (types.IndexOfName(type.typeName) < 0)
        Log(MessageKind::Warning, attribute,
            Tr("Column \"%1.%2\" is of type %3, which the target's data types do not hold; it takes another type.")
                .arg(table, row.name, row.dataType));
      // NULLABLE says "N" for a column that refuses null; any other value leaves the attribute
      // nullable.
      attribute->SetNotNull(row.nullable.compare(u"N", Qt::CaseInsensitive) == 0);
      // Oracle keeps a default as it was written, an expression (SYSDATE) as
      // much as a literal.
      if (row.hasDefault) attribute->SetDefaultValue(ImportedDefaultValue(row.dataDefault));
      attribute->SetDescription(comments.value(table % u'\n' % row.name));
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving column \"%1.%2\".").arg(table, row.name) + error.Message());
    }
  }
}

// Adds the table's indexes apart from the one that belongs to the primary key. The entity's
// columns must be in place, because an index column that is not among them is reported and left
// out.
void TOracleConnection::ImportIndexes(TKOREntity& entity) {
  const QString table = entity.GetName();
  const QList<TCatalogue::TIndexRow> rows = Catalogue().Indexes().value(table);
  if (rows.isEmpty()) return;
  const QHash<QString, QStringList>& indexColumns = Catalogue().IndexColumns();
  // The index Oracle makes for the primary key carries the key's name; the
  // key makes it again, and a second one of that name would fail.
  QString primaryKey;
  try {
    // An empty primaryKey afterwards means that the table has no primary key or that the view
    // could not be read; in both cases no index is skipped below.
    for (const TCatalogue::TConstraintRow& constraint : Catalogue().Constraints())
      if (constraint.type == u"P" && constraint.table == table) primaryKey = constraint.name;
  } catch (const EKORError&) {
    // The primary key's own import reports the view.
  }

  for (const TCatalogue::TIndexRow& row : rows) {
    if (!primaryKey.isEmpty() && row.name == primaryKey) continue;
    QStringList columns;
    for (const QString& column : indexColumns.value(row.name)) {
      if (entity.Attributes().FindByName(column)) {
        columns.append(column);
      } else {
        // A function-based or descending index keeps an expression in a
        // hidden column.
        Log(MessageKind::Warning, &entity,
            Tr("Index \"%1.%2\" is on the expression or hidden column \"%3\", which the model cannot hold.")
                .arg(table, row.name, column));
      }
    }
    // An index whose entries are all expressions would have nothing to stand on in the model, so
    // it is dropped with a warning.
    if (columns.isEmpty()) {
      Log(MessageKind::Warning, &entity,
          Tr("Index \"%1.%2\" has no column of the table and is not imported.").arg(table, row.name));
      continue;
    }
    const QString kind = row.type.toUpper();
    QString indexType;
    // Uniqueness is tested before the bitmap kind, so it decides the type when both could apply.
    // FUNCTION-BASED BITMAP ends with BITMAP and is held as one; an ordinary index keeps an empty
    // type.
    if (row.uniqueness.compare(u"UNIQUE", Qt::CaseInsensitive) == 0) indexType = QStringLiteral("UNIQUE");
    else if (kind.endsWith(u"BITMAP")) indexType = QStringLiteral("BITMAP");
    // A kind outside these three gets a warning but is still imported. NORMAL/REV, a reverse-key
    // index, is one: it is not equal to NORMAL, so it is reported and then added like any other.
    if (kind != u"NORMAL" && kind != u"BITMAP" && !kind.startsWith(u"FUNCTION-BASED"))
      Log(MessageKind::Warning, &entity,
          Tr("Index \"%1.%2\" is of kind %3, which the model holds as an ordinary index.").arg(table, row.name, row.type));
    AddImportedIndex(*this, entity, {table, row.name, indexType, QStringLiteral("ASC"), QString(), columns});
  }
}

// Gives the entity's key the name and the columns it has in the database. It catches its own
// errors, so a key that cannot be read leaves the table and its columns in place.
void TOracleConnection::ImportPrimaryKey(TKOREntity& entity) {
  const QString table = entity.GetName();
  TKORConstraint& key = entity.PKConstraint();
  // Cleared first, so that a table without a primary key ends with an empty name template.
  key.SetNameTemplate(QString());
  try {
    for (const TCatalogue::TConstraintRow& constraint : Catalogue().Constraints()) {
      if (constraint.type != u"P" || constraint.table != table) continue;
      key.SetNameTemplate(constraint.name);
      Log(MessageKind::Info, &entity, Tr("Adding primary key constraint \"%1.%2\".").arg(table, constraint.name));
      const TCatalogue::TConstraintColumns columns = Catalogue().ConstraintColumns().value(constraint.name);
      // The columns are taken only when the constraint's entry names this same table; a missing
      // entry has an empty table name and adds nothing.
      if (columns.table == table) AddColumnsByName(entity, columns.columns, key.GetAttributeIDs());
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving primary key for table \"%1\".").arg(table) + error.Message());
  }
}

// ---- Sequences ----------------------------------------------------------------------------

void TOracleConnection::ImportSequences(TKORDataDictionary& dictionary) {
  try {
    for (const TCatalogue::TSequenceRow& row : Catalogue().Sequences()) {
      auto* sequence = dictionary.AddNewObject<TKORSequence>(KORObjectType::Sequence);
      try {
        sequence->SetName(row.name);
        Log(MessageKind::Info, sequence, Tr("Adding sequence \"%1\".").arg(row.name));
        DoObjectAdded(sequence);
        // The model keeps increment and seed as 32-bit numbers.
        const std::optional<int> increment = ReadInt(row.incrementBy);
        const std::optional<int> seed = ReadInt(row.lastNumber);
        if (increment) sequence->SetIncrement(*increment);
        if (seed) sequence->SetSeed(*seed);
        if (!increment || !seed)
          Log(MessageKind::Warning, sequence,
              Tr("Sequence \"%1\" has an increment (%2) or next number (%3) beyond what the model holds.")
                  .arg(row.name, row.incrementBy, row.lastNumber));
        // A minimum beyond 64 bits is not set, unlike the maximum below, which falls back to the
        // catalogue's text.
        if (const std::optional<qint64> minimum = ReadInt64(row.minValue)) sequence->SetMin(QString::number(*minimum));
        // The default maximum of an ascending sequence has 28 digits: the
        // text keeps it whole.
        const std::optional<qint64> maximum = ReadInt64(row.maxValue);
        // A maximum of 1000 is set as "1000". One of 28 nines fits neither reading in ReadInt64,
        // gives no value, and is passed on as the text itself.
        sequence->SetMax(maximum ? QString::number(*maximum) : row.maxValue);
        // The words of the target's code lists.
        sequence->SetCycle(row.cycleFlag.compare(u"N", Qt::CaseInsensitive) == 0 ? QStringLiteral("NOCYCLE")
                                                                                   : QStringLiteral("CYCLE"));
        sequence->SetOrder(row.orderFlag.compare(u"N", Qt::CaseInsensitive) == 0 ? QStringLiteral("NOORDER")
                                                                                   : QStringLiteral("ORDER"));
        const std::optional<qint64> cache = ReadInt64(row.cacheSize);
        // A size of 0 is how Oracle records NOCACHE. A size of 20 gives CACHE with "20"; with
        // NOCACHE the size is cleared so that the two fields agree.
        if (cache && *cache > 0) {
          sequence->SetCacheCode(QStringLiteral("CACHE"));
          sequence->SetCache(QString::number(*cache));
        } else {
          sequence->SetCacheCode(QStringLiteral("NOCACHE"));
          sequence->SetCache(QString());
        }
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving sequence \"%1\".").arg(row.name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving sequences.") + error.Message());
  }
}

// ---- Relationships ------------------------------------------------------------------------

void TOracleConnection::ImportRelationships(TKORDataDictionary& dictionary) {
  try {
    // Fetched with the first foreign key and reused for the rest. The fetch stands inside the
    // inner try, so a failure is logged with the name of the key it concerns.
    const QHash<QString, TCatalogue::TConstraintColumns>* columns = nullptr;
    for (const TCatalogue::TConstraintRow& key : Catalogue().Constraints()) {
      if (key.type != u"R") continue;
      // Each foreign key on its own: one that cannot be read costs no other.
      try {
        if (!columns) columns = &Catalogue().ConstraintColumns();
        const TCatalogue::TConstraintColumns childColumns = columns->value(key.name);
        TKOREntity* child = dictionary.FindEntity(childColumns.table);
        // A key whose child table was not imported is passed over in silence, and so is one whose
        // parent is not in the dictionary, further down.
        if (!child) continue;
        // The parent constraint is looked up by name alone, and another schema may use a name that
        // also exists here. Without this test such a key could be tied to the wrong table.
        if (!key.referencedOwner.isEmpty() && key.referencedOwner != key.owner) {
          Log(MessageKind::Warning, child,
              Tr("Foreign key \"%1.%2\" refers to a table of the schema \"%3\" and is not imported.")
                  .arg(childColumns.table, key.name, key.referencedOwner));
          continue;
        }
        const TCatalogue::TConstraintColumns parentColumns = columns->value(key.referencedName);
        TKOREntity* parent = dictionary.FindEntity(parentColumns.table);
        if (!parent) continue;
        TKORRelationship* relationship = nullptr;
        // Columns pair up by position: the child's (ORDER_ID, LINE_NO) with the parent's (ID, NO)
        // gives ORDER_ID to ID and LINE_NO to NO. The smaller count keeps at() within both lists,
        // and a parent without an entry gives no pairs.
        const qsizetype pairs = std::min(childColumns.columns.size(), parentColumns.columns.size());
        for (qsizetype k = 0; k < pairs; ++k) {
          auto* parentColumn =
              dynamic_cast<TKORAttribute*>(parent->Attributes().FindByName(parentColumns.columns.at(k)));
          auto* childColumn = dynamic_cast<TKORAttribute*>(child->Attributes().FindByName(childColumns.columns.at(k)));
          if (!parentColumn || !childColumn) continue;
          // The relationship is made with the first pair whose two columns are both found, so a
          // key without any such pair leaves no empty relationship behind.
          if (!relationship) {
            relationship = &FindOrAddImportedRelationship(*this, dictionary, key.name, *parent, *child);
            relationship->SetDeleteRule(DeleteRuleFromText(key.deleteRule));
          }
          relationship->AddPair(parentColumn->ID(), childColumn->ID());
        }
        // Called after the loop, when the relationship has all its pairs, and only if one was
        // made.
        if (relationship) SetImportedRelationshipKind(*relationship, *child);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr,
            Tr("Error while retrieving relationship \"%1\".").arg(key.name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving relationships.") + error.Message());
  }
}

// ---- Code objects -------------------------------------------------------------------------

QString TOracleConnection::GetSource(const QString& name, const QString& type) {
  try {
    return CodeWithCRLF(Catalogue().Sources().value(type % u'\n' % name));
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving code for object \"%1\".").arg(name) + error.Message());
    return QString();
  }
}

void TOracleConnection::ImportTriggers(TKORDataDictionary& dictionary) {
  try {
    const QStringList& tables = Catalogue().Tables();
    // Holds all tables of the user, imported or not. It serves to tell a trigger whose table was
    // merely not selected from one that is not on a table at all; only the second gets a warning.
    QSet<QString> tableNames(tables.cbegin(), tables.cend());
    for (const auto& [name, table] : Catalogue().Triggers()) {
      TKOREntity* entity = dictionary.FindEntity(table);
      if (!entity) {
        // A trigger of a table left out of the import goes with its table;
        // one of a view or of the schema has no place in the model.
        if (!tableNames.contains(table))
          Log(MessageKind::Warning, nullptr,
              Tr("Trigger \"%1\" is not on a table; the model holds triggers of tables only.").arg(name));
        continue;
      }
      auto* trigger = entity->AddChild<TKORTrigger>();
      try {
        trigger->SetName(name);
        Log(MessageKind::Info, trigger, Tr("Adding trigger \"%1.%2\".").arg(table, name));
        // USER_SOURCE stores the text from the word TRIGGER on, without the CREATE, so the prefix
        // makes it a statement that can be run again.
        trigger->SetCode(TrimmedEnd(QStringLiteral("CREATE OR REPLACE ") + GetSource(name, QStringLiteral("TRIGGER"))));
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr,
            Tr("Error while retrieving trigger \"%1.%2\".").arg(table, name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving triggers.") + error.Message());
  }
}

// Makes one procedure object for each procedure and function of the user; SelectedTables has no
// say here. An error in one is logged and the next is still read.
void TOracleConnection::ImportProcedures(TKORDataDictionary& dictionary) {
  try {
    for (const auto& [name, type] : Catalogue().Routines()) {
      // Functions are kept as procedures: the code says which it is.
      auto* procedure = dictionary.AddNewObject<TKORProcedure>(KORObjectType::Procedure);
      try {
        procedure->SetName(name);
        Log(MessageKind::Info, procedure, Tr("Adding procedure \"%1\".").arg(name));
        DoObjectAdded(procedure);
        // The type from USER_OBJECTS is passed on as it is, since USER_SOURCE uses the same words
        // PROCEDURE and FUNCTION and the stored text starts with them.
        procedure->SetCode(TrimmedEnd(QStringLiteral("CREATE OR REPLACE ") + GetSource(name, type)));
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving procedure \"%1\".").arg(name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving procedures.") + error.Message());
  }
}

// Adds all views of the user, whichever tables were selected. As with procedures, a failing view
// is logged and the others go on.
void TOracleConnection::ImportViews(TKORDataDictionary& dictionary) {
  try {
    for (const auto& [name, text] : Catalogue().Views()) {
      auto* view = dictionary.AddNewObject<TKORView>(KORObjectType::View);
      try {
        view->SetName(name);
        Log(MessageKind::Info, view, Tr("Adding view \"%1\".").arg(name));
        DoObjectAdded(view);
        // USER_VIEWS holds only the query behind AS, so the head of the statement is put in front
        // of it here. %viewname% goes into the code as it stands, in place of the actual name.
        view->SetCode(QStringLiteral("CREATE OR REPLACE VIEW %viewname%") % kCRLF % u"AS" % kCRLF %
                      TrimmedEnd(CodeWithCRLF(text)));
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving view \"%1\".").arg(name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving views.") + error.Message());
  }
}
