/*
 * Checks how ReverseEngineer runs an import: the order of its steps, the options that skip some,
 * its log, its handling of failing steps, and the clean-up of default values and data types. A
 * connection subclass replaces the import steps with ones that note their call and then run a
 * function the test has stored under the step's name. Such functions fill the dictionary with raw
 * values as a server might report them, or throw. A test therefore stores its functions first,
 * calls ReverseEngineer once, and then compares the dictionary, the calls and the log with what it
 * expects.
 */
#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include <functional>

namespace {

// A connection whose import steps record their calls and run what the test
// gives them.
class TRecordingConnection : public TDBConnection {
public:
  // The steps in the order they were started, including those without a stored function and those
  // that threw.
  QStringList calls;
  // Keys must match the names passed to Run below exactly; a function under another key is
  // silently never called.
  QHash<QString, std::function<void(TKORDataDictionary&)>> steps;

  void ImportSequences(TKORDataDictionary& d) override { Run(QStringLiteral("sequences"), d); }
  void ImportDomains(TKORDataDictionary& d) override { Run(QStringLiteral("domains"), d); }
  void ImportTables(TKORDataDictionary& d) override { Run(QStringLiteral("tables"), d); }
  void ImportTriggers(TKORDataDictionary& d) override { Run(QStringLiteral("triggers"), d); }
  void ImportProcedures(TKORDataDictionary& d) override { Run(QStringLiteral("procedures"), d); }
  void ImportViews(TKORDataDictionary& d) override { Run(QStringLiteral("views"), d); }
  void ImportRelationships(TKORDataDictionary& d) override { Run(QStringLiteral("relationships"), d); }

private:
  // Notes the step before running it, so a step that throws still appears in calls. A step without
  // a function does nothing more, and looking it up with constFind adds no entry.
  void Run(const QString& step, TKORDataDictionary& dictionary) {
    calls.append(step);
    if (const auto found = steps.constFind(step); found != steps.constEnd()) (*found)(dictionary);
  }
};

// Gives each test a dictionary and a connection set to the same target. The target is declared
// first, so it is constructed before both and destroyed after them.
class ReverseEngineerTest : public ::testing::Test {
protected:
  // Runs before every test, so the registrations are repeated within one process and have to bear
  // that.
  void SetUp() override {
    RegisterTableClasses();
    RegisterColumnClasses();
    RegisterDomainClass();
    m_dictionary.SetTargetDBMS(QLatin1StringView(TestSupport::TFixtureTarget::kId));
    m_connection.SetDBID(QLatin1StringView(TestSupport::TFixtureTarget::kId));
  }

  TestSupport::TFixtureTarget m_target;
  TKORDataDictionary m_dictionary;
  TRecordingConnection m_connection;
};

// Domains and tables still run in the case that switches everything off, because no option is
// given for them there. A missing option counts as on: triggers run although only the views are
// mentioned.
TEST_F(ReverseEngineerTest, ImportsInTheFixedOrderAndSkipsWhatTheOptionsSwitchOff) {
  const QStringList all{"sequences", "domains", "tables", "triggers", "procedures", "views", "relationships"};
  struct Case {
    const char* name;
    QStringList options;  // none: no options at all
    bool noOptions;
    QStringList calls;
  };
  // Only the exact value 0 skips a step. The values false, nothing, a 0 after a space, and 00 all
  // leave it on, while the option's name is matched in any case. For the last case, mid(1) is the
  // full list without its first entry, sequences.
  const Case cases[] = {
      {"no options", {}, true, all},
      {"empty options", {}, false, all},
      {"views off, triggers not given",
       {"RevEngViews=0"},
       false,
       {"sequences", "domains", "tables", "triggers", "procedures", "relationships"}},
      {"everything off",
       {"RevEngSequences=0", "RevEngTriggers=0", "RevEngProcedures=0", "RevEngViews=0", "RevEngRelationships=0"},
       false,
       {"domains", "tables"}},
      {"only exactly 0 switches off",
       {"RevEngSequences=false", "revengtriggers=", "RevEngProcedures= 0", "RevEngViews=1", "RevEngRelationships=00"},
       false,
       all},
      {"names in any case", {"REVENGSEQUENCES=0"}, false, all.mid(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a connection of its own, as calls would otherwise still hold the steps of
    // the cases before it.
    TRecordingConnection connection;
    connection.SetDBID(QStringLiteral("testsql"));
    TKORSettingsList options;
    options.Assign(c.options);
    TKORDataDictionary dictionary;
    // A null pointer and an empty list are different inputs with the same result: every step runs.
    EXPECT_TRUE(connection.ReverseEngineer(&dictionary, c.noOptions ? nullptr : &options));
    EXPECT_EQ(connection.calls, c.calls);
    EXPECT_EQ(connection.ErrorCount(), 0);
  }
}

// The two missing inputs are treated differently: no DBID throws, while a null dictionary only
// returns false, before any step has run or any line was logged.
TEST_F(ReverseEngineerTest, NeedsADBIDAndADictionary) {
  TRecordingConnection connection;
  try {
    connection.ReverseEngineer(&m_dictionary, nullptr);
    FAIL() << "no DBID";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Please set DBID first before calling this procedure."));
  }
  EXPECT_FALSE(m_connection.ReverseEngineer(nullptr, nullptr));
  EXPECT_TRUE(m_connection.calls.isEmpty());
  EXPECT_TRUE(m_connection.Lines().isEmpty());
}

TEST_F(ReverseEngineerTest, LogsTheTargetAndTheTime) {
  // Taken before the import, so that together with the time after it the logged time is bounded
  // from both sides.
  const QDateTime before = QDateTime::currentDateTime();
  ASSERT_TRUE(m_connection.ReverseEngineer(&m_dictionary, nullptr));
  // Steps that do nothing add no lines, so the log holds just the two heading lines.
  ASSERT_EQ(m_connection.Lines().size(), 2);
  EXPECT_EQ(m_connection.Lines()[0], QStringLiteral("Reverse engineer/import Test SQL 1 database."));
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("^Date/time: (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d)$"))
          .match(m_connection.Lines()[1]);
  ASSERT_TRUE(match.hasMatch()) << m_connection.Lines()[1].toStdString();
  const QDateTime logged = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm"));
  // The log drops the seconds, so the logged time may lie up to a minute before the start: a run
  // at 12:00:45 logs 12:00, which is 45 seconds earlier. If the minute changes in between, the
  // difference is negative and passes too.
  EXPECT_LE(logged.secsTo(before), 60);
  EXPECT_GE(logged.secsTo(QDateTime::currentDateTime()), 0);
}

// One kind of object failing costs neither the objects it made nor the kinds
// after it.
TEST_F(ReverseEngineerTest, AFailingStepIsLoggedAndTheImportGoesOn) {
  // Adds an entity before it throws, to show that what a failing step has already made stays in
  // the dictionary.
  m_connection.steps.insert(QStringLiteral("tables"), [](TKORDataDictionary& dictionary) {
    dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity)->SetName(QStringLiteral("MADE"));
    throw EDatabaseError(QStringLiteral("Table T is corrupt."));
  });
  // Throws the general error type where the step above throws the database one; both have to be
  // logged in the same way.
  m_connection.steps.insert(QStringLiteral("views"),
                            [](TKORDataDictionary&) { throw EKORError(QStringLiteral("No rights on views.")); });
  EXPECT_TRUE(m_connection.ReverseEngineer(&m_dictionary, nullptr));
  EXPECT_EQ(m_connection.calls.size(), 7);
  EXPECT_EQ(m_connection.ErrorCount(), 2);
  // Skips the two heading lines. Each error line is made of the step's name followed by the
  // message of the exception.
  EXPECT_EQ(m_connection.Lines().mid(2),
            (QStringList{QStringLiteral("Error : Error while importing tables. Table T is corrupt."),
                         QStringLiteral("Error : Error while importing views. No rights on views.")}));
  EXPECT_NE(m_dictionary.FindEntity(QStringLiteral("MADE")), nullptr);

  // Stopping on errors ends the import at the first.
  TRecordingConnection stopping;
  // A second connection, because the first one already holds calls and errors.
  stopping.SetDBID(QStringLiteral("testsql"));
  stopping.SetContinueOnError(false);
  stopping.steps = m_connection.steps;
  TKORDataDictionary dictionary;
  EXPECT_THROW(stopping.ReverseEngineer(&dictionary, nullptr), EKORError);
  // Tables is the last entry because the step is noted before it throws; triggers and the steps
  // after it never start.
  EXPECT_EQ(stopping.calls, (QStringList{"sequences", "domains", "tables"}));
}

TEST_F(ReverseEngineerTest, QuotedDefaultsLoseOnePairOfQuotes) {
  struct Case {
    const char* name;
    QString value;
    QString result;
  };
  // The outer pair goes first, then doubled quotes of the same kind inside become single ones:
  // 'it''s' loses its ends to give it''s and then it's. Text whose first and last characters are
  // not the same quote stays as it is, and so do expressions and numbers.
  const Case cases[] = {
      {"single quotes", "'abc'", "abc"},
      {"double quotes", "\"abc\"", "abc"},
      {"one pair only", "''abc''", "'abc'"},
      {"lone double quote", "\"", ""},
      {"lone single quote", "'", ""},
      // An empty string is a default of its own, not the lack of one, and a
      // string in brackets is no expression: both stay literals.
      {"empty literal", "''", "''"},
      {"bracketed literal", "'[none]'", "'[none]'"},
      {"no closing quote", "'abc", "'abc"},
      {"mixed quotes", "\"abc'", "\"abc'"},
      {"doubled quote inside", "'it''s'", "it's"},
      {"doubled double quote inside", "\"a\"\"b\"", "a\"b"},
      {"expression", "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
      {"number", "0", "0"},
  };
  // Each case becomes an attribute named after it, which is how the checks find it again. The
  // cases are captured by reference, so the function may only run while this test's body is
  // active.
  m_connection.steps.insert(QStringLiteral("tables"), [&cases](TKORDataDictionary& dictionary) {
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    for (const Case& c : cases) {
      TKORAttribute* attribute = entity->AddChild<TKORAttribute>();
      attribute->SetName(QLatin1StringView(c.name));
      attribute->SetDefaultValue(c.value);
    }
  });
  // Domains have defaults too and must get the same clean-up as attributes. This step runs before
  // the tables although it is stored after them.
  m_connection.steps.insert(QStringLiteral("domains"), [](TKORDataDictionary& dictionary) {
    auto* domain = dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain);
    domain->SetDefaultValue(QStringLiteral("'it''s'"));
  });
  ASSERT_TRUE(m_connection.ReverseEngineer(&m_dictionary, nullptr));

  QList<TKOREntity*> entities;
  m_dictionary.GetEntities(entities);
  // Stops the test here when the count is wrong, since the loop below reads the first entity.
  ASSERT_EQ(entities.size(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cast gives null both for a name that was not found and for an object of another type;
    // the assertion below catches either.
    auto* attribute = dynamic_cast<TKORAttribute*>(entities[0]->Attributes().FindByName(QLatin1StringView(c.name)));
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->GetDefaultValue(), c.result);
  }
  QList<TKORDomain*> domains;
  m_dictionary.GetDomains(domains);
  ASSERT_EQ(domains.size(), 1);
  EXPECT_EQ(domains[0]->GetDefaultValue(), QStringLiteral("it's"));
}

// Types are first mapped to one the target knows, and then length and precision are kept only
// where that type has a place for them.
TEST_F(ReverseEngineerTest, TypesAreMappedAndLoseWhatTheirTemplatesCannotTake) {
  struct Case {
    const char* name;
    QString type, length;
    int precision;
    QString resultType, resultLength;
    int resultPrecision;
  };
  // A dropped length reads "0" and a dropped precision 0. INT4 with length 11 becomes INTEGER and
  // loses the 11. GEOMETRY is unknown and becomes VARCHAR, which has room for the length 7 but not
  // for the precision 4.
  const Case cases[] = {
      {"no place for either", "INTEGER", "20", 3, "INTEGER", "0", 0},
      {"length only", "VARCHAR", "20", 2, "VARCHAR", "20", 0},
      {"length and precision", "DECIMAL", "10", 2, "DECIMAL", "10", 2},
      {"optional length", "TINYINT", "3", 1, "TINYINT", "3", 0},
      {"synonym", "INT4", "11", 0, "INTEGER", "0", 0},
      {"unknown type takes the default type", "GEOMETRY", "7", 4, "VARCHAR", "7", 0},
  };
  m_connection.steps.insert(QStringLiteral("tables"), [&cases](TKORDataDictionary& dictionary) {
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    for (const Case& c : cases) {
      TKORAttribute* attribute = entity->AddChild<TKORAttribute>();
      attribute->SetName(QLatin1StringView(c.name));
      attribute->GetDataType().SetTypeName(c.type);
      attribute->GetDataType().SetLength(c.length);
      attribute->GetDataType().SetPrecision(c.precision);
    }
  });
  // Shows that domains are trimmed as well: INTEGER takes no length, so the 9 has to end as "0".
  m_connection.steps.insert(QStringLiteral("domains"), [](TKORDataDictionary& dictionary) {
    auto* domain = dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain);
    domain->SetName(QStringLiteral("MONEY"));
    domain->DataType().SetTypeName(QStringLiteral("INTEGER"));
    domain->DataType().SetLength(QStringLiteral("9"));
  });
  QStringList warnings;
  // Set before the import, as the warnings arrive while it runs. Only warnings that come with an
  // object are collected, and the object's name is the name of the case.
  m_dictionary.SetOnMessage([&warnings](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString&) {
    if (kind == MessageKind::Warning && object) warnings.append(object->GetName());
  });
  ASSERT_TRUE(m_connection.ReverseEngineer(&m_dictionary, nullptr));

  QList<TKOREntity*> entities;
  m_dictionary.GetEntities(entities);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* attribute = dynamic_cast<TKORAttribute*>(entities[0]->Attributes().FindByName(QLatin1StringView(c.name)));
    ASSERT_NE(attribute, nullptr);
    // Compares the type after mapping, so the synonym case has to read INTEGER here and not INT4.
    EXPECT_EQ(attribute->GetDataType().ListName(), c.resultType);
    EXPECT_EQ(attribute->GetDataType().Length(), c.resultLength);
    EXPECT_EQ(attribute->GetDataType().Precision(), c.resultPrecision);
  }
  // Replacing an unknown type changes the model, so it must be reported. Other warnings are
  // allowed, because only this one is looked for.
  EXPECT_TRUE(warnings.contains(QStringLiteral("unknown type takes the default type")));
  EXPECT_EQ(static_cast<TKORDomain*>(m_dictionary.FindDomain(QStringLiteral("MONEY")))->DataType().Length(),
            QStringLiteral("0"));
}

}  // namespace
