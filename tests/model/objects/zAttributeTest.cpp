/*
 * Checks one table column from end to end: its written element and how it reads back, its text
 * properties and their states, its links to domain, sequence, trigger and package item, its key
 * role, the messages of its check, and its copying and searching. Most tests start from a fixture
 * with a table ORDERS and a column QTY, steer the column through switches in the root's settings,
 * and compare the results with fixed values. Several tests build on state left by their earlier
 * steps, so the order of statements inside a test matters.
 */
#include "zColumnFixture.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zXml.h"

#include "testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Elements are written with this line break in front, so the test of the element's start has to
// count its two characters.
const QString CRLF = QStringLiteral("\r\n");

// The test framework builds a new fixture for each test, so settings, links and columns changed in
// one test do not reach another.
class AttributeTest : public ::testing::Test {
protected:
  // QTY is the first column added here and gets ID 2, a number that later expectations use
  // directly.
  AttributeTest() {
    table = root.New<TColumnTable>(QStringLiteral("ORDERS"));
    qty = table->AddAttribute(QStringLiteral("QTY"));
  }

  // The column IDs are held as text, so they are compared with lists such as {"2"}. The list is
  // returned by value and therefore stays as it was when the constraint changes later.
  QStringList IDsOf(const TKORConstraint& constraint) {
    return static_cast<const QStringList&>(constraint.GetAttributeIDs());
  }
  // The element text written by one attribute and read into a new one.
  TKORAttribute* ReadCopy(const QString& content) {
    // The new column really joins the table under a placeholder name, and the read then replaces
    // name and ID. After reading QTY's own text the table holds two columns with the same name and
    // ID. The content must be what stands inside the ATTR element, without the ATTR tags.
    TKORAttribute* copy = table->AddAttribute(QStringLiteral("COPY"));
    copy->ReadContent(content);
    return copy;
  }
  // The fallback text tells a missing element from one that is present but empty: an empty element
  // gives an empty string, which differs from the fallback and so counts as present.
  static bool HasElement(const QString& tag, const QString& content) {
    return XmlReadOwnElement(tag, content, QStringLiteral("<absent>")) != QLatin1String("<absent>");
  }

  // Declared first because members are constructed in this order and the constructor body already
  // makes the table through it. The two pointers below are set in that body and are not deleted by
  // the tests.
  TColumnRoot root;
  TColumnTable* table;
  TKORAttribute* qty;
};

// Pins the state of a column nobody has touched; -1 stands for no link in the ID getters. The
// second half shows which numbers follow the column's ID and which stay fixed.
TEST_F(AttributeTest, NewAttributeDefaultsAndConstraintIDs) {
  EXPECT_EQ(qty->ID(), 2);
  EXPECT_FALSE(qty->IsNotNull());
  EXPECT_EQ(qty->NotNullConstraint().Value(), QString());
  EXPECT_EQ(qty->GetDomainID(), -1);
  // The Stored getters give the number kept in the column, while the Get ones answer -1 when the
  // link does not currently count. On a new column both agree; the autonumber tests show them
  // apart.
  EXPECT_EQ(qty->StoredDomainID(), -1);
  EXPECT_EQ(qty->StoredSequenceID(), -1);
  EXPECT_EQ(qty->GetSequenceID(), -1);
  EXPECT_EQ(qty->StoredAutonumberTriggerID(), -1);
  EXPECT_FALSE(qty->HasAutonumberTrigger());
  EXPECT_EQ(qty->PackageName(), QString());
  EXPECT_EQ(qty->PackageItem(), -1);
  EXPECT_FALSE(qty->SimulatedAutonumber());
  EXPECT_EQ(qty->GetDataType().ListName(), QStringLiteral("VARCHAR"));
  EXPECT_EQ(qty->GetDataType().Length(), QStringLiteral("50"));
  EXPECT_EQ(qty->ObjectType(), KORObjectType::Attribute);

  struct Expected {
    const TKORConstraint* constraint;
    int id;
    ConstraintType type;
  };
  // The three constraints have fixed IDs within their column: not-null 1, default 2, check 3.
  // Their addresses are taken once and used again after the column's ID has changed, so they must
  // stay the same objects.
  const Expected constraints[] = {{&qty->NotNullConstraint(), 1, ConstraintType::NotNull},
                                  {&qty->DefaultConstraint(), 2, ConstraintType::Default},
                                  {&qty->CheckConstraint(), 3, ConstraintType::Check}};
  for (const Expected& e : constraints) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(e.constraint->ID(), e.id);
    EXPECT_EQ(e.constraint->Type(), e.type);
    EXPECT_EQ(e.constraint->Level(), ConstraintLevel::ColumnConstraint);
    EXPECT_TRUE(e.constraint->UseTemplate());
    EXPECT_EQ(e.constraint->NameTemplate(), QString());
    EXPECT_EQ(IDsOf(*e.constraint), QStringList{"2"});
    EXPECT_EQ(e.constraint->GetOwnerTable(), table);
  }

  // A new column ID has to reach the column list of each constraint, here from "2" to "7", while
  // the constraints' own IDs 1 to 3 stay. The table's lookup by ID must find the column under the
  // new number too.
  qty->SetID(7);
  for (const Expected& e : constraints) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(IDsOf(*e.constraint), QStringList{"7"});
    EXPECT_EQ(e.constraint->ID(), e.id);
  }
  EXPECT_EQ(table->Attributes().FindByID(7), qty);
}

TEST_F(AttributeTest, ClassesAreRegistered) {
  // The object is made from its type value alone, so the cast proves that the type is registered
  // with the right class. A missing registration would leave nothing to cast.
  auto attribute = CreateObjectOfType(KORObjectType::Attribute, table);
  EXPECT_NE(dynamic_cast<TKORAttribute*>(attribute.get()), nullptr);
  // Three type values lead to the same class; level and kind are data of the constraint and not
  // classes of their own.
  for (TKORObjectType type :
       {KORObjectType::Constraint, KORObjectType::TableConstraint, KORObjectType::ColumnConstraint}) {
    auto constraint = CreateObjectOfType(type, table);
    EXPECT_NE(dynamic_cast<TKORConstraint*>(constraint.get()), nullptr);
  }
  // Here the class is taken from an existing object instead of from a type value.
  auto copy = CreateObjectOfClass(*qty, table);
  EXPECT_NE(dynamic_cast<TKORAttribute*>(copy.get()), nullptr);
}

// A column at its defaults writes its domain ID and data type but leaves out the elements whose
// value says nothing. Writing those as well would change the text of plain columns.
TEST_F(AttributeTest, ElementOfANewAttribute) {
  const QString content = qty->WriteContent();
  // The domain ID is written even when there is no domain, unlike the sequence and trigger IDs
  // checked below.
  EXPECT_EQ(XmlReadOwnElement(QStringLiteral("DOMAINID"), content), QStringLiteral("-1"));
  EXPECT_TRUE(HasElement(QStringLiteral("DT"), content));
  for (const char* tag : {"NNCON", "CCON", "DEFCON", "SEQID", "TRIGID", "PKGNAME", "PKGITEM", "COLLATE", "AUTONUM",
                          "AUTONUMBERTRIGGER"}) {
    SCOPED_TRACE(tag);
    EXPECT_FALSE(HasElement(QString::fromLatin1(tag), content));
  }
  qty->SetNotNull(true);
  EXPECT_TRUE(HasElement(QStringLiteral("NNCON"), qty->WriteContent()));
  // Blank check and default texts are not constraints.
  qty->SetCheckConstraint(QStringLiteral("  "));
  // One blank is as empty as the two blanks of the check above: the texts are judged without their
  // white space, so neither element appears.
  qty->SetDefaultValue(QStringLiteral(" "));
  EXPECT_FALSE(HasElement(QStringLiteral("CCON"), qty->WriteContent()));
  EXPECT_FALSE(HasElement(QStringLiteral("DEFCON"), qty->WriteContent()));
  // Eight characters are the line break (2) and the opening tag (6).
  EXPECT_EQ(qty->WriteElement(QString()).left(8), CRLF + QStringLiteral("<ATTR>"));
}

// Gives nearly every stored field a value other than its default, sends the element through bytes
// on disk and reads it into a second column. A field left at its default could be lost without the
// test noticing.
TEST_F(AttributeTest, RoundTripThroughAFile) {
  auto* sequence = root.New<TColumnSequence>(QStringLiteral("SEQ_ORDERS"));
  root.AddPackageItem(QStringLiteral("Money"), QStringLiteral("Amount"));
  // In this mode a sequence brings a trigger with it, so that linking the sequence below also
  // fills the trigger ID. The mode must be set before the link.
  root.settings.simulateautonumber = 2;
  // The type comes before length and precision, since a type decides whether it has them, and
  // before the sequence, since a string column reports no sequence.
  qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("NUMERIC"));
  qty->SetPropertyValue(QStringLiteral("Length"), QStringLiteral("12"));
  qty->SetPropertyValue(QStringLiteral("Precision"), QStringLiteral("2"));
  // The euro sign has no code in Latin-1, and the ampersand and angle brackets have a meaning in
  // the element text, so all of them survive only if they are escaped on writing and restored on
  // reading.
  qty->SetDescription(QStringLiteral("Quantity in \u20ac & <units>"));
  qty->SetToDo(QStringLiteral("check \"units\""));
  qty->SetNotNull(true);
  qty->NotNullConstraint().SetNameTemplate(QStringLiteral("NN_QTY"));
  qty->SetCheckConstraint(QStringLiteral("VALUE > 0 AND VALUE < 1000 OR VALUE <> 'x'"));
  qty->CheckConstraint().SetNameTemplate(QStringLiteral("CK_QTY"));
  qty->SetDefaultValue(QStringLiteral("1"));
  qty->SetCollate(QStringLiteral("latin1_bin"));
  qty->SetPackageName(QStringLiteral("Money"));
  qty->SetPackageItem(0);
  qty->SetSimulatedAutonumber(true);
  // Linking the sequence also creates the trigger in the table, which the next line requires
  // before the element is written.
  qty->SetSequenceID(sequence->ID());
  ASSERT_TRUE(qty->HasAutonumberTrigger());
  ASSERT_EQ(qty->GetSequenceID(), sequence->ID());

  // Kept as text so that the copy's element can be compared with it as a whole.
  const QString element = qty->WriteElement(QString());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("attribute.xml"));
  // The text is encoded in one charset and decoded in another. The two agree on the letters from
  // 0xA0 up, but Windows-1252 has the euro sign at a place where Latin-1 has a control code.
  TestSupport::WriteBytes(path, EncodeLatin1WithCharRefs(element));
  const QString readBack = DecodeWindows1252(TestSupport::ReadBytes(path));

  TKORAttribute* copy = ReadCopy(XmlReadOwnElement(QStringLiteral("ATTR"), readBack));
  // Equal elements alone do not prove much: a field missing from the writing would be missing from
  // both texts. That is why the single fields are compared as well.
  EXPECT_EQ(copy->WriteElement(QString()), element);
  EXPECT_EQ(copy->GetName(), QStringLiteral("QTY"));
  EXPECT_EQ(copy->ID(), qty->ID());
  EXPECT_EQ(copy->Description(), qty->Description());
  EXPECT_EQ(copy->ToDo(), qty->ToDo());
  EXPECT_EQ(copy->GetDataType().ListName(), QStringLiteral("NUMERIC"));
  EXPECT_EQ(copy->GetDataType().Length(), QStringLiteral("12"));
  EXPECT_EQ(copy->GetDataType().Precision(), 2);
  EXPECT_TRUE(copy->IsNotNull());
  EXPECT_EQ(copy->NotNullConstraint().NameTemplate(), QStringLiteral("NN_QTY"));
  EXPECT_EQ(copy->GetCheckConstraint(), qty->GetCheckConstraint());
  EXPECT_EQ(copy->CheckConstraint().NameTemplate(), QStringLiteral("CK_QTY"));
  EXPECT_EQ(copy->GetDefaultValue(), QStringLiteral("1"));
  EXPECT_EQ(copy->Collate(), QStringLiteral("latin1_bin"));
  EXPECT_EQ(copy->PackageName(), QStringLiteral("Money"));
  EXPECT_EQ(copy->PackageItem(), 0);
  EXPECT_TRUE(copy->SimulatedAutonumber());
  // The link to the trigger is read; the trigger itself belongs to the entity.
  EXPECT_EQ(copy->GetSequenceID(), sequence->ID());
  EXPECT_EQ(copy->GetAutonumberTriggerID(), qty->GetAutonumberTriggerID());
  // Reading the trigger link into a second column must not create a second trigger, so the table
  // still has the one made for QTY.
  EXPECT_EQ(table->Triggers().Count(), 1);
  // The column lists come out with the ID that was read, not with the one the new column had when
  // it was added.
  for (const TKORConstraint* constraint :
       {&copy->NotNullConstraint(), &copy->DefaultConstraint(), &copy->CheckConstraint()}) {
    EXPECT_EQ(IDsOf(*constraint), QStringList{QString::number(qty->ID())});
    EXPECT_EQ(constraint->Level(), ConstraintLevel::ColumnConstraint);
  }
  EXPECT_EQ(copy->NotNullConstraint().ID(), 1);
  EXPECT_EQ(copy->DefaultConstraint().ID(), 2);
  EXPECT_EQ(copy->CheckConstraint().ID(), 3);
}

// Guards against a search for tags that goes down into nested elements. The nested block is placed
// before most of the places where the column's own fields could appear.
TEST_F(AttributeTest, OwnFieldsComeFromDirectChildrenOnly) {
  // The constraints' frames carry the same tags as the attribute's own
  // fields; none of them may become the attribute's.
  const QString text =
      XmlElement(QStringLiteral("NAME"), QStringLiteral("PRICE")) + XmlElement(QStringLiteral("ID"), QStringLiteral("4")) +
      XmlElement(QStringLiteral("POSNR"), QStringLiteral("0")) +
      XmlBlock(QStringLiteral("NNCON"),
               XmlElement(QStringLiteral("NAME"), QStringLiteral("NN_PRICE")) +
                   XmlElement(QStringLiteral("NAMETEMPLATE"), QStringLiteral("NN_%columnname%")) +
                   XmlElement(QStringLiteral("ID"), QStringLiteral("9")) +
                   XmlElement(QStringLiteral("TODO"), QStringLiteral("constraint to-do")) +
                   XmlElement(QStringLiteral("POSNR"), QStringLiteral("0")) +
                   XmlElement(QStringLiteral("DESC"), QStringLiteral("constraint description")) +
                   XmlElement(QStringLiteral("SCHEMANAME"), QStringLiteral("dbo")) +
                   XmlElement(QStringLiteral("VALUE"), QStringLiteral("1")) +
                   XmlElement(QStringLiteral("CONLEVEL"), QStringLiteral("2")) +
                   XmlElement(QStringLiteral("CONTYPE"), QStringLiteral("3")) +
                   XmlBlock(QStringLiteral("ATTRIBUTEIDS"), XmlElement(QStringLiteral("ATTRIBUTEID"), QStringLiteral("8")))) +
      XmlElement(QStringLiteral("DOMAINID"), QStringLiteral("-1")) +
      XmlBlock(QStringLiteral("DT"), XmlElement(QStringLiteral("DTLISTNAME"), QStringLiteral("INTEGER")));
  TKORAttribute* price = ReadCopy(text);
  EXPECT_EQ(price->GetName(), QStringLiteral("PRICE"));
  EXPECT_EQ(price->ID(), 4);
  EXPECT_EQ(price->NameTemplate(), QString());
  EXPECT_EQ(price->ToDo(), QString());
  EXPECT_EQ(price->Description(), QString());
  EXPECT_EQ(price->SchemaName(), QString());
  EXPECT_EQ(price->GetDataType().ListName(), QStringLiteral("INTEGER"));

  const TKORConstraint& notNull = price->NotNullConstraint();
  // The VALUE of 1 inside NNCON is what makes the column not null.
  EXPECT_TRUE(price->IsNotNull());
  EXPECT_EQ(notNull.NameTemplate(), QStringLiteral("NN_%columnname%"));
  EXPECT_EQ(notNull.ToDo(), QStringLiteral("constraint to-do"));
  EXPECT_EQ(notNull.Description(), QStringLiteral("constraint description"));
  // Kind, level, ID and column are the column's own, whatever the text said.
  EXPECT_EQ(notNull.Type(), ConstraintType::NotNull);
  EXPECT_EQ(notNull.Level(), ConstraintLevel::ColumnConstraint);
  // The text said 9 for this ID and 8 for the column; both are replaced, by the fixed 1 and by the
  // column's own 4.
  EXPECT_EQ(notNull.ID(), 1);
  EXPECT_EQ(IDsOf(notNull), QStringList{"4"});
  // Absent CCON and DEFCON leave empty constraints with their own IDs.
  EXPECT_EQ(price->DefaultConstraint().ID(), 2);
  EXPECT_EQ(price->CheckConstraint().ID(), 3);
  EXPECT_EQ(price->GetCheckConstraint(), QString());
  EXPECT_EQ(IDsOf(price->CheckConstraint()), QStringList{"4"});
}

// Element text that is empty, malformed or refers to missing things must not throw, and each value
// that cannot be read falls back to its default. The loop adds what has to hold after any of these
// texts.
TEST_F(AttributeTest, BadElementTextGivesDefaults) {
  struct Case {
    const char* name;
    QString text;
    std::function<void(const TKORAttribute&)> verify;
  };
  const Case cases[] = {
      {"empty", QString(),
       [](const TKORAttribute& a) {
         // The column in the loop is not added to the table, so it does not take the next free ID
         // as QTY did; with no ID in the text it ends up with 1.
         EXPECT_EQ(a.ID(), 1);
         EXPECT_EQ(a.GetDomainID(), -1);
       }},
      {"numbers that are none",
       "<ID>5</ID><DOMAINID>abc</DOMAINID><SEQID>x</SEQID><TRIGID></TRIGID><PKGNAME>P</PKGNAME>"
       "<PKGITEM>1.5</PKGITEM><AUTONUM>yes</AUTONUM>",
       [](const TKORAttribute& a) {
         // A number has to be a whole integer to count: "abc", "x", the empty text and "1.5" all
         // give -1, and "1.5" is not cut to 1. For the flag, "yes" is not a value that switches it
         // on.
         EXPECT_EQ(a.StoredDomainID(), -1);
         EXPECT_EQ(a.StoredSequenceID(), -1);
         EXPECT_EQ(a.StoredAutonumberTriggerID(), -1);
         EXPECT_EQ(a.PackageItem(), -1);
         EXPECT_FALSE(a.SimulatedAutonumber());
       }},
      {"unknown and unclosed children", "<ID>6</ID><WHATEVER>1</WHATEVER><DT><DTLISTNAME>INTEGER",
       [](const TKORAttribute& a) { EXPECT_EQ(a.ID(), 6); }},
      {"constraint elements of garbage", "<ID>7</ID><NNCON><<>>&amp;</NNCON><CCON>plain</CCON><DEFCON></DEFCON>",
       [](const TKORAttribute& a) {
         // In this layout the constraint elements hold child elements, so bare text such as
         // "plain" is not taken as a check. The constraint still exists with its fixed ID.
         EXPECT_FALSE(a.IsNotNull());
         EXPECT_EQ(a.GetCheckConstraint(), QString());
         EXPECT_EQ(a.CheckConstraint().ID(), 3);
       }},
      {"domain that does not exist", "<ID>8</ID><DOMAINID>77</DOMAINID><DT><DTLISTNAME>DATE</DTLISTNAME></DT>",
       [](const TKORAttribute& a) {
         // The number 77 finds no domain, so the column counts as unlinked and its own type from
         // DT applies.
         EXPECT_EQ(a.GetDomainID(), -1);
         EXPECT_EQ(a.GetDataType().ListName(), QStringLiteral("DATE"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Owned by the table but not in its list of columns, and new for each case so that no value is
    // left over from the one before.
    TKORAttribute attribute(table);
    EXPECT_NO_THROW(attribute.ReadContent(c.text));
    c.verify(attribute);
    for (const TKORConstraint* constraint :
         {&attribute.NotNullConstraint(), &attribute.DefaultConstraint(), &attribute.CheckConstraint()})
      EXPECT_EQ(IDsOf(*constraint), QStringList{QString::number(attribute.ID())});
    // And it can be written and checked.
    EXPECT_NO_THROW(attribute.WriteContent());
    // The check may well report something for such a column; the messages are collected and not
    // compared, because only the absence of an exception matters here.
    TColumnMessages messages;
    EXPECT_NO_THROW(attribute.Check(false, messages.Event()));
  }
}

// The older layout keeps plain values such as REQ, DEFVAL and PK directly in the column, with a
// bare text in CCON. The flag on the root decides whether these are understood, and this test
// reads the same text with it on and off.
TEST_F(AttributeTest, OlderLayout) {
  root.oldFileFormat = true;
  const QString older =
      QStringLiteral("<NAME>PRICE</NAME><ID>5</ID><DOMAINID>-1</DOMAINID><DT><DTLISTNAME>INTEGER</DTLISTNAME></DT>"
                     "<REQ>1</REQ><CCON>VALUE &gt; 0</CCON><USRDEFCCON>1</USRDEFCCON><CCONNAME>CK_PRICE</CCONNAME>"
                     "<DEFVAL>0</DEFVAL><PK>1</PK><SIMULATEAUTONUMBER>1</SIMULATEAUTONUMBER>");
  TKORAttribute* price = ReadCopy(older);
  EXPECT_TRUE(price->IsNotNull());
  // The older text has no name for this constraint, so it gets the standard pattern. The default
  // constraint is treated the same way below.
  EXPECT_EQ(price->NotNullConstraint().NameTemplate(), QStringLiteral("NN_%columnname%"));
  EXPECT_EQ(price->GetCheckConstraint(), QStringLiteral("VALUE > 0"));
  // USRDEFCCON being 1 makes the reader take CCONNAME as the name template; with 0, further down,
  // the same name is passed over for the standard pattern.
  EXPECT_EQ(price->CheckConstraint().NameTemplate(), QStringLiteral("CK_PRICE"));
  EXPECT_EQ(price->GetDefaultValue(), QStringLiteral("0"));
  EXPECT_EQ(price->DefaultConstraint().NameTemplate(), QStringLiteral("DF_%columnname%"));
  // Membership in the primary key belongs to the table, so reading PK has to change the table's
  // key and not just the column.
  EXPECT_TRUE(price->IsPrimaryKey());
  EXPECT_TRUE(price->SimulatedAutonumber());
  EXPECT_EQ(price->CheckConstraint().ID(), 3);
  EXPECT_EQ(IDsOf(price->CheckConstraint()), QStringList{"5"});
  // Written back in the current layout, it reads the same without the flag.
  const QString current = price->WriteContent();
  EXPECT_FALSE(HasElement(QStringLiteral("REQ"), current));

  QString second = older;
  // Three flags are turned from 1 to 0 while CCONNAME stays in the text, which shows that the flag
  // alone decides about the name.
  second.replace(QStringLiteral("<USRDEFCCON>1"), QStringLiteral("<USRDEFCCON>0"));
  second.replace(QStringLiteral("<PK>1"), QStringLiteral("<PK>0"));
  second.replace(QStringLiteral("<REQ>1"), QStringLiteral("<REQ>0"));
  // Read into the same column on purpose: the values of the first read have to be taken back,
  // including its place in the primary key.
  price->ReadContent(second);
  EXPECT_EQ(price->CheckConstraint().NameTemplate(), QStringLiteral("CK_%columnname%"));
  EXPECT_FALSE(price->IsPrimaryKey());
  EXPECT_FALSE(price->IsNotNull());

  // From here on the text is read as current. The version written above must come back unchanged,
  // while the older tags have no effect.
  root.oldFileFormat = false;
  TKORAttribute* again = ReadCopy(current);
  EXPECT_EQ(again->WriteContent(), current);
  TKORAttribute* ignored = ReadCopy(older);
  // REQ was 1 and DEFVAL was 0 in this text, yet the column stays nullable and without a default.
  EXPECT_FALSE(ignored->IsNotNull());
  EXPECT_EQ(ignored->GetDefaultValue(), QString());
}

// Sets properties by name from text and reads them back. All cases run on the same column, one
// after the other, so many of them depend on what the earlier ones left.
TEST_F(AttributeTest, PropertiesGetAndSet) {
  struct Case {
    const char* property;
    QString value;
    QString expected;
    const char* readAs;  // the property read back, when another than the one set
  };
  // Order matters. PK puts the column in the key, so setting Key to "(FK)" changes nothing and
  // reads "(PK)" until PrimaryKey is set to no. NUMERIC has to precede Length and Precision, which
  // INTEGER would not take. The check name is tried before the rename, so its pattern gives CK_QTY
  // and not CK_AMOUNT. "yes" counts in any case, but "Y" means no.
  const Case cases[] = {
      {"NotNull", "yes", "Yes", nullptr},
      {"NotNull", "Y", "No", nullptr},
      {"PK", "Yes", "Yes", "PrimaryKey"},
      {"Key", "(FK)", "(PK)", nullptr},
      {"PrimaryKey", "no", "", "Key"},
      {"Collate", "latin1_bin", "latin1_bin", nullptr},
      {"CheckConstraint", "VALUE > 0", "VALUE > 0", nullptr},
      {"DefaultValue", "5", "5", nullptr},
      {"CheckConstraintNameTemplate", "CK_%columnname%", "CK_QTY", "CheckConstraintName"},
      {"DefaultConstraintNameTemplate", "DF_X", "DF_X", nullptr},
      {"NotNullConstraintNameTemplate", "NN_X", "NN_X", "NotNullConstraintName"},
      {"DataType", "INTEGER", "INTEGER", nullptr},
      {"DataType", "NUMERIC", "10", "Length"},
      {"Length", "12", "12", nullptr},
      {"Precision", "3", "3", nullptr},
      {"Seed", "5", "5", nullptr},
      {"DomainName", "X", "", nullptr},
      {"Description", "Quantity", "Quantity", nullptr},
      {"objectname", "AMOUNT", "AMOUNT", "ObjectName"},
      {"AutoNumberTrigger", "No", "No", nullptr},
      {"AttributeSequence", "none", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " = " + c.value.toStdString());
    qty->SetPropertyValue(QString::fromLatin1(c.property), c.value);
    // Without a name in readAs the property just set is read. The other cases show a second
    // property that the first one influences, such as the length of 10 that comes with NUMERIC.
    EXPECT_EQ(qty->GetPropertyValue(QString::fromLatin1(c.readAs ? c.readAs : c.property)), c.expected);
  }
  EXPECT_EQ(qty->GetDataType().Seed(), 5);
  // The rename among the cases was made with a name in lower case, and it shows here as the part
  // after the table's name.
  EXPECT_EQ(qty->GetFullName(), QStringLiteral("ORDERS.AMOUNT"));
  // Its owner is the root and not a table, so there is no table name to put in front.
  TKORAttribute loose(&root);
  loose.SetName(QStringLiteral("LOOSE"));
  EXPECT_EQ(loose.GetFullName(), QStringLiteral("LOOSE"));
}

// A property is editable, read-only or hidden depending on the target's settings and the column's
// data type. A hidden one does not apply to the target at all, whereas a read-only one applies but
// cannot be changed now.
TEST_F(AttributeTest, PropertyStatesFollowTheTarget) {
  auto* sequence = root.New<TColumnSequence>(QStringLiteral("SEQ"));
  (void)sequence;
  // The setup function changes settings or the column just before the state is read.
  struct Case {
    const char* name;
    std::function<void()> setup;
    const char* property;
    PropertyState state;
  };
  // The sequence cases show how mode and type combine: mode 1 hides the property, mode 3 with a
  // string type makes it read-only, and mode 2 with INTEGER makes it editable. Length follows the
  // type alone.
  const Case cases[] = {
      {"key", [] {}, "Key", PropertyState::ReadOnly},
      {"not null", [] {}, "NotNull", PropertyState::Editable},
      {"collate supported", [] {}, "Collate", PropertyState::Editable},
      {"collate unsupported", [&] { root.settings.enablecolumncollate = false; }, "Collate", PropertyState::Hidden},
      {"check names", [] {}, "CheckConstraintName", PropertyState::Editable},
      {"check names off", [&] { root.settings.enablecheckcolumnconstraintnames = false; },
       "CheckConstraintNameTemplate", PropertyState::Hidden},
      {"not-null names off", [&] { root.settings.enablenotnullconstraintnames = false; }, "NotNullConstraintName",
       PropertyState::Hidden},
      {"default names off", [&] { root.settings.enabledefaultconstraintnames = false; },
       "DefaultConstraintNameTemplate", PropertyState::Hidden},
      {"trigger without simulation", [] {}, "AutoNumberTrigger", PropertyState::Hidden},
      {"trigger in mode 1", [&] { root.settings.simulateautonumber = 1; }, "AutoNumberTrigger",
       PropertyState::Editable},
      {"sequence in mode 1", [&] { root.settings.simulateautonumber = 1; }, "AttributeSequence",
       PropertyState::Hidden},
      {"sequence for a string", [&] { root.settings.simulateautonumber = 3; }, "AttributeSequence",
       PropertyState::ReadOnly},
      {"sequence for a number",
       [&] {
         // Both parts are needed, since the mode makes the property visible and the numeric type
         // makes it editable.
         root.settings.simulateautonumber = 2;
         qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
       },
       "AttributeSequence", PropertyState::Editable},
      {"length of a type without one",
       [&] { qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER")); }, "Length",
       PropertyState::ReadOnly},
      {"length of a string", [] {}, "Length", PropertyState::Editable},
      {"precision of a string", [] {}, "Precision", PropertyState::ReadOnly},
      {"seed no type has", [] {}, "Seed", PropertyState::Hidden},
      {"check without domain", [] {}, "CheckConstraint", PropertyState::Editable},
      {"description", [] {}, "Description", PropertyState::Editable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one root and one column, so every switch a setup may change is put back
    // first. Without this, a switch turned off in one case would hide properties in the following
    // ones.
    root.settings.enablecolumncollate = true;
    root.settings.enablecheckcolumnconstraintnames = true;
    root.settings.enablenotnullconstraintnames = true;
    root.settings.enabledefaultconstraintnames = true;
    root.settings.simulateautonumber = 0;
    // Undoes the INTEGER that some setups leave behind; the string cases rely on it. The setup has
    // to come after all these resets.
    qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("VARCHAR"));
    c.setup();
    EXPECT_EQ(qty->GetPropertyState(QString::fromLatin1(c.property)), c.state);
  }
}

// Asking for a property's state must be a pure question. A key column that is still nullable shows
// the risk: the rule demands not null, but asking must not quietly set it.
TEST_F(AttributeTest, KeyColumnStateNeverChangesTheModel) {
  root.settings.pkalwaysnotnull = true;
  // Put into the key by the table itself, so the column is still nullable.
  table->AddToPrimaryKey(*qty);
  const QString before = qty->WriteContent();
  // Still editable although the rule is on, since a read-only No would leave no way to correct the
  // column from its properties.
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("NotNull")), PropertyState::Editable);
  EXPECT_FALSE(qty->IsNotNull());
  EXPECT_EQ(qty->WriteContent(), before);
  TColumnMessages messages;
  qty->Check(false, messages.Event());
  EXPECT_EQ(messages.lines, QStringList{"Error:Primary key attribute must be not null (required)."});
  // What the check reports is mended from the properties, and then stays.
  qty->SetPropertyValue(QStringLiteral("NotNull"), QStringLiteral("Yes"));
  EXPECT_TRUE(qty->IsNotNull());
  // Once the column meets the rule the property is locked, so it cannot be made nullable again
  // while it is in the key.
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("NotNull")), PropertyState::ReadOnly);
  messages.lines.clear();
  qty->Check(false, messages.Event());
  EXPECT_TRUE(messages.lines.isEmpty()) << messages.lines.join(u'\n').toStdString();

  // The public way into the key enforces the rule.
  TKORAttribute* id = table->AddAttribute(QStringLiteral("ID"));
  // Unlike the table's own method above, this way sets not null together with the key, so the
  // check would have nothing to report.
  id->SetPropertyValue(QStringLiteral("PrimaryKey"), QStringLiteral("Yes"));
  EXPECT_TRUE(id->IsPrimaryKey());
  EXPECT_TRUE(id->IsNotNull());
  id->SetPrimaryKey(false);
  EXPECT_FALSE(id->IsPrimaryKey());
  // Outside the key the rule no longer applies and the property is free again.
  EXPECT_EQ(id->GetPropertyState(QStringLiteral("NotNull")), PropertyState::Editable);
}

// A column linked to a package item takes its definition from there, so most of its properties are
// locked. The states depend on whether the item number finds an item, finds none, or is -1.
TEST_F(AttributeTest, PackageItemStates) {
  root.AddPackageItem(QStringLiteral("Money"), QStringLiteral("Amount"));
  // The package was added as "Money"; its name is matched without regard to case.
  qty->SetPackageName(QStringLiteral("MONEY"));
  qty->SetPackageItem(0);
  EXPECT_EQ(qty->GetPackageItemName(), QStringLiteral("Amount"));
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("ObjectName")), PropertyState::ReadOnly);
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("DataType")), PropertyState::ReadOnly);
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("NotNull")), PropertyState::ReadOnly);
  // Being locked by the package does not bring out a property the target hides; the constraint
  // name template below follows its setting in the same way.
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("Seed")), PropertyState::Hidden);
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("Description")), PropertyState::Editable);
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("CheckConstraintNameTemplate")), PropertyState::Editable);
  root.settings.enablecheckcolumnconstraintnames = false;
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("CheckConstraintNameTemplate")), PropertyState::Hidden);

  // An item that is not there: the ordinary rules.
  qty->SetPackageItem(5);
  EXPECT_EQ(qty->GetPackageItemName(), QString());
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("ObjectName")), PropertyState::Editable);
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("Key")), PropertyState::ReadOnly);
  qty->SetPackageItem(-2);
  EXPECT_EQ(qty->GetPackageItemName(), QString());
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("Key")), PropertyState::ReadOnly);
  // Linked to a package but to no item: everything editable.
  qty->SetPackageItem(-1);
  // -1 differs from the other numbers without an item: even Key, read-only by the ordinary rules,
  // becomes editable.
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("Key")), PropertyState::Editable);
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("Collate")), PropertyState::Editable);
}

// Follows a domain link through its life: made by name, written and read, removed, and refused.
// The domain supplies type, check and default while linked, and some of that stays behind
// afterwards.
TEST_F(AttributeTest, DomainLinking) {
  auto* domain = root.New<TColumnDomain>(QStringLiteral("D_Money"));
  domain->dataType.SetTypeName(QStringLiteral("NUMERIC"));
  domain->dataType.SetLength(QStringLiteral("12"));
  domain->dataType.SetPrecision(2);
  domain->check = QStringLiteral("VALUE >= 0");
  domain->defaultValue = QStringLiteral("0");
  // Given a check of its own first, so that the domain's check has something to replace.
  qty->SetCheckConstraint(QStringLiteral("VALUE < 10"));

  int changes = 0;
  // Linking changes type, check and default together but must be announced as a single change.
  qty->SetOnChange([&](TKORNamedObject*) { ++changes; });
  // The at sign marks the text as a domain name instead of a type name. Case does not matter for
  // finding the domain, and the property reads back in the domain's own spelling.
  qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("@d_money"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(qty->GetDomainID(), domain->ID());
  EXPECT_EQ(qty->GetDomain(), domain);
  EXPECT_EQ(qty->GetPropertyValue(QStringLiteral("DataType")), QStringLiteral("@D_Money"));
  EXPECT_EQ(qty->GetPropertyValue(QStringLiteral("DomainName")), QStringLiteral("D_Money"));
  // The text of the data type is the bare domain name, without the mark used in the property.
  EXPECT_EQ(qty->GetDataTypeText(), QStringLiteral("D_Money"));
  EXPECT_EQ(qty->GetDataType().ListName(), QStringLiteral("NUMERIC"));
  EXPECT_EQ(qty->GetDataType().Length(), QStringLiteral("12"));
  EXPECT_EQ(qty->GetCheckConstraint(), QStringLiteral("VALUE >= 0"));
  EXPECT_EQ(qty->GetDefaultValue(), QStringLiteral("0"));
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("Length")), PropertyState::ReadOnly);
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("Precision")), PropertyState::ReadOnly);
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("CheckConstraint")), PropertyState::ReadOnly);
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("DefaultValue")), PropertyState::ReadOnly);
  // The type stays editable because it is the property through which the column can be unlinked.
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("DataType")), PropertyState::Editable);
  // The domain defines the type: the column's data-type properties do not reach it.
  qty->SetPropertyValue(QStringLiteral("Length"), QStringLiteral("20"));
  EXPECT_EQ(qty->GetDataType().Length(), QStringLiteral("12"));
  // The same unknown type name is refused for a column without a domain, as the name check test
  // shows.
  EXPECT_NO_THROW(qty->CheckPropertyValue(QStringLiteral("DataType"), QStringLiteral("NOSUCHTYPE")));

  // The element names the domain and still holds the type; reading takes the
  // type from the domain.
  const QString content = qty->WriteContent();
  EXPECT_EQ(XmlReadOwnElement(QStringLiteral("DOMAINID"), content), QString::number(domain->ID()));
  EXPECT_TRUE(HasElement(QStringLiteral("DT"), content));
  // The text written above still holds the length 12. The copy reporting 14 shows that the
  // domain's present type wins over the stored one.
  domain->dataType.SetLength(QStringLiteral("14"));
  TKORAttribute* copy = ReadCopy(content);
  EXPECT_EQ(copy->GetDomainID(), domain->ID());
  EXPECT_EQ(copy->GetDataType().Length(), QStringLiteral("14"));

  // A plain type name unlinks; the values taken over stay the column's own.
  qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("VARCHAR"));
  // The link is dropped, but the domain's check remains and can be edited now that the column owns
  // it.
  EXPECT_EQ(qty->GetDomainID(), -1);
  EXPECT_EQ(qty->GetPropertyValue(QStringLiteral("DataType")), QStringLiteral("VARCHAR"));
  EXPECT_EQ(qty->GetCheckConstraint(), QStringLiteral("VALUE >= 0"));
  EXPECT_EQ(qty->GetPropertyState(QStringLiteral("CheckConstraint")), PropertyState::Editable);

  // A domain without a check keeps the column's own; an unknown name unlinks.
  domain->check.clear();
  // Set while the column is unlinked, since a linked domain with a check would override it.
  qty->SetCheckConstraint(QStringLiteral("VALUE < 10"));
  qty->SetDomainByName(QStringLiteral("D_MONEY"));
  EXPECT_EQ(qty->GetCheckConstraint(), QStringLiteral("VALUE < 10"));
  qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("@Nothing"));
  EXPECT_EQ(qty->StoredDomainID(), -1);

  // An ID that names another kind of object is dropped.
  auto* sequence = root.New<TColumnSequence>(QStringLiteral("SEQ"));
  // The ID exists in the root but belongs to a sequence. The stored value goes back to -1, so the
  // wrong number is not kept for later.
  qty->SetDomainID(sequence->ID());
  EXPECT_EQ(qty->StoredDomainID(), -1);
  EXPECT_EQ(qty->GetDomain(), nullptr);
}

// In mode 1 the property creates and removes a trigger in the table. The column remembers the
// trigger's ID, and the getter checks it against the mode and the table each time.
TEST_F(AttributeTest, AutonumberByTrigger) {
  root.settings.simulateautonumber = 1;
  qty->SetPropertyValue(QStringLiteral("AutoNumberTrigger"), QStringLiteral("Yes"));
  ASSERT_EQ(table->Triggers().Count(), 1);
  auto* trigger = dynamic_cast<TKORCodeObject*>(table->Triggers().GetItem(0));
  ASSERT_NE(trigger, nullptr);
  // The trigger gets its name from the table and its code, unexpanded, from the settings.
  EXPECT_EQ(trigger->GetName(), QStringLiteral("Trg_ORDERS1"));
  EXPECT_EQ(trigger->Code(), root.settings.autonumbertriggertemplate);
  EXPECT_EQ(qty->GetAutonumberTriggerID(), trigger->ID());
  EXPECT_TRUE(qty->HasAutonumberTrigger());
  EXPECT_EQ(qty->GetPropertyValue(QStringLiteral("AutoNumberTrigger")), QStringLiteral("Yes"));
  EXPECT_EQ(XmlReadOwnElement(QStringLiteral("TRIGID"), qty->WriteContent()), QString::number(trigger->ID()));
  // Another mode does not count the trigger.
  root.settings.simulateautonumber = 3;
  EXPECT_EQ(qty->GetAutonumberTriggerID(), -1);
  root.settings.simulateautonumber = 1;

  // Kept in a variable because the trigger leaves the table in the next step and its pointer must
  // not be used after that.
  const int triggerID = trigger->ID();
  qty->SetAutonumberTrigger(false);
  EXPECT_EQ(table->Triggers().Count(), 0);
  // The stored number stays as it was, but it no longer finds a trigger. The element is written
  // with the answer of the getter, so TRIGID becomes -1.
  EXPECT_EQ(qty->StoredAutonumberTriggerID(), triggerID);
  EXPECT_EQ(qty->GetAutonumberTriggerID(), -1);
  EXPECT_FALSE(HasElement(QStringLiteral("AUTONUMBERTRIGGER"), qty->WriteContent()));
  EXPECT_EQ(XmlReadOwnElement(QStringLiteral("TRIGID"), qty->WriteContent()), QStringLiteral("-1"));
}

// Modes 2 and 3 both use a sequence, but only the first adds a trigger. The rest of the test takes
// away one condition at a time: numeric type, mode, target and a known name.
TEST_F(AttributeTest, AutonumberBySequence) {
  auto* sequence = root.New<TColumnSequence>(QStringLiteral("SEQ_ORDERS"));
  // Needed first, because a string column reports no sequence in any of these modes.
  qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));

  // Mode 2: the sequence feeds a trigger that comes and goes with it.
  root.settings.simulateautonumber = 2;
  qty->SetPropertyValue(QStringLiteral("AttributeSequence"), QStringLiteral("seq_orders"));
  EXPECT_EQ(qty->GetSequenceID(), sequence->ID());
  EXPECT_EQ(qty->GetPropertyValue(QStringLiteral("AttributeSequence")), QStringLiteral("SEQ_ORDERS"));
  ASSERT_EQ(table->Triggers().Count(), 1);
  EXPECT_EQ(qty->GetAutonumberTriggerID(), table->Triggers().GetItem(0)->ID());
  // Unlinking the sequence must also remove the trigger it brought, or the table would keep a
  // trigger with nothing to draw from.
  qty->SetSequenceID(-1);
  EXPECT_EQ(table->Triggers().Count(), 0);
  EXPECT_FALSE(qty->HasAutonumberTrigger());

  // Mode 3: the sequence alone.
  root.settings.simulateautonumber = 3;
  qty->SetSequenceID(sequence->ID());
  EXPECT_EQ(qty->GetSequenceID(), sequence->ID());
  EXPECT_EQ(qty->GetSequence(), sequence);
  EXPECT_EQ(table->Triggers().Count(), 0);
  EXPECT_EQ(qty->GetAutonumberTriggerID(), -1);
  EXPECT_EQ(XmlReadOwnElement(QStringLiteral("SEQID"), qty->WriteContent()), QString::number(sequence->ID()));

  // A string column draws on no sequence, but the link is still written.
  qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("VARCHAR"));
  // The stored link is set aside rather than cleared by the type, and SEQID carries -1 as long as
  // the column is a string.
  EXPECT_EQ(qty->GetSequenceID(), -1);
  EXPECT_EQ(qty->GetSequenceName(), QString());
  EXPECT_EQ(XmlReadOwnElement(QStringLiteral("SEQID"), qty->WriteContent()), QStringLiteral("-1"));

  // Without simulation, or without a target, there is no sequence either.
  qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
  root.settings.simulateautonumber = 0;
  EXPECT_EQ(qty->GetSequenceID(), -1);
  root.settings.simulateautonumber = 3;
  // Mode 3 was restored just before, so the missing target is the sole reason for -1 here.
  root.hasTarget = false;
  EXPECT_EQ(qty->GetSequenceID(), -1);
  root.hasTarget = true;
  // A name that matches no sequence removes the stored link, instead of leaving the previous one
  // in place.
  qty->SetPropertyValue(QStringLiteral("AttributeSequence"), QStringLiteral("unknown"));
  EXPECT_EQ(qty->StoredSequenceID(), -1);
}

// The key text combines two sources: the table's primary key and the foreign keys of the
// relationships that end at this table. A column can also matter as a key because others refer to
// it.
TEST_F(AttributeTest, KeyTextsFromTheKeyAndTheRelationships) {
  auto* product = root.New<TColumnTable>(QStringLiteral("PRODUCT"));
  TKORAttribute* code = product->AddAttribute(QStringLiteral("CODE"));
  TKORAttribute* name = product->AddAttribute(QStringLiteral("NAME"));
  auto* line = root.New<TColumnTable>(QStringLiteral("LINE"));
  TKORAttribute* lineNo = line->AddAttribute(QStringLiteral("LINE_NO"));
  TKORAttribute* productCode = table->AddAttribute(QStringLiteral("PRODUCT_CODE"));
  TKORAttribute* note = table->AddAttribute(QStringLiteral("NOTE"));
  TKORAttribute* lineRef = table->AddAttribute(QStringLiteral("LINE_REF"));
  qty->SetPrimaryKey(true);
  productCode->SetPrimaryKey(true);
  // The parent table comes first, and each pair gives the parent column's ID followed by the child
  // column's.
  root.Relate(product, table, {{code->ID(), productCode->ID()}});
  // A pair whose parent column is gone still counts.
  root.Relate(line, table, {{lineNo->ID(), lineRef->ID()}, {99, productCode->ID()}});
  // A connection without a foreign key is not a relationship.
  auto* connection = root.New<TKORConnection>(QStringLiteral("SUB"));
  // Connects the same two tables as the first relationship, but with no foreign key it must not
  // add a reference to the expected lists.
  connection->SetParentObjectID(product->ID());
  connection->SetChildObjectID(table->ID());

  struct Case {
    TKORAttribute* attribute;
    QString key;
    bool foreignKey;
    bool keyAttribute;
  };
  // CODE is not in a key of its own table, so its text is empty, yet it counts as a key attribute
  // because PRODUCT_CODE refers to it. PRODUCT_CODE combines both sources as "(PK,FK)".
  const Case cases[] = {
      {qty, "(PK)", false, true},         {productCode, "(PK,FK)", true, true}, {lineRef, "(FK)", true, true},
      {note, "", false, false},           {code, "", false, true},              {name, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute->GetName().toStdString());
    EXPECT_EQ(c.attribute->GetPropertyValue(QStringLiteral("Key")), c.key);
    EXPECT_EQ(c.attribute->IsForeignKey(), c.foreignKey);
    EXPECT_EQ(c.attribute->IsKeyAttribute(), c.keyAttribute);
  }

  QList<TKORAttribute*> referenced;
  productCode->GetReferencedAttributes(referenced);
  // One entry comes back for each pair, in the order the relationships were made. The missing
  // parent column 99 gives a null pointer, so callers have to test each entry.
  EXPECT_EQ(referenced, (QList<TKORAttribute*>{code, nullptr}));
  // Emptied so that the next result cannot include entries of the first call.
  referenced.clear();
  lineRef->GetReferencedAttributes(referenced);
  EXPECT_EQ(referenced, QList<TKORAttribute*>{lineNo});

  // Outside a dictionary nothing is a key.
  TKORAttribute loose(nullptr);
  EXPECT_FALSE(loose.IsKeyAttribute());
  EXPECT_EQ(loose.GetPropertyValue(QStringLiteral("Key")), QString());
}

// Each case spoils a valid column in one way and expects exact messages. The root is new for every
// case, which is why this test does without the fixture and its shared settings need no reset.
TEST(AttributeCheck, ModelCheckMessages) {
  struct Case {
    const char* name;
    std::function<void(TColumnRoot&, TColumnTable&, TKORAttribute&)> setup;
    QStringList messages;
  };
  // Limits are met from just outside, as with a name of 31 characters where 30 are allowed. Rules
  // that depend on the target are switched on by the case itself, and "qty" collides with QTY
  // because case is ignored.
  const Case cases[] = {
      {"valid", [](TColumnRoot&, TColumnTable&, TKORAttribute&) {}, {}},
      {"empty name", [](TColumnRoot&, TColumnTable&, TKORAttribute& a) { a.SetName(QString()); },
       {"Error:Attribute name may not be empty."}},
      {"name taken", [](TColumnRoot&, TColumnTable&, TKORAttribute& a) { a.SetName(QStringLiteral("qty")); },
       {"Error:Attribute name \"qty\" is not unique."}},
      {"name too long", [](TColumnRoot&, TColumnTable&, TKORAttribute& a) { a.SetName(QString(31, u'N')); },
       {"Error:Attribute name \"" + QString(31, u'N') + "\" is too long. Max length is 30."}},
      {"nullable key",
       [](TColumnRoot& root, TColumnTable& table, TKORAttribute& a) {
         root.settings.pkalwaysnotnull = true;
         table.AddToPrimaryKey(a);
       },
       {"Error:Primary key attribute must be not null (required)."}},
      {"binary default",
       [](TColumnRoot&, TColumnTable&, TKORAttribute& a) {
         a.SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("BLOB"));
         a.SetDefaultValue(QStringLiteral("0"));
       },
       {"Error:Binary data type \"BLOB\" does not allow a default value."}},
      {"nullable unique column, reported once",
       [](TColumnRoot& root, TColumnTable& table, TKORAttribute& a) {
         // The column is put into two unique constraints, and the message must still appear once.
         root.settings.uniquealwaysnotnull = true;
         for (const char* name : {"UQ1", "UQ2"})
           table.AddTableConstraint(ConstraintType::Unique, QString::fromLatin1(name))
               ->GetAttributeIDs()
               .AddAttribute(a);
       },
       {"Error:Attribute is part of one or more unique constraint(s) but is not defined as not null."}},
      {"nullable autonumber",
       [](TColumnRoot& root, TColumnTable&, TKORAttribute& a) {
         root.settings.autonumberalwaysnotnull = true;
         a.SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
         a.SetPropertyValue(QStringLiteral("AutoNumber"), QStringLiteral("Yes"));
       },
       {"Error:Autonumber/AUTO_INCREMENT attribute must be required."}},
      {"autonumber without its own index",
       [](TColumnRoot& root, TColumnTable& table, TKORAttribute& a) {
         root.settings.autonumberalwaysindexed = true;
         a.SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
         a.SetPropertyValue(QStringLiteral("AutoNumber"), QStringLiteral("Yes"));
         // The index covers this column and QTY, whose ID is 2. An index shared with another
         // column does not satisfy the rule; the next case, with the column alone, does.
         table.indexes.append(QList<int>{a.ID(), 2});
       },
       {"Error:Autonumber/AUTO_INCREMENT attribute must be indexed (Primary key or user defined index)."}},
      {"autonumber with its index",
       [](TColumnRoot& root, TColumnTable& table, TKORAttribute& a) {
         root.settings.autonumberalwaysindexed = true;
         a.SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
         a.SetPropertyValue(QStringLiteral("AutoNumber"), QStringLiteral("Yes"));
         table.indexes.append(QList<int>{a.ID()});
       },
       {}},
      {"data type checked",
       [](TColumnRoot&, TColumnTable&, TKORAttribute& a) {
         a.SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
         // Set on the data type itself, since the column's Length property is read-only for a type
         // without a length.
         a.GetDataType().SetLength(QStringLiteral("10"));
       },
       {"Error:No length allowed for data type \"INTEGER\". Length set to zero."}},
      {"constraint names checked",
       [](TColumnRoot&, TColumnTable&, TKORAttribute& a) {
         a.SetNotNull(true);
         // Both constraints must be in force with bad names to show that each is checked, the
         // not-null one before the check.
         a.NotNullConstraint().SetNameTemplate(QString(31, u'C'));
         a.SetCheckConstraint(QStringLiteral("VALUE > 0"));
         a.CheckConstraint().SetNameTemplate(QStringLiteral("C'K"));
       },
       {"Error:Constraint name \"" + QString(31, u'C') + "\" is too long. Max length is 30.",
        "Error:Constraint name \"C'K\" contains invalid characters."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TColumnRoot root;
    auto* table = root.New<TColumnTable>(QStringLiteral("ORDERS"));
    // There has to be a second column for the case with the taken name.
    table->AddAttribute(QStringLiteral("QTY"));
    TKORAttribute* attribute = table->AddAttribute(QStringLiteral("AMOUNT"));
    c.setup(root, *table, *attribute);
    TColumnMessages messages;
    // The result is true even for the cases with errors, so it does not tell whether the column is
    // valid; the messages do.
    EXPECT_TRUE(attribute->Check(false, messages.Event()));
    EXPECT_EQ(messages.lines, c.messages);
  }
}

// A value can be checked before it is set, and a refusal comes as an exception with the same
// wording as the model check.
TEST_F(AttributeTest, NameCheckBeforeRenaming) {
  table->AddAttribute(QStringLiteral("AMOUNT"));
  // The column's present name is not a conflict with itself.
  EXPECT_NO_THROW(qty->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("QTY")));
  try {
    qty->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("amount"));
    FAIL() << "no exception";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Attribute name \"amount\" is not unique."));
  }
  // With the at sign the text names a domain and is not looked up among the types; no domain
  // called ANY exists here.
  EXPECT_NO_THROW(qty->CheckPropertyValue(QStringLiteral("DataType"), QStringLiteral("@ANY")));
  EXPECT_THROW(qty->CheckPropertyValue(QStringLiteral("DataType"), QStringLiteral("NOSUCHTYPE")), EKORError);
}

// Copying takes over the definition, including name and ID, but not the links that belong to the
// original's origin: package name, package item and import sequence name.
TEST_F(AttributeTest, CopyKeepsItsOwnPackageLink) {
  auto* other = root.New<TColumnTable>(QStringLiteral("OTHER"));
  qty->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("NUMERIC"));
  qty->SetPropertyValue(QStringLiteral("Length"), QStringLiteral("8"));
  qty->SetNotNull(true);
  qty->NotNullConstraint().SetNameTemplate(QStringLiteral("NN_QTY"));
  qty->SetDefaultValue(QStringLiteral("1"));
  qty->SetCheckConstraint(QStringLiteral("VALUE > 0"));
  qty->SetCollate(QStringLiteral("C"));
  qty->SetSimulatedAutonumber(true);
  qty->SetPackageName(QStringLiteral("Money"));
  qty->SetPackageItem(0);
  qty->SetImportSequenceName(QStringLiteral("S"));

  // The target has a different name and belongs to another table, so that the copied values and
  // the kept owner can be told apart.
  TKORAttribute* copy = other->AddAttribute(QStringLiteral("X"));
  copy->AssignObject(*qty, false);
  EXPECT_EQ(copy->GetName(), QStringLiteral("QTY"));
  EXPECT_EQ(copy->ID(), qty->ID());
  EXPECT_EQ(copy->GetDataType().ListName(), QStringLiteral("NUMERIC"));
  EXPECT_EQ(copy->GetDataType().Length(), QStringLiteral("8"));
  EXPECT_TRUE(copy->IsNotNull());
  EXPECT_EQ(copy->NotNullConstraint().NameTemplate(), QStringLiteral("NN_QTY"));
  EXPECT_EQ(copy->GetDefaultValue(), QStringLiteral("1"));
  EXPECT_EQ(copy->GetCheckConstraint(), QStringLiteral("VALUE > 0"));
  EXPECT_EQ(copy->Collate(), QStringLiteral("C"));
  EXPECT_TRUE(copy->SimulatedAutonumber());
  EXPECT_EQ(copy->PackageName(), QString());
  EXPECT_EQ(copy->PackageItem(), -1);
  EXPECT_EQ(copy->ImportSequenceName(), QString());
  EXPECT_EQ(IDsOf(copy->CheckConstraint()), QStringList{QString::number(qty->ID())});
  // The constraints now list the copied column ID but answer with the table the copy lives in, not
  // the source's.
  EXPECT_EQ(copy->CheckConstraint().GetOwnerTable(), other);
}

// Producing the definition text is a query, so the marks on the constraints must be the same
// before and after.
TEST_F(AttributeTest, ColumnDefinitionLeavesNoTrace) {
  // A mark other than 0 is set on one constraint, so that both a reset to 0 and a newly set mark
  // would be noticed.
  qty->NotNullConstraint().SetGeneratedMark(1);
  EXPECT_EQ(qty->GetColumnDefinition(), QStringLiteral("%columnname% %datatype%|QTY"));
  EXPECT_EQ(qty->NotNullConstraint().GeneratedMark(), 1);
  EXPECT_EQ(qty->DefaultConstraint().GeneratedMark(), 0);
  EXPECT_EQ(qty->CheckConstraint().GeneratedMark(), 0);
  root.hasTarget = false;
  // Without a target there is nothing to define the column with, and the result is empty instead
  // of an error.
  EXPECT_EQ(qty->GetColumnDefinition(), QString());
}

// The search reports the column first, then the check, the not-null and the default constraint.
// Each constraint reports its text and also the columns it lists, so the column's name turns up
// four times in all.
TEST_F(AttributeTest, TextSearchCoversTheConstraints) {
  qty->SetName(QStringLiteral("LIMIT_QTY"));
  qty->SetCheckConstraint(QStringLiteral("VALUE < LIMIT"));
  qty->SetDefaultValue(QStringLiteral("LIMIT"));
  TColumnMessages messages;
  // The search text is in lower case and the matches are in capitals, so this call ignores case.
  qty->FindText(QStringLiteral("limit"), false, false, messages.Event());
  EXPECT_EQ(messages.lines, (QStringList{"Found:Text found in name of object: LIMIT_QTY",
                                         "Found:Text found in check: VALUE < LIMIT",
                                         "Found:Text found in constraint attribute(s): LIMIT_QTY",
                                         "Found:Text found in constraint attribute(s): LIMIT_QTY",
                                         "Found:Text found in default value: LIMIT",
                                         "Found:Text found in constraint attribute(s): LIMIT_QTY"}));
}

}  // namespace

namespace {

// A column's constraints are made on first use: reading never makes them,
// and a column without them reads, copies and searches as one whose
// constraints are new.
TEST_F(AttributeTest, ColumnConstraintsAreMadeOnFirstUseOnly) {
  // The constant reference selects the getters that do not create a constraint. The same call
  // through the plain pointer would make one and spoil the test.
  const TKORAttribute& reader = *qty;
  const QStringList properties = {"CheckConstraintName",   "CheckConstraintNameTemplate",
                                  "DefaultConstraintName", "DefaultConstraintNameTemplate",
                                  "NotNullConstraintName", "NotNullConstraintNameTemplate",
                                  "CheckConstraint",       "DefaultValue",
                                  "NotNull"};
  // Records what the properties say while no constraint exists, for comparison once they do.
  QStringList unmade;
  for (const QString& property : properties) unmade.append(reader.GetPropertyValue(property));
  // Setting an empty or false value on a missing constraint changes nothing, so it must not create
  // one either.
  qty->SetCheckConstraint({});
  qty->SetDefaultValue({});
  qty->SetNotNull(false);
  const QString content = qty->WriteContent();
  // For a missing constraint the constant getter still answers with one that looks new, with the
  // right ID, kind and level.
  EXPECT_EQ(reader.CheckConstraint().Value(), QString());
  EXPECT_EQ(reader.DefaultConstraint().ID(), 2);
  EXPECT_FALSE(reader.DefaultConstraint().IsInForce());
  EXPECT_EQ(reader.NotNullConstraint().ID(), 1);
  EXPECT_EQ(reader.NotNullConstraint().Type(), ConstraintType::NotNull);
  EXPECT_EQ(reader.NotNullConstraint().Level(), ConstraintLevel::ColumnConstraint);
  EXPECT_FALSE(reader.NotNullConstraint().IsInForce());
  EXPECT_EQ(table->GetConstraints().size(), 0);
  // These getters return a null pointer instead of making anything, which is what shows that none
  // of the calls so far, nor reading the text into a copy, has created a constraint.
  for (const TKORAttribute* column : {qty, ReadCopy(content)}) {
    EXPECT_EQ(column->CheckConstraintIfAny(), nullptr);
    EXPECT_EQ(column->DefaultConstraintIfAny(), nullptr);
    EXPECT_EQ(column->NotNullConstraintIfAny(), nullptr);
  }

  // Made, they read the same.
  qty->CheckConstraint();
  // As with the lines around it, the result is not needed; calling the getter on a column that may
  // be changed is what creates the constraint.
  qty->DefaultConstraint();
  qty->NotNullConstraint();
  for (int i = 0; i < properties.size(); ++i) {
    SCOPED_TRACE(properties[i].toStdString());
    EXPECT_EQ(reader.GetPropertyValue(properties[i]), unmade[i]);
  }
  // Constraints that exist but are not in force leave the element as it was, so first use does not
  // alter a saved model.
  EXPECT_EQ(qty->WriteContent(), content);
  EXPECT_EQ(IDsOf(qty->NotNullConstraint()), QStringList{QString::number(qty->ID())});

  // Copying a column without them puts a made one back to new.
  qty->CheckConstraint().SetNameTemplate(QStringLiteral("CK_QTY"));
  qty->SetCheckConstraint(QStringLiteral("VALUE > 0"));
  // Value, template and mark are all set, so that each must be taken back by the copy below.
  qty->CheckConstraint().SetGeneratedMark(2);
  qty->NotNullConstraint().SetNameTemplate(QStringLiteral("NN_QTY"));
  qty->SetNotNull(true);
  TKORAttribute* plain = table->AddAttribute(QStringLiteral("PLAIN"));
  qty->AssignObject(*plain, false);
  // The constraint object is reset and not removed. It keeps its ID of 3 but lists the ID taken
  // over from the source column.
  ASSERT_NE(qty->CheckConstraintIfAny(), nullptr);
  EXPECT_EQ(qty->CheckConstraint().Value(), QString());
  EXPECT_EQ(qty->CheckConstraint().NameTemplate(), QString());
  EXPECT_EQ(qty->CheckConstraint().GeneratedMark(), 0);
  EXPECT_EQ(qty->CheckConstraint().ID(), 3);
  EXPECT_EQ(IDsOf(qty->CheckConstraint()), QStringList{QString::number(plain->ID())});
  EXPECT_FALSE(qty->IsNotNull());
  EXPECT_EQ(qty->NotNullConstraint().NameTemplate(), QString());
  EXPECT_EQ(qty->NotNullConstraint().ID(), 1);
  // Copying from a column must not create constraints in it.
  EXPECT_EQ(plain->CheckConstraintIfAny(), nullptr);
  EXPECT_EQ(plain->NotNullConstraintIfAny(), nullptr);

  // Set and cleared, the not-null constraint keeps its name template; a
  // column read again without the element has it back as new.
  plain->NotNullConstraint().SetNameTemplate(QStringLiteral("NN_PLAIN"));
  plain->SetNotNull(true);
  plain->SetNotNull(false);
  // Read through a constant view, so that an existing constraint is looked at and none could be
  // made by the check itself.
  EXPECT_EQ(std::as_const(*plain).NotNullConstraint().NameTemplate(), QStringLiteral("NN_PLAIN"));
  EXPECT_FALSE(HasElement(QStringLiteral("NNCON"), plain->WriteContent()));
  // The text has no NNCON, so the read has to reset the existing constraint. Skipping it would
  // keep the template NN_PLAIN from before.
  plain->ReadContent(plain->WriteContent());
  ASSERT_NE(plain->NotNullConstraintIfAny(), nullptr);
  EXPECT_EQ(plain->NotNullConstraint().NameTemplate(), QString());
  EXPECT_EQ(IDsOf(plain->NotNullConstraint()), QStringList{QString::number(plain->ID())});
}

// The receiver of a search result gets a pointer to the object found, so a constraint has to exist
// once it is reported. A search that finds nothing must leave the column without constraints.
TEST_F(AttributeTest, TextSearchReportsNewConstraintsAsTheirOwn) {
  TColumnMessages nothing;
  qty->FindText(QStringLiteral("none"), false, false, nothing.Event());
  EXPECT_TRUE(nothing.lines.isEmpty());
  EXPECT_EQ(qty->CheckConstraintIfAny(), nullptr);

  // A new constraint lists its column: the column's name is found in each.
  QList<const TKORNamedObject*> objects;
  // The objects are collected instead of the messages, because the point is which object each find
  // is reported for.
  qty->FindText(QStringLiteral("qty"), false, false,
                [&](TKORNamedObject*, MessageKind, TKORNamedObject* object, const QString&) { objects.append(object); });
  // Both were absent after the first search, so the second one has made them.
  ASSERT_NE(qty->CheckConstraintIfAny(), nullptr);
  ASSERT_NE(qty->DefaultConstraintIfAny(), nullptr);
  EXPECT_EQ(objects, (QList<const TKORNamedObject*>{qty, qty->CheckConstraintIfAny(), &qty->NotNullConstraint(),
                                                    qty->DefaultConstraintIfAny()}));
}

}  // namespace
