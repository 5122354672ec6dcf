/*
 * Reads a SQL Server catalogue into a data dictionary and settles how a changed table is
 * restructured. The import methods go through one catalogue object, made on first use and dropped
 * by Connect, which turns query rows into plain structs that the import methods turn into model
 * objects. It has two sets of statements, and its first reading of the tables decides which set
 * serves the whole import. Order matters between the imports: domains come before tables, because
 * columns look up their domain by name, and tables come before relationships and triggers, which
 * look up their entities by name. Errors are caught and logged per object, so that one failure
 * does not end the import.
 */
#include "zSQLServerConnection.h"

#include "zAttribute.h"
#include "zCatalogueImport.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDataType.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zSqlConnection.h"
#include "zProcedure.h"
#include "zRecordedFunctions.h"
#include "zRelationship.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTrigger.h"
#include "zView.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("SQLServerConnection", text); }

// Serves both directions: ReadDefinitionValue turns the pair into one blank, and CopyDataStatement
// puts it between the statements it joins.
const QString kCRLF = QStringLiteral("\r\n");

// The statements run on SQL Server and on the SQLite stand-in alike: plain
// SELECTs of the catalogue views, with every value they filter on bound. Each
// is run once for the whole import.
const char kTablesSql[] =
    "SELECT t.object_id, t.name, CAST(p.value AS nvarchar(4000)) FROM sys.tables t"
    " LEFT OUTER JOIN sys.extended_properties p ON p.major_id = t.object_id AND p.minor_id = 0 AND p.class = 1"
    " AND p.name = ? WHERE t.is_ms_shipped = 0 ORDER BY t.name";
// A default constraint keeps its text in sys.default_constraints, a bound
// default object (sp_bindefault) in sys.sql_modules.
const char kColumnsSql[] =
    "SELECT c.object_id, c.name, ty.name, bt.name, c.max_length, c.precision, c.scale, c.is_nullable,"
    " c.is_identity, d.name, d.parent_object_id, COALESCE(dc.definition, dm.definition),"
    " CAST(p.value AS nvarchar(4000)), ty.is_user_defined, CAST(idc.seed_value AS bigint),"
    " CAST(idc.increment_value AS bigint), c.is_computed, r.name, c.rule_object_id, ty.rule_object_id"
    " FROM sys.columns c"
    " INNER JOIN sys.tables tb ON tb.object_id = c.object_id"
    " INNER JOIN sys.types ty ON ty.user_type_id = c.user_type_id"
    " LEFT OUTER JOIN sys.types bt ON bt.user_type_id = c.system_type_id"
    " LEFT OUTER JOIN sys.objects d ON d.object_id = c.default_object_id"
    " LEFT OUTER JOIN sys.default_constraints dc ON dc.object_id = c.default_object_id"
    " LEFT OUTER JOIN sys.sql_modules dm ON dm.object_id = c.default_object_id"
    " LEFT OUTER JOIN sys.objects r ON r.object_id = c.rule_object_id"
    " LEFT OUTER JOIN sys.identity_columns idc ON idc.object_id = c.object_id AND idc.column_id = c.column_id"
    " LEFT OUTER JOIN sys.extended_properties p ON p.major_id = c.object_id AND p.minor_id = c.column_id"
    " AND p.class = 1 AND p.name = ? WHERE tb.is_ms_shipped = 0 ORDER BY c.object_id, c.column_id";
// Key columns only, in key order; included columns are no part of the key.
const char kIndexesSql[] =
    "SELECT i.object_id, i.name, i.is_unique, i.is_primary_key, i.is_unique_constraint, i.type_desc, c.name,"
    " ic.is_descending_key FROM sys.indexes i"
    " INNER JOIN sys.tables tb ON tb.object_id = i.object_id"
    " INNER JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id"
    " INNER JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id"
    " WHERE tb.is_ms_shipped = 0 AND i.type > ? AND ic.is_included_column = ?"
    " ORDER BY i.object_id, i.index_id, ic.key_ordinal";
// There is no filter on the tables here. ImportChecks asks for the checks of one table ID at a
// time, so rows of tables outside the import are simply not asked for.
const char kChecksSql[] =
    "SELECT parent_object_id, name, definition, is_system_named FROM sys.check_constraints"
    " ORDER BY parent_object_id, name";
// Gives one row per column pair. AddKeyColumn joins neighbouring rows of one name into a key, so
// the order by name and then by column position must stay, or a key would be split and its pairs
// shuffled.
const char kForeignKeysSql[] =
    "SELECT fk.name, fk.parent_object_id, fk.referenced_object_id, fk.delete_referential_action_desc,"
    " fk.update_referential_action_desc, pc.name, rc.name FROM sys.foreign_keys fk"
    " INNER JOIN sys.foreign_key_columns fkc ON fkc.constraint_object_id = fk.object_id"
    " INNER JOIN sys.columns pc ON pc.object_id = fkc.parent_object_id AND pc.column_id = fkc.parent_column_id"
    " INNER JOIN sys.columns rc ON rc.object_id = fkc.referenced_object_id AND rc.column_id = fkc.referenced_column_id"
    " ORDER BY fk.name, fkc.constraint_column_id";
// A base type carries the same number as system_type_id and as user_type_id, so joining the user
// type's system_type_id to user_type_id finds the name of the type it is built on.
const char kTypesSql[] =
    "SELECT t.name, bt.name, t.max_length, t.precision, t.scale, t.is_nullable, dm.definition, rm.definition,"
    " t.collation_name FROM sys.types t INNER JOIN sys.types bt ON bt.user_type_id = t.system_type_id"
    " LEFT OUTER JOIN sys.sql_modules dm ON dm.object_id = t.default_object_id"
    " LEFT OUTER JOIN sys.sql_modules rm ON rm.object_id = t.rule_object_id"
    " WHERE t.is_user_defined = ? ORDER BY t.name";
// The whole text of each module: syscomments cuts it into pieces of 4,000
// characters.
const char kModulesSql[] =
    "SELECT o.name, o.type, p.name, m.definition FROM sys.sql_modules m"
    " INNER JOIN sys.objects o ON o.object_id = m.object_id"
    " LEFT OUTER JOIN sys.objects p ON p.object_id = o.parent_object_id"
    " WHERE o.is_ms_shipped = 0 AND o.type IN (?, ?, ?, ?, ?, ?) ORDER BY o.name";

// Bound in the join condition, not in the WHERE clause: with the outer join, a table or column
// without this property still gives a row, with a NULL description.
const char kDescription[] = "MS_Description";

// The same reading on the system tables of SQL Server 2000, each run once for
// the whole import as well. sysproperties, which holds the descriptions there,
// is gone from SQL Server 2005 on: the tables query failing on it tells the
// import to read the catalogue views instead. Metadata functions answer what
// no system table holds in the open (identity seeds, cascades, descending
// keys); they are NULL where nothing applies.
const char kTables2000Sql[] =
    "SELECT o.id, o.name, CAST(p.value AS nvarchar(4000)) FROM sysobjects o"
    " LEFT OUTER JOIN sysproperties p ON p.id = o.id AND p.smallid = 0 AND p.type = ? AND p.name = ?"
    " WHERE o.xtype = ? AND COALESCE(OBJECTPROPERTY(o.id, ?), 0) = 0 ORDER BY o.name";
// syscolumns.status 0x80 marks an identity column; syscolumns.domain holds a
// bound rule or a check constraint of the column.
const char kColumns2000Sql[] =
    "SELECT c.id, c.name, t.name, bt.name, c.length, c.prec, c.scale, c.isnullable, (c.status & 128), d.name,"
    " d.parent_obj, c.cdefault, CAST(p.value AS nvarchar(4000)), t.xusertype,"
    " CASE WHEN (c.status & 128) = 128 THEN CAST(IDENT_SEED(tb.name) AS bigint) END,"
    " CASE WHEN (c.status & 128) = 128 THEN CAST(IDENT_INCR(tb.name) AS bigint) END,"
    " c.iscomputed, r.name, c.domain, t.domain FROM syscolumns c"
    " INNER JOIN sysobjects tb ON tb.id = c.id"
    " INNER JOIN systypes t ON t.xusertype = c.xusertype"
    " LEFT OUTER JOIN systypes bt ON bt.xusertype = c.xtype"
    " LEFT OUTER JOIN sysobjects d ON d.id = c.cdefault"
    " LEFT OUTER JOIN sysproperties p ON p.id = c.id AND p.smallid = c.colid AND p.type = ? AND p.name = ?"
    " LEFT OUTER JOIN sysobjects r ON r.id = c.domain AND r.xtype = ?"
    " WHERE tb.xtype = ? AND COALESCE(OBJECTPROPERTY(tb.id, ?), 0) = 0 ORDER BY c.id, c.colid";
// Index IDs 1 to 254: 0 is the heap, 255 the text and image pages. The status
// bits: 2 unique, 2048 primary key, 4096 unique constraint.
const char kIndexes2000Sql[] =
    "SELECT i.id, i.name, i.status, i.indid, c.name, INDEXKEY_PROPERTY(i.id, i.indid, k.keyno, ?)"
    " FROM sysindexes i INNER JOIN sysobjects tb ON tb.id = i.id"
    " INNER JOIN sysindexkeys k ON k.id = i.id AND k.indid = i.indid"
    " INNER JOIN syscolumns c ON c.id = k.id AND c.colid = k.colid"
    " WHERE tb.xtype = ? AND COALESCE(OBJECTPROPERTY(tb.id, ?), 0) = 0 AND i.indid BETWEEN ? AND ?"
    " AND COALESCE(INDEXPROPERTY(i.id, i.name, ?), 0) = 0 AND COALESCE(INDEXPROPERTY(i.id, i.name, ?), 0) = 0"
    " ORDER BY i.id, i.indid, k.keyno";
// The two bound values name the properties asked of the constraint, first the one for deleting,
// then the one for updating. As in kForeignKeysSql there is one row per column pair, in key order.
const char kForeignKeys2000Sql[] =
    "SELECT o.name, f.fkeyid, f.rkeyid, OBJECTPROPERTY(f.constid, ?), OBJECTPROPERTY(f.constid, ?), fc.name, rc.name"
    " FROM sysforeignkeys f INNER JOIN sysobjects o ON o.id = f.constid"
    " INNER JOIN syscolumns fc ON fc.id = f.fkeyid AND fc.colid = f.fkey"
    " INNER JOIN syscolumns rc ON rc.id = f.rkeyid AND rc.colid = f.rkey ORDER BY o.name, f.constid, f.keyno";
// User types are numbered from 257 on.
const char kTypes2000Sql[] =
    "SELECT t.name, bt.name, t.length, t.prec, t.scale, t.allownulls, t.tdefault, t.domain, t.collation"
    " FROM systypes t INNER JOIN systypes bt ON bt.xusertype = t.xtype WHERE t.xusertype > ? ORDER BY t.name";
// The text of every check, default, rule and module: syscomments holds it in
// pieces of up to 4,000 characters, joined here in their order.
const char kTexts2000Sql[] =
    "SELECT o.id, o.name, o.xtype, o.parent_obj, p.name, c.text, c.encrypted, COALESCE(OBJECTPROPERTY(o.id, ?), 0)"
    " FROM syscomments c INNER JOIN sysobjects o ON o.id = c.id"
    " LEFT OUTER JOIN sysobjects p ON p.id = o.parent_obj"
    " WHERE o.xtype IN (?, ?, ?, ?, ?, ?, ?, ?, ?) ORDER BY o.name, o.id, c.number, c.colid";
// sysproperties.type of a table's and of a column's properties.
constexpr int kTableProperty = 3;
constexpr int kColumnProperty = 4;
// Asked through OBJECTPROPERTY in the SQL Server 2000 statements. The COALESCE around it turns
// NULL into 0, so an object for which the function has no answer counts as the user's own.
const char kMSShipped[] = "IsMSShipped";
// The sysobjects.xtype of a user table, which keeps views, system tables and other objects out of
// the table, column and index statements.
const char kUserTable[] = "U";



// A number other than 0 counts as true, so a masked status bit works as well as a plain flag: the
// identity column of kColumns2000Sql holds 128 or 0, not 1 or 0.
bool IsTrue(const TCatalogueRow& row, int column) { return row.Integer(column) != 0; }

}  // namespace

// ---- Catalogue ----------------------------------------------------------------------------

struct TSQLServerConnection::TCatalogue {
  // The ID ties the readings together: Columns, Indexes and Checks file their rows under it, and a
  // foreign key names its two tables by it.
  struct TTableRow {
    qint64 id = 0;
    QString name, description;
  };
  // A column's or user type's base type and size, in consecutive columns of
  // a row.
  struct TSizedType {
    QString baseType;
    // Counted in bytes, as the catalogue counts, with -1 for a type declared as max.
    // ReadColumnType turns it into the length as declared.
    qint64 maxLength = 0;
    int precision = 0, scale = 0;
    bool nullable = true;

    // Takes five columns from `first` on: base type, length, precision, scale and nullable. The
    // column statements hold them in 3 to 7 and the type statements in 1 to 5, so a column added
    // to a statement before or among them shifts what is read here.
    void Read(const TCatalogueRow& row, int first) {
      baseType = row.Text(first);
      maxLength = row.Integer(first + 1);
      precision = static_cast<int>(row.Integer(first + 2));
      scale = static_cast<int>(row.Integer(first + 3));
      nullable = IsTrue(row, first + 4);
    }
  };
  struct TColumnRow : TSizedType {
    // typeName is the type as the column declares it. For a user type it differs from the
    // inherited baseType, and ImportColumns needs both: one to find the domain, the other to fall
    // back on.
    QString name, typeName;
    bool identity = false, userType = false;
    // IDENT_SEED finds a table by its name alone: one of another owner may
    // give no seed.
    bool seedKnown = false;
    // These hold the server's figures only where seedKnown is true; otherwise they stay at 1 and 1
    // and ImportColumns does not use them.
    qint64 seed = 1, increment = 1;
    QString defaultName, defaultDefinition;
    // A default constraint has the table as its parent object, while a bound default object has
    // parent 0. Only the former passes its name on to the model.
    bool hasDefault = false, defaultIsConstraint = false;
    QString description;
    // Computed by the server, or with a rule of its own (not its type's):
    // the model holds neither.
    bool computed = false;
    // Empty when no rule is bound or when the rule is the one the column's type brings along.
    QString boundRule;
  };
  // One index with its key columns. The two lists grow together in AddIndexColumn, so the
  // direction at a position belongs to the column at the same position.
  struct TIndexRow {
    QString name;
    bool unique = false, primaryKey = false, uniqueConstraint = false;
    QString typeDesc;
    QStringList columns;
    QList<bool> descending;  // per column
  };
  // systemNamed tells that the server made up the name; ImportChecks then hands on an empty name
  // for the model.
  struct TCheckRow {
    QString name, definition;
    bool systemNamed = false;
  };
  // The child table holds the key and the parent table is the one referred to. The column lists
  // are pairs by position, and the rules are the catalogue's words, such as CASCADE or NO_ACTION,
  // for RuleFromText to read.
  struct TForeignKeyRow {
    QString name;
    qint64 child = 0, parent = 0;
    QString deleteRule, updateRule;
    QStringList childColumns, parentColumns;
  };
  // A user type, to become a domain. The two flags are kept apart from the texts, so that a type
  // without a default or rule is told from one whose text is empty.
  struct TTypeRow : TSizedType {
    QString name;
    QString defaultDefinition, ruleDefinition, collation;
    bool hasDefault = false, hasRule = false;
  };
  // The type is the catalogue's letter code, by which the import methods pick their rows: TR for a
  // trigger, V for a view, and P, FN, IF and TF for procedures and functions. The parent is the
  // name of the object a trigger belongs to.
  struct TModuleRow {
    QString name, type, parent, definition;
    // The server keeps the code only encrypted: there is none to import.
    bool encrypted = false;
  };

  // Runs no query: each reading method does that when it is first asked for its rows.
  explicit TCatalogue(const QSqlDatabase& database) : m_database(database) {}

  // The number of statements started, failed ones included. Reading the tables of a server without
  // the old system tables therefore counts two: the attempt on sysobjects and the query on
  // sys.tables.
  int QueryCount() const { return m_queries; }

  // True when the database has SQL Server 2000's system tables. The first
  // call reads the tables from them, or finds that they are missing.
  bool SystemTables() {
    // Set before the attempt, so that a failed one is not made again: later calls go straight to
    // the answer kept in m_systemTables.
    if (!m_probed) {
      m_probed = true;
      try {
        // The test is the real reading of the tables. When it succeeds its rows stay in m_tables,
        // and finding out which statements to use has cost no extra query.
        m_tables.Get([this](QList<TTableRow>& result) { ReadTables(kTables2000Sql, true, result); });
        m_systemTables = true;
      } catch (const EDatabaseError&) {
        // Starts again with a fresh view, so that nothing of the failed reading is left when
        // Tables fills it from sys.tables.
        m_tables = {};
      }
    }
    return m_systemTables;
  }

  const QList<TTableRow>& Tables() {
    // SystemTables has just filled the view, so the reader passed here has nothing to do; it is
    // there because Get takes one.
    if (SystemTables()) return m_tables.Get([](QList<TTableRow>&) {});
    return m_tables.Get([this](QList<TTableRow>& result) { ReadTables(kTablesSql, false, result); });
  }
  // Table ID -> its columns in order.
  const QHash<qint64, QList<TColumnRow>>& Columns() {
    if (SystemTables()) return m_columns.Get([this](auto& result) { ReadColumns2000(result); });
    return m_columns.Get([this](QHash<qint64, QList<TColumnRow>>& result) {
      Read(kColumnsSql, {QLatin1StringView(kDescription)}, [&result](const TCatalogueRow& row) {
        TColumnRow column = ColumnFromRow(row);
        // Column 11 holds the text of the default in this statement, but the object ID of the
        // default in kColumns2000Sql. That is why this is done here and not in ColumnFromRow.
        column.hasDefault = !row.IsNull(11);
        column.defaultDefinition = row.RawText(11);
        column.userType = IsTrue(row, 13);
        // The first column of a table makes its list. The statement orders by column_id within a
        // table, so the list keeps the order in which the table holds its columns.
        result[row.Integer(0)].append(column);
      });
    });
  }
  // Table ID -> its indexes (heaps left out), columns in key order.
  const QHash<qint64, QList<TIndexRow>>& Indexes() {
    if (SystemTables()) return m_indexes.Get([this](auto& result) { ReadIndexes2000(result); });
    return m_indexes.Get([this](QHash<qint64, QList<TIndexRow>>& result) {
      // The first 0 makes the condition i.type > 0, which leaves out heaps; the second asks for
      // columns with is_included_column = 0, the true key columns.
      Read(kIndexesSql, {0, 0}, [&result](const TCatalogueRow& row) {
        AddIndexColumn(result[row.Integer(0)], row.Text(1), IsTrue(row, 2), IsTrue(row, 3), IsTrue(row, 4),
                       row.Text(5), row.Text(6), IsTrue(row, 7));
      });
    });
  }
  // Table ID -> its check constraints.
  const QHash<qint64, QList<TCheckRow>>& Checks() {
    if (SystemTables())
      return m_checks.Get([this](QHash<qint64, QList<TCheckRow>>& result) {
        // The checks are among the texts already read for defaults and modules, so no statement of
        // their own is needed. This reading does not tell a name made up by the server from a
        // given one: systemNamed is false and each check keeps its name.
        for (const TText& text : Texts().list)
          if (text.type == u"C") result[text.parentID].append(TCheckRow{text.name, text.text, false});
      });
    return m_checks.Get([this](QHash<qint64, QList<TCheckRow>>& result) {
      Read(kChecksSql, {}, [&result](const TCatalogueRow& row) {
        result[row.Integer(0)].append(TCheckRow{row.Text(1), row.RawText(2), IsTrue(row, 3)});
      });
    });
  }
  const QList<TForeignKeyRow>& ForeignKeys() {
    if (SystemTables())
      return m_foreignKeys.Get([this](QList<TForeignKeyRow>& result) {
        // The properties only say whether the key cascades. The answer is put in the words
        // sys.foreign_keys uses, so that RuleFromText serves both readings.
        const auto rule = [](const TCatalogueRow& row, int column) {
          return IsTrue(row, column) ? QStringLiteral("CASCADE") : QStringLiteral("NO_ACTION");
        };
        // The values fill the question marks in the select list, so their order decides that
        // column 3 tells of deleting and column 4 of updating.
        Read(kForeignKeys2000Sql, {QStringLiteral("CnstIsDeleteCascade"), QStringLiteral("CnstIsUpdateCascade")},
             [&](const TCatalogueRow& row) {
               AddKeyColumn(result, row.Text(0), row.Integer(1), row.Integer(2), rule(row, 3), rule(row, 4),
                            row.Text(5), row.Text(6));
             });
      });
    return m_foreignKeys.Get([this](QList<TForeignKeyRow>& result) {
      Read(kForeignKeysSql, {}, [&result](const TCatalogueRow& row) {
        AddKeyColumn(result, row.Text(0), row.Integer(1), row.Integer(2), row.Text(3), row.Text(4), row.Text(5),
                     row.Text(6));
      });
    });
  }
  const QList<TTypeRow>& Types() {
    if (SystemTables()) return m_types.Get([this](QList<TTypeRow>& result) { ReadTypes2000(result); });
    return m_types.Get([this](QList<TTypeRow>& result) {
      // The 1 asks for is_user_defined = 1; the types the server brings itself do not become
      // domains.
      Read(kTypesSql, {1}, [&result](const TCatalogueRow& row) {
        TTypeRow type = TypeFromRow(row);
        type.hasDefault = !row.IsNull(6);
        type.defaultDefinition = row.RawText(6);
        type.hasRule = !row.IsNull(7);
        type.ruleDefinition = row.RawText(7);
        result.append(type);
      });
    });
  }
  const QList<TModuleRow>& Modules() {
    if (SystemTables())
      return m_modules.Get([this](QList<TModuleRow>& result) {
        // The texts also hold checks (C), defaults (D) and rules (R). Those belong to tables and
        // types and are picked up by the other readings, so they are left out here, as are the
        // objects shipped with the server.
        for (const TText& text : Texts().list)
          if (!text.shipped && text.type != u"C" && text.type != u"D" && text.type != u"R")
            result.append(TModuleRow{text.name, text.type, text.parent, text.text, text.encrypted});
      });
    return m_modules.Get([this](QList<TModuleRow>& result) {
      // One value for each question mark of the IN list: triggers, procedures, the three kinds of
      // functions and views. Another kind needs a question mark in kModulesSql as well.
      Read(kModulesSql,
           {QStringLiteral("TR"), QStringLiteral("P"), QStringLiteral("FN"), QStringLiteral("IF"), QStringLiteral("TF"),
            QStringLiteral("V")},
           [&result](const TCatalogueRow& row) {
             // A module whose definition is NULL is taken as encrypted, so that the import methods
             // log it and make no object without code.
             result.append(TModuleRow{row.Text(0), row.Text(1), row.Text(2), row.RawText(3), row.IsNull(3)});
           });
    });
  }

private:
  // One object's whole text from syscomments.
  struct TText {
    qint64 id = 0;
    QString name, type, parent;
    // For a check this is the ID of its table, under which Checks files it.
    qint64 parentID = 0;
    QString text;
    bool encrypted = false, shipped = false;
  };
  struct TTexts {
    QList<TText> list;  // by name
    // Holds positions in the list and not pointers, because the list may move its entries while it
    // grows.
    QHash<qint64, qsizetype> byID;
  };

  // The single way to the database for the readings of this struct, which is what makes QueryCount
  // complete. The values are bound in the order of the question marks, and the statement is
  // counted before it runs, so a failing one counts too.
  void Read(const char* statement, const QVariantList& values,
            const std::function<void(const TCatalogueRow&)>& handleRow) {
    ++m_queries;
    ForEachCatalogueRow(m_database, QLatin1StringView(statement), values, handleRow);
  }

  void ReadTables(const char* statement, bool systemTables, QList<TTableRow>& result) {
    // The system-table statement has question marks for the property type and name in its join and
    // for the object type and the shipped flag in its WHERE clause, in that order; the
    // catalogue-view statement needs the property name only.
    const QVariantList values =
        systemTables ? QVariantList{kTableProperty, QLatin1StringView(kDescription), QLatin1StringView(kUserTable),
                                    QLatin1StringView(kMSShipped)}
                     : QVariantList{QLatin1StringView(kDescription)};
    Read(statement, values, [&result](const TCatalogueRow& row) {
      result.append(TTableRow{row.Integer(0), row.Text(1), row.RawText(2)});
    });
  }

  void ReadColumns2000(QHash<qint64, QList<TColumnRow>>& result) {
    // Fetched before the column query and not from within its rows, so the handler below merely
    // looks texts up and starts no statement of its own.
    const TTexts& texts = Texts();
    Read(kColumns2000Sql,
         {kColumnProperty, QLatin1StringView(kDescription), QStringLiteral("R"), QLatin1StringView(kUserTable),
          QLatin1StringView(kMSShipped)},
         [&](const TCatalogueRow& row) {
           TColumnRow column = ColumnFromRow(row);
           // Column 11 is the object ID of the default. A column without one has 0 there, which is
           // no object's ID, so the lookup gives -1 and hasDefault stays false.
           const qsizetype text = texts.byID.value(row.Integer(11), -1);
           column.hasDefault = text >= 0;
           if (column.hasDefault) column.defaultDefinition = texts.list.at(text).text;
           // The numbers up to and including 256 are the server's own types, so sysname counts as
           // built in and 257 is the first user type.
           column.userType = row.Integer(13) > kLastSystemType;
           result[row.Integer(0)].append(column);
         });
  }

  void ReadIndexes2000(QHash<qint64, QList<TIndexRow>>& result) {
    // The 1 and 254 are the bounds of the BETWEEN on indid. The last two properties leave out
    // entries of sysindexes that are statistics or hypothetical indexes, which hold no index the
    // model could use.
    Read(kIndexes2000Sql,
         {QStringLiteral("IsDescending"), QLatin1StringView(kUserTable), QLatin1StringView(kMSShipped), 1, 254,
          QStringLiteral("IsStatistics"), QStringLiteral("IsHypothetical")},
         [&result](const TCatalogueRow& row) {
           // The status is a sum of bits: 2050 is 2048 + 2, a primary key that is also unique, and
           // 4098 is 4096 + 2, a unique constraint. The index with indid 1 is the clustered one of
           // its table; higher numbers are nonclustered.
           const qint64 status = row.Integer(2);
           AddIndexColumn(result[row.Integer(0)], row.Text(1), (status & 2) != 0, (status & 2048) != 0,
                          (status & 4096) != 0,
                          row.Integer(3) == 1 ? QStringLiteral("CLUSTERED") : QStringLiteral("NONCLUSTERED"),
                          row.Text(4), IsTrue(row, 5));
         });
  }

  void ReadTypes2000(QList<TTypeRow>& result) {
    const TTexts& texts = Texts();
    Read(kTypes2000Sql, {kLastSystemType}, [&](const TCatalogueRow& row) {
      TTypeRow type = TypeFromRow(row);
      // Columns 6 and 7 are the object IDs of the default and the rule here, where kTypesSql gives
      // their texts. An ID without a text gives -1, and the type is then read as having none.
      const qsizetype defaultText = texts.byID.value(row.Integer(6), -1);
      type.hasDefault = defaultText >= 0;
      if (type.hasDefault) type.defaultDefinition = texts.list.at(defaultText).text;
      const qsizetype ruleText = texts.byID.value(row.Integer(7), -1);
      type.hasRule = ruleText >= 0;
      if (type.hasRule) type.ruleDefinition = texts.list.at(ruleText).text;
      result.append(type);
    });
  }

  // One reading serves the checks, the column defaults, the defaults and rules of user types, and
  // the modules. Only the system-table paths call it, as the catalogue views give whole
  // definitions.
  const TTexts& Texts() {
    return m_texts.Get([this](TTexts& result) {
      Read(kTexts2000Sql,
           {QLatin1StringView(kMSShipped), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("R"),
            QStringLiteral("TR"), QStringLiteral("P"), QStringLiteral("FN"), QStringLiteral("IF"), QStringLiteral("TF"),
            QStringLiteral("V")},
           [&result](const TCatalogueRow& row) {
             const qint64 id = row.Integer(0);
             // The statement orders by name and ID, so the pieces of one object follow one another
             // and a change of ID starts the next. A text of 9,000 characters may come as three
             // rows: the first makes the entry and all three add their piece. Without that order
             // one object would be split over several entries.
             if (result.list.isEmpty() || result.list.last().id != id) {
               // The size before the append is the position the new entry is about to take, so
               // this line must stay ahead of the append.
               result.byID.insert(id, result.list.size());
               result.list.append(TText{id, row.Text(1), row.Text(2), row.Text(4), row.Integer(3), {}, false,
                                        IsTrue(row, 7)});
             }
             // The pieces follow one another as written: no separator, no
             // trimming, or a word or a tab at a cut would be lost.
             TText& text = result.list.last();
             text.text += row.RawText(5);
             // One encrypted piece marks the whole object, since the joined text would then be of
             // no use as code.
             text.encrypted = text.encrypted || IsTrue(row, 6);
           });
    });
  }

  // The columns both readings have in the same places; the default, its
  // text and whether the type is the user's differ.
  static TColumnRow ColumnFromRow(const TCatalogueRow& row) {
    TColumnRow column;
    column.name = row.Text(1);
    column.typeName = row.Text(2);
    column.Read(row, 3);
    column.identity = IsTrue(row, 8);
    column.defaultName = row.Text(9);
    column.defaultIsConstraint = row.Integer(10) != 0;
    column.description = row.RawText(12);
    // Seed and increment count only as a pair. If either is NULL, both stay at their starting
    // values and ImportColumns warns that they could not be read.
    column.seedKnown = column.identity && !row.IsNull(14) && !row.IsNull(15);
    if (column.seedKnown) {
      column.seed = row.Integer(14);
      column.increment = row.Integer(15);
    }
    column.computed = IsTrue(row, 16);
    // With rule 50 on the column and 50 on its type, the rule came with the type and is left to
    // the domain; with 50 against 0 it is the column's own and is kept by name. In kColumns2000Sql
    // the join admits rules only, so a column whose domain is a check constraint has a NULL name
    // and is passed over.
    if (!row.IsNull(17) && row.Integer(18) != row.Integer(19)) column.boundRule = row.Text(17);
    return column;
  }
  // As ColumnFromRow; the default and the rule differ.
  static TTypeRow TypeFromRow(const TCatalogueRow& row) {
    TTypeRow type;
    type.name = row.Text(0);
    type.Read(row, 1);
    type.collation = row.Text(8);
    return type;
  }

  // Builds indexes from rows that each hold one key column. A name other than the last one starts
  // a new index, and the flags and the kind are taken from that first row. The rows (A, x), (A,
  // y), (B, z) give A with columns x and y, and B with z. This needs the rows of one index next to
  // each other and in key order, as both statements deliver them.
  static void AddIndexColumn(QList<TIndexRow>& indexes, const QString& name, bool unique, bool primaryKey,
                             bool uniqueConstraint, const QString& typeDesc, const QString& column, bool descending) {
    if (indexes.isEmpty() || indexes.last().name != name)
      indexes.append(TIndexRow{name, unique, primaryKey, uniqueConstraint, typeDesc, {}, {}});
    indexes.last().columns.append(column);
    indexes.last().descending.append(descending);
  }

  // The same grouping as AddIndexColumn, for column pairs. The tables and rules come from the
  // first row of a key; later rows of that name add one column to each list, which keeps the lists
  // equally long.
  static void AddKeyColumn(QList<TForeignKeyRow>& keys, const QString& name, qint64 child, qint64 parent,
                           const QString& deleteRule, const QString& updateRule, const QString& childColumn,
                           const QString& parentColumn) {
    if (keys.isEmpty() || keys.last().name != name)
      keys.append(TForeignKeyRow{name, child, parent, deleteRule, updateRule, {}, {}});
    keys.last().childColumns.append(childColumn);
    keys.last().parentColumns.append(parentColumn);
  }

  // systypes.xusertype of the last type the server brings (sysname).
  static constexpr int kLastSystemType = 256;

  // A QSqlDatabase copy refers to the same connection as the owner's, which is why the owner must
  // drop this struct before it releases the connection.
  QSqlDatabase m_database;
  int m_queries = 0;
  // Two flags, because "not tried yet" and "tried and missing" must be told apart: the first still
  // calls for a query, the second does not.
  bool m_probed = false, m_systemTables = false;
  TCatalogueView<QList<TTableRow>> m_tables;
  TCatalogueView<QHash<qint64, QList<TColumnRow>>> m_columns;
  TCatalogueView<QHash<qint64, QList<TIndexRow>>> m_indexes;
  TCatalogueView<QHash<qint64, QList<TCheckRow>>> m_checks;
  TCatalogueView<QList<TForeignKeyRow>> m_foreignKeys;
  TCatalogueView<QList<TTypeRow>> m_types;
  TCatalogueView<QList<TModuleRow>> m_modules;
  // Stays empty when the catalogue views are read.
  TCatalogueView<TTexts> m_texts;
};

// Made on first use, so that a connection opened for other work runs no catalogue query. All
// import methods share this one object, and with it the rows already read.
TSQLServerConnection::TCatalogue& TSQLServerConnection::Catalogue() {
  if (!m_catalogue) m_catalogue = std::make_unique<TCatalogue>(m_database);
  return *m_catalogue;
}

// Gives 0 before the first reading and does not make a catalogue just to be asked.
int TSQLServerConnection::CatalogueQueryCount() const { return m_catalogue ? m_catalogue->QueryCount() : 0; }

// ---- Connection ---------------------------------------------------------------------------

namespace {

// The SQLite backend opens a catalogue file in place of a server; the other one reaches a real
// server through ODBC.
QString QtDriverName(TSQLServerBackend backend) {
  return backend == TSQLServerBackend::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QODBC");
}

// A value of an ODBC connection text: in braces, a closing brace doubled, so
// that ";" or "}" in it ends nothing.
QString OdbcValue(const QString& value) {
  // The value a}b;c becomes {a}}b;c}: the doubled brace stands for one, and the semicolon inside
  // the braces does not start another setting.
  QString escaped = value;
  escaped.replace(u'}', QStringLiteral("}}"));
  return u'{' + escaped + u'}';
}

}  // namespace

TSQLServerConnection::TSQLServerConnection(TSQLServerBackend backend) : m_backend(backend) {
  // Without the driver the connection still serves script generation; only
  // Connect needs it, and says so.
  const QString driver = QtDriverName(backend);
  m_database = AddCatalogueDatabase(driver, QStringLiteral("quintor-sqlserver-"), m_connectionName);
  // Needs m_database, which CreateQuery hands to the new query, so it must follow the line above.
  SetQuery(CreateQuery());
  SetRestructure(std::make_unique<TSQLServerRestructure>(this));
}

// The order matters: the query and the catalogue were both given the database object, and Qt wants
// no users of a connection left when it is removed. Both therefore go before the connection is
// released.
TSQLServerConnection::~TSQLServerConnection() {
  SetQuery(nullptr);
  m_catalogue.reset();
  ReleaseCatalogueDatabase(m_database, m_connectionName);
}

// Gives a name for messages, such as "orders on srv1" for database orders on server srv1.
QString TSQLServerConnection::GetDatabaseName() {
  const TKORSettingsList& params = Params();
  return params.GetValue(QLatin1StringView(KORConnectionParam::DatabaseName)) % u" on " %
         params.GetValue(QLatin1StringView(KORConnectionParam::ServerName));
}

std::unique_ptr<TDBQuery> TSQLServerConnection::CreateQuery() {
  return std::make_unique<TSQLServerQuery>(this, m_database);
}

// The setting is kept as text, and exactly "1" means the Windows login. An empty value or another
// word such as "true" means a login with user name and password.
bool TSQLServerConnection::UsesWindowsLogin(const QString& value) { return value == u"1"; }

// Builds the text without user or password, which Connect sets apart. Server srv1 and database
// orders appear in it as SERVER={srv1} and DATABASE={orders}, so odd characters in a name cannot
// add settings.
QString TSQLServerConnection::ConnectionText(const QString& server, const QString& database, bool windowsLogin) {
  // Encryption "request": TLS whenever the server offers it, so that the
  // login is not sent merely obfuscated; an old server without TLS is still
  // reached. Without a Windows token on Linux, the integrated login is
  // FreeTDS's Kerberos one.
  QString text = QStringLiteral("DRIVER={FreeTDS};SERVER=") % OdbcValue(server) % u";DATABASE=" %
                 OdbcValue(database) % u";TDS_Version=7.4;ClientCharset=UTF-8;Encryption=request";
  if (windowsLogin) text += QStringLiteral(";Trusted_Connection=Yes");
  return text;
}

// Closes what was open and opens anew by the current parameters, so it can be called again after
// they change. Failure is reported by throwing EDatabaseError; on return the connection is open.
void TSQLServerConnection::Connect() {
  if (!m_database.isValid())
    throw EDatabaseError(Tr("The SQL Server driver is missing: connecting to SQL Server needs Qt's ODBC driver "
                            "(QODBC), unixODBC and FreeTDS's ODBC driver (tdsodbc)."));
  const TKORSettingsList& params = Params();
  m_database.close();
  // The rows read before, and the finding which statements the server understands, belong to the
  // former connection and must not answer for the new one.
  m_catalogue.reset();
  const QString database = params.GetValue(QLatin1StringView(KORConnectionParam::DatabaseName));
  if (m_backend == TSQLServerBackend::SQLite) {
    // The main database is empty and in memory. The catalogue file is attached under the name sys,
    // so that a table name such as sys.tables in the statements means table "tables" of that file.
    m_database.setDatabaseName(QStringLiteral(":memory:"));
    // Lets SQLite take the attached name as a URI. Without it, "file:...?mode=ro" would be read as
    // a plain file name.
    m_database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!m_database.open())
      throw EDatabaseError(Tr("Could not connect to database %1: %2").arg(database, m_database.lastError().text()));
    // The catalogue file stands for the schema "sys", read-only: a missing
    // file is an error, not a new empty database.
    QSqlQuery attachUri(m_database);
    attachUri.prepare(QStringLiteral("ATTACH DATABASE ? AS sys"));
    attachUri.addBindValue(QString(u"file:" + database + u"?mode=ro"));
    if (!attachUri.exec()) {
      // Taken before the connection is closed, while the query still has the error at hand.
      const QString message = attachUri.lastError().text().trimmed();
      m_database.close();
      throw EDatabaseError(Tr("Could not connect to database %1: %2").arg(database, message));
    }
    // The SQL Server 2000 statements call functions SQLite does not have; from here on they are
    // answered from the attached file.
    AnswerFunctionsFromRecording(m_database, QStringLiteral("sys"));
    return;
  }
  const bool windowsLogin = UsesWindowsLogin(params.GetValue(QLatin1StringView(KORConnectionParam::UseNTLogin)));
  m_database.setDatabaseName(
      ConnectionText(params.GetValue(QLatin1StringView(KORConnectionParam::ServerName)).trimmed(),
                     database.trimmed(), windowsLogin));
  // User and password go to the driver manager apart from the text, which
  // may be shown or logged.
  m_database.setUserName(windowsLogin ? QString() : params.GetValue(QLatin1StringView(KORConnectionParam::UserName)));
  // With the Windows login both stay empty, so that a name or password left in the parameters is
  // not sent along.
  m_database.setPassword(windowsLogin ? QString() : params.GetValue(QLatin1StringView(KORConnectionParam::Password)));
  // Asks the driver for exact numbers, since passing large ones through a double would lose their
  // last digits.
  m_database.setNumericalPrecisionPolicy(QSql::HighPrecision);
  // A server that takes the connection and says nothing ends the wait with
  // an error, at the login and during a query.
  m_database.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2")
                                   .arg(TDBSqlConnection::kLoginTimeoutSeconds)
                                   .arg(TDBSqlConnection::kQueryTimeoutSeconds));
  const bool opened = m_database.open();
  // Cleared whether or not opening worked, and before the throw below, so the connection object
  // does not go on holding the password.
  m_database.setPassword(QString());
  if (!opened)
    throw EDatabaseError(
        Tr("Could not connect to database %1: %2").arg(GetDatabaseName(), m_database.lastError().text().trimmed()));
}

// Leaves the catalogue rows already read in place; the next Connect discards them.
void TSQLServerConnection::Disconnect() { m_database.close(); }

// Adds to the list without clearing it, in the order of the catalogue, which is by name. As the
// first reading of the tables, it may also be the call that settles which set of statements is
// used.
void TSQLServerConnection::GetTableNames(QStringList& names) {
  for (const TCatalogue::TTableRow& table : Catalogue().Tables()) names.append(table.name);
}

// ---- Values -------------------------------------------------------------------------------

TKORReferentialAction TSQLServerConnection::RuleFromText(const QString& text) {
  // The catalogue writes SET_NULL where SQL has SET NULL, so underscores become blanks before the
  // comparison. NO_ACTION matches none of the three rules and gives None, as does a text not known
  // here.
  QString rule = text.trimmed();
  rule.replace(u'_', u' ');
  if (rule.compare(u"CASCADE", Qt::CaseInsensitive) == 0) return TKORReferentialAction::Cascade;
  if (rule.compare(u"SET NULL", Qt::CaseInsensitive) == 0) return TKORReferentialAction::SetNull;
  if (rule.compare(u"SET DEFAULT", Qt::CaseInsensitive) == 0) return TKORReferentialAction::SetDefault;
  return TKORReferentialAction::None;
}

// Turns the catalogue's figures into those of a declaration. A decimal with precision 10 and scale
// 2 gives length "10" and precision 2, a datetime2 with scale 3 gives length "3", and an nvarchar
// of 100 bytes gives length "50".
TSQLServerColumnType TSQLServerConnection::ReadColumnType(const QString& baseType, qint64 maxLength, int precision,
                                                          int scale) {
  TSQLServerColumnType result;
  const QString type = baseType.toLower();
  if (type == u"decimal" || type == u"numeric") {
    result.length = QString::number(precision);
    result.precision = scale;
  } else if (type == u"datetime2" || type == u"datetimeoffset" || type == u"time") {
    // The fraction of a second is the type's one figure.
    result.length = QString::number(scale);
  } else if (maxLength == -1) {
    // Tested ahead of the halving for nchar and nvarchar: -1 / 2 is 0 in whole numbers, so
    // nvarchar(max) would otherwise come out with length 0.
    result.length = QStringLiteral("max");
  } else if (type == u"nchar" || type == u"nvarchar") {
    // The catalogue counts bytes; the type is declared in characters.
    result.length = QString::number(maxLength / 2);
  } else {
    // The remaining types take the byte count as it stands: a varchar(20) has 20, and an int has
    // 4.
    result.length = QString::number(maxLength);
  }
  return result;
}

// Reduces a definition to the bare value. "CREATE DEFAULT zero AS 0" gives "0", and "CREATE RULE
// positive AS @value > 0" gives "value > 0". Line breaks become blanks first, so that AS is also
// found where it stands at the start or end of a line.
QString TSQLServerConnection::ReadDefinitionValue(const QString& definition) {
  QString text = definition;
  // The pair goes first, so that it leaves one blank and not two.
  text.replace(kCRLF, QStringLiteral(" "));
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  text = text.trimmed();
  // Only a default or rule object holds its value after " AS ": an inline
  // default such as (CAST(getdate() AS date)) is all value.
  if (TextStartsWith(text, QStringLiteral("CREATE DEFAULT")) || TextStartsWith(text, QStringLiteral("CREATE RULE"))) {
    text.replace(QStringLiteral("@value"), QStringLiteral("value"), Qt::CaseInsensitive);
    const qsizetype as = text.toUpper().indexOf(QStringLiteral(" AS "));
    if (as >= 0) text = text.mid(as + 4).trimmed();
  }
  // Takes off one pair of parentheses, the one the server puts around a default: (getdate()) gives
  // getdate(), and ((0)) gives (0).
  if (text.size() >= 2 && text.front() == u'(' && text.back() == u')') text = text.mid(1, text.size() - 2);
  return text;
}

// ---- Tables -------------------------------------------------------------------------------

void TSQLServerConnection::ImportTables(TKORDataDictionary& dictionary) {
  try {
    QSet<QString> selected;
    // Both the selection and the catalogue's names go through FoldName, so the two are compared by
    // the same rule.
    for (const QString& name : std::as_const(SelectedTables())) selected.insert(FoldName(name));
    for (const TCatalogue::TTableRow& table : Catalogue().Tables()) {
      if (!selected.contains(FoldName(table.name))) continue;
      auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
      // An error inside ends this table only: it is logged and the loop goes on with the next.
      // What was read of the table until then stays in the model.
      try {
        entity->SetName(table.name);
        Log(MessageKind::Info, entity, Tr("Adding table \"%1\".").arg(table.name));
        // Announced after the name is set, so that whoever is told finds a named object.
        DoObjectAdded(entity);
        entity->SetDescription(table.description);
        // The columns must come first, because keys and indexes refer to them by name.
        ImportColumns(dictionary, *entity, table.id);
        ImportKeysAndIndexes(*entity, table.id);
        ImportChecks(*entity, table.id);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving table \"%1\".").arg(table.name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving tables.") + error.Message());
  }
}

void TSQLServerConnection::ImportColumns(TKORDataDictionary& dictionary, TKOREntity& entity, qint64 objectID) {
  const QString table = entity.GetName();
  QList<TCatalogue::TColumnRow> columns;
  try {
    // A table ID without rows gives an empty list here and adds no entry to the shared hash.
    columns = Catalogue().Columns().value(objectID);
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving columns.") + error.Message());
    return;
  }
  for (const TCatalogue::TColumnRow& row : columns) {
    auto* attribute = entity.AddChild<TKORAttribute>();
    try {
      attribute->SetName(row.name);
      attribute->SetDescription(row.description);
      // A domain is looked for only where the column has a user type; for a built-in type there is
      // nothing to find. This relies on ImportDomains having run before.
      TKORDomain* domain = row.userType ? dictionary.FindDomain(row.typeName) : nullptr;
      if (domain) {
        // The column then takes its type from the domain, so no type name or length is set on the
        // column itself.
        attribute->SetDomainID(domain->ID());
      } else {
        const TSQLServerColumnType type = ReadColumnType(row.baseType, row.maxLength, row.precision, row.scale);
        TKORDataType& dataType = attribute->GetDataType();
        // A column of user type phone, built on varchar(20), becomes varchar with length 20. A
        // built-in type keeps its own name, which for sysname is not that of its base type.
        dataType.SetTypeName(row.userType ? row.baseType : row.typeName);
        dataType.SetLength(type.length);
        dataType.SetPrecision(type.precision);
        if (row.userType)
          Log(MessageKind::Warning, attribute,
              Tr("Column \"%1.%2\" is of the user type %3, which was not imported; it takes its base type %4.")
                  .arg(table, row.name, row.typeName, row.baseType));
      }
      if (row.hasDefault) {
        // The same reduction as for domains, so a default reads alike whether it is a constraint
        // or a bound object.
        attribute->SetDefaultValue(ImportedDefaultValue(ReadDefinitionValue(row.defaultDefinition)));
        // A bound default object is no constraint of the column.
        if (row.defaultIsConstraint) attribute->DefaultConstraint().SetNameTemplate(row.defaultName);
      }
      if (row.identity) {
        // Set apart from the type above, because IDENTITY belongs to the column: a column that
        // takes its type from a domain can have it too.
        TKORDataType& dataType = attribute->GetDataType();
        dataType.SetAutoNumber(true);
        // Without them the table would be made again counting from the
        // model's own seed. The model keeps 32-bit numbers.
        const auto fits = [](qint64 value) {
          // A bigint identity may start at 3000000000, beyond the int limit of 2147483647. Such a
          // seed is reported and not cut down to a wrong number.
          return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
        };
        if (!row.seedKnown) {
          Log(MessageKind::Warning, attribute,
              Tr("The identity seed and increment of column \"%1.%2\" could not be read; the model keeps %3 and %4.")
                  .arg(table, row.name)
                  .arg(dataType.Seed())
                  .arg(dataType.Increment()));
        } else if (!fits(row.seed) || !fits(row.increment)) {
          Log(MessageKind::Warning, attribute,
              Tr("The identity of column \"%1.%2\" counts from %3 by %4, beyond the model's 32-bit numbers; the "
                 "model keeps %5 and %6.")
                  .arg(table, row.name)
                  .arg(row.seed)
                  .arg(row.increment)
                  .arg(dataType.Seed())
                  .arg(dataType.Increment()));
        } else {
          // The casts lose nothing, because fits has passed both numbers by now. Seed and
          // increment are set together or not at all.
          dataType.SetSeed(static_cast<int>(row.seed));
          dataType.SetIncrement(static_cast<int>(row.increment));
        }
      }
      attribute->SetNotNull(!row.nullable);
      Log(MessageKind::Info, attribute, Tr("Adding column \"%1.%2\".").arg(table, row.name));
      if (row.computed)
        Log(MessageKind::Warning, attribute,
            Tr("Column \"%1.%2\" is computed by the server; the model holds it as an ordinary column.")
                .arg(table, row.name));
      if (!row.boundRule.isEmpty())
        Log(MessageKind::Warning, attribute,
            Tr("The rule %3 is bound to column \"%1.%2\"; the model holds no rule of a column, and it was not "
               "imported.")
                .arg(table, row.name, row.boundRule));
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving column \"%1.%2\".").arg(table, row.name) + error.Message());
    }
  }
}

// Sorts the indexes of one table into its primary key, its unique constraints and its plain
// indexes. The columns must already be in the entity, since they are found by name.
void TSQLServerConnection::ImportKeysAndIndexes(TKOREntity& entity, qint64 objectID) {
  const QString table = entity.GetName();
  QList<TCatalogue::TIndexRow> indexes;
  TKORConstraint& key = entity.PKConstraint();
  // Cleared before the reading, so that the key has a name only if a primary key with a name is
  // found below.
  key.SetNameTemplate(QString());
  try {
    indexes = Catalogue().Indexes().value(objectID);
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving index for table \"%1\".").arg(table) + error.Message());
    return;
  }
  for (const TCatalogue::TIndexRow& row : indexes) {
    try {
      // The server keeps primary keys and unique constraints as unique indexes, too. They are
      // asked for first, or they would be added once more as plain indexes.
      if (row.primaryKey) {
        key.SetNameTemplate(row.name);
        AddColumnsByName(entity, row.columns, key.GetAttributeIDs());
        // A key is clustered unless it says otherwise.
        if (row.typeDesc.compare(u"NONCLUSTERED", Qt::CaseInsensitive) == 0) {
          // The key type is kept only if the target's template for primary keys has a place for
          // it. Otherwise it would never show in a script, so the difference is logged instead.
          if (const TKORDatabaseSettings* settings = entity.GetDatabaseSettings();
              settings && settings->TemplateHas(&TKORDatabaseSettings::SQLCreatePKConstraint, u"%keytype%"))
            entity.SetKeyType(QStringLiteral("NONCLUSTERED"));
          else
            Log(MessageKind::Warning, &key,
                Tr("The primary key of table \"%1\" is NONCLUSTERED, which the target cannot write; it is made as "
                   "the target makes keys.")
                    .arg(table));
        }
      } else if (row.uniqueConstraint) {
        TKORConstraint* unique =
            entity.AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint, row.name);
        AddColumnsByName(entity, row.columns, unique->GetAttributeIDs());
        Log(MessageKind::Info, unique, Tr("Adding unique constraint \"%1.%2\".").arg(table, row.name));
      } else {
        QString indexType;
        const bool clustered = row.typeDesc.compare(u"CLUSTERED", Qt::CaseInsensitive) == 0;
        // A plain nonclustered index leaves the type empty, since that is the usual kind. A kind
        // that is neither, such as XML, leaves it empty as well but is logged, because the model
        // cannot tell it from an ordinary index.
        if (row.unique) indexType = clustered ? QStringLiteral("UNIQUE CLUSTERED") : QStringLiteral("UNIQUE");
        else if (clustered) indexType = QStringLiteral("CLUSTERED");
        else if (row.typeDesc.compare(u"NONCLUSTERED", Qt::CaseInsensitive) != 0)
          Log(MessageKind::Warning, &entity,
              Tr("Index \"%1.%2\" is of kind %3, which the model holds as an ordinary index.")
                  .arg(table, row.name, row.typeDesc));
        // One direction for the whole index where its columns share one;
        // each column its own where they differ.
        const bool descending = row.descending.contains(true);
        // Directions (DESC, DESC) give one DESC for the index and no list; (DESC, ASC) gives no
        // common direction and the list "DESC", ""; (ASC, ASC) gives neither.
        const bool mixed = descending && row.descending.contains(false);
        QStringList columnSorts;
        if (mixed)
          for (const bool down : row.descending) columnSorts.append(down ? QStringLiteral("DESC") : QString());
        AddImportedIndex(*this, entity,
                         {table, row.name, indexType, descending && !mixed ? QStringLiteral("DESC") : QString(),
                          QString(), row.columns, QString(), columnSorts});
      }
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr,
          Tr("Error while retrieving index \"%1.%2\".").arg(table, row.name) + error.Message());
    }
  }
}

void TSQLServerConnection::ImportChecks(TKOREntity& entity, qint64 objectID) {
  // For a check whose name the server made up, the second name handed on below is empty while the
  // first still gives the real one. StripCheckClause works on the text as the server keeps it.
  const QString table = entity.GetName();
  try {
    for (const TCatalogue::TCheckRow& row : Catalogue().Checks().value(objectID))
      AddImportedCheck(*this, entity, table, row.name, row.systemNamed ? QString() : row.name,
                       StripCheckClause(row.definition));
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving table constraints for table %1.").arg(table) + error.Message());
  }
}

// ---- Domains ------------------------------------------------------------------------------

void TSQLServerConnection::ImportDomains(TKORDataDictionary& dictionary) {
  // All user types are read, whether or not a selected table uses them, because the choice of
  // tables plays no part here.
  try {
    for (const TCatalogue::TTypeRow& row : Catalogue().Types()) {
      // Each type on its own: one that cannot be read costs no other.
      auto* domain = dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain);
      try {
        domain->SetName(row.name);
        Log(MessageKind::Info, domain, Tr("Adding domain \"%1\".").arg(row.name));
        DoObjectAdded(domain);
        // The same conversion as for columns, so a column linked to the domain and one that falls
        // back on the base type get equal lengths.
        const TSQLServerColumnType type = ReadColumnType(row.baseType, row.maxLength, row.precision, row.scale);
        TKORDataType& dataType = domain->DataType();
        dataType.SetTypeName(row.baseType);
        dataType.SetLength(type.length);
        dataType.SetPrecision(type.precision);
        if (row.hasDefault) domain->SetDefaultValue(ImportedDefaultValue(ReadDefinitionValue(row.defaultDefinition)));
        // A rule is bound as a whole CREATE RULE statement; only its condition goes into the
        // domain, with @value turned into value.
        if (row.hasRule) domain->SetCheckConstraint(ReadDefinitionValue(row.ruleDefinition));
        if (!row.collation.isEmpty()) domain->SetCollate(row.collation);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving domain \"%1\".").arg(row.name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving domains.") + error.Message());
  }
}

// ---- Relationships ------------------------------------------------------------------------

void TSQLServerConnection::ImportRelationships(TKORDataDictionary& dictionary) {
  try {
    // A foreign key names its tables by catalogue ID while the dictionary finds entities by name,
    // so this table translates the one into the other.
    QHash<qint64, QString> tableNames;
    for (const TCatalogue::TTableRow& table : Catalogue().Tables()) tableNames.insert(table.id, table.name);
    for (const TCatalogue::TForeignKeyRow& key : Catalogue().ForeignKeys()) {
      TKOREntity* child = dictionary.FindEntity(tableNames.value(key.child));
      TKOREntity* parent = dictionary.FindEntity(tableNames.value(key.parent));
      // A key with one end outside the model is passed over without a message, as happens when
      // just one of its two tables was selected.
      if (!child || !parent) continue;
      try {
        // Made when the first pair with both columns is found, so that a key without such a pair
        // leaves no empty relationship behind.
        TKORRelationship* relationship = nullptr;
        for (qsizetype k = 0; k < key.childColumns.size(); ++k) {
          auto* parentColumn = dynamic_cast<TKORAttribute*>(parent->Attributes().FindByName(key.parentColumns.at(k)));
          auto* childColumn = dynamic_cast<TKORAttribute*>(child->Attributes().FindByName(key.childColumns.at(k)));
          // Only this pair is left out; the other pairs of the key are still added.
          if (!parentColumn || !childColumn) continue;
          if (!relationship) {
            relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
            // Both ends are set before the first pair is added and before the object is announced
            // below.
            relationship->SetParentObjectID(parent->ID());
            relationship->SetChildObjectID(child->ID());
            relationship->FKConstraint().SetNameTemplate(key.name);
            relationship->SetNameTemplate(key.name);
            relationship->SetDeleteRule(RuleFromText(key.deleteRule));
            relationship->SetUpdateRule(RuleFromText(key.updateRule));
            Log(MessageKind::Info, relationship, Tr("Adding relationship \"%1\".").arg(key.name));
            DoObjectAdded(relationship);
          }
          relationship->AddPair(parentColumn->ID(), childColumn->ID());
        }
        // Called after the last pair, so that the kind is settled on the complete key and not on a
        // part of it.
        if (relationship) SetImportedRelationshipKind(*relationship, *child);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr,
            Tr("Error while retrieving relationship \"%1\".").arg(key.name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, QStringLiteral("Error while retrieving relationships.") + error.Message());
  }
}

// ---- Code objects -------------------------------------------------------------------------

void TSQLServerConnection::LogEncrypted(TKORNamedObject* owner, const QString& object) {
  // An empty body would be written back as a broken CREATE statement.
  Log(MessageKind::Warning, owner,
      Tr("The code of %1 is encrypted on the server and cannot be read; it was not imported.").arg(object));
}

// Adds each trigger to the entity of the table it belongs to. Tables must have been imported
// before, because a trigger whose parent is not found in the dictionary is skipped without a
// message.
void TSQLServerConnection::ImportTriggers(TKORDataDictionary& dictionary) {
  try {
    for (const TCatalogue::TModuleRow& row : Catalogue().Modules()) {
      if (row.type != u"TR") continue;
      TKOREntity* entity = dictionary.FindEntity(row.parent);
      if (!entity) continue;
      // Tested before the trigger is made, so that an encrypted one leaves no trigger without code
      // in the model, only a warning at its table.
      if (row.encrypted) {
        LogEncrypted(entity, Tr("trigger \"%1.%2\"").arg(entity->GetName(), row.name));
        continue;
      }
      auto* trigger = entity->AddChild<TKORTrigger>();
      try {
        trigger->SetName(row.name);
        Log(MessageKind::Info, trigger, Tr("Adding trigger \"%1.%2\".").arg(entity->GetName(), row.name));
        // The code is kept as the whole CREATE statement the server holds, with uniform line
        // breaks and without blank space at its end.
        trigger->SetCode(TrimmedEnd(CodeWithCRLF(row.definition)));
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr,
            Tr("Error while retrieving trigger \"%1.%2\".").arg(entity->GetName(), row.name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving triggers.") + error.Message());
  }
}

// Serves views and procedures with one loop, as they differ in class and messages only. Functions
// of the types FN, IF and TF are imported as procedures, since the model object made for
// everything but views is a procedure.
void TSQLServerConnection::ImportModules(TKORDataDictionary& dictionary, bool views) {
  try {
    for (const TCatalogue::TModuleRow& row : Catalogue().Modules()) {
      // Triggers are left to ImportTriggers. Otherwise a row passes when being a view matches what
      // was asked: a V is skipped when views is false, and a P or FN when it is true.
      if (row.type == u"TR" || (row.type == u"V") != views) continue;
      if (row.encrypted) {
        // No object exists yet to attach the warning to, hence the null owner; the name in the
        // text tells which one is meant.
        LogEncrypted(nullptr, (views ? Tr("view \"%1\"") : Tr("procedure \"%1\"")).arg(row.name));
        continue;
      }
      TKORNamedObject* object = views ? static_cast<TKORNamedObject*>(
                                            dictionary.AddNewObject<TKORView>(KORObjectType::View))
                                      : dictionary.AddNewObject<TKORProcedure>(KORObjectType::Procedure);
      try {
        object->SetName(row.name);
        Log(MessageKind::Info, object,
            (views ? Tr("Adding view \"%1\".") : Tr("Adding procedure \"%1\".")).arg(row.name));
        DoObjectAdded(object);
        const QString code = TrimmedEnd(CodeWithCRLF(row.definition));
        // The common base class is enough for the name and the log, but the code is set through
        // the class itself, so the object is cast back here.
        if (auto* view = dynamic_cast<TKORView*>(object)) view->SetCode(code);
        else if (auto* procedure = dynamic_cast<TKORProcedure*>(object)) procedure->SetCode(code);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr,
            (views ? Tr("Error while retrieving view \"%1\".") : Tr("Error while retrieving procedure \"%1\"."))
                    .arg(row.name) +
                error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        (views ? Tr("Error while retrieving views.") : Tr("Error while retrieving procedures.")) + error.Message());
  }
}

void TSQLServerConnection::ImportProcedures(TKORDataDictionary& dictionary) { ImportModules(dictionary, false); }

void TSQLServerConnection::ImportViews(TKORDataDictionary& dictionary) { ImportModules(dictionary, true); }

// ---- Restructure --------------------------------------------------------------------------

bool TSQLServerRestructure::NeedsRecreate(TKOREntity& newEntity, TKOREntity& oldEntity) {
  // Returns true at the first change that calls for building the table anew: a moved column, a
  // change of IDENTITY, or a new column ahead of an old one. A column marked as moved is enough,
  // because the order of existing columns cannot be altered in place.
  for (TKORNamedObject* object : newEntity.Attributes()) {
    const auto* column = dynamic_cast<const TKORDatabaseObject*>(object);
    if (column && column->MovedMark()) return true;
  }
  // Also answers false for a null pointer and for an object that is no attribute, since the cast
  // then gives null.
  const auto identity = [](const TKORNamedObject* object) {
    const auto* attribute = dynamic_cast<const TKORAttribute*>(object);
    return attribute && attribute->GetDataType().AutoNumber();
  };
  // IDENTITY switched on or off, a column of it added or dropped.
  for (TKORNamedObject* object : oldEntity.Attributes()) {
    // This pass finds an identity column that was dropped or lost its IDENTITY; the next one, from
    // the new side, finds one that was added or gained it. A column that has it on both sides
    // passes both.
    const TKORNamedObject* counterpart = newEntity.Attributes().FindCorresponding(object);
    if (identity(object) && (!counterpart || !identity(counterpart))) return true;
  }
  for (TKORNamedObject* object : newEntity.Attributes()) {
    const TKORNamedObject* counterpart = oldEntity.Attributes().FindCorresponding(object);
    if (identity(object) && (!counterpart || !identity(counterpart))) return true;
  }
  // A new column before an old one: the server only appends.
  bool oldSeen = false;
  // Walks from the last column to the first. With old columns a, b and new columns a, x, b, the
  // walk meets b, then x, and returns true; with a, b, x it meets x before an old column, and
  // appending is enough.
  for (int i = newEntity.Attributes().Count() - 1; i >= 0; --i) {
    TKORNamedObject* object = newEntity.Attributes().GetItem(i);
    if (oldEntity.Attributes().FindCorresponding(object)) oldSeen = true;
    else if (oldSeen) return true;
  }
  return false;
}

// Wraps the statement that copies a table's rows when it carries values for an identity column,
// which SQL Server refuses unless IDENTITY_INSERT is on for that table. Without such a column the
// statement comes back unchanged.
QString TSQLServerRestructure::CopyDataStatement(TKOREntity& newEntity, const QString& statement) {
  // Only a copied column gets values: a new IDENTITY column numbers itself.
  const TKORDataDictionary* oldModel = OldDictionary();
  const auto* oldEntity = oldModel ? dynamic_cast<const TKOREntity*>(oldModel->FindCorresponding(&newEntity)) : nullptr;
  bool identity = false;
  for (TKORNamedObject* object : newEntity.Attributes()) {
    const auto* column = dynamic_cast<const TKORAttribute*>(object);
    if (column && column->GetDataType().AutoNumber() && oldEntity && oldEntity->Attributes().FindCorresponding(column))
      identity = true;
  }
  if (!identity) return statement;
  const QString table = TemplateFiller().BracketedName(newEntity);
  const QString terminator = Settings().TERMINATOR;
  // Switched off again right after the copy, because a session can have it on for one table at a
  // time and the next table's copy may need it.
  return QStringLiteral("SET IDENTITY_INSERT ") % table % QStringLiteral(" ON") % terminator % kCRLF % statement %
         kCRLF % QStringLiteral("SET IDENTITY_INSERT ") % table % QStringLiteral(" OFF") % terminator;
}

// Renames the table from its name in the old model to its name in the new one. It gives false
// without running anything when there is no old model or the table has no counterpart in it.
bool TSQLServerRestructure::RenameTable(TKOREntity& entity) {
  const TKORDataDictionary* oldModel = OldDictionary();
  const auto* oldEntity = oldModel ? dynamic_cast<const TKOREntity*>(oldModel->FindCorresponding(&entity)) : nullptr;
  if (!oldEntity) return false;
  // Makes a Unicode string literal with quotes doubled: [O'Neil] becomes N'[O''Neil]'. The text is
  // taken by value because replace changes it in place.
  const auto literal = [](QString text) -> QString {
    return QStringLiteral("N'") + text.replace(u'\'', QStringLiteral("''")) + u'\'';
  };
  // The old name is bracketed, because sp_rename reads it as an identifier that may hold dots or
  // blanks. The new name goes in bare: sp_rename takes it literally, and brackets would become
  // part of the name.
  return ExecuteStatement(QStringLiteral("EXEC sp_rename ") % literal(TemplateFiller().BracketedName(*oldEntity)) %
                          QStringLiteral(", ") % literal(entity.GetName()) % Settings().TERMINATOR);
}
