// The target definitions the program ships (definitions/): each loads cleanly,
// a model with every object kind converts to it by type concept, and the
// statements it generates parse in the target's dialect with sqlglot, an SQL
// parser independent of ours, where sqlglot knows the dialect.

#include "zOptions.h"
#include "zShippedTargetsFixture.h"
#include "zTargetDatabases.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

using namespace ShippedTargets;

// One row feeds both the catalogue test and the parameterised tests: the id picks the definition
// to load, the name must match what that definition says of itself, and the dialect decides
// whether the generated statements also go to sqlglot.
struct TShippedTarget {
  const char* id;
  const char* name;
  // The test checks the pointer, so a null alone skips the parse; a row with a non-null string has
  // its statements parsed.
  const char* dialect;  // sqlglot's name of the dialect; none when it has none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TShippedTarget. Without it a failing parameter would be shown as raw bytes instead of the
// target's id.
void PrintTo(const TShippedTarget& target, std::ostream* os) { *os << target.id; }

// Adding a row is enough to put a target through the catalogue check and both TEST_P bodies. The
// order matters only for the generated test names, which end in the row's index.
const TShippedTarget kShippedTargets[] = {
    {"oracle9", "Oracle 9i", "oracle"},
    {"mssqlserver2000", "SQL Server 2000", "tsql"},
    {"msaccess97", "MS Access 97", nullptr},
    {"msaccess2000", "MS Access 2000", nullptr},
    {"msaccess2003", "MS Access 2003", nullptr},
    {"interbase6", "InterBase 6", nullptr},
    {"firebird3", "Firebird 3", nullptr},
    {"mysql5", "MySQL 5", "mysql"},
    {"paradox7", "Paradox 7", nullptr},
    {"dbaseiv", "dBase IV", nullptr},
    {"clipper", "Clipper 5", nullptr},
    {"foxpro", "FoxPro 2.6", nullptr},
    {"nexusdb1", "NexusDB V1", nullptr},
    {"nexusdb2", "NexusDB V2", nullptr},
    {"dbisam3", "DBISAM 3", nullptr},
    {"dbisam4", "DBISAM 4", nullptr},
    {"sql92", "SQL 92", ""},
};

// The target whose types the sample model is first built with.
constexpr char kSourceTarget[] = "mysql5";

// The list name of the column's type after conversion.
QString ColumnType(const TKOREntity& entity, const char* column) {
  // A column that is missing and an object that is not an attribute both end as null here, since
  // dynamic_cast of a null pointer is null.
  const auto* attribute = dynamic_cast<const TKORAttribute*>(entity.Attributes().FindByName(QLatin1String(column)));
  // The placeholder is no type name, so a missing column fails the caller's comparison with a
  // readable text instead of crashing the run.
  return attribute ? attribute->GetDataType().ListName() : QStringLiteral("<no column>");
}

// Options() is state shared by the whole process, so it is reset on both sides of each
// parameterised test: one row can neither inherit settings nor leave them behind. The plain TESTs
// in this file do not use this fixture.
class ShippedTargetsTest : public ::testing::TestWithParam<TShippedTarget> {
protected:
  void SetUp() override { Options().Reset(); }
  void TearDown() override { Options().Reset(); }
};

TEST(ShippedTargets, TheCatalogueListsEveryTargetAndANewModelsTarget) {
  TTargetDatabases targets;
  EXPECT_TRUE(targets.Messages().isEmpty()) << targets.Messages().join(u'\n').toStdString();
  for (const TShippedTarget& target : kShippedTargets) {
    SCOPED_TRACE(target.id);
    EXPECT_EQ(targets.FindByID(QLatin1String(target.id)).Name, QLatin1String(target.name));
  }
  // A new model's target is named by the options; it must be shipped.
  EXPECT_EQ(targets.FindByName(Options().lastTargetDbms).ID, "oracle9");
  // The seventeen rows above fall into fewer families than targets, so a new target changes this
  // number only when it brings a family of its own.
  EXPECT_EQ(targets.GetFamilies().size(), 13);
}

// What a script needs to run through the server's client in the order it is
// written: code between terminator switches, a check that reads another table
// after that table, a procedure after the one it calls.
TEST(ShippedTargets, AScriptCreatesWhatAnObjectNeedsBeforeIt) {
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QStringLiteral("firebird3"));
  // ARCHIVE is added before CUSTOMER and also sorts before it by name, so neither insertion order
  // nor alphabetical order would satisfy the expectations below; only following the dependency
  // does.
  auto* archive = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  archive->SetName(QStringLiteral("ARCHIVE"));
  auto* column = archive->AddChild<TKORAttribute>();
  column->SetName(QStringLiteral("CUSTOMER_ID"));
  column->GetDataType().SetTypeName(QStringLiteral("INTEGER"));
  auto* check = archive->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  check->SetNameTemplate(QStringLiteral("CK_ARCHIVE"));
  // The subquery is what ties this check to another table. CK_ARCHIVE_OWN below is its
  // counterpart: it reads only a column of its own row and so has nothing to wait for.
  check->SetValue(QStringLiteral("CUSTOMER_ID IN (SELECT ID FROM \"CUSTOMER\")"));
  auto* own = archive->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  own->SetNameTemplate(QStringLiteral("CK_ARCHIVE_OWN"));
  own->SetValue(QStringLiteral("CUSTOMER_ID > 0"));
  auto* customer = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  customer->SetName(QStringLiteral("CUSTOMER"));
  auto* id = customer->AddChild<TKORAttribute>();
  id->SetName(QStringLiteral("ID"));
  id->GetDataType().SetTypeName(QStringLiteral("INTEGER"));
  // The code is stored with the %procname% placeholder, and the generator puts in the quoted name,
  // which is why the expectations look for CREATE PROCEDURE "A_TOTAL".
  const auto procedure = [&dictionary](const char* name, const char* body) {
    auto* object = dictionary.AddNewObject<TKORProcedure>(KORObjectType::Procedure);
    object->SetName(QLatin1String(name));
    object->SetCode(QStringLiteral("CREATE PROCEDURE %procname%\r\nRETURNS (N INTEGER)\r\nAS\r\nBEGIN\r\n") +
                    QLatin1String(body) + QStringLiteral("\r\n  SUSPEND;\r\nEND"));
  };
  // The caller is added first and sorts first, so the script has to turn the two round: A_TOTAL
  // selects from B_COUNT, which must already exist.
  procedure("A_TOTAL", "  SELECT N FROM B_COUNT INTO :N;");
  procedure("B_COUNT", "  SELECT COUNT(*) FROM CUSTOMER INTO :N;");

  const TScripts scripts = GenerateScripts(dictionary);
  // An assertion rather than an expectation, because the position checks below mean nothing if
  // generation failed.
  ASSERT_TRUE(scripts.errors.isEmpty()) << scripts.errors.join(u'\n').toStdString();
  const QString& script = scripts.creation;
  SCOPED_TRACE(script.toStdString());
  const auto at = [&script](const char* text) { return script.indexOf(QLatin1String(text)); };
  // The table's own check stays in its CREATE TABLE.
  EXPECT_LT(at("CONSTRAINT \"CK_ARCHIVE_OWN\" CHECK"), at("CREATE TABLE \"CUSTOMER\""));
  EXPECT_GT(at("ALTER TABLE \"ARCHIVE\" ADD CONSTRAINT \"CK_ARCHIVE\" CHECK"), at("CREATE TABLE \"CUSTOMER\""));
  // indexOf gives -1 for a text that is not there, and -1 would pass the less-than on the next
  // line, so the presence of B_COUNT is checked first.
  EXPECT_GE(at("CREATE PROCEDURE \"B_COUNT\""), 0);
  EXPECT_LT(at("CREATE PROCEDURE \"B_COUNT\""), at("CREATE PROCEDURE \"A_TOTAL\""));
  // The body contains semicolons of its own, so the terminator must be ^ before CREATE PROCEDURE
  // starts and go back to ; after END^. Otherwise the client would cut the procedure at its first
  // inner semicolon.
  EXPECT_TRUE(script.contains(QStringLiteral("SET TERM ^ ;\r\nCREATE PROCEDURE \"A_TOTAL\"")));
  EXPECT_TRUE(script.contains(QStringLiteral("SUSPEND;\r\nEND^\r\nSET TERM ; ^")));
}

// Switching the target away and back, as the window's "Switch target DBMS..."
// does: an INT with AUTO_INCREMENT stays an INT where the other target's
// integer can count too; where it cannot, the change to the autonumber type is
// told.
TEST(ShippedTargets, AnAutonumberIntKeepsItsTypeThroughAnotherTarget) {
  // thereType is the type after the first switch and backType the one after the return to mysql5.
  // The warnings are counted for the way out only.
  struct Case {
    const char* through;
    QString thereType;
    QString backType;
    int warnings;
  };
  // In the last row INT becomes COUNTER with one warning, and coming back gives AUTOINCREMENT, not
  // INT: the type has changed its concept on the way. The other three rows return to INT with no
  // warning.
  const Case cases[] = {{"oracle9", "INTEGER", "INT", 0},
                        {"mssqlserver2000", "INT", "INT", 0},
                        {"firebird3", "INTEGER", "INT", 0},
                        {"msaccess2000", "COUNTER", "AUTOINCREMENT", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.through);
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(QStringLiteral("mysql5"));
    QStringList warnings;
    // Messages of other kinds are dropped, so the count below covers warnings alone.
    dictionary.SetOnMessage([&warnings](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
      if (kind == MessageKind::Warning) warnings.append(text);
    });
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(QStringLiteral("EMP"));
    auto* id = entity->AddChild<TKORAttribute>();
    id->SetName(QStringLiteral("EMP_ID"));
    id->GetDataType().SetTypeName(QStringLiteral("INT"));
    id->GetDataType().SetAutoNumber(true);
    // The former types must be loaded while the dictionary still names the old target. After
    // SetTargetDBMS that name is gone, and ConvertDataTypes needs the old list to know what the
    // columns' types meant.
    const auto switchTo = [&dictionary](const QString& target) {
      TSLDatatypes former;
      former.LoadFromFile(TSLDatatypes::FindFileForTarget(dictionary.GetTargetDBMS()));
      dictionary.SetTargetDBMS(target);
      dictionary.ConvertDataTypes(&former);
    };

    switchTo(QLatin1String(c.through));
    EXPECT_EQ(id->GetDataType().ListName(), c.thereType);
    EXPECT_TRUE(id->GetDataType().AutoNumber());
    // Checked before switching back, because the list is not cleared between the two switches and
    // a later count would mix them.
    EXPECT_EQ(warnings.size(), c.warnings) << warnings.join(u'\n').toStdString();
    switchTo(QStringLiteral("mysql5"));
    EXPECT_EQ(id->GetDataType().ListName(), c.backType);
    // The autonumber flag must survive both switches, whether the type name carries it, as with
    // COUNTER, or a plain integer does.
    EXPECT_TRUE(id->GetDataType().AutoNumber());
  }
}

TEST_P(ShippedTargetsTest, DefinitionDataTypesAndReservedWordsLoadCleanly) {
  // The ID is set before loading, since LoadFromFile takes no argument and has only the object
  // itself to tell it which definition to read.
  TKORDatabaseSettings settings;
  settings.ID = QLatin1String(GetParam().id);
  settings.LoadFromFile();
  EXPECT_TRUE(settings.LoadMessages().isEmpty()) << settings.LoadMessages().join(u'\n').toStdString();
  EXPECT_EQ(settings.dbmsname, QLatin1String(GetParam().name));
  EXPECT_FALSE(settings.drivername.isEmpty());
  // The targets that share this word list are exempt from the minimum of more than 50 reserved
  // words.
  if (settings.reservedwordsfile != u"xbase_reserved.txt") {
    EXPECT_GT(settings.ReservedWords().size(), 50);
  }
  // No definition holds a credential: a PASSWORD parameter only asks for one.
  for (const TKORSettingsList* params : {&settings.redbparams, &settings.fedbparams, &settings.moddbparams}) {
    const int index = params->IndexOf(QStringLiteral("PASSWORD"));
    if (index >= 0) {
      EXPECT_EQ(params->GetValue(QStringLiteral("PASSWORD")), "");
    }
  }

  TSLDatatypes types;
  types.LoadFromFile(TSLDatatypes::FindFileForTarget(settings.ID));
  EXPECT_TRUE(types.LoadMessages().isEmpty()) << types.LoadMessages().join(u'\n').toStdString();
  TDefRec defaultType;
  EXPECT_TRUE(types.GetDefaultDefinition(defaultType)) << "no default type";
  // Names are compared in upper case, so two entries that differ only in case count as a
  // duplicate.
  QSet<QString> names;
  for (int i = 0; i < types.Count(); ++i) {
    const TDefRec& type = types.GetDefinition(i);
    SCOPED_TRACE(type.ListName.toStdString());
    EXPECT_FALSE(names.contains(type.ListName.toUpper())) << "listed twice";
    names.insert(type.ListName.toUpper());
    EXPECT_GT(type.DefinitionID, 0) << "every type names its concept";
    EXPECT_FALSE(type.ListName.startsWith(u'L') && i == 0) << "the first type would be read as the header";
    // A foreign key column that refers to an autonumber must store its values without counting by
    // itself, so FKPhysName has to name a type in this same list.
    if (type.IsAutoNumber) {
      EXPECT_GE(types.IndexOfName(type.FKPhysName), 0) << "foreign keys need a plain type";
    }
    // A type text comes out whole: every template expands without a stray
    // placeholder or bracket.
    TKORTypeValues values;
    // Each value a template might ask for is filled in, so anything left over in the text comes
    // from the template and not from a missing value.
    values.length = QStringLiteral("10");
    values.precision = 2;
    values.seed = values.increment = 1;
    values.items = QStringLiteral("'A','B'");
    values.expression = QStringLiteral("A + B");
    values.characterSet = QStringLiteral("UTF8");
    values.subType = QStringLiteral("1");
    values.segmentSize = QStringLiteral("80");
    const QString text = types.BuildTypeText(true, type.ListName, values);
    EXPECT_FALSE(text.contains(u'%') || text.contains(u'[') || text.contains(u']')) << text.toStdString();
  }
}

TEST_P(ShippedTargetsTest, AModelConvertsByConceptAndItsStatementsParse) {
  const QString id = QLatin1String(GetParam().id);
  TKORDatabaseSettings target;
  target.ID = id;
  target.LoadFromFile();

  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QLatin1String(kSourceTarget));
  TSLDatatypes sourceTypes;
  // A separate copy of the source list, because the dictionary's own list follows its target and
  // will be the new one by the time the conversion needs the old.
  sourceTypes.LoadFromFile(TSLDatatypes::FindFileForTarget(QLatin1String(kSourceTarget)));
  TSampleModel model(dictionary, &target);
  // The model is built in source types first, then the target is switched, then the types are
  // converted. For the mysql5 row this converts the model to its own target.
  dictionary.SetTargetDBMS(id);
  dictionary.ConvertDataTypes(&sourceTypes);
  // Flags a type takes come out as the target's words, or as none.
  for (TKOREntity* entity : {model.customer, model.orders})
    for (TKORNamedObject* object : entity->Attributes()) {
      TKORDataType& type = static_cast<TKORAttribute*>(object)->GetDataType();
      // The capability is asked of the converted type, so this has to come after ConvertDataTypes.
      // Types without it keep the flag untouched.
      if (dictionary.DataTypes().GetCapabilities(type.ListName()) & KORTypeCapability::AllowZeroLength)
        type.SetAllowZeroLength(true);
    }

  // Types follow their concept where the target has it.
  const TSLDatatypes& types = dictionary.DataTypes();
  const struct {
    const TKOREntity* entity;
    const char* column;
    int conceptID;
  } conversions[] = {{model.customer, "NAME", Concept::Varchar},    {model.customer, "NOTES", Concept::LongText},
                     {model.customer, "BORN", Concept::Date},       {model.customer, "ACTIVE", Concept::Boolean},
                     {model.orders, "PLACED", Concept::DateTime},   {model.orders, "QTY", Concept::Decimal},
                     {model.orders, "ORDER_ID", Concept::AutoNumber}};
  for (const auto& c : conversions) {
    SCOPED_TRACE(c.column);
    // Negative when the target has no type for the concept, which leads to the weaker check below.
    const int index = types.IndexOfDefinitionID(c.conceptID);
    if (index >= 0) {
      // Where several types share a concept, the conversion has to choose the same one this lookup
      // returns.
      EXPECT_EQ(ColumnType(*c.entity, c.column), types.GetDefinition(index).ListName);
    } else {
      // Without a matching concept any type the target lists will do, but a name left over from
      // the source that the target does not know fails, and so does a missing column.
      EXPECT_GE(types.IndexOfName(ColumnType(*c.entity, c.column)), 0);
    }
  }

  const TScripts scripts = GenerateScripts(dictionary);
  EXPECT_TRUE(scripts.errors.isEmpty()) << scripts.errors.join(u'\n').toStdString();
  const QList<TStatement> creation = ScriptStatements(scripts.creation, target);
  const QList<TStatement> drop = ScriptStatements(scripts.drop, target);
  // A definition with no CREATE TABLE template must yield nothing in either script, and the
  // statement checks further down do not apply to it.
  if (target.SQLCreateTable.isEmpty()) {
    EXPECT_TRUE(creation.isEmpty() && drop.isEmpty()) << "a target without SQL makes no statements";
    return;
  }
  // Two tables, customer and orders; the drop script must match the count, so that no table is
  // created without being dropped.
  EXPECT_EQ(std::count_if(creation.begin(), creation.end(),
                          [](const TStatement& s) { return s.object.startsWith(QStringLiteral("CREATE TABLE")); }),
            2);
  EXPECT_EQ(std::count_if(drop.begin(), drop.end(),
                          [](const TStatement& s) { return s.object.startsWith(QStringLiteral("DROP TABLE")); }),
            2);
  for (const TStatement& statement : creation + drop) {
    SCOPED_TRACE(statement.object.toStdString());
    EXPECT_FALSE(statement.text.contains(u'%')) << "a placeholder left unfilled: " << statement.text.toStdString();
    EXPECT_FALSE(statement.text.contains(u'{') || statement.text.contains(u'}')) << statement.text.toStdString();
    // A word glued to a closing parenthesis, as "TEXT(50)True", is what a
    // template writes when a piece of it stands outside its optional section.
    static const QRegularExpression literals(QStringLiteral("'(?:[^']|'')*'"));
    // Matches the ")T" in "TEXT(50)True" but not "TEXT(50) True", where a space follows the
    // parenthesis.
    static const QRegularExpression glued(QStringLiteral("\\)\\w"));
    // Literals are emptied first, so that a quoted text such as 'a)b' is not taken for a glued
    // word; a doubled quote inside, as in 'it''s', does not end the literal. The work is done on a
    // copy because replace changes the string in place.
    const QString withoutLiterals = QString(statement.text).replace(literals, QStringLiteral("''"));
    EXPECT_FALSE(withoutLiterals.contains(glued)) << "a glued word: " << statement.text.toStdString();
  }
  if (GetParam().dialect) {
    QStringList userTypes;
    QList<TKORDomain*> domains;
    dictionary.GetDomains(domains);
    // The model's domains appear as column types that no dialect knows, so their names go along
    // with the statements, spelled by the template filler for this target.
    for (const TKORDomain* domain : domains) userTypes.append(TKORTemplateFiller(&target).BracketedName(*domain));
    const QString failures = ParseFailures(QLatin1String(GetParam().dialect), userTypes, creation + drop);
    // The result is the failure text itself, so an empty one means every statement parsed.
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
  }
}

// Without this line the TEST_P bodies would not run at all. Each runs once per row, and the index
// in the test name counts from 0, so /7 is mysql5.
INSTANTIATE_TEST_SUITE_P(Targets, ShippedTargetsTest, ::testing::ValuesIn(kShippedTargets));

}  // namespace
