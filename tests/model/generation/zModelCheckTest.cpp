/*
 * Tests of the check that runs over a whole dictionary and of the calls around it: data-type
 * conversion, default constraint names, generation options, output folders and marks. Tests on the
 * fixture start from a ready model built for one target, often switch to a second target that
 * supports less, run one dictionary call and look at what is left. Messages come back only through
 * callbacks, so a TCheckLog has to be attached before the call whose messages it should hold. The
 * tests of options and folders need no model and build their own dictionary on the bare target.
 */
#include "zDataDictionary.h"

#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zGenerationFixture.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <functional>

using TestSupport::TFixtureTarget;
using TestSupport::TGenerationModel;

namespace {

// "Kind|sender|object|text", the names standing for the objects ("-" for none).
struct TCheckLog {
  // One entry for each message, in the order sent, so a test can compare the sequence as well as
  // the content.
  QStringList lines;
  // The names passed to the progress callback; the call made without an object shows up as "-".
  QStringList progress;
  // Both callbacks capture the log by its address. It must stay alive and in place for as long as
  // the dictionary may call them, so attach it where it will remain and do not copy or move it
  // afterwards.
  void Attach(TKORDataDictionary& dictionary) {
    dictionary.SetOnMessage([this](TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object,
                                   const QString& text) {
      lines.append(MessageKindName(kind) + u'|' + NameOf(sender) + u'|' + NameOf(object) + u'|' + text);
    });
    dictionary.SetOnCheckProgress([this](TKORNamedObject* object) { progress.append(NameOf(object)); });
  }
  static QString NameOf(const TKORNamedObject* object) {
    return object ? object->GetName() : QStringLiteral("-");
  }
};

// The members are built in the order they are declared: first the target, then the dictionary,
// then the model that fills this dictionary through the reference. Reordering them would hand the
// model a dictionary that does not exist yet.
class ModelCheckTest : public ::testing::Test {
protected:
  // Runs after the members are built, so the model is already there, on the first target, when the
  // second is installed. A test moves to the second one with SetTargetDBMS("testsql2").
  void SetUp() override { TestSupport::InstallSecondTarget(target); }

  TFixtureTarget target;
  TKORDataDictionary dictionary;
  TGenerationModel model{dictionary};
};

// The check has two stages here, and the expected list pins their order: first the types are
// converted, then the objects are walked and the unsupported ones removed while the walk goes on.
TEST_F(ModelCheckTest, TargetWithoutSequencesViewsAndProceduresLosesThemWithAnError) {
  // With this one there are two sequences, one at the end of the dictionary and one further up.
  // The walk has to remove both, with a procedure and a view removed in between, without losing
  // its place.
  model.New<TKORSequence>(KORObjectType::Sequence, QStringLiteral("GEN_SECOND"));
  QStringList before;
  // Prepending turns the order round, so the list reads from the last object to the first, as the
  // check is expected to visit them. It is taken before the check because the removals shorten the
  // dictionary.
  for (const TKORNamedObject* object : dictionary) before.prepend(object->GetName());

  // The log is attached only after the switch, so the conversion messages it collects come from
  // ModelCheck and not from SetTargetDBMS.
  dictionary.SetTargetDBMS(QStringLiteral("testsql2"));
  TCheckLog log;
  log.Attach(dictionary);
  dictionary.ModelCheck();

  // %1 takes the old type name and %2 the new one, for example VARCHAR and TEXT.
  const QString synonym =
      QStringLiteral("No exact match found for source data type \"%1\". Found synonym in target DBMS:\"%2\".");
  // The whole list is compared, so an extra message or a changed order fails too. CUST_ID and
  // PROD_ID each appear twice because the key column and the foreign key column in ORDERS are both
  // converted. The removal messages name neither sender nor object.
  EXPECT_EQ(log.lines,
            (QStringList{
                // The conversion: each type the second target knows by another name.
                "Warning|-|D_CODE|" + synonym.arg("VARCHAR", "TEXT"),
                "Warning|-|CUST_ID|" + synonym.arg("INTEGER", "INT4"),
                "Warning|-|NAME|" + synonym.arg("VARCHAR", "TEXT"),
                "Warning|-|ORDER_ID|" + synonym.arg("INTEGER", "INT4"),
                "Warning|-|QTY|" + synonym.arg("DECIMAL", "NUMERIC"),
                "Warning|-|CODE|" + synonym.arg("VARCHAR", "TEXT"),
                "Warning|-|CUST_ID|" + synonym.arg("INTEGER", "INT4"),
                "Warning|-|PROD_ID|" + synonym.arg("INTEGER", "INT4"),
                "Warning|-|PROD_ID|" + synonym.arg("INTEGER", "INT4"),
                // The walk, from the last object to the first.
                "Error|-|-|Target DBMS does not support sequences/generators. Sequence/generator will be removed.",
                "Error|-|-|Target DBMS does not support procedures. Procedure will be removed.",
                "Error|-|-|Target DBMS does not support views. View will be removed.",
                "Error|-|-|Target DBMS does not support sequences/generators. Sequence/generator will be removed.",
            }))
      << log.lines.join('\n').toStdString();

  // Once per top-level object, the last first, then once with none.
  before.append(QStringLiteral("-"));
  // Objects that the check removes are reported as well, so the list is as long as the dictionary
  // was before the check, plus the closing "-".
  EXPECT_EQ(log.progress, before);
  for (const char* gone : {"GEN_ORDERS", "GEN_SECOND", "V_CUST", "P_CLEAN"}) {
    SCOPED_TRACE(gone);
    EXPECT_EQ(dictionary.FindByName(QLatin1String(gone)), nullptr);
  }
  // Tables and domains must come through the same walk that removes their neighbours.
  EXPECT_NE(dictionary.FindEntity(QStringLiteral("ORDERS")), nullptr);
  EXPECT_NE(dictionary.FindDomain(QStringLiteral("D_CODE")), nullptr);
}

// The target feeds autonumber columns from a sequence through a trigger:
// without the sequence the trigger's statement would name none.
TEST_F(ModelCheckTest, AutonumberTriggerWithoutItsSequenceIsReportedAndRemoved) {
  // Each case breaks the link between column and sequence in its own way. It gets the dictionary
  // and the model as arguments because the loop builds a new pair for each case.
  struct Case {
    const char* name;
    std::function<void(TKORDataDictionary&, TGenerationModel&)> breakIt;
  };
  const Case cases[] = {
      {"sequence deleted", [](TKORDataDictionary& d, TGenerationModel& m) { d.DeleteObject(m.sequence); }},
      {"column no longer numeric",
       [](TKORDataDictionary&, TGenerationModel& m) {
         m.qty->GetDataType().SetPrecision(0);
         m.qty->GetDataType().SetTypeName(QStringLiteral("VARCHAR"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's own model is not used here: a case deletes the sequence or changes the column,
    // and the check then removes the trigger, so the next case could not start from the same
    // state.
    TKORDataDictionary fresh;
    TGenerationModel m{fresh};
    m.qty->SetSequenceID(m.sequence->ID());
    // Giving the column a sequence must have brought the trigger into being. The assertion ends
    // the test here if it did not, before the lookup below relies on it.
    ASSERT_TRUE(m.qty->HasAutonumberTrigger());
    auto* trigger = static_cast<TKORTrigger*>(m.orders->Triggers().FindByID(m.qty->GetAutonumberTriggerID()));
    // Fills the target's trigger statement anew on each call, so the same expression shows the
    // text before and after the model is broken.
    const auto script = [&] { return fresh.FillTrigger(*trigger, fresh.DatabaseSettings().SQLCreateTrigger); };
    ASSERT_TRUE(script().contains(QStringLiteral("GEN_ORDERS"))) << script().toStdString();
    c.breakIt(fresh, m);
    // Not even without a check does a statement name no sequence.
    EXPECT_FALSE(script().contains(u'%')) << script().toStdString();
    // The name is copied now because the check is expected to remove the trigger, after which the
    // pointer must not be used. For the same reason script() is not called again below.
    const QString triggerName = trigger->GetName();

    TCheckLog log;
    log.Attach(fresh);
    fresh.ModelCheck();
    // Looks for one line only, since the check may report other things about the broken model.
    // Sender and object are both the column QTY, not the trigger.
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Error|QTY|QTY|Autonumber trigger \"") + triggerName +
                                   QStringLiteral("\" has no sequence/generator to read: the sequence was deleted or the "
                                                  "data type is not numeric. Trigger removed.")))
        << log.lines.join(u'\n').toStdString();
    // Both ends have to go: the column's reference to the trigger and the trigger in the table's
    // list. If only one went, the column would point at nothing or the table would keep a trigger
    // that reads no sequence.
    EXPECT_FALSE(m.qty->HasAutonumberTrigger());
    EXPECT_EQ(m.orders->Triggers().FindByName(triggerName), nullptr);
  }
}

// A message about an object's own fault carries that object as sender and as object, unlike the
// removal messages, which name none.
TEST_F(ModelCheckTest, ObjectsReportThroughTheDictionaryAsThemselves) {
  // 40 characters against the 31 that the expected message gives as the limit.
  model.orders->SetName(QString(40, u'O'));
  TCheckLog log;
  log.Attach(dictionary);
  dictionary.ModelCheck();
  const QString name(40, u'O');
  EXPECT_TRUE(log.lines.contains("Error|" + name + u'|' + name + "|Entity name \"" + name +
                                 "\" is too long. Max length is 31."))
      << log.lines.join('\n').toStdString();
  // Everything the target holds stays.
  EXPECT_NE(dictionary.FindSequence(QStringLiteral("GEN_ORDERS")), nullptr);
  EXPECT_NE(dictionary.FindView(QStringLiteral("V_CUST")), nullptr);
}

// The check may count the use of domains once for all of them, while IsUsed counts on the spot.
// Both ways must name the same unused domains.
TEST_F(ModelCheckTest, DomainUsageCountedOnceForTheRunAgreesWithALiveCount) {
  // No column is given this domain, so it is the one that should be reported, while D_CODE is used
  // by a column of the model.
  model.New<TKORDomain>(KORObjectType::Domain, QStringLiteral("D_FREE"));
  // Outside a check each domain counts the columns that follow it there and then.
  QStringList expected;
  // The expected lines are built from the live count. One arg call fills both %1 markers, for
  // sender and object alike.
  for (const char* name : {"D_FREE", "D_CODE"})
    if (!dictionary.FindDomain(QLatin1String(name))->IsUsed())
      expected.append(QStringLiteral("Warning|%1|%1|Domain declared but never used.").arg(QLatin1String(name)));
  // Without this guard the comparison below could pass on two empty lists, or with both domains
  // unused.
  ASSERT_EQ(expected.size(), 1) << "the fixture's domain is used";

  TCheckLog log;
  log.Attach(dictionary);
  dictionary.ModelCheck();
  EXPECT_EQ(log.lines.filter(QStringLiteral("never used")), expected) << log.lines.join('\n').toStdString();
}

// During the check the messages of the packages must go to the dictionary's listener, and
// afterwards the packages must have their own listener back.
TEST_F(ModelCheckTest, PackageMessagesJoinTheCheckAndThePackagesKeepTheirListener) {
  QStringList packageLines;
  dictionary.Packages().SetOnMessage(
      [&packageLines](TKORNamedObject*, MessageKind, TKORNamedObject*, const QString& text) { packageLines.append(text); });
  // The column now refers to a package that does not exist, which makes the package side of the
  // check speak up.
  model.name->SetPackageName(QStringLiteral("NOPE"));
  model.name->SetPackageItem(0);
  TCheckLog log;
  log.Attach(dictionary);
  dictionary.ModelCheck();

  // Nothing sent during the check may reach the packages' own listener; the one message about NOPE
  // is in the dictionary's log instead.
  EXPECT_TRUE(packageLines.isEmpty());
  EXPECT_EQ(log.lines.filter(QStringLiteral("Unknown package \"NOPE\" used by attribute")).size(), 1)
      << log.lines.join('\n').toStdString();
  EXPECT_TRUE(log.lines.filter(QStringLiteral("NOPE")).first().startsWith(QStringLiteral("Warning|")));
  // Asserted first because the next line calls the listener directly. That "after" then arrives in
  // packageLines shows it is the original listener and not merely some listener.
  ASSERT_TRUE(dictionary.Packages().OnMessage());
  dictionary.Packages().OnMessage()(nullptr, MessageKind::Info, nullptr, QStringLiteral("after"));
  EXPECT_EQ(packageLines, QStringList{"after"});
}

// No log is attached here. The missing view proves that the check did its work and did not simply
// give up for want of a listener.
TEST_F(ModelCheckTest, WithoutAListenerMessagesAreDroppedAndNothingThrows) {
  dictionary.SetTargetDBMS(QStringLiteral("testsql2"));
  EXPECT_NO_THROW(dictionary.ModelCheck());
  EXPECT_EQ(dictionary.FindView(QStringLiteral("V_CUST")), nullptr);
}

// ---- Data-type conversion -------------------------------------------------------------------

struct TTypeRow {
  QString type;
  bool autoNumber;
  // Compares both members, so a right type name with a wrong autonumber flag still fails.
  bool operator==(const TTypeRow&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TTypeRow. Without it a failed comparison would print the raw bytes of the row.
void PrintTo(const TTypeRow& row, std::ostream* out) {
  *out << row.type.toStdString() << (row.autoNumber ? " autonumber" : "");
}

TTypeRow TypeOf(const TKORAttribute& attribute) {
  return {attribute.GetDataType().ListName(), attribute.GetDataType().AutoNumber()};
}

// With the old target's type list at hand, types are matched by the number of their definition and
// not by name. That is why VARCHAR becomes TEXT here without a message, while the check without
// such a list reports a synonym.
TEST_F(ModelCheckTest, ConversionGoesByDefinitionIDAndCarriesAutonumbers) {
  // The list of the old target is loaded from its file because the dictionary works with the new
  // target's types once it has been switched.
  TSLDatatypes source;
  source.LoadFromFile(target.ProgramFolder() + "testsql.typ");
  // The extra columns are added before the switch, as their type names belong to the first target.
  TKORAttribute* identity = TGenerationModel::Column(*model.product, QStringLiteral("SERIAL_NO"), "IDENTITY");
  TKORAttribute* created = TGenerationModel::Column(*model.product, QStringLiteral("CREATED"), "TIMESTAMP");
  TKORAttribute* day = TGenerationModel::Column(*model.product, QStringLiteral("DAY"), "DATE");

  dictionary.SetTargetDBMS(QStringLiteral("testsql2"));
  TCheckLog log;
  log.Attach(dictionary);
  dictionary.ConvertDataTypes(&source);

  struct Case {
    const char* name;
    const TKORAttribute* attribute;
    TTypeRow type;
  };
  // IDENTITY counts by its type alone and the second target answers it with plain INT4. The flag
  // therefore has to be set during the conversion, or the column would stop counting.
  const Case cases[] = {
      {"integer by its number", model.orderId, {"INT4", true}},
      {"string by its number", model.name, {"TEXT", false}},
      {"decimal by its number", model.qty, {"NUMERIC", false}},
      {"autonumber type to a plain type that can count", identity, {"INT4", true}},
      {"timestamp by its number", created, {"STAMP", false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TypeOf(*c.attribute), c.type);
  }
  EXPECT_EQ(model.domain->DataType().ListName(), "TEXT");
  // The domain column was converted as its own type.
  EXPECT_EQ(TypeOf(*model.code), (TTypeRow{"TEXT", false}));
  // A concept the target lacks falls to its default type, with a Warning.
  EXPECT_EQ(TypeOf(*day), (TTypeRow{"TEXT", false}));
  EXPECT_EQ(log.lines, QStringList{"Warning|-|DAY|No exact match found for source data type \"DATE\". Overall default "
                                   "data type will be used:\"TEXT\"."});

  // Back again: the autonumber columns keep the integer type, which can count
  // here as well.
  TSLDatatypes second;
  // For the way back the lists change places: the second target's types are now the source.
  second.LoadFromFile(target.ProgramFolder() + "testsql2.typ");
  dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  // The warning about DAY is still in the log; it is cleared so that the last line speaks of the
  // way back only.
  log.lines.clear();
  dictionary.ConvertDataTypes(&second);
  // The round trip is not exact for this column: IDENTITY became INT4 with the flag, which returns
  // as INTEGER with the flag.
  EXPECT_EQ(TypeOf(*identity), (TTypeRow{"INTEGER", true}));
  EXPECT_EQ(TypeOf(*model.orderId), (TTypeRow{"INTEGER", true}));
  EXPECT_EQ(TypeOf(*model.qty), (TTypeRow{"DECIMAL", false}));
  EXPECT_EQ(TypeOf(*created), (TTypeRow{"TIMESTAMP", false}));
  EXPECT_EQ(model.domain->DataType().ListName(), "VARCHAR");
  // DAY causes no message this time: it is TEXT by now, which has a counterpart in the first
  // target.
  EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

TEST_F(ModelCheckTest, ConversionWithoutTypesOrMatchKeepsTheNames) {
  // A target with neither the name nor a default type leaves the type alone
  // rather than blanking it.
  dictionary.SetTargetDBMS(QStringLiteral("testsql2"));
  // A reference to the dictionary's own list, so the deletions below change what the conversion
  // has to choose from.
  TSLDatatypes& types = dictionary.DataTypes();
  // Runs from the last entry to the first because a deletion shifts the entries behind it, which a
  // forward loop would then skip.
  for (int i = types.Count() - 1; i >= 0; --i)
    if (types.GetDefinition(i).IsDefault) types.Delete(i);
  model.name->GetDataType().SetTypeName(QStringLiteral("GEOMETRY"));
  // No source list is passed, so only names and synonyms can lead to a match.
  dictionary.ConvertDataTypes();
  EXPECT_EQ(model.name->GetDataType().ListName(), "GEOMETRY");
  // QTY still goes from DECIMAL to NUMERIC in the same run: one type without a match does not stop
  // the others.
  EXPECT_EQ(model.qty->GetDataType().ListName(), "NUMERIC");
}

TEST_F(ModelCheckTest, NamesBuiltFromTemplatesFollowChangesMadeDuringTheCheck) {
  // With the same template on both, the names follow the tables: CUSTOMER_ORDERS and
  // PRODUCT_ORDERS, different at the start.
  for (TKORRelationship* relationship : {model.customerOrders, model.productOrders})
    relationship->SetNameTemplate(QStringLiteral("%parent%_%child%"));
  TCheckLog log;
  log.Attach(dictionary);
  // PRODUCT_ORDERS is checked first; once CUSTOMER_ORDERS is reached, the
  // first one's parent takes the name that makes the two names the same.
  dictionary.SetOnCheckProgress([this](TKORNamedObject* object) {
    // This callback takes the place of the log's progress callback. Once PRODUCT is called
    // CUSTOMER, the template gives both relationships the name CUSTOMER_ORDERS; a list of names
    // gathered once at the start of the check would miss that.
    if (object == model.customerOrders) model.product->SetName(QStringLiteral("CUSTOMER"));
  });
  dictionary.ModelCheck();

  EXPECT_EQ(model.productOrders->GetName(), "CUSTOMER_ORDERS");
  // Exactly one message: the first relationship was checked while its name was still unique, so
  // only the second one finds the clash.
  EXPECT_EQ(log.lines.filter(QStringLiteral("Relationship name \"CUSTOMER_ORDERS\" is not unique.")).size(), 1)
      << log.lines.join('\n').toStdString();
}

// ---- Constraint names and generation options --------------------------------------------------

TEST_F(ModelCheckTest, UnnamedConstraintsGetTheDefaultTemplateOfTheirKind) {
  // A stored template for table constraints, which shows below that the setting is used: for
  // ORDERS it gives TCC_ORDERS.
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("TCCONNAMETEMPLATE"), QStringLiteral("TCC_%table%"));
  // An empty template is what makes a constraint unnamed. One table check, one primary key and one
  // foreign key are emptied here.
  model.check->SetNameTemplate({});
  model.customer->PKConstraint().SetNameTemplate({});
  model.customerOrders->FKConstraint().SetNameTemplate({});
  // A column check cannot be named on this target: it is not counted.
  model.qty->CheckConstraint().SetNameTemplate({});
  // Three at least, not exactly three, since the model may hold other constraints without a name.
  const int before = dictionary.CountUnnamedConstraints();
  EXPECT_GE(before, 3);

  dictionary.ApplyDefaultConstraintTemplates();
  EXPECT_EQ(dictionary.CountUnnamedConstraints(), 0);
  EXPECT_EQ(model.check->NameTemplate(), "TCC_%table%");
  EXPECT_EQ(model.check->GetName(), "TCC_ORDERS");
  EXPECT_EQ(model.customer->PKConstraint().GetName(), "PK_CUSTOMER");
  EXPECT_EQ(model.customerOrders->FKConstraint().NameTemplate(), "%relname%");
  // The column check that was left out of the count must be left out of the renaming too.
  EXPECT_TRUE(model.qty->CheckConstraint().NameTemplate().isEmpty());
}

// Each row takes abilities away from the target and lists the options that must follow. The first
// row takes nothing away and so gives the values the options have by themselves.
TEST(GenerationOptions, FollowWhatTheTargetCanGenerate) {
  TFixtureTarget target;
  struct Case {
    const char* name;
    // Changes the settings of the dictionary's target in place, before the options are adjusted.
    std::function<void(TKORDatabaseSettings&)> flags;
    // Option names with the text they must hold afterwards. Options not listed in a row are not
    // looked at.
    QList<QPair<const char*, const char*>> expected;
  };
  const Case cases[] = {
      {"everything supported changes nothing",
       [](TKORDatabaseSettings&) {},
       {{"GenIndexes", "1"}, {"GenTableOptions", "0"}, {"AUTOCREATEINDEXESONKEYS", "0"}, {"ConvertDomains", "0"}}},
      {"no relationships, comments, scripts",
       [](TKORDatabaseSettings& s) {
         s.enablerelationships = false;
         s.enablecomments = false;
         s.enablebeginendtablescripts = false;
         s.enablebeginendscripts = false;
       },
       {{"GenRelationships", "0"}, {"GenComments", "0"}, {"GenBeginEndTableScripts", "0"},
        {"GenBeginEndDBScripts", "0"}}},
      {"no sequences, views, procedures, triggers, domains",
       [](TKORDatabaseSettings& s) {
         // ConvertDomains goes the other way: a target without domains turns this option on, while
         // the missing kinds turn theirs off.
         s.enablesequences = false;
         s.enableviews = false;
         s.enableprocedures = false;
         s.enabletriggers = false;
         s.enabledomains = false;
       },
       {{"GenSequences", "0"}, {"GenViews", "0"}, {"GenProcedures", "0"}, {"GenTriggers", "0"},
        {"ConvertDomains", "1"}}},
      {"indexes on keys required overrule missing indexes",
       [](TKORDatabaseSettings& s) {
         // Two flags contradict each other here, and the requirement wins: GenIndexes stays "1"
         // although indexes are disabled, and indexes on keys are created automatically since the
         // target does not index primary keys itself.
         s.enableindexes = false;
         s.indexesonkeysrequired = true;
         s.pkautoindexed = false;
       },
       {{"GenIndexes", "1"}, {"AUTOCREATEINDEXESONKEYS", "1"}}},
      {"keys indexed by the target need no indexes of ours",
       [](TKORDatabaseSettings& s) {
         // The same contradiction as in the row above, but the target indexes both kinds of key,
         // so only the automatic creation stays off.
         s.enableindexes = false;
         s.indexesonkeysrequired = true;
         s.pkautoindexed = true;
         s.fkautoindexed = true;
       },
       {{"GenIndexes", "1"}, {"AUTOCREATEINDEXESONKEYS", "0"}}},
      {"no indexes", [](TKORDatabaseSettings& s) { s.enableindexes = false; }, {{"GenIndexes", "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Adjusting writes into the dictionary's options, so each row needs a new one. The target is
    // chosen before the flags are changed because the flags belong to the chosen target's
    // settings.
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    c.flags(dictionary.DatabaseSettings());
    dictionary.AdjustGenerationOptions();
    for (const auto& [key, value] : c.expected)
      EXPECT_EQ(dictionary.DDSETTINGS().GetValue(QLatin1String(key)), QLatin1String(value)) << key;
  }
}

// ---- Output folders and marks ---------------------------------------------------------------

TEST(OutputFolders, DatabaseDirectoryDecidesElseTheFolderOfTheFirstFile) {
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  TKORSettingsList& settings = dictionary.DDSETTINGS();
  // The two files lie in different folders, so the result shows which file a call has read. The
  // empty DATABASEDIRECTORY tested first must not fall back to either of them.
  settings.StoreValue(QStringLiteral("SQLCREATEFILE"), QStringLiteral("/home/me/out/create.sql"));
  settings.StoreValue(QStringLiteral("SQLMODIFYFILE"), QStringLiteral("C:\\Projects\\Shop\\modify.sql"));
  // The target names DATABASEDIRECTORY, left empty: no folder.
  EXPECT_EQ(dictionary.GetGenerationFolder(), "");
  // Given with and without the closing slash, the folder comes out as "/data/db/" both times: the
  // slash is added when missing and not doubled when present.
  settings.StoreValue(QStringLiteral("DATABASEDIRECTORY"), QStringLiteral("/data/db"));
  EXPECT_EQ(dictionary.GetGenerationFolder(), "/data/db/");
  settings.StoreValue(QStringLiteral("DATABASEDIRECTORY"), QStringLiteral("/data/db/"));
  EXPECT_EQ(dictionary.GetGenerationFolder(), "/data/db/");

  // Without DATABASEDIRECTORY: the folder of the first file, old paths normalised.
  EXPECT_EQ(dictionary.GetModifyFolder(), "C:/Projects/Shop/");
  // Replaces the parameters the target names. DATABASEDIRECTORY still has a stored value, but as
  // it is no longer listed the folder of SQLCREATEFILE decides.
  dictionary.DatabaseSettings().fedbparams.Assign(QStringList{"SQLCREATEFILE=", "SQLDROPFILE="});
  EXPECT_EQ(dictionary.GetGenerationFolder(), "/home/me/out/");
  // With the first file empty the search goes on to SQLDROPFILE, the next in the list.
  settings.StoreValue(QStringLiteral("SQLCREATEFILE"), QString());
  settings.StoreValue(QStringLiteral("SQLDROPFILE"), QStringLiteral("drop.sql"));
  // A bare file name names no folder: never the root.
  EXPECT_EQ(dictionary.GetGenerationFolder(), "");
  // No parameter in the list names a file or a folder, so the stored paths count for nothing.
  dictionary.DatabaseSettings().fedbparams.Assign(QStringList{"USERNAME=SYSDBA"});
  EXPECT_EQ(dictionary.GetGenerationFolder(), "");
}

TEST_F(ModelCheckTest, ClearingMarksReachesChildren) {
  // A table, one of its columns and its index, to see that clearing goes below the top level. The
  // list type is written out because the three pointers differ in type and none could be deduced.
  for (TKORDatabaseObject* object : std::initializer_list<TKORDatabaseObject*>{model.orders, model.qty, model.index}) {
    object->SetGeneratedMark(2);
    object->SetDescriptionMark(2);
    object->SetChangedMark(true);
    object->SetMovedMark(true);
    object->SetInsertedBeforeMark(true);
  }
  // Generation marks and comparison marks are cleared apart from each other: this call must leave
  // ChangedMark set, and ClearCompareMarks below removes it.
  dictionary.ClearGeneratedMarks();
  for (const TKORDatabaseObject* object :
       std::initializer_list<const TKORDatabaseObject*>{model.orders, model.qty, model.index}) {
    SCOPED_TRACE(object->GetName().toStdString());
    EXPECT_EQ(object->GeneratedMark(), 0);
    EXPECT_EQ(object->DescriptionMark(), 0);
    EXPECT_TRUE(object->ChangedMark());
  }
  dictionary.ClearCompareMarks();
  for (const TKORDatabaseObject* object :
       std::initializer_list<const TKORDatabaseObject*>{model.orders, model.qty, model.index}) {
    SCOPED_TRACE(object->GetName().toStdString());
    EXPECT_FALSE(object->ChangedMark());
    EXPECT_FALSE(object->MovedMark());
    EXPECT_FALSE(object->InsertedBeforeMark());
  }
}

}  // namespace
