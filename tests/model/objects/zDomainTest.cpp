/*
 * Tests a schema domain through the ways the rest of a model reaches it: named properties, name
 * and model checks, usage counts, element text, copying and the create script. Each test starts
 * with a fresh model holding one domain, D_AMOUNT, then changes that domain or the switches on the
 * root, such as SwitchEverythingOff, oldFileFormat and withTarget, to act out another target or
 * text layout. Those switches act on the shared root, so a test flips them after the steps that
 * need the full-featured target.
 */
#include "zDomain.h"

#include "zConstraint.h"
#include "zDataType.h"
#include "zExceptions.h"
#include "zSchemaFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SchemaFixture;

namespace {

// GoogleTest builds a new fixture object for each test, so renaming the domain or switching
// features off in one test does not reach the next. The members initialise in declaration order
// and each uses the one before it, so model, root and domain have to stay in this sequence.
class DomainTest : public ::testing::Test {
protected:
  TModel model;
  TRoot& root = model.root;
  TKORDomain* domain = root.New<TKORDomain>(QStringLiteral("D_AMOUNT"));
};

// Both constraints exist with their type and level from construction on, before a rule has been
// given to either, so they can be asked for without testing for their presence first.
TEST_F(DomainTest, NewDomainTakesTheTargetsDefaultTypeAndColumnConstraints) {
  EXPECT_EQ(domain->ObjectType(), KORObjectType::Domain);
  EXPECT_EQ(domain->DataType().ListName(), "VARCHAR");
  EXPECT_EQ(domain->DataType().Length(), "50");
  EXPECT_EQ(domain->CheckConstraint().Type(), ConstraintType::Check);
  EXPECT_EQ(domain->CheckConstraint().Level(), ConstraintLevel::ColumnConstraint);
  EXPECT_EQ(domain->DefaultConstraint().Type(), ConstraintType::Default);
  EXPECT_EQ(domain->DefaultConstraint().Level(), ConstraintLevel::ColumnConstraint);
  EXPECT_TRUE(domain->Collate().isEmpty());
  EXPECT_TRUE(IsObjectClassRegistered(KORObjectType::Domain));
  // The created object lives until the end of this statement, which is why the cast result is just
  // compared with null and not kept.
  EXPECT_NE(dynamic_cast<TKORDomain*>(CreateObjectOfType(KORObjectType::Domain, &root).get()), nullptr);
}

// The rows run in sequence on one domain and build on each other: after the type becomes DECIMAL
// the length reads 18, the precision is set to 4, and PhysName then gives DECIMAL(18,4). Moving a
// row above the ones it relies on changes the expected values.
TEST_F(DomainTest, PropertiesAndStatesOnTargetsWithAndWithoutFeatures) {
  struct Case {
    const char* property;
    const char* set;  // nullptr: only read
    const char* value;
    PropertyState withFeatures;
    // Expected state once the root's features are switched off. Collate is the one row that
    // differs, going from Editable to Hidden.
    PropertyState withoutFeatures;
  };
  const Case cases[] = {
      {"CheckConstraint", "VALUE > 0", "VALUE > 0", PropertyState::Editable, PropertyState::Editable},
      {"defaultvalue", "0", "0", PropertyState::Editable, PropertyState::Editable},
      {"Collate", "UNICODE_CI", "UNICODE_CI", PropertyState::Editable, PropertyState::Hidden},
      // Names the domain does not know are the data type's.
      {"DataType", "decimal", "DECIMAL", PropertyState::Editable, PropertyState::Editable},
      {"Length", nullptr, "18", PropertyState::Editable, PropertyState::Editable},
      {"Precision", "4", "4", PropertyState::Editable, PropertyState::Editable},
      {"Items", nullptr, "", PropertyState::ReadOnly, PropertyState::ReadOnly},
      {"PhysName", nullptr, "DECIMAL(18,4)", PropertyState::Editable, PropertyState::Editable},
      // Inherited values come first.
      {"Description", "Money \u20ac", "Money \u20ac", PropertyState::Editable, PropertyState::Editable},
      {"ObjectName", nullptr, "D_AMOUNT", PropertyState::Editable, PropertyState::Editable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    // Property names are plain ASCII, but the values go through fromUtf8 because the Description
    // row holds a euro sign, which Latin-1 cannot represent.
    const QString property = QLatin1String(c.property);
    if (c.set) domain->SetPropertyValue(property, QString::fromUtf8(c.set));
    EXPECT_EQ(domain->GetPropertyValue(property), QString::fromUtf8(c.value));
    EXPECT_EQ(domain->GetPropertyState(property), c.withFeatures);
  }
  // Reads the stored values past the property interface: the text "4" set by name has arrived as
  // the number 4 in the data type.
  EXPECT_EQ(domain->GetCheckConstraint(), "VALUE > 0");
  EXPECT_EQ(domain->DataType().Precision(), 4);

  // Has to follow the first loop, whose states need the features on. From here states alone are
  // compared; no value is set again.
  root.SwitchEverythingOff();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("without features: ") + c.property);
    EXPECT_EQ(domain->GetPropertyState(QLatin1String(c.property)), c.withoutFeatures);
  }
}

// CheckPropertyValue reports a refusal by throwing, and the message is part of what is tested. The
// domain itself is left out of the uniqueness comparison, so d_amount is accepted for D_AMOUNT,
// while d_code collides with the other domain D_CODE because case is ignored.
TEST_F(DomainTest, NameIsCheckedBeforeTheGridStoresIt) {
  root.New<TKORDomain>(QStringLiteral("D_CODE"));
  struct Case {
    const char* name;
    QString value;
    QString error;  // empty: accepted
  };
  // The too long row uses 32 characters, one more than the limit of 31 named in its message. The
  // empty row holds two blanks, so a name is judged without its surrounding spaces.
  const Case cases[] = {
      {"valid", "D_PRICE", ""},
      {"own name in another case", "d_amount", ""},
      {"empty", "  ", "Domain name may not be empty."},
      {"taken", "d_code", "Domain name \"d_code\" is not unique."},
      {"too long", QString(32, u'D'), "Domain name \"" + QString(32, u'D') + "\" is too long. Max length is 31."},
      {"reserved", "Value", "Domain name \"Value\" contains a reserved word."},
      {"invalid", "D[1]", "Domain name \"D[1]\" contains invalid characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both outcomes are covered: a row that expects an error fails at the EXPECT_TRUE when nothing
    // is thrown, and a row that expects none fails in the handler, where the message is compared
    // with an empty text.
    try {
      domain->CheckPropertyValue(QStringLiteral("ObjectName"), c.value);
      EXPECT_TRUE(c.error.isEmpty());
    } catch (const EKORError& error) {
      EXPECT_EQ(error.Message(), c.error);
    }
  }
  // Only the name is checked.
  EXPECT_NO_THROW(domain->CheckPropertyValue(QStringLiteral("Length"), QStringLiteral("999999")));
}

// Each row gets its own D_USED domain with a column that follows it, is altered by setUp, and must
// then produce exactly the listed messages in that order.
TEST_F(DomainTest, ModelCheckMessages) {
  TKOREntity* entity = root.New<TKOREntity>(QStringLiteral("ORDERS"));
  struct Case {
    const char* name;
    // A std::function and not a plain function pointer, because the row for the repeated name
    // captures the fixture to add a second domain.
    std::function<void(TKORDomain&)> setUp;
    QStringList messages;
  };
  const Case cases[] = {
      {"used and valid", [](TKORDomain&) {}, {}},
      {"binary with a default",
       [](TKORDomain& d) {
         d.SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("BLOB"));
         d.SetDefaultValue(QStringLiteral("0"));
       },
       {"Error:Binary data type \"BLOB\" does not allow a default value."}},
      {"binary without a default",
       [](TKORDomain& d) { d.SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("BLOB")); },
       {}},
      {"name not unique",
       [this](TKORDomain&) { root.New<TKORDomain>(QStringLiteral("d_used")); },
       {"Error:Domain name \"D_USED\" is not unique."}},
      {"reserved name",
       [](TKORDomain& d) { d.SetName(QStringLiteral("DATE")); },
       {"Error:Name \"DATE\" contains a reserved word.", "Error:Domain name \"DATE\" contains a reserved word."}},
      {"data type checked with the domain",
       [](TKORDomain& d) {
         d.SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
         d.DataType().SetLength(QStringLiteral("10"));
       },
       {"Error:No length allowed for data type \"INTEGER\". Length set to zero."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORDomain* used = root.New<TKORDomain>(QStringLiteral("D_USED"));
    // Without a column using it, the domain would add the "never used" warning to every row. The
    // column's name is built from the domain's ID, so it differs from row to row.
    root.AddColumn(*entity, QStringLiteral("C") + QString::number(used->ID()))->SetDomainID(used->ID());
    c.setUp(*used);
    TMessages messages;
    used->Check(false, messages.Event());
    EXPECT_EQ(messages.lines, c.messages);
    // The domain is free again for the next case.
    while (!entity->Attributes().IsEmpty()) entity->Attributes().DeleteObject(entity->GetAttribute(0));
    QList<TKORDomain*> domains;
    root.GetObjectsOfClass(domains);
    // Also catches the second domain d_used that one row adds. The loop runs over a separate list,
    // so deleting from the root does not disturb it, and D_AMOUNT is spared because the checks
    // below still need it.
    for (TKORDomain* other : domains)
      if (other != domain) root.DeleteObject(other);
  }

  TMessages unused;
  domain->Check(false, unused.Event());
  EXPECT_EQ(unused.lines, QStringList{"Warning:Domain declared but never used."});
  // On a target without domains the domain's own name check is left out.
  root.SwitchEverythingOff();
  // A second D_AMOUNT would bring a "not unique" error on a target with domains; here the warning
  // about the unused domain remains the single message.
  root.New<TKORDomain>(QStringLiteral("D_AMOUNT"));
  TMessages withoutDomains;
  domain->Check(false, withoutDomains.Event());
  EXPECT_EQ(withoutDomains.lines, QStringList{"Warning:Domain declared but never used."});
  // Without a callback the first Error raises and Warnings are dropped.
  domain->SetName(QStringLiteral("ORDER"));
  // The reserved name ORDER supplies the Error. The unused domain by itself yields just a Warning,
  // which would be dropped and leave nothing to throw.
  EXPECT_THROW(domain->Check(false, TKORMessageEvent()), EKORError);
}

// The column takes type and check rule from the domain it follows, and that link is what blocks
// the deletion. CanDelete throws when refused and does not return false, so coming back from the
// call is already a failure.
TEST_F(DomainTest, DeletionIsRefusedWhileAColumnFollowsTheDomain) {
  TKOREntity* entity = root.New<TKOREntity>(QStringLiteral("ORDERS"));
  TKORAttribute* amount = root.AddColumn(*entity, QStringLiteral("AMOUNT"));
  domain->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("DECIMAL"));
  domain->SetCheckConstraint(QStringLiteral("VALUE >= 0"));
  amount->SetDomainID(domain->ID());
  ASSERT_EQ(amount->GetDataType().ListName(), "DECIMAL");
  EXPECT_EQ(amount->GetCheckConstraint(), "VALUE >= 0");
  EXPECT_TRUE(domain->IsUsed());

  try {
    domain->CanDelete();
    ADD_FAILURE() << "deletion allowed";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), "Unable to delete domain \"D_AMOUNT\" because one or more attributes use this domain.");
  }
  // An ID of -1 detaches the column from its domain, after which the same question is answered
  // with true.
  amount->SetDomainID(-1);
  EXPECT_TRUE(domain->CanDelete());
}

TEST_F(DomainTest, UsageComesFromTheRunningCheckWhenThereIsOne) {
  TKOREntity* entity = root.New<TKOREntity>(QStringLiteral("ORDERS"));
  TKORDomain* other = root.New<TKORDomain>(QStringLiteral("D_OTHER"));
  for (const char* name : {"A", "B"}) root.AddColumn(*entity, QLatin1String(name))->SetDomainID(domain->ID());
  root.AddColumn(*entity, QStringLiteral("C"))->SetDomainID(other->ID());

  // The first argument gives access to the model, the second says which domain to count: asked
  // through D_AMOUNT, the ID of D_OTHER still gives 1, for column C.
  EXPECT_EQ(CountAttributesUsingDomain(*domain, domain->ID()), 2);
  EXPECT_EQ(CountAttributesUsingDomain(*domain, other->ID()), 1);

  // A check counts once for all domains; the domain asks that count.
  root.usage = std::make_unique<TKORAttributeUsage>(root);
  EXPECT_EQ(root.usage->CountUsingDomain(domain->ID()), 2);
  entity->GetAttribute(2)->SetDomainID(-1);
  // Column C no longer follows D_OTHER, yet the answer stays true because it comes from the count
  // held in root.usage. Whoever changes columns while that object exists gets outdated answers
  // until it is reset, as the last line shows.
  EXPECT_TRUE(other->IsUsed());
  root.usage.reset();
  EXPECT_FALSE(other->IsUsed());
}

TEST_F(DomainTest, ElementRoundTrip) {
  domain->SetDescription(kDescription);
  domain->SetToDo(kToDo);
  domain->SetSchemaName(QStringLiteral("sales"));
  domain->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("DECIMAL"));
  domain->SetPropertyValue(QStringLiteral("Precision"), QStringLiteral("4"));
  domain->SetCollate(QStringLiteral("UNICODE \u00df"));
  domain->SetCheckConstraint(QStringLiteral("VALUE < 10 AND VALUE <> '\u20ac'"));
  domain->SetDefaultValue(QStringLiteral("'<none>'"));

  QString written;
  const auto copy = RoundTrip(root, *domain, QStringLiteral("DOMAIN"), &written);
  EXPECT_EQ(copy->GetName(), "D_AMOUNT");
  EXPECT_EQ(copy->ID(), domain->ID());
  EXPECT_EQ(copy->Description(), kDescription);
  EXPECT_EQ(copy->ToDo(), kToDo);
  EXPECT_EQ(copy->SchemaName(), "sales");
  EXPECT_EQ(copy->DataType().ListName(), "DECIMAL");
  EXPECT_EQ(copy->DataType().Precision(), 4);
  EXPECT_EQ(copy->Collate(), domain->Collate());
  EXPECT_EQ(copy->GetCheckConstraint(), domain->GetCheckConstraint());
  EXPECT_EQ(copy->GetDefaultValue(), "'<none>'");
  EXPECT_EQ(copy->CheckConstraint().Type(), ConstraintType::Check);
  EXPECT_EQ(copy->DefaultConstraint().Type(), ConstraintType::Default);
  // Writing the copy again has to give the same text, which also covers fields that are not
  // compared one by one above.
  EXPECT_EQ(copy->WriteElement(QStringLiteral("DOMAIN")), written);

  // The type comes before the own fields, and blank rules are not written.
  EXPECT_LT(written.indexOf(QStringLiteral("<DT>")), written.indexOf(QStringLiteral("<COLLATE>")));
  domain->SetCheckConstraint(QStringLiteral("  "));
  domain->SetDefaultValue(QString());
  domain->SetCollate(QString());
  const auto bare = RoundTrip(root, *domain, QStringLiteral("DOMAIN"), &written);
  for (const char* tag : {"<CCON>", "<DEFCON>", "<COLLATE>"}) EXPECT_FALSE(written.contains(QLatin1String(tag))) << tag;
  EXPECT_TRUE(bare->GetCheckConstraint().isEmpty());
  // With no constraint elements in the text, the two constraints still exist with their type and
  // level, so a rule can be set on them later.
  EXPECT_EQ(bare->CheckConstraint().Level(), ConstraintLevel::ColumnConstraint);
  EXPECT_EQ(bare->DefaultConstraint().Type(), ConstraintType::Default);
}

TEST_F(DomainTest, ConstraintsReadWithTheirKindForced) {
  // A check element that claims another type stays the domain's check.
  const QString text = QStringLiteral(
      "<NAME>D1</NAME><ID>4</ID><POSNR>0</POSNR><DT><DTLISTNAME>INTEGER</DTLISTNAME></DT>"
      "<CCON><NAME></NAME><ID>1</ID><POSNR>0</POSNR><VALUE>VALUE &gt; 1</VALUE><CONLEVEL>2</CONLEVEL>"
      "<CONTYPE>3</CONTYPE></CCON>");
  TKORDomain read(&root);
  EXPECT_TRUE(read.ReadContent(text));
  EXPECT_EQ(read.GetCheckConstraint(), "VALUE > 1");
  EXPECT_EQ(read.CheckConstraint().Type(), ConstraintType::Check);
  EXPECT_EQ(read.CheckConstraint().Level(), ConstraintLevel::ColumnConstraint);
  EXPECT_EQ(read.DataType().ListName(), "INTEGER");
}

TEST_F(DomainTest, OlderLayoutKeepsTheRulesAsPlainText) {
  // The switch changes how the same CCON tag is read: here its content is the rule itself, not a
  // nested element. It has to be set before ReadContent runs.
  root.oldFileFormat = true;
  const QString text = QStringLiteral(
      "<NAME>D_OLD</NAME><ID>3</ID><POSNR>0</POSNR><DT><DTLISTNAME>INTEGER</DTLISTNAME></DT>"
      "<CCON>VALUE &gt; 0</CCON><DEFVAL>1</DEFVAL>");
  TKORDomain read(&root);
  read.ReadContent(text);
  EXPECT_EQ(read.GetCheckConstraint(), "VALUE > 0");
  EXPECT_EQ(read.GetDefaultValue(), "1");
  EXPECT_EQ(read.CheckConstraint().Type(), ConstraintType::Check);
  EXPECT_EQ(read.DefaultConstraint().Type(), ConstraintType::Default);
}

TEST_F(DomainTest, CopyTakesTypeCollationAndRules) {
  domain->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("CHAR"));
  domain->SetPropertyValue(QStringLiteral("Length"), QStringLiteral("3"));
  domain->SetCollate(QStringLiteral("BINARY"));
  domain->SetCheckConstraint(QStringLiteral("VALUE IN ('EUR', 'USD')"));
  domain->SetDefaultValue(QStringLiteral("'EUR'"));
  domain->SetDescription(kDescription);

  // The new object is empty and merely of the same class; AssignObject fills it. The unique_ptr
  // keeps ownership, and copy is a typed view of the same object.
  std::unique_ptr<TKORNamedObject> made = CreateObjectOfClass(*domain, &root);
  auto* copy = dynamic_cast<TKORDomain*>(made.get());
  ASSERT_NE(copy, nullptr);
  copy->AssignObject(*domain, false);
  // Comparing the written elements covers the ID as well, so this copy is a full duplicate and not
  // a new domain with a number of its own.
  EXPECT_EQ(copy->WriteElement(QString()), domain->WriteElement(QString()));
  // The copy's parts are its own.
  copy->DataType().SetLength(QStringLiteral("5"));
  copy->SetCheckConstraint(QString());
  EXPECT_EQ(domain->DataType().Length(), "3");
  EXPECT_EQ(domain->GetCheckConstraint(), "VALUE IN ('EUR', 'USD')");
}

TEST_F(DomainTest, CreateScriptComesFromTheDictionarysFiller) {
  EXPECT_TRUE(domain->GetCreateScript().startsWith(QStringLiteral("CREATE DOMAIN D_AMOUNT AS %datatype%")));
  root.withTarget = false;
  EXPECT_TRUE(domain->GetCreateScript().isEmpty());
  // A domain without an owner has no root to ask for a target or for columns, so it answers with
  // an empty script and "not used".
  TKORDomain loose(nullptr);
  EXPECT_TRUE(loose.GetCreateScript().isEmpty());
  EXPECT_FALSE(loose.IsUsed());
}

}  // namespace
