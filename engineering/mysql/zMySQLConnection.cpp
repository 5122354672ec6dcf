#include "zMySQLConnection.h"

#include "zAttribute.h"
#include "zCatalogueImport.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zRestructure.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zSqlText.h"
#include "zStrings.h"
#include "zTrigger.h"
#include "zView.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("MySQLConnection", text); }

// Whether the target of the table's model writes the placeholder's part:
// what it cannot write is named as it is imported.
bool TargetTemplateHas(const TKOREntity& entity, QString TKORDatabaseSettings::*statement, QStringView placeholder) {
  const TKORDatabaseSettings* settings = entity.GetDatabaseSettings();
  return settings && settings->TemplateHas(statement, placeholder);
}

// The index method an engine takes when none is named.
QString DefaultIndexMethod(const QString& engine) {
  const QString upper = engine.toUpper();
  return upper == u"MEMORY" || upper == u"HEAP" ? QStringLiteral("HASH") : QStringLiteral("BTREE");
}

const QString kCRLF = QStringLiteral("\r\n");

const char kTablesSql[] =
    "SELECT TABLE_NAME, TABLE_TYPE, ENGINE, TABLE_COMMENT, TABLE_COLLATION FROM information_schema.TABLES"
    " WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME";

const char kDatabaseCharacterSetSql[] =
    "SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?";

const char kColumnsSql[] =
    "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, COLUMN_COMMENT,"
    " CHARACTER_SET_NAME, COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ?"
    " ORDER BY TABLE_NAME, ORDINAL_POSITION";

// The collation each character set takes when none is named.
const char kDefaultCollationsSql[] =
    "SELECT COLLATION_NAME FROM information_schema.COLLATIONS WHERE IS_DEFAULT = 'Yes'";

// The view opens every table, and MariaDB then also reads each table's
// statistics from its own statistics tables, for the cardinality, which is
// not asked here: told not to, it spends a fifth less time on a database of
// thousands of tables. The prefix is a comment to MySQL and to MariaDB
// before 10.1.2.
const char kIndexesSql[] =
    "/*M!100102 SET STATEMENT use_stat_tables = 'NEVER' FOR */"
    " SELECT TABLE_NAME, NON_UNIQUE, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, COLLATION, INDEX_TYPE, INDEX_COMMENT,"
    " SUB_PART"
    " FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX";

// LEVEL tells a column's check from a table's (MariaDB 10.5.10 and later).
const char kChecksSql[] =
    "SELECT TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE, LEVEL FROM information_schema.CHECK_CONSTRAINTS"
    " WHERE CONSTRAINT_SCHEMA = ? ORDER BY TABLE_NAME, CONSTRAINT_NAME";

// The key columns and the rules are read apart and joined here: the server
// joins two information_schema views of thousands of rows ten times slower
// than it reads them.
const char kForeignKeyColumnsSql[] =
    "SELECT TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_SCHEMA, REFERENCED_TABLE_NAME,"
    " REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE"
    " WHERE TABLE_SCHEMA = ? AND REFERENCED_TABLE_NAME IS NOT NULL"
    " ORDER BY TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION";

const char kForeignKeyRulesSql[] =
    "SELECT TABLE_NAME, CONSTRAINT_NAME, UPDATE_RULE, DELETE_RULE FROM information_schema.REFERENTIAL_CONSTRAINTS"
    " WHERE CONSTRAINT_SCHEMA = ?";

// A trigger lives in its table's database, so the condition on the table's
// database leaves out no row; it is the one the server looks databases up
// by: on the trigger's database alone it reads every database it holds.
const char kTriggersSql[] =
    "SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT"
    " FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ? AND EVENT_OBJECT_SCHEMA = ?"
    " ORDER BY EVENT_OBJECT_TABLE, ACTION_ORDER";

// Stored functions are procedures of the model too: their code says which.
const char kProceduresSql[] =
    "SELECT ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION, ROUTINE_COMMENT, DTD_IDENTIFIER, IS_DETERMINISTIC,"
    " SQL_DATA_ACCESS, SECURITY_TYPE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ? AND ROUTINE_TYPE IN ('PROCEDURE', 'FUNCTION')"
    " ORDER BY ROUTINE_NAME";

// The parameters of procedures and functions; a function's result, which has
// no name, is none of them.
const char kParametersSql[] =
    "SELECT SPECIFIC_NAME, ROUTINE_TYPE, PARAMETER_MODE, PARAMETER_NAME, DTD_IDENTIFIER"
    " FROM information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = ? AND PARAMETER_NAME IS NOT NULL"
    " ORDER BY SPECIFIC_NAME, ROUTINE_TYPE, ORDINAL_POSITION";

// MariaDB shows how a view is run (its ALGORITHM) from 10.1.6 on; MySQL
// does not, and skips the column in the comment.
const char kViewsSql[] =
    "SELECT TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION, SECURITY_TYPE /*M!100106 , ALGORITHM */"
    " FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME";

// A name in backticks, a backtick inside doubled.
QString QuoteName(const QString& name) {
  QString quoted = name;
  quoted.replace(u'`', QStringLiteral("``"));
  return u'`' + quoted + u'`';
}

// MariaDB's names for unnamed checks ("CONSTRAINT_1"): such a check stays
// unnamed in the model.
bool IsServerCheckName(const QString& name) {
  return name.startsWith(u"CONSTRAINT_") && name.size() > 11 && IsDigitsOnly(name.mid(11));
}

// information_schema writes a view's tables with their database ("`db`.`t`");
// the code in the model is not tied to the database it came from. Quoted
// literals are left as they are.
QString RemoveSchemaQualifier(const QString& text, const QString& database) {
  const QString qualifier = QuoteName(database) + u'.';
  QString result;
  result.reserve(text.size());
  QChar quote;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (!quote.isNull()) {
      result.append(c);
      if (c == u'\\' && i + 1 < text.size()) result.append(text.at(++i));
      else if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
      result.append(c);
      continue;
    }
    if (c == u'`' && QStringView(text).mid(i).startsWith(qualifier)) {
      i += qualifier.size() - 1;
      continue;
    }
    if (c == u'`') {
      // A quoted name is copied whole, so a qualifier is matched only at its start.
      const qsizetype end = text.indexOf(u'`', i + 1);
      const qsizetype stop = end < 0 ? text.size() : end + 1;
      result.append(QStringView(text).mid(i, stop - i));
      i = stop - 1;
      continue;
    }
    result.append(c);
  }
  return result;
}

}  // namespace

TMySQLConnection::TMySQLConnection() : TDBSqlConnection(QStringLiteral("QMYSQL")) {
  SetQuery(CreateQuery());
  SetRestructure(std::make_unique<TDBRestructure>(this));
}

TMySQLConnection::~TMySQLConnection() = default;

std::unique_ptr<TDBQuery> TMySQLConnection::CreateQuery() { return std::make_unique<TMySQLQuery>(this, Database()); }

TKORReferentialAction TMySQLConnection::ReadRule(const QString& text) {
  const QString rule = text.trimmed();
  if (rule.compare(u"CASCADE", Qt::CaseInsensitive) == 0) return TKORReferentialAction::Cascade;
  if (rule.compare(u"SET NULL", Qt::CaseInsensitive) == 0) return TKORReferentialAction::SetNull;
  if (rule.compare(u"SET DEFAULT", Qt::CaseInsensitive) == 0) return TKORReferentialAction::SetDefault;
  return TKORReferentialAction::None;
}

QString TMySQLConnection::CurrentDatabase() {
  if (m_database.isEmpty()) m_database = Database().databaseName();
  return m_database;
}

QString TMySQLConnection::DatabaseCharacterSet() {
  if (m_databaseCharacterSet.isEmpty())
    ForEachCatalogueRow(Database(), QLatin1StringView(kDatabaseCharacterSetSql), {CurrentDatabase()},
                        [this](const TCatalogueRow& row) { m_databaseCharacterSet = row.Text(0); });
  return m_databaseCharacterSet;
}

const QSet<QString>& TMySQLConnection::DefaultCollations() {
  if (!m_defaultCollationsRead)
    ForEachCatalogueRow(Database(), QLatin1StringView(kDefaultCollationsSql), {},
                        [this](const TCatalogueRow& row) { m_defaultCollations.insert(row.Text(0)); });
  m_defaultCollationsRead = true;
  return m_defaultCollations;
}

const QList<TMySQLConnection::TTableInfo>& TMySQLConnection::Tables() {
  if (m_tablesRead) return m_tables;
  m_tables.clear();
  ForEachCatalogueRow(Database(), QLatin1StringView(kTablesSql), {CurrentDatabase()}, [this](const TCatalogueRow& row) {
    // A collation's name starts with its character set's: utf8mb4_general_ci.
    const QString collation = row.Text(4);
    m_tables.append(TTableInfo{row.Text(0), row.Text(2), row.RawText(3), collation.section(u'_', 0, 0), collation,
                               row.Text(1).toUpper() == u"VIEW"});
  });
  m_tablesRead = true;
  return m_tables;
}

const QList<TMySQLConnection::TForeignKeyInfo>& TMySQLConnection::ForeignKeys() {
  if (m_foreignKeysRead) return m_foreignKeys;
  m_foreignKeys.clear();
  QHash<QString, QPair<QString, QString>> rules;  // table + "\n" + name -> (update, delete)
  ForEachCatalogueRow(Database(), QLatin1StringView(kForeignKeyRulesSql), {CurrentDatabase()},
                      [&rules](const TCatalogueRow& row) {
                        rules.insert(row.Text(0) % u'\n' % row.Text(1), {row.Text(2), row.Text(3)});
                      });
  ForEachCatalogueRow(Database(), QLatin1StringView(kForeignKeyColumnsSql), {CurrentDatabase()},
                      [&](const TCatalogueRow& row) {
                        const QString table = row.Text(0);
                        const QString name = row.Text(1);
                        if (m_foreignKeys.isEmpty() || m_foreignKeys.last().table != table ||
                            m_foreignKeys.last().name != name) {
                          const QPair<QString, QString> rule = rules.value(table % u'\n' % name);
                          m_foreignKeys.append(
                              TForeignKeyInfo{table, name, row.Text(3), row.Text(4), {}, {}, rule.first, rule.second});
                        }
                        m_foreignKeys.last().columns.append(row.Text(2));
                        m_foreignKeys.last().parentColumns.append(row.Text(5));
                      });
  m_foreignKeysRead = true;
  return m_foreignKeys;
}

void TMySQLConnection::GetTableNames(QStringList& names) {
  names.clear();
  for (const TTableInfo& table : Tables())
    if (!table.view) names.append(table.name);
}

void TMySQLConnection::ImportTables(TKORDataDictionary& dictionary) {
  QHash<QString, TKOREntity*> entities;  // exact name -> entity
  try {
    QSet<QString> selected;
    for (const QString& name : std::as_const(SelectedTables())) selected.insert(FoldName(name));
    for (const TTableInfo& table : Tables()) {
      if (table.view || !selected.contains(FoldName(table.name))) continue;
      auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
      try {
        entity->SetName(table.name);
        Log(MessageKind::Info, entity, Tr("Adding table \"%1\".").arg(table.name));
        DoObjectAdded(entity);
        // MySQL 5.5 dropped the TYPE table option; ENGINE is what servers take.
        // A character set other than the database's is the table's own.
        QStringList options;
        if (!table.engine.isEmpty()) options.append(QStringLiteral("ENGINE = ") + table.engine.toUpper());
        if (!table.characterSet.isEmpty() && table.characterSet != DatabaseCharacterSet())
          options.append(QStringLiteral("DEFAULT CHARSET = ") + table.characterSet);
        // A collation other than its character set's default is the table's own.
        if (!table.collation.isEmpty() && !DefaultCollations().contains(table.collation))
          options.append(QStringLiteral("COLLATE = ") + table.collation);
        entity->SetTableOptions(options.join(u' '));
        entity->SetDescription(table.comment);
        entities.insert(table.name, entity);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving table \"%1\".").arg(table.name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving tables.") + error.Message());
    return;
  }
  if (entities.isEmpty()) return;
  QHash<QString, QString> characterSets;  // table -> its default character set
  QHash<QString, QString> collations;     // table -> its default collation
  for (const TTableInfo& table : Tables()) {
    characterSets.insert(table.name, table.characterSet);
    collations.insert(table.name, table.collation);
  }
  ImportColumns(entities, characterSets, collations);
  ImportIndexes(entities);
  ImportChecks(entities);
}

void TMySQLConnection::ImportColumns(const QHash<QString, TKOREntity*>& entities,
                                     const QHash<QString, QString>& characterSets,
                                     const QHash<QString, QString>& collations) {
  QString failedTable;
  try {
    ForEachCatalogueRow(Database(), QLatin1StringView(kColumnsSql), {CurrentDatabase()}, [&](const TCatalogueRow& row) {
      const QString table = row.Text(0);
      TKOREntity* entity = entities.value(table);
      if (!entity) return;
      failedTable = table;
      auto* attribute = entity->AddChild<TKORAttribute>();
      const QString name = row.Text(1);
      try {
        attribute->SetName(name);
        Log(MessageKind::Info, attribute, Tr("Adding column \"%1.%2\".").arg(table, name));
        attribute->SetNotNull(row.Text(3).toUpper() != u"YES");
        TKORDataType& type = attribute->GetDataType();
        ParseColumnType(row.RawText(2), type);
        const QString extra = row.Text(5);
        if (extra.toUpper().contains(u"AUTO_INCREMENT")) type.SetAutoNumber(true);
        // ON UPDATE stays with the column where the target writes it.
        const qsizetype onUpdate = extra.indexOf(u"on update ", 0, Qt::CaseInsensitive);
        if (onUpdate >= 0) {
          const QString value = extra.mid(onUpdate + 10).trimmed();
          if (TargetTemplateHas(*entity, &TKORDatabaseSettings::SQLCreateColumn, u"%onupdate%"))
            attribute->SetOnUpdate(value);
          else
            Log(MessageKind::Warning, attribute,
                Tr("ON UPDATE of column \"%1.%2\" not kept: %3").arg(table, name, value));
        }
        // A character set other than the table's is the column's own.
        const QString characterSet = row.Text(7);
        if (!characterSet.isEmpty() && characterSet != characterSets.value(table)) type.SetCharacterSet(characterSet);
        // So is a collation other than the table's (a column's BINARY among them).
        const QString collation = row.Text(8);
        if (!collation.isEmpty() && collation != collations.value(table) &&
            !(characterSet != characterSets.value(table) && DefaultCollations().contains(collation)))
          attribute->SetCollate(collation);
        // MariaDB shows a literal default quoted and an expression as it is.
        if (!row.IsNull(4)) attribute->SetDefaultValue(ImportedDefaultValue(row.RawText(4)));
        attribute->SetDescription(row.RawText(6));
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving column \"%1.%2\".").arg(table, name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving columns for table \"%1\".").arg(failedTable) + error.Message());
  }
}

void TMySQLConnection::ImportIndexes(const QHash<QString, TKOREntity*>& entities) {
  QString failedTable;
  try {
    // The server makes an index for a foreign key that has none, named as
    // the key; it comes back with the foreign key and is no index of the model.
    QSet<QString> foreignKeyIndexes;  // table + "\n" + name + "\n" + columns
    for (const TForeignKeyInfo& key : ForeignKeys())
      foreignKeyIndexes.insert(key.table % u'\n' % key.name % u'\n' % key.columns.join(u'\n'));

    struct TIndexRows {
      QString table, name, type, sort, comment, method;
      bool unique = false;
      QStringList columns;
      QList<int> prefixLengths;  // per column: 0 for the whole column
      QStringList sorts;         // per column: "A", "D" or empty
    };
    QList<TIndexRows> indexes;
    QHash<QString, QString> engines;  // table -> its engine
    for (const TTableInfo& table : Tables()) engines.insert(table.name, table.engine);
    ForEachCatalogueRow(Database(), QLatin1StringView(kIndexesSql), {CurrentDatabase()}, [&](const TCatalogueRow& row) {
      const QString table = row.Text(0);
      if (!entities.contains(table)) return;
      const QString name = row.Text(2);
      if (indexes.isEmpty() || indexes.last().table != table || indexes.last().name != name) {
        const QString kind = row.Text(6).toUpper();
        indexes.append(TIndexRows{table, name,
                                  row.Integer(1) == 0 ? QStringLiteral("UNIQUE")
                                  : kind == u"FULLTEXT" || kind == u"SPATIAL" ? kind
                                                                              : QString(),
                                  QString(), row.RawText(7), kind, row.Integer(1) == 0, {}, {}, {}});
      }
      TIndexRows& index = indexes.last();
      index.columns.append(row.Text(4));
      index.sorts.append(row.Text(5).toUpper());
      index.prefixLengths.append(row.IsNull(8) ? 0 : row.Integer(8));
    });

    for (const TIndexRows& rows : std::as_const(indexes)) {
      TKOREntity* entity = entities.value(rows.table);
      failedTable = rows.table;
      QStringList prefixes;  // "d(10)", for a message
      for (qsizetype k = 0; k < rows.columns.size(); ++k)
        if (rows.prefixLengths.value(k) > 0)
          prefixes.append(rows.columns.at(k) % u'(' % QString::number(rows.prefixLengths.value(k)) % u')');
      if (rows.name.toUpper() == u"PRIMARY") {
        TKORConstraint& key = entity->PKConstraint();
        // MySQL names every primary key PRIMARY; the model keeps it unnamed.
        key.SetNameTemplate(QString());
        Log(MessageKind::Info, &key, Tr("Adding primary key constraint for \"%1\".").arg(rows.table));
        AddColumnsByName(*entity, rows.columns, key.GetAttributeIDs());
        // A column keyed by its first characters keeps the length with it.
        for (qsizetype k = 0; k < rows.columns.size(); ++k) {
          const TKORNamedObject* column = entity->Attributes().FindByName(rows.columns.at(k));
          if (column && rows.prefixLengths.value(k) > 0)
            entity->KeyColumns().SetPrefixLength(column->ID(), rows.prefixLengths.value(k));
        }
        if (!prefixes.isEmpty() &&
            !TargetTemplateHas(*entity, &TKORDatabaseSettings::SQLKeyColumn, u"%keycolumnprefix%"))
          Log(MessageKind::Warning, &key,
              Tr("The primary key of table \"%1\" indexes columns by prefix (%2); the target keys whole columns, "
                 "which the server may refuse as too long a key.")
                  .arg(rows.table, prefixes.join(QStringLiteral(", "))));
        if (rows.method != DefaultIndexMethod(engines.value(rows.table)) &&
            (rows.method == u"BTREE" || rows.method == u"HASH"))
          Log(MessageKind::Warning, &key,
              Tr("The primary key of table \"%1\" is a %2 index, which the model cannot hold; it is made as the "
                 "table's engine makes keys.")
                  .arg(rows.table, rows.method));
        continue;
      }
      if (!rows.unique && foreignKeyIndexes.contains(rows.table % u'\n' % rows.name % u'\n' % rows.columns.join(u'\n')))
        continue;
      // One direction for the whole index where its columns share one; each
      // column its own where they differ.
      const bool descending = rows.sorts.contains(QStringLiteral("D"));
      const bool mixed = descending && rows.sorts.count(QStringLiteral("D")) != rows.sorts.size();
      QStringList columnSorts;
      QStringList directions;  // "a DESC, b", for a message
      if (mixed)
        for (qsizetype k = 0; k < rows.columns.size(); ++k) {
          const bool down = rows.sorts.value(k) == u"D";
          columnSorts.append(down ? QStringLiteral("DESC") : QString());
          directions.append(rows.columns.at(k) % (down ? QStringLiteral(" DESC") : QString()));
        }
      // A method other than the engine's own (a B-tree on a MEMORY table)
      // goes into the options, after the columns as the server takes it.
      const QString method = (rows.method == u"BTREE" || rows.method == u"HASH") &&
                                     rows.method != DefaultIndexMethod(engines.value(rows.table))
                                 ? QStringLiteral("USING ") + rows.method
                                 : QString();
      AddImportedIndex(*this, *entity,
                       {rows.table, rows.name, rows.type, descending && !mixed ? QStringLiteral("DESC") : QString(),
                        rows.comment, rows.columns, method, columnSorts, rows.prefixLengths});
      // What the target cannot write stays in the model and is named.
      if (!prefixes.isEmpty() &&
          !TargetTemplateHas(*entity, &TKORDatabaseSettings::SQLIndexColumn, u"%indexcolumnprefix%"))
        Log(MessageKind::Warning, nullptr,
            Tr("Index \"%1.%2\" indexes columns by prefix (%3); the target indexes whole columns.")
                .arg(rows.table, rows.name, prefixes.join(QStringLiteral(", "))));
      if (mixed && !TargetTemplateHas(*entity, &TKORDatabaseSettings::SQLIndexColumn, u"%indexsortoption%"))
        Log(MessageKind::Warning, nullptr,
            Tr("Column directions of index \"%1.%2\" not kept: the target indexes all columns in one direction: %3")
                .arg(rows.table, rows.name, directions.join(QStringLiteral(", "))));
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving indexes for table \"%1\".").arg(failedTable) + error.Message());
  }
}

void TMySQLConnection::ImportChecks(const QHash<QString, TKOREntity*>& entities) {
  try {
    ForEachCatalogueRow(Database(), QLatin1StringView(kChecksSql), {CurrentDatabase()}, [&](const TCatalogueRow& row) {
      const QString table = row.Text(0);
      TKOREntity* entity = entities.value(table);
      if (!entity) return;
      const QString name = row.Text(1);
      const QString clause = row.RawText(2).trimmed();
      try {
        if (row.Text(3).compare(u"Column", Qt::CaseInsensitive) == 0) {
          // A column's check carries the column's name.
          if (auto* attribute = dynamic_cast<TKORAttribute*>(entity->Attributes().FindByName(name))) {
            attribute->SetCheckConstraint(clause);
            return;
          }
        }
        AddImportedCheck(*this, *entity, table, name, IsServerCheckName(name) ? QString() : name, clause);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr,
            Tr("Error while retrieving constraint \"%1.%2\".").arg(table, name) + error.Message());
      }
    });
  } catch (const EDatabaseError&) {
    // Servers before MariaDB 10.5.10 have no such view, or not in this form:
    // their checks are not imported.
  }
}

void TMySQLConnection::ImportRelationships(TKORDataDictionary& dictionary) {
  try {
    const QString database = CurrentDatabase();
    for (const TForeignKeyInfo& key : ForeignKeys()) {
      // A foreign key into another database has no parent in the model.
      if (key.parentSchema != database) continue;
      if (key.columns.isEmpty() || key.columns.size() != key.parentColumns.size()) continue;
      TKOREntity* parent = dictionary.FindEntity(key.parentTable);
      TKOREntity* child = dictionary.FindEntity(key.table);
      if (!parent || !child) continue;
      auto* relationship = dynamic_cast<TKORRelationship*>(dictionary.FindRelationship(key.name));
      if (!relationship) {
        relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
        relationship->SetParentObjectID(parent->ID());
        relationship->SetChildObjectID(child->ID());
        relationship->FKConstraint().SetNameTemplate(key.name);
        relationship->SetNameTemplate(key.name);
        Log(MessageKind::Info, relationship, Tr("Adding relationship \"%1\".").arg(key.name));
        DoObjectAdded(relationship);
      }
      try {
        // The pairs are rebuilt: they name columns imported with the tables,
        // which stay whatever happens to the pairs.
        const bool preparing = dictionary.Preparing();
        dictionary.SetPreparing(true);
        for (int k = 0; k < relationship->Pairs().Count(); ++k) relationship->GetPair(k)->SetCreatedForeignKey(false);
        relationship->RemoveAllPairs();
        dictionary.SetPreparing(preparing);
        relationship->SetDeleteRule(ReadRule(key.deleteRule));
        relationship->SetUpdateRule(ReadRule(key.updateRule));
        for (int k = 0; k < key.columns.size(); ++k) {
          auto* parentColumn = dynamic_cast<TKORAttribute*>(parent->Attributes().FindByName(key.parentColumns.at(k)));
          auto* childColumn = dynamic_cast<TKORAttribute*>(child->Attributes().FindByName(key.columns.at(k)));
          if (parentColumn && childColumn) relationship->AddPair(parentColumn->ID(), childColumn->ID());
        }
        SetImportedRelationshipKind(*relationship, *child);
      } catch (const EKORError&) {
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving relationships.") + error.Message());
  }
}

void TMySQLConnection::ImportTriggers(TKORDataDictionary& dictionary) {
  try {
    const QString database = CurrentDatabase();
    const QVariantList schemas{database, database};  // the trigger's and its table's
    ForEachCatalogueRow(Database(), QLatin1StringView(kTriggersSql), schemas, [&](const TCatalogueRow& row) {
      const QString table = row.Text(1);
      TKOREntity* entity = dictionary.FindEntity(table);
      if (!entity) return;
      const QString name = row.Text(0);
      auto* trigger = entity->AddChild<TKORTrigger>();
      try {
        trigger->SetName(name);
        Log(MessageKind::Info, trigger, Tr("Adding trigger \"%1.%2\".").arg(table, name));
        // The table without its database, so that the code creates the
        // trigger wherever the model is generated.
        const QString code = QStringLiteral("CREATE TRIGGER %triggername%") % kCRLF % row.Text(2) % u' ' %
                             row.Text(3) % QStringLiteral(" ON %tablename%") % kCRLF % QStringLiteral("FOR EACH ROW") %
                             kCRLF % row.RawText(4);
        trigger->SetCode(code.trimmed());
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr,
            Tr("Error while retrieving trigger \"%1.%2\".").arg(table, name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving triggers.") + error.Message());
  }
}

void TMySQLConnection::ImportProcedures(TKORDataDictionary& dictionary) {
  try {
    struct TProcedureRow {
      QString name, kind, body, comment, returns;
      bool deterministic = false;
      QString dataAccess, security;
    };
    QList<TProcedureRow> procedures;
    ForEachCatalogueRow(Database(), QLatin1StringView(kProceduresSql), {CurrentDatabase()},
                        [&procedures](const TCatalogueRow& row) {
                          procedures.append(TProcedureRow{row.Text(0), row.Text(1).toUpper(), row.RawText(2),
                                                          row.RawText(3), row.Text(4),
                                                          row.Text(5).toUpper() == u"YES", row.Text(6).toUpper(),
                                                          row.Text(7).toUpper()});
                        });
    if (procedures.isEmpty()) return;
    QHash<QString, QStringList> parameters;  // kind + "\n" + name -> declarations
    ForEachCatalogueRow(Database(), QLatin1StringView(kParametersSql), {CurrentDatabase()},
                        [&parameters](const TCatalogueRow& row) {
                          // MySQL refuses a mode on a function's parameter.
                          const QString kind = row.Text(1).toUpper();
                          const QString mode = kind == u"FUNCTION" ? QString() : row.Text(2);
                          parameters[kind % u'\n' % row.Text(0)].append(
                              (mode.isEmpty() ? QString() : mode % u' ') % QuoteName(row.Text(3)) % u' ' %
                              row.Text(4));
                        });
    for (const TProcedureRow& row : std::as_const(procedures)) {
      auto* procedure = dictionary.AddNewObject<TKORProcedure>(KORObjectType::Procedure);
      try {
        procedure->SetName(row.name);
        Log(MessageKind::Info, procedure, Tr("Adding procedure \"%1\".").arg(row.name));
        DoObjectAdded(procedure);
        // The parameters belong to the code: a body that uses them does not
        // compile without.
        const QString declarations = parameters.value(row.kind % u'\n' % row.name).join(QStringLiteral(", "));
        const bool function = row.kind == u"FUNCTION";
        // The characteristics the server does not take by itself: a routine
        // made again without them reads or runs otherwise.
        QString characteristics;
        if (row.deterministic) characteristics += QStringLiteral(" DETERMINISTIC");
        if (!row.dataAccess.isEmpty() && row.dataAccess != u"CONTAINS SQL")
          characteristics += u' ' + row.dataAccess;
        if (row.security == u"INVOKER") characteristics += QStringLiteral(" SQL SECURITY INVOKER");
        if (!row.comment.isEmpty())
          characteristics += QStringLiteral(" COMMENT ") + DatabaseSettings().QuoteLiteral(row.comment);
        const QString header =
            function ? QString(QStringLiteral("CREATE FUNCTION %procname%(") % declarations %
                               QStringLiteral(") RETURNS ") % row.returns % characteristics)
                     : QString(QStringLiteral("CREATE PROCEDURE %procname%(") % declarations % u')' % characteristics);
        procedure->SetCode(header % kCRLF % row.body);
        procedure->SetDescription(row.comment);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving procedure \"%1\".").arg(row.name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving procedures.") + error.Message());
  }
}

void TMySQLConnection::ImportViews(TKORDataDictionary& dictionary) {
  try {
    // information_schema.VIEWS looks at every table of the database: not
    // asked when the table list holds no view.
    const QList<TTableInfo>& tables = Tables();
    if (std::none_of(tables.cbegin(), tables.cend(), [](const TTableInfo& table) { return table.view; })) return;
    const QString database = CurrentDatabase();
    ForEachCatalogueRow(Database(), QLatin1StringView(kViewsSql), {database}, [&](const TCatalogueRow& row) {
      const QString name = row.Text(0);
      auto* view = dictionary.AddNewObject<TKORView>(KORObjectType::View);
      try {
        view->SetName(name);
        Log(MessageKind::Info, view, Tr("Adding view \"%1\".").arg(name));
        DoObjectAdded(view);
        // The options the server does not take by itself.
        const QString algorithm = row.IsNull(4) ? QString() : row.Text(4).toUpper();
        const QString security = row.Text(3).toUpper();
        const QString checkOption = row.Text(2).toUpper();
        QString head = QStringLiteral("CREATE");
        if (algorithm == u"MERGE" || algorithm == u"TEMPTABLE") head += QStringLiteral(" ALGORITHM = ") + algorithm;
        if (security == u"INVOKER") head += QStringLiteral(" SQL SECURITY INVOKER");
        QString tail;
        if (checkOption == u"CASCADED")
          tail = QStringLiteral(" WITH CASCADED CHECK OPTION");
        else if (checkOption == u"LOCAL")
          tail = QStringLiteral(" WITH LOCAL CHECK OPTION");
        view->SetCode(head % QStringLiteral(" VIEW %viewname% AS") % kCRLF %
                      RemoveSchemaQualifier(row.RawText(1), database) % tail);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving view \"%1\".").arg(name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving views.") + error.Message());
  }
}
