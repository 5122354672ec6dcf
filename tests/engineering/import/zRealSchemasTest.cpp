// The schemas other projects ship (../shared/testdata/schemas: zabbix,
// ejabberd, tt-rss, gammu-smsd, spamassassin, davical) as a round-trip suite.
//
// Every MySQL file is loaded by the mariadb client into a fresh database, the
// original. It is also read by the SQL script importer, generated again as a
// creation script and that script run by the client into a second database;
// and the original is imported live, generated and run into a third. The
// catalogues (information_schema) of the copies must say what the original's
// says: tables; columns with type, length, nullability, default and ON UPDATE;
// keys and indexes with their columns in order, directions and prefix lengths;
// unique and check constraints; foreign keys with their rules; triggers and
// views. A difference that is left must be named by a Warning of the import
// that names the object; one that no Warning names fails.
//
// The SQL Server file goes through its target and the PostgreSQL and SQLite
// files through sql92: the model must hold as many tables, columns, keys,
// indexes and foreign keys as the file, by a count that is not the program's
// own, and the import and generation log no Error. A shortfall must be named by
// as many Warnings of its kind.

#include "liveimport.h"
#include "scriptimport.h"
#include "serverclients.h"
#include "zConstraint.h"
#include "zIndex.h"
#include "zRelationship.h"
#include "zShippedTargetsFixture.h"
#include "zSideBySide.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

using namespace TestSupport;

QString SchemaPath(const char* file) {
  return QStringLiteral(QUINTOR_SHARED_TESTDATA "/schemas/") + QLatin1StringView(file);
}

QString ReadSchema(const char* file) {
  QFile in(SchemaPath(file));
  if (!in.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(in.readAll());
}

// A large schema takes the server most of a minute; a busy machine more.
constexpr int kClientTimeoutMs = 600000;

// ---- The MySQL files on MariaDB ------------------------------------------------------

// One line of a catalogue and the object it belongs to: "table" for a table,
// "table.name" for its columns, indexes and constraints, the name of a
// trigger or view.
struct TCatalogueLine {
  QString object;
  QString text;
};

// What information_schema says of every part the round trip must keep. Rows
// are read as the server gives them; names the server makes for a foreign
// key's index are no index of their own and left out with the keys.
QList<TCatalogueLine> Describe(const TServerAccess& access) {
  const TPlainConnection connection(TServerKind::MariaDB, access);
  QList<TCatalogueLine> lines;
  const auto read = [&](const char* kind, int objectColumns, const QString& sql) {
    QSqlQuery query(connection.Database());
    query.setForwardOnly(true);
    query.prepare(sql);
    query.addBindValue(access.database);
    if (!query.exec()) throw std::runtime_error("catalogue: " + sql.toStdString());
    while (query.next()) {
      QStringList values;
      for (int i = 0; i < query.record().count(); ++i) {
        const QVariant value = query.value(i);
        values.append(value.isNull() ? QStringLiteral("<null>")
                      : value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()).trimmed()
                                                                : value.toString().trimmed());
      }
      QString object = values.mid(0, objectColumns).join(u'.');
      QString text = QLatin1StringView(kind) % u": " % values.join(QStringLiteral(" | "));
      text.replace(access.database, QStringLiteral("db"));
      lines.append({object, text});
    }
  };
  read("table", 1,
       QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = ? "
                      "AND table_type = 'BASE TABLE' ORDER BY 1"));
  read("column", 2,
       QStringLiteral("SELECT table_name, column_name, ordinal_position, column_type, is_nullable, column_default, "
                      "extra FROM information_schema.columns WHERE table_schema = ? ORDER BY 1, 3"));
  read("index", 2,
       QStringLiteral("SELECT s.table_name, s.index_name, s.non_unique, s.seq_in_index, s.column_name, s.sub_part, "
                      "s.collation, s.index_type FROM information_schema.statistics s WHERE s.table_schema = ? "
                      "AND NOT EXISTS (SELECT 1 FROM information_schema.table_constraints c "
                      "WHERE c.constraint_schema = s.table_schema AND c.table_name = s.table_name "
                      "AND c.constraint_name = s.index_name AND c.constraint_type = 'FOREIGN KEY') "
                      "ORDER BY 1, 2, 4"));
  read("check", 2,
       QStringLiteral("SELECT table_name, constraint_name, check_clause FROM information_schema.check_constraints "
                      "WHERE constraint_schema = ? ORDER BY 1, 2"));
  read("foreign key", 2,
       QStringLiteral("SELECT k.table_name, k.constraint_name, k.ordinal_position, k.column_name, "
                      "k.referenced_table_name, k.referenced_column_name, r.update_rule, r.delete_rule "
                      "FROM information_schema.key_column_usage k JOIN information_schema.referential_constraints r "
                      "ON r.constraint_schema = k.constraint_schema AND r.constraint_name = k.constraint_name "
                      "AND r.table_name = k.table_name WHERE k.table_schema = ? "
                      "AND k.referenced_table_name IS NOT NULL ORDER BY 1, 2, 3"));
  read("trigger", 1,
       QStringLiteral("SELECT trigger_name, event_object_table, action_timing, event_manipulation, action_statement "
                      "FROM information_schema.triggers WHERE trigger_schema = ? ORDER BY 1"));
  read("view", 1,
       QStringLiteral("SELECT table_name, view_definition FROM information_schema.views WHERE table_schema = ? "
                      "ORDER BY 1"));
  return lines;
}

// Whether some Warning of the log names the object: "table.name", or the
// name and its table each in quotes, or the table alone for a table.
bool Warned(const QStringList& log, const QString& object) {
  const qsizetype dot = object.indexOf(u'.');
  const QString quoted = u'"' + object + u'"';
  const QString table = u'"' + object.left(dot) + u'"';
  const QString name = u'"' + object.mid(dot + 1) + u'"';
  for (const QString& line : log) {
    if (!line.startsWith(QStringLiteral("Warning"))) continue;
    if (line.contains(quoted, Qt::CaseInsensitive) ||
        line.contains(object + QStringLiteral(" : "), Qt::CaseInsensitive))
      return true;
    if (dot > 0 && line.contains(table, Qt::CaseInsensitive) && line.contains(name, Qt::CaseInsensitive)) return true;
  }
  return false;
}

// The lines of either catalogue that the other lacks, by object; those of an
// object no Warning names come back, each marked with the side that has it.
QStringList UnwarnedDifferences(const QList<TCatalogueLine>& original, const QList<TCatalogueLine>& copy,
                                const QStringList& log, int& warned) {
  QMultiMap<QString, QString> differences;  // object -> line
  QSet<QString> originalTexts;
  QSet<QString> copyTexts;
  for (const TCatalogueLine& line : original) originalTexts.insert(line.text);
  for (const TCatalogueLine& line : copy) copyTexts.insert(line.text);
  for (const TCatalogueLine& line : original)
    if (!copyTexts.contains(line.text))
      differences.insert(line.object, QStringLiteral("only in the original: ") + line.text);
  for (const TCatalogueLine& line : copy)
    if (!originalTexts.contains(line.text))
      differences.insert(line.object, QStringLiteral("only in the copy: ") + line.text);
  QStringList unwarned;
  warned = 0;
  for (const QString& object : differences.uniqueKeys()) {
    if (Warned(log, object)) {
      ++warned;
      continue;
    }
    const QStringList lines = differences.values(object);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) unwarned.append(*it);
  }
  return unwarned;
}

QStringList ErrorLines(const QStringList& log) {
  QStringList errors;
  for (const QString& line : log)
    if (line.startsWith(QStringLiteral("Error"))) errors.append(line);
  return errors;
}

std::string Joined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

const char* const kMySQLFiles[] = {
    "zabbix/schema-mysql.sql",         "ejabberd/mysql.sql",
    "ejabberd/mysql.new.sql",          "tt-rss/ttrss_schema_mysql.sql",
    "gammu-smsd/mysql.sql",            "spamassassin/awl_mysql.sql",
    "spamassassin/bayes_mysql.sql",    "spamassassin/decodeshorturl_mysql.sql",
    "spamassassin/txrep_mysql.sql",    "spamassassin/userpref_mysql.sql",
};

std::string CaseName(const char* file) {
  std::string name = file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class RealMySQLSchemaTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    const auto access = ServerAccess(TServerKind::MariaDB);
    if (!access) GTEST_SKIP() << SkipHint(TServerKind::MariaDB);
    m_access = *access;
    m_script = ReadSchema(GetParam());
    if (m_script.isEmpty()) GTEST_SKIP() << "the shared schemas are missing: " << SchemaPath(GetParam()).toStdString();
  }

  // One road from a model to a database of its own: the creation script
  // generated and run by the client, started at once.
  struct TCopy {
    TCopy(const char* path, const TServerAccess& server, const TKORDataDictionary& model, const QStringList& log)
        : path(path), log(log), scripts(ShippedTargets::GenerateScripts(model)), database(TServerKind::MariaDB, server),
          run(TServerKind::MariaDB, database.Access(), scripts.creation.toUtf8()) {}
    const char* path;
    QStringList log;  // the import's, which names what it could not keep
    ShippedTargets::TScripts scripts;
    TScratchDatabase database;
    TClientRun run;
  };

  // Waits for the copy and compares it with the original.
  void Check(TCopy& copy, const QList<TCatalogueLine>& original) {
    SCOPED_TRACE(copy.path);
    EXPECT_EQ(Joined(ErrorLines(copy.log)), "");
    EXPECT_EQ(Joined(copy.scripts.errors), "");
    EXPECT_EQ(copy.run.Errors(kClientTimeoutMs).toStdString(), "")
        << "the creation script:\n" << copy.scripts.creation.toStdString();
    int warned = 0;
    const QStringList unwarned = UnwarnedDifferences(original, Describe(copy.database.Access()), copy.log, warned);
    EXPECT_EQ(Joined(unwarned), "") << "differences no Warning names; the import's log:\n" << Joined(copy.log);
  }

  TServerAccess m_access;
  QString m_script;
};

// The three databases are made side by side: the server takes most of the
// time, one statement after another for each.
TEST_P(RealMySQLSchemaTest, ComesBackThroughTheScriptAndTheLiveImport) {
  TScratchDatabase source(TServerKind::MariaDB, m_access);
  TClientRun loading(TServerKind::MariaDB, source.Access(), m_script.toUtf8());

  const TScriptImport script = ImportScript(QStringLiteral("mysql5"), m_script);
  TCopy fromScript("script import", m_access, *script.dictionary, script.lines);

  ASSERT_EQ(loading.Errors(kClientTimeoutMs).toStdString(), "");
  const QList<TCatalogueLine> original = Describe(source.Access());
  ASSERT_FALSE(original.isEmpty());
  TKORDataDictionary live;
  const QStringList liveLog = ImportLive(TServerKind::MariaDB, source.Access(), live, QStringLiteral("mysql5"));
  TCopy fromLive("live import", m_access, live, liveLog);

  Check(fromScript, original);
  Check(fromLive, original);
}

INSTANTIATE_TEST_SUITE_P(Schemas, RealMySQLSchemaTest, ::testing::ValuesIn(kMySQLFiles),
                         [](const ::testing::TestParamInfo<const char*>& info) { return CaseName(info.param); });

// ---- The other dialects by count ---------------------------------------------------------

struct TCounts {
  int tables = 0;
  int columns = 0;
  int primaryKeys = 0;
  int uniques = 0;
  int indexes = 0;
  int foreignKeys = 0;
};

TCounts CountModel(const TKORDataDictionary& dictionary) {
  TCounts counts;
  for (TKORNamedObject* object : dictionary) {
    if (auto* entity = dynamic_cast<TKOREntity*>(object)) {
      ++counts.tables;
      counts.columns += entity->Attributes().Count();
      if (!entity->PKConstraint().AttributeIDItems().isEmpty()) ++counts.primaryKeys;
      for (TKORNamedObject* child : entity->TableConstraints())
        if (static_cast<TKORConstraint*>(child)->Type() == ConstraintType::Unique) ++counts.uniques;
      counts.indexes += entity->Indexes().Count();
    } else if (dynamic_cast<TKORRelationship*>(object)) {
      ++counts.foreignKeys;
    }
  }
  return counts;
}

// The SQLite engine's own count of a script it runs: tables, columns, keys,
// unique constraints, indexes of their own and foreign keys.
TCounts CountBySQLite(const QString& script) {
  TCounts counts;
  const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open()) throw std::runtime_error("SQLite does not open");
    QSqlQuery query(db);
    // One statement at a time: Qt's driver runs the first of a text only. The
    // files hold no semicolon inside a statement but in trigger bodies, which
    // are cut at their END.
    QString statement;
    for (const QString& line : script.split(u'\n')) {
      if (line.trimmed().startsWith(QStringLiteral("--"))) continue;
      statement += line + u'\n';
      const QString trimmed = statement.trimmed();
      const bool inTrigger = trimmed.startsWith(QStringLiteral("CREATE TRIGGER"), Qt::CaseInsensitive);
      if (!trimmed.endsWith(u';') || (inTrigger && !trimmed.endsWith(QStringLiteral("END;"), Qt::CaseInsensitive)))
        continue;
      if (!query.exec(trimmed)) throw std::runtime_error("SQLite refuses: " + trimmed.toStdString());
      statement.clear();
    }
    const auto values = [&](const QString& sql) {
      QStringList result;
      if (!query.exec(sql)) throw std::runtime_error("SQLite: " + sql.toStdString());
      while (query.next()) result.append(query.value(0).toString());
      return result;
    };
    for (const QString& table :
         values(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))) {
      ++counts.tables;
      counts.columns += values(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)).size();
      if (!values(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk > 0").arg(table)).isEmpty())
        ++counts.primaryKeys;
      const QString indexes = QStringLiteral("SELECT name FROM pragma_index_list('%1') WHERE origin = '%2'");
      counts.uniques += values(indexes.arg(table, QStringLiteral("u"))).size();
      counts.indexes += values(indexes.arg(table, QStringLiteral("c"))).size();
      counts.foreignKeys +=
          values(QStringLiteral("SELECT DISTINCT id FROM pragma_foreign_key_list('%1')").arg(table)).size();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return counts;
}

struct TCountCase {
  const char* file;
  const char* target;
  // The dialect an independent parser reads the generated script in; none
  // where it has no grammar of the target's.
  const char* dialect;
  // The file's counts; for SQLite files the engine counts them itself.
  bool bySQLite;
  TCounts expected;
  // Error lines the file itself calls for, each as a text the line holds.
  std::vector<const char*> expectedErrors;
};

void PrintTo(const TCountCase& c, std::ostream* os) { *os << c.file; }

// The PostgreSQL counts are PostgreSQL 15's own, each file run by psql into
// an empty database (davical.sql with a table usr of one key column before
// it, which it references and does not make; that table is not counted). The
// SQL Server file's were counted from its text: 35 CREATE TABLE, 187 column
// lines, 17 PRIMARY KEY, 56 CREATE INDEX, 4 FOREIGN KEY.
const TCountCase kCountCases[] = {
    {"ejabberd/mssql.sql", "mssqlserver2000", "tsql", false, {35, 187, 17, 0, 56, 4}, {}},
    {"zabbix/schema-pgsql.sql", "sql92", nullptr, false, {173, 1335, 173, 0, 234, 226}, {}},
    {"ejabberd/pg.sql", "sql92", nullptr, false, {41, 223, 9, 3, 71, 5}, {}},
    {"ejabberd/pg.new.sql", "sql92", nullptr, false, {41, 247, 14, 3, 68, 5}, {}},
    {"tt-rss/ttrss_schema_pgsql.sql", "sql92", nullptr, false, {32, 219, 26, 8, 20, 38}, {}},
    {"gammu-smsd/pgsql.sql", "sql92", nullptr, false, {6, 80, 6, 0, 6, 0}, {}},
    {"spamassassin/awl_pg.sql", "sql92", nullptr, false, {1, 7, 1, 0, 1, 0}, {}},
    {"spamassassin/bayes_pg.sql", "sql92", nullptr, false, {5, 22, 4, 0, 3, 0}, {}},
    {"spamassassin/decodeshorturl_pg.sql", "sql92", nullptr, false, {1, 5, 1, 0, 0, 0}, {}},
    {"spamassassin/txrep_pg.sql", "sql92", nullptr, false, {1, 7, 1, 0, 1, 0}, {}},
    {"spamassassin/userpref_pg.sql", "sql92", nullptr, false, {1, 4, 1, 0, 1, 0}, {}},
    // Nine of its foreign keys reference the table usr of another schema.
    {"davical/davical.sql", "sql92", nullptr, false, {26, 188, 16, 12, 13, 29}, {"Parent entity (\"usr\") not found."}},
    {"ejabberd/lite.sql", "sql92", nullptr, true, {}, {}},
    {"gammu-smsd/sqlite.sql", "sql92", nullptr, true, {}, {}},
};

class RealSchemaCountTest : public ::testing::TestWithParam<TCountCase> {};

TEST_P(RealSchemaCountTest, TheModelHoldsWhatTheFileHolds) {
  const TCountCase& c = GetParam();
  const QString text = ReadSchema(c.file);
  if (text.isEmpty()) GTEST_SKIP() << "the shared schemas are missing: " << SchemaPath(c.file).toStdString();
  const TCounts expected = c.bySQLite ? CountBySQLite(text) : c.expected;

  const TScriptImport in = ImportScript(QString::fromLatin1(c.target), text);
  SCOPED_TRACE(in.Log());
  for (const QString& error : in.Errors()) {
    const bool expectedError = std::any_of(c.expectedErrors.cbegin(), c.expectedErrors.cend(),
                                           [&](const char* part) { return error.contains(QString::fromUtf8(part)); });
    EXPECT_TRUE(expectedError) << error.toStdString();
  }
  const ShippedTargets::TScripts out = ShippedTargets::GenerateScripts(*in.dictionary);
  EXPECT_EQ(Joined(out.errors), "");
  if (c.dialect) {
    TKORDatabaseSettings target;
    target.ID = QLatin1StringView(c.target);
    target.LoadFromFile();
    const QString failures = ShippedTargets::ParseFailures(
        QLatin1StringView(c.dialect), {}, ShippedTargets::ScriptStatements(out.creation, target));
    EXPECT_EQ(failures.toStdString(), "") << out.creation.toStdString();
  }

  // A shortfall of a kind is named by at least as many Warnings of it.
  const TCounts counts = CountModel(*in.dictionary);
  const auto check = [&](const char* kind, int held, int wanted, const QRegularExpression& warning) {
    if (held == wanted) return;
    int warnings = 0;
    for (const QString& line : in.Warnings()) warnings += warning.match(line).hasMatch() ? 1 : 0;
    EXPECT_TRUE(held < wanted && warnings >= wanted - held)
        << kind << ": the model holds " << held << ", the file " << wanted << ", named by " << warnings << " Warnings";
  };
  const auto words = [](const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
  };
  check("tables", counts.tables, expected.tables, words("\\btable\\b.*not kept|not kept.*\\btable\\b"));
  check("columns", counts.columns, expected.columns, words("column.*not kept"));
  check("primary keys", counts.primaryKeys, expected.primaryKeys, words("primary key"));
  check("unique constraints", counts.uniques, expected.uniques, words("unique.*not kept"));
  check("indexes", counts.indexes, expected.indexes, words("index.*not kept"));
  check("foreign keys", counts.foreignKeys, expected.foreignKeys, words("relationship|foreign key"));
}

INSTANTIATE_TEST_SUITE_P(Schemas, RealSchemaCountTest, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<TCountCase>& info) { return CaseName(info.param.file); });

// ---- Preparation on the kept threads ------------------------------------------------------

struct TPreparedCase {
  const char* file;
  const char* target;
};

void PrintTo(const TPreparedCase& c, std::ostream* os) { *os << c.file; }

class RealSchemaPreparationTest : public ::testing::TestWithParam<TPreparedCase> {};

// The first line where the texts part, with its number; empty when they are the same.
std::string FirstDifference(const QString& a, const QString& b) {
  if (a == b) return {};
  const QStringList aLines = a.split(u'\n');
  const QStringList bLines = b.split(u'\n');
  qsizetype i = 0;
  while (i < aLines.size() && i < bLines.size() && aLines[i] == bLines[i]) ++i;
  return QStringLiteral("line %1: \"%2\" / \"%3\"")
      .arg(i + 1)
      .arg(aLines.value(i), bLines.value(i))
      .toStdString();
}

// A real schema's tables are prepared for generation on the kept threads as
// well: its scripts and its prepared model for an alter are those of a
// preparation in turn, but for the time of day the scripts are made at.
TEST_P(RealSchemaPreparationTest, TablesPreparedSideBySideAsInTurn) {
  const TPreparedCase& c = GetParam();
  const QString text = ReadSchema(c.file);
  if (text.isEmpty()) GTEST_SKIP() << "the shared schemas are missing: " << SchemaPath(c.file).toStdString();
  const TScriptImport in = ImportScript(QString::fromLatin1(c.target), text);
  SCOPED_TRACE(in.Log());
  ASSERT_GT(CountModel(*in.dictionary).tables, 32) << "too few tables to go apart";
  const QRegularExpression createdOn(QStringLiteral("[^\n]*Created on[^\n]*"));
  struct TPrepared {
    QString creation;
    QString drop;
    QString altered;
  };
  const auto prepare = [&](bool apart) {
    SetKeptThreadsInUse(apart);
    ShippedTargets::TScripts scripts = ShippedTargets::GenerateScripts(*in.dictionary);
    const QString altered = in.dictionary->PrepareForGeneration(true)->SaveToXML();
    SetKeptThreadsInUse(true);
    EXPECT_EQ(Joined(scripts.errors), "");
    return TPrepared{scripts.creation.remove(createdOn), scripts.drop.remove(createdOn), altered};
  };
  const TPrepared inTurn = prepare(false);
  const TPrepared apart = prepare(true);
  ASSERT_TRUE(inTurn.creation.contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive));
  EXPECT_EQ(FirstDifference(apart.creation, inTurn.creation), "");
  EXPECT_EQ(FirstDifference(apart.drop, inTurn.drop), "");
  EXPECT_EQ(FirstDifference(apart.altered, inTurn.altered), "");
}

const TPreparedCase kPreparedCases[] = {
    {"zabbix/schema-mysql.sql", "mysql5"},
    {"zabbix/schema-pgsql.sql", "sql92"},
    {"ejabberd/mysql.sql", "mysql5"},
    {"ejabberd/pg.sql", "sql92"},
};

INSTANTIATE_TEST_SUITE_P(Schemas, RealSchemaPreparationTest, ::testing::ValuesIn(kPreparedCases),
                         [](const ::testing::TestParamInfo<TPreparedCase>& info) { return CaseName(info.param.file); });

}  // namespace
