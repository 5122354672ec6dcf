/*
 * Tests a column data type against lists of target types that are written to a temporary file and
 * loaded back. The fixture links list, root and column, and a type made for that column finds its
 * templates through this chain when it is changed or checked. From there the tests follow one
 * path: a name picks a row of the list, the values fill that row's templates, and the resulting
 * text is compared. They also cover checking and correcting values, reading and writing the DT
 * element, and copying. Several tests depend on the order of calls, because a text belongs to the
 * last change made while a list was attached.
 */
#include "zDataType.h"

#include "zDataTypesFile.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zModelFixture.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Names the fourteen columns that the rows below fill in order, so in the VARCHAR row 50 is
// DefLength and 255 is MaxLength. It ends in a line break because the fixture appends the rows
// directly. In the templates a part in square brackets drops out when its value is not set, while
// a marker outside brackets has to be given: DECIMAL can do without %P, NUMBER cannot.
const char* const TypesHeader =
    "List Name;PhysName;PhysExtra;PhysAutoNumber;TypeGroup;DefLength;DefPrecision;Is Default Data Type;"
    "EnableAutoNumber;IsAutoNumber;FKPhysName;MaxLength;Synonyms;DefinitionID\r\n";

// A target whose default type is VARCHAR(50), with an integer that may be an
// identity, decimals, a set type and a date.
const char* const FullTarget =
    "VARCHAR;VARCHAR(%L);[ %CHARACTERSET];;String;50;0;1;0;0;;255;CHARACTER VARYING;2\r\n"
    "INTEGER;INTEGER;[ %UNSIGNED][ %ZEROFILL]; IDENTITY[(%S,%I)];Exact Numeric;0;0;0;1;0;;0;INT;1\r\n"
    "DECIMAL;DECIMAL[(%L[,%P])];;;Exact Numeric;10;2;0;0;0;;0;NUMERIC;3\r\n"
    "NUMBER;NUMBER(%L,%P);;;Exact Numeric;12;0;0;0;0;;0;;7\r\n"
    "ENUM;ENUM(%ITEMS);;;Set;0;0;0;0;0;;0;;4\r\n"
    "DATE;DATE;;;Date and Time;0;0;0;0;0;;0;;6\r\n";

// A target none of whose types takes a length.
const char* const NoLengthTarget =
    "INTEGER;INTEGER;;;Exact Numeric;0;0;1;0;0;;0;;1\r\n"
    "DATE;DATE;;;Date and Time;0;0;0;0;0;;0;;6\r\n";

// A column of a dictionary whose target has the given types, stored as a real
// data-type file and read back.
class DataTypeFixture {
public:
  // An empty string for the rows leaves a file with only the header, which gives a list that
  // exists but holds no types. That differs from a type without a parent, which has no list at
  // all.
  explicit DataTypeFixture(const char* lines) {
    const QString path = m_folder.filePath(QStringLiteral("target.typ"));
    // The file has to be complete before LoadFromFile, and the list has to be attached to the root
    // before a test makes a type, since a new type takes its defaults from that list.
    TestSupport::WriteBytes(path, QByteArray(TypesHeader) + lines);
    types.LoadFromFile(path);
    root.dataTypes = &types;
  }

  // A new data type of a column; the column's messages are what the user sees.
  std::unique_ptr<TKORDataType> NewType(const QString& listName = QString()) {
    // The type is tied to the fixture's column, so the fixture has to outlive every type it hands
    // out.
    auto type = std::make_unique<TKORDataType>(&column);
    if (!listName.isEmpty()) {
      // Going through the property, not SetTypeName, resolves synonyms and loads the defaults of
      // the row: "INT" becomes INTEGER with that row's length, precision and flags.
      type->SetPropertyValue(QStringLiteral("DataType"), listName);
    }
    return type;
  }

  QTemporaryDir m_folder;
  TSLDatatypes types;
  TTestRoot root;
  // Declared last because it takes the address of root. Members are destroyed in reverse order, so
  // the column goes before the root, and the root before the list it points to.
  TTestColumn column{&root};
};

}  // namespace

// The default row is the one with 1 under Is Default Data Type, here VARCHAR with length 50. Seed
// 0 and increment 1 do not come from the row: the list has no column for them.
TEST(DataType, NewTypeTakesTheTargetsDefault) {
  DataTypeFixture target(FullTarget);
  std::unique_ptr<TKORDataType> type = target.NewType();
  EXPECT_EQ(type->ListName(), "VARCHAR");
  EXPECT_EQ(type->Length(), "50");
  EXPECT_EQ(type->Precision(), 0);
  EXPECT_EQ(type->Seed(), 0);
  EXPECT_EQ(type->Increment(), 1);
  EXPECT_FALSE(type->Unsigned() || type->ZeroFill() || type->AllowZeroLength() || type->AutoNumber());
  EXPECT_EQ(type->ExpandedPhysName(), "VARCHAR(50)");
  EXPECT_EQ(type->GetPropertyValue(QStringLiteral("PhysName")), "VARCHAR(50)");
  EXPECT_EQ(type->GetTypeText(), "VARCHAR(50)");
  EXPECT_EQ(type->GetTypeGroup(), 3);  // String

  // Outside a dictionary there is no target: nothing to default to.
  TKORDataType loose(nullptr);
  // Without a parent the name and texts stay empty and the length is "0", but the increment is
  // still 1. Check passes even with no callback, where an error would have raised.
  EXPECT_EQ(loose.ListName(), "");
  EXPECT_EQ(loose.Length(), "0");
  EXPECT_EQ(loose.Increment(), 1);
  EXPECT_EQ(loose.GetTypeText(), "");
  EXPECT_EQ(loose.GetTypeGroup(), 0);
  EXPECT_TRUE(loose.Check(false, nullptr));
}

// Two types compared for a difference: expansions not made yet are compared by
// their templates and values, and differ exactly where the texts would.
TEST(DataType, ExpandedTextsCompareAsTheTextsWould) {
  DataTypeFixture target(FullTarget);
  // Returns a fresh type that has not been asked for its text, so each comparison below starts
  // from an expansion not made yet. The temporaries live until the end of the full expression,
  // which is long enough for the call.
  const auto varchar = [&target](const char* length) {
    std::unique_ptr<TKORDataType> type = target.NewType(QStringLiteral("VARCHAR"));
    type->SetLength(QLatin1String(length));
    return type;
  };
  const std::unique_ptr<TKORDataType> a = varchar("20");
  EXPECT_TRUE(a->SameExpandedTexts(*varchar("20")));
  EXPECT_FALSE(a->SameExpandedTexts(*varchar("30")));
  // One made already, the other not.
  const std::unique_ptr<TKORDataType> made = varchar("20");
  // Asking for the text makes the expansion. The two comparisons after it put the expanded type
  // once on the left and once on the right, so the mixed case is covered in both directions.
  EXPECT_EQ(made->ExpandedPhysName(), "VARCHAR(20)");
  EXPECT_TRUE(made->SameExpandedTexts(*varchar("20")));
  EXPECT_FALSE(varchar("30")->SameExpandedTexts(*made));
  // The same values taken from another target's templates.
  DataTypeFixture other("VARCHAR;VARCHAR2(%L);;;String;50;0;1;0;0;;255;;2\r\n");
  // Name and length match those of a, and only the template differs: VARCHAR(%L) against
  // VARCHAR2(%L). Comparing names and values alone would wrongly call the two equal.
  std::unique_ptr<TKORDataType> theirs = other.NewType(QStringLiteral("VARCHAR"));
  theirs->SetLength(QStringLiteral("20"));
  EXPECT_FALSE(a->SameExpandedTexts(*theirs));
  EXPECT_EQ(theirs->ExpandedPhysName(), "VARCHAR2(20)");
}

// A file that names a type by its synonym generates the list type's text at
// once, before any model check renames it; the name stays as read.
TEST(DataType, ASynonymReadFromAFileGivesTheListTypesText) {
  DataTypeFixture target(FullTarget);
  std::unique_ptr<TKORDataType> type = target.NewType();
  // Reading keeps the name as written, whereas setting the DataType property replaces a synonym
  // with the list name. The expansion looks the synonym up for itself and fills VARCHAR(%L) with
  // 9.
  type->ReadContent(QStringLiteral("<DTLISTNAME>CHARACTER VARYING</DTLISTNAME><LE>9</LE>"));
  EXPECT_EQ(type->ListName(), "CHARACTER VARYING");
  EXPECT_EQ(type->ExpandedPhysName(), "VARCHAR(9)");
  EXPECT_EQ(type->GetTypeText(), "VARCHAR(9)");
  // The lower-case "int" matches the synonym INT, so case does not matter. Seed 3 and increment 2
  // fill IDENTITY[(%S,%I)], and the unsigned and zero-fill parts drop out because neither is set.
  type->ReadContent(QStringLiteral("<DTLISTNAME>int</DTLISTNAME><AN>1</AN><SD>3</SD><INC>2</INC>"));
  EXPECT_EQ(type->GetTypeText(), "INTEGER IDENTITY(3,2)");
  type->ReadContent(QStringLiteral("<DTLISTNAME>GEOMETRY</DTLISTNAME>"));
  EXPECT_EQ(type->GetTypeText(), "") << "a name the list does not know gives no text";
}

// Shows when values are reset: choosing a different type through the property loads that row's
// defaults, and choosing the current one again leaves everything alone.
TEST(DataType, ChangingTheTypeResetsItsValues) {
  DataTypeFixture target(FullTarget);
  std::unique_ptr<TKORDataType> type = target.NewType(QStringLiteral("INT"));
  EXPECT_EQ(type->ListName(), "INTEGER");  // a synonym stores the list name
  type->SetAutoNumber(true);
  type->SetSeed(5);
  type->SetUnsigned(true);
  // The leading space is part of the bracketed template and appears only together with its value.
  // The full text is therefore the three parts joined with nothing between them: "INTEGER", "
  // UNSIGNED" and " IDENTITY(5,1)".
  EXPECT_EQ(type->ExpandedPhysExtra(), " UNSIGNED");
  EXPECT_EQ(type->ExpandedPhysAutoNumber(), " IDENTITY(5,1)");
  EXPECT_EQ(type->GetTypeText(), "INTEGER UNSIGNED IDENTITY(5,1)");

  type->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));  // the same: nothing changes
  EXPECT_EQ(type->Seed(), 5);
  EXPECT_TRUE(type->AutoNumber());

  // Both the property name and the type name are matched without regard to case. Seed, identity
  // and unsigned were valid only for INTEGER, so they must not survive the change to VARCHAR.
  type->SetPropertyValue(QStringLiteral("datatype"), QStringLiteral("character varying"));
  EXPECT_EQ(type->ListName(), "VARCHAR");
  EXPECT_EQ(type->Length(), "50");
  EXPECT_EQ(type->Seed(), 0);
  EXPECT_FALSE(type->AutoNumber());
  EXPECT_FALSE(type->Unsigned());
  EXPECT_EQ(type->GetTypeText(), "VARCHAR(50)");

  // Length 10 and precision 2 are the DECIMAL row's own defaults; the 50 left from VARCHAR is
  // gone.
  type->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("DECIMAL"));
  EXPECT_EQ(type->GetTypeText(), "DECIMAL(10,2)");

  // A name the target does not know is kept as given, with no type text.
  type->SetTypeName(QStringLiteral("MONEY"));
  EXPECT_EQ(type->ListName(), "MONEY");
  EXPECT_EQ(type->ExpandedPhysName(), "");
}

// While a memo is open, each distinct type and values is built once: every
// value the text is built from tells two types apart, and so does the list.
TEST(DataType, TypeTextMemoGivesWhatEachTypeBuilds) {
  // Both lists have a VARCHAR with default length 50 but different templates. A memo that told
  // types apart by name and values only would give one list's text to the other.
  DataTypeFixture target(FullTarget);
  DataTypeFixture other("VARCHAR;VARCHAR2(%L CHAR);;;String;50;0;1;0;0;;255;;2\r\n");
  struct Case {
    const char* name;
    std::function<void(TKORDataType&)> set;
  };
  // Each row differs from a neighbour in one value that goes into the text, such as seed 5 or
  // increment 3 on an identity, so a value left out when types are told apart shows up as a wrong
  // text.
  const Case cases[] = {
      {"default", [](TKORDataType&) {}},
      {"length", [](TKORDataType& t) { t.SetLength(QStringLiteral("80")); }},
      {"no length", [](TKORDataType& t) { t.SetLength(QStringLiteral("0")); }},
      {"character set", [](TKORDataType& t) { t.SetCharacterSet(QStringLiteral("UTF8")); }},
      {"integer", [](TKORDataType& t) { t.SetTypeName(QStringLiteral("INTEGER")); }},
      {"unsigned", [](TKORDataType& t) { t.SetTypeName(QStringLiteral("INTEGER")); t.SetUnsigned(true); }},
      {"zero fill", [](TKORDataType& t) { t.SetTypeName(QStringLiteral("INTEGER")); t.SetZeroFill(true); }},
      {"identity", [](TKORDataType& t) { t.SetTypeName(QStringLiteral("INTEGER")); t.SetAutoNumber(true); }},
      {"seed",
       [](TKORDataType& t) {
         t.SetTypeName(QStringLiteral("INTEGER"));
         t.SetAutoNumber(true);
         t.SetSeed(5);
       }},
      {"increment",
       [](TKORDataType& t) {
         t.SetTypeName(QStringLiteral("INTEGER"));
         t.SetAutoNumber(true);
         t.SetIncrement(3);
       }},
      {"decimal", [](TKORDataType& t) { t.SetTypeName(QStringLiteral("DECIMAL")); }},
      {"precision", [](TKORDataType& t) { t.SetTypeAndSize(QStringLiteral("DECIMAL"), QStringLiteral("10"), 3); }},
      {"items", [](TKORDataType& t) { t.SetTypeName(QStringLiteral("ENUM")); t.SetItems(QStringLiteral("'a','b'")); }},
      {"other items",
       [](TKORDataType& t) { t.SetTypeName(QStringLiteral("ENUM")); t.SetItems(QStringLiteral("'a','c'")); }},
  };
  std::vector<std::unique_ptr<TKORDataType>> types;
  QStringList built;
  for (DataTypeFixture* fixture : {&target, &other})
    for (const Case& c : cases) {
      types.push_back(fixture->NewType());
      c.set(*types.back());
      // These texts are built before the memo is opened, so they serve as an independent reference
      // for the loop below.
      built.append(types.back()->GetTypeText());
    }
  EXPECT_EQ(built[1], "VARCHAR(80)");
  // There are 14 cases, so index 14 is the first case of the second list: its default VARCHAR2
  // with length 50.
  EXPECT_EQ(built[std::size(cases)], "VARCHAR2(50 CHAR)");

  // The memo is in force for as long as this object lives, so it has to stay in scope to the end
  // of the test.
  const TKORTypeTextMemo memo;
  // The first round meets the types while the memo is still filling, the second once all of them
  // have been asked for. Both must give the texts built without it.
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < types.size(); ++i) {
      // The index runs over both lists: i = 15 is case 1, "length", of the second list, since 15 %
      // 14 = 1 and 15 is not below 14.
      SCOPED_TRACE(std::string(cases[i % std::size(cases)].name) + (i < std::size(cases) ? "" : " other list"));
      EXPECT_EQ(types[i]->GetTypeText(), built[qsizetype(i)]);
    }
  // A type changed while the memo is open has the text of its new values.
  types[0]->SetLength(QStringLiteral("12"));
  // This object was already answered as VARCHAR(50) in both rounds, so the memo must go by the
  // current values and not by the object.
  EXPECT_EQ(types[0]->GetTypeText(), "VARCHAR(12)");
}

TEST(DataType, BlankLengthMeansNoLength) {
  DataTypeFixture target(FullTarget);
  std::unique_ptr<TKORDataType> type = target.NewType();
  type->SetPropertyValue(QStringLiteral("Length"), QStringLiteral("  "));
  EXPECT_EQ(type->Length(), "0");
  // The %L of VARCHAR stands outside brackets, so a zero length is printed and not dropped. Check
  // then reports the length as missing, and CheckPropertyValue refuses an empty one by throwing.
  EXPECT_EQ(type->ExpandedPhysName(), "VARCHAR(0)");
  TMessageLog log;
  type->Check(false, log.Event());
  EXPECT_EQ(log.lines, QStringList({"Error:Length is required for data type \"VARCHAR\"."}));
  EXPECT_THROW(type->CheckPropertyValue(QStringLiteral("Length"), QString()), EKORError);

  TKORDataType read(nullptr);
  read.ReadContent(QStringLiteral("<DTLISTNAME>VARCHAR</DTLISTNAME><LE></LE>"));
  EXPECT_EQ(read.Length(), "0");
}

TEST(DataType, AnswersPropertiesAndTheirStates) {
  DataTypeFixture target(FullTarget);
  std::unique_ptr<TKORDataType> type = target.NewType(QStringLiteral("INTEGER"));
  struct Case {
    const char* property;
    QString set;
    QString get;
  };
  // The rows run in order on one INTEGER type, so earlier values stay set. Numbers are read from
  // the leading digits: "2x" gives 2, "12abc" gives 12 and "x" gives 0. A precision of -1 is
  // stored as it is, because setting does not validate. PhysName ignores what is set and answers
  // the expanded name alone, without the unsigned and identity parts switched on above. An unknown
  // property reads as empty.
  const Case cases[] = {
      {"AutoNumber", "yes", "Yes"},   {"Unsigned", "YES", "Yes"},     {"ZeroFill", "no", "No"},
      {"Seed", "-3", "-3"},           {"Increment", "2x", "2"},      {"Precision", "12abc", "12"},
      {"Precision", "-1", "-1"},      {"Precision", "x", "0"},       {"Items", "'a','b'", "'a','b'"},
      {"Expression", "a+b", "a+b"},   {"CharacterSet", "UTF8", "UTF8"}, {"SubType", "1", "1"},
      {"SegmentSize", "80", "80"},    {"Length", "7", "7"},          {"PhysName", "ignored", "INTEGER"},
      {"NoSuchProperty", "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    type->SetPropertyValue(QString::fromLatin1(c.property), c.set);
    EXPECT_EQ(type->GetPropertyValue(QString::fromLatin1(c.property)), c.get);
  }

  struct State {
    const char* name;
    const char* typeLines;
    QString listName;
    const char* property;
    PropertyState state;
  };
  // The state follows from the templates. A value is editable if the type's own templates use its
  // marker, read-only if only other types of the target use it, and hidden if none does. Length is
  // thus editable for VARCHAR, read-only for INTEGER beside it, and hidden on the target where no
  // template has %L. A property that is not known at all counts as editable.
  const State states[] = {
      {"length of a type with %L", FullTarget, "VARCHAR", "Length", PropertyState::Editable},
      {"length of a type without %L", FullTarget, "INTEGER", "length", PropertyState::ReadOnly},
      {"length on a target without %L", NoLengthTarget, "INTEGER", "Length", PropertyState::Hidden},
      {"seed of an identity type", FullTarget, "INTEGER", "Seed", PropertyState::Editable},
      {"seed of a string", FullTarget, "VARCHAR", "Seed", PropertyState::ReadOnly},
      {"identity of a date", FullTarget, "DATE", "AutoNumber", PropertyState::ReadOnly},
      {"items of a set", FullTarget, "ENUM", "Items", PropertyState::Editable},
      {"subtype nowhere", FullTarget, "VARCHAR", "SubType", PropertyState::Hidden},
      {"character set", FullTarget, "VARCHAR", "CharacterSet", PropertyState::Editable},
      {"data type", NoLengthTarget, "DATE", "DataType", PropertyState::Editable},
      {"unknown property", NoLengthTarget, "DATE", "Colour", PropertyState::Editable},
  };
  for (const State& c : states) {
    SCOPED_TRACE(c.name);
    // Each row needs its own fixture, because the state depends on the whole list and not only on
    // the chosen type.
    DataTypeFixture stateTarget(c.typeLines);
    std::unique_ptr<TKORDataType> stateType = stateTarget.NewType(c.listName);
    EXPECT_EQ(stateType->GetPropertyState(QString::fromLatin1(c.property)), c.state);
  }
}

TEST(DataType, ChecksAValueBeforeAGridStoresIt) {
  struct Case {
    const char* name;
    QString listName;
    const char* property;
    QString value;
    QString error;  // empty: accepted
  };
  // The maximum is inclusive: 255 passes and 256 does not. The 24-digit length does not fit 64
  // bits and must still count as too long, not wrap around or read as zero. "MAX" is no number and
  // is accepted. Precision 0 is refused for NUMBER, where %P is mandatory, but accepted for
  // DECIMAL, where it is in brackets.
  const Case cases[] = {
      {"length within the maximum", "VARCHAR", "Length", "255", ""},
      {"length above the maximum", "VARCHAR", "Length", "256", "Length for data type \"VARCHAR\" exceeds max length."},
      {"length beyond 64 bits", "VARCHAR", "Length", "123456789012345678901234",
       "Length for data type \"VARCHAR\" exceeds max length."},
      {"required length", "VARCHAR", "Length", "0", "Length is required for data type \"VARCHAR\"."},
      {"length not a number", "VARCHAR", "Length", "MAX", ""},
      {"negative precision", "DECIMAL", "Precision", "-1", "Precision may not be less than zero."},
      {"required precision", "NUMBER", "Precision", "0", "Precision is required for data type \"NUMBER\"."},
      {"optional precision", "DECIMAL", "Precision", "0", ""},
      {"no items", "ENUM", "Items", " ", "At least one item is required for data type \"ENUM\"."},
      {"items", "ENUM", "Items", "'a'", ""},
      {"zero increment", "INTEGER", "Increment", "0", "Increment can not be zero for data type \"INTEGER\"."},
      {"unknown type", "INTEGER", "DataType", "MONEY", "Data type \"MONEY\" does not exist in list of data types."},
      {"known type", "INTEGER", "DataType", "date", ""},
  };
  DataTypeFixture target(FullTarget);
  const TestSupport::TQtMessages qtMessages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TKORDataType> type = target.NewType(c.listName);
    try {
      type->CheckPropertyValue(QString::fromLatin1(c.property), c.value);
      // Reached only if nothing was thrown, so a row that expects an error fails here when the
      // value is accepted.
      EXPECT_EQ(c.error, "");
    } catch (const EKORError& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
  }
  // None of the values, including the overlong number, may make Qt print a message of its own.
  EXPECT_TRUE(qtMessages.lines.isEmpty()) << qtMessages.lines.join(u'\n').toStdString();
}

TEST(DataType, CheckReportsAndCorrectsWhatTheTargetCannotTake) {
  struct Case {
    const char* name;
    QString listName;
    std::function<void(TKORDataType&)> set;
    QStringList messages;
    std::function<bool(const TKORDataType&)> corrected;
  };
  // For rows where only the message, or the lack of one, is tested and no corrected value is
  // looked at.
  auto nothing = [](const TKORDataType&) { return true; };
  // Two kinds of outcome are mixed here. A value the type has no place for is reported and reset,
  // for example length 10 on INTEGER becomes 0. A value that is missing or out of range is only
  // reported. A known synonym is renamed to the list name without a message, while a name the
  // target lacks gives a warning and a replacement. TEXT stands in no row of this target and still
  // finds VARCHAR as a synonym; GEOMETRY falls back on the default type.
  const Case cases[] = {
      {"length on an integer", "INTEGER", [](TKORDataType& t) { t.SetLength(QStringLiteral("10")); },
       {"Error:No length allowed for data type \"INTEGER\". Length set to zero."},
       [](const TKORDataType& t) { return t.Length() == u"0"; }},
      {"unsigned text", "VARCHAR", [](TKORDataType& t) { t.SetUnsigned(true); },
       {"Error:Unsigned not allowed for data type \"VARCHAR\". Unsigned set to false."},
       [](const TKORDataType& t) { return !t.Unsigned(); }},
      {"zero-filled text", "VARCHAR", [](TKORDataType& t) { t.SetZeroFill(true); },
       {"Error:Zerofill not allowed for data type \"VARCHAR\". Zerofill set to false."},
       [](const TKORDataType& t) { return !t.ZeroFill(); }},
      {"identity date", "DATE", [](TKORDataType& t) { t.SetAutoNumber(true); },
       {"Error:Identity not allowed for data type \"DATE\". Identity set to false."},
       [](const TKORDataType& t) { return !t.AutoNumber(); }},
      {"precision of a date", "DATE", [](TKORDataType& t) { t.SetPrecision(3); },
       {"Error:No precision allowed for data type \"DATE\". Precision set to zero."},
       [](const TKORDataType& t) { return t.Precision() == 0; }},
      {"seed of a string", "VARCHAR", [](TKORDataType& t) { t.SetSeed(4); },
       {"Error:Seed not allowed for data type \"VARCHAR\". Seed set to zero."},
       [](const TKORDataType& t) { return t.Seed() == 0; }},
      {"items of a string", "VARCHAR", [](TKORDataType& t) { t.SetItems(QStringLiteral("'a'")); },
       {"Error:No items allowed for data type \"VARCHAR\". Items deleted."},
       [](const TKORDataType& t) { return t.Items().isEmpty(); }},
      {"set without items", "ENUM", [](TKORDataType&) {},
       {"Error:At least one item is required for data type \"ENUM\"."}, nothing},
      {"too long", "VARCHAR", [](TKORDataType& t) { t.SetLength(QStringLiteral("99999999999999999999")); },
       {"Error:Length for data type \"VARCHAR\" exceeds max length."}, nothing},
      {"negative precision", "NUMBER", [](TKORDataType& t) { t.SetPrecision(-2); },
       {"Error:Precision may not be less than zero."}, nothing},
      {"missing precision", "NUMBER", [](TKORDataType&) {},
       {"Error:Precision is required for data type \"NUMBER\"."}, nothing},
      {"zero increment", "INTEGER",
       [](TKORDataType& t) {
         // INTEGER allows an identity, so switching it on causes no message and the zero increment
         // is the only thing reported.
         t.SetAutoNumber(true);
         t.SetIncrement(0);
       },
       {"Error:Increment can not be zero for data type \"INTEGER\"."}, nothing},
      {"valid", "DECIMAL", [](TKORDataType&) {}, {}, nothing},
      {"synonym read from a file", "VARCHAR",
       [](TKORDataType& t) { t.ReadContent(QStringLiteral("<DTLISTNAME>CHARACTER VARYING</DTLISTNAME><LE>9</LE>")); },
       {},
       [](const TKORDataType& t) { return t.ListName() == u"VARCHAR"; }},
      {"type of another target", "TEXT", [](TKORDataType&) {},
       {"Warning:No exact match found for source data type \"TEXT\". Found synonym in target DBMS:\"VARCHAR\"."},
       [](const TKORDataType& t) { return t.ListName() == u"VARCHAR" && t.ExpandedPhysName() == u"VARCHAR(50)"; }},
      {"unknown type", "GEOMETRY", [](TKORDataType&) {},
       {"Warning:No exact match found for source data type \"GEOMETRY\". Overall default data type will be "
        "used:\"VARCHAR\"."},
       [](const TKORDataType& t) { return t.ListName() == u"VARCHAR"; }},
  };
  DataTypeFixture target(FullTarget);
  const TestSupport::TQtMessages qtMessages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TKORDataType> type = target.NewType();
    type->SetTypeName(c.listName);
    // The type starts as VARCHAR(50), so a known name first gets the defaults of its own row. DATE
    // then begins with length 0, and only the value the case sets can cause a message. TEXT and
    // GEOMETRY are not in the list and skip this.
    if (target.types.IndexOfName(c.listName) >= 0) type->ApplyTypeDefaults();
    c.set(*type);
    TMessageLog log;
    // With a callback, Check returns true even when it has reported errors, so the outcome has to
    // be read from the log.
    EXPECT_TRUE(type->Check(false, log.Event()));
    EXPECT_EQ(log.lines, c.messages);
    // Messages name the column and not the data type object, as the column is what the user knows.
    for (TKORNamedObject* about : log.objects) EXPECT_EQ(about, &target.column);
    EXPECT_TRUE(c.corrected(*type));
  }
  EXPECT_TRUE(qtMessages.lines.isEmpty()) << qtMessages.lines.join(u'\n').toStdString();

  // Without a callback the first Error raises.
  std::unique_ptr<TKORDataType> type = target.NewType(QStringLiteral("DATE"));
  type->SetAutoNumber(true);
  EXPECT_THROW(type->Check(false, nullptr), EKORError);
}

// Unsigned on VARCHAR is an error with the full target. With an empty list there is nothing to
// measure it against, so it passes silently and the name is kept.
TEST(DataType, CheckOnATargetWithoutTypesChecksNothing) {
  DataTypeFixture target("");
  std::unique_ptr<TKORDataType> type = target.NewType();
  type->SetTypeName(QStringLiteral("VARCHAR"));
  type->SetUnsigned(true);
  TMessageLog log;
  EXPECT_TRUE(type->Check(false, log.Event()));
  EXPECT_TRUE(log.lines.isEmpty());
  EXPECT_EQ(type->ListName(), "VARCHAR");
}

TEST(DataType, RoundTripsAsTheDtElement) {
  DataTypeFixture target(FullTarget);
  std::unique_ptr<TKORDataType> type = target.NewType(QStringLiteral("INTEGER"));
  // The element is called DT whatever name is passed in. Zero, false and empty values are left
  // out, but seed and increment are written even when they are at their defaults of 0 and 1.
  EXPECT_EQ(type->WriteElement(QStringLiteral("IGNORED")),
            "\r\n<DT>\r\n<DTLISTNAME>INTEGER</DTLISTNAME>\r\n<SD>0</SD>\r\n<INC>1</INC>\r\n</DT>");

  type->SetTypeName(QStringLiteral("ENUM"));
  type->SetLength(QStringLiteral("12"));
  type->SetPrecision(3);
  type->SetSeed(-1);
  type->SetIncrement(5);
  type->SetUnsigned(true);
  type->SetZeroFill(true);
  type->SetAllowZeroLength(true);
  type->SetAutoNumber(true);
  // Double quotes, angle brackets and the ampersand have to be escaped on writing, while the
  // apostrophes stay as they are.
  type->SetItems(QStringLiteral("\"red\",'green' <b&w>"));
  type->SetExpression(QStringLiteral("a*b"));
  type->SetCharacterSet(QStringLiteral("WIN1252"));
  type->SetSubType(QStringLiteral("TEXT"));
  type->SetSegmentSize(QStringLiteral("80"));
  const QString written = type->WriteElement(QString());
  EXPECT_TRUE(written.contains("<ITMS>&quot;red&quot;,'green' &lt;b&amp;w&gt;</ITMS>"));

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("dt.xml"));
  TestSupport::WriteBytes(path, EncodeLatin1WithCharRefs(written));
  qsizetype position = 0;
  // ReadContent wants what stands between the DT tags, so the element is taken out of the text
  // first.
  const QString content = XmlReadElement(QStringLiteral("DT"), position, DecodeWindows1252(TestSupport::ReadBytes(path)));

  std::unique_ptr<TKORDataType> read = target.NewType();
  ASSERT_TRUE(read->ReadContent(content));
  // Writing the copy again and comparing the whole text checks all the written values at once. The
  // items are compared separately to show that the escapes were undone.
  EXPECT_EQ(read->WriteElement(QString()), written);
  EXPECT_EQ(read->Items(), type->Items());
  EXPECT_EQ(read->ExpandedPhysName(), "ENUM(\"red\",'green' <b&w>)");

  // Missing elements take their defaults; a number that is not one reads as 0.
  std::unique_ptr<TKORDataType> sparse = target.NewType();
  // The fresh type held VARCHAR with length 50. Reading replaces all of it, so the missing length
  // becomes "0" and does not keep the 50. The flag "true" does not count as set.
  sparse->ReadContent(QStringLiteral("\r\n<DTLISTNAME>DATE</DTLISTNAME>\r\n<SD>x</SD>\r\n<UNS>true</UNS>"));
  EXPECT_EQ(sparse->ListName(), "DATE");
  EXPECT_EQ(sparse->Length(), "0");
  EXPECT_EQ(sparse->Seed(), 0);
  EXPECT_EQ(sparse->Increment(), 1);
  EXPECT_FALSE(sparse->Unsigned());
  EXPECT_EQ(sparse->ExpandedPhysName(), "DATE");
}

TEST(DataType, TypeAndSizeInOneGiveWhatTheirSettersGive) {
  // The name, length and precision set together leave the type as the three
  // setters one after the other, with the target's list and without one;
  // a type already expanded for its values is expanded again for the new ones.
  // A type made unset and set once (as a reader makes a column) ends the same,
  // and one given no values the default type.
  struct Case {
    const char* name;
    const char* length;
    int precision;
  };
  // Covers a synonym, values equal to the defaults, a blank length, another letter case, names no
  // list knows, and INT with a length and precision that its template does not use.
  const Case cases[] = {
      {"NUMERIC", "12", 3},  {"DECIMAL", "10", 2}, {"VARCHAR", "50", 0}, {"VARCHAR", " ", 0},
      {"varchar", "40", 0},  {"MONEY", "7", 1},    {"ENUM", "0", 0},     {"INT", "11", 4},
      {"NO_SUCH", "", 2},
  };
  // The empty string gives a list without types, so each name is also tried where no template can
  // be found.
  for (const char* lines : {FullTarget, ""}) {
    DataTypeFixture target(lines);
    // An unset type has not taken the target's default yet. It must be given its values by one of
    // the Init calls before it is used, as here and for each case below.
    TKORDataType unset(&target.column, DataTypeStart::Unset);
    unset.InitDefaultType();
    EXPECT_EQ(unset.WriteElement(QString()), target.NewType()->WriteElement(QString()));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + c.length + " " + std::to_string(c.precision) + (*lines ? "" : " no list"));
      TKORDataType once(&target.column, DataTypeStart::Unset);
      once.InitTypeAndSize(QLatin1StringView(c.name), QLatin1StringView(c.length), c.precision);
      for (const bool expandedFirst : {false, true}) {
        std::unique_ptr<TKORDataType> one = target.NewType();
        std::unique_ptr<TKORDataType> each = target.NewType();
        // Texts made before the change would show up as stale if the combined setter failed to
        // discard them.
        if (expandedFirst) {
          (void)one->ExpandedPhysName();
          (void)each->ExpandedPhysName();
        }
        one->SetTypeAndSize(QLatin1StringView(c.name), QLatin1StringView(c.length), c.precision);
        each->SetTypeName(QLatin1StringView(c.name));
        each->SetLength(QLatin1StringView(c.length));
        each->SetPrecision(c.precision);
        EXPECT_EQ(one->WriteElement(QString()), each->WriteElement(QString()));
        EXPECT_EQ(one->ExpandedPhysName(), each->ExpandedPhysName());
        EXPECT_EQ(one->GetTypeText(), each->GetTypeText());
        // The type made unset does not depend on this flag, so comparing it in the first pass is
        // enough.
        if (expandedFirst) continue;
        EXPECT_EQ(once.WriteElement(QString()), one->WriteElement(QString()));
        EXPECT_EQ(once.ExpandedPhysName(), one->ExpandedPhysName());
        EXPECT_EQ(once.ExpandedPhysExtra(), one->ExpandedPhysExtra());
        EXPECT_EQ(once.GetTypeText(), one->GetTypeText());
      }
    }
  }
  // Outside a dictionary there is no list at all.
  TKORDataType one(nullptr);
  // No parent means no list object at all, in contrast to the empty list above. Only the stored
  // values can be compared.
  TKORDataType each(nullptr);
  one.SetTypeAndSize(QStringLiteral("NUMERIC"), QStringLiteral("9"), 2);
  each.SetTypeName(QStringLiteral("NUMERIC"));
  each.SetLength(QStringLiteral("9"));
  each.SetPrecision(2);
  EXPECT_EQ(one.WriteElement(QString()), each.WriteElement(QString()));
}

TEST(DataType, CopiesEveryValue) {
  DataTypeFixture target(FullTarget);
  std::unique_ptr<TKORDataType> source = target.NewType(QStringLiteral("DECIMAL"));
  source->SetLength(QStringLiteral("8"));
  source->SetPrecision(4);
  // DECIMAL has no use for items, but a copy must carry them all the same, which the comparison of
  // the written elements shows.
  source->SetItems(QStringLiteral("x"));
  TKORDataType copy(nullptr);  // no list: the copied texts are kept as they are
  copy.AssignObject(*source, false);
  EXPECT_EQ(copy.WriteElement(QString()), source->WriteElement(QString()));
  // The copy has no list to expand from, so this text can only have come from the source.
  EXPECT_EQ(copy.ExpandedPhysName(), "DECIMAL(8,4)");
}

// Follows which list and which values a text is made from. Each change made while a list is
// attached fixes the text; swapping or removing the list does not alter it.
TEST(DataType, ExpandedTextsAreThoseOfTheLastChangeWhateverHappensToTheListAfter) {
  DataTypeFixture target(FullTarget);
  std::unique_ptr<TKORDataType> type = target.NewType();
  type->SetLength(QStringLiteral("20"));

  // Another target's list in its place: the texts stay those of the change.
  DataTypeFixture other("VARCHAR;CHARACTER VARYING(%L);;;String;10;0;1;0;0;;255;;2\r\n");
  // Nothing has asked for the text yet when the list is replaced. The answer must still come from
  // the template in force when length 20 was set, not CHARACTER VARYING(20).
  target.root.dataTypes = &other.types;
  EXPECT_EQ(type->ExpandedPhysName(), "VARCHAR(20)");

  // Without a list a change recomputes nothing: the values set before it count.
  type->SetLength(QStringLiteral("25"));
  target.root.dataTypes = &target.types;
  type->SetLength(QStringLiteral("30"));
  target.root.dataTypes = nullptr;
  type->SetLength(QStringLiteral("40"));
  // Length 30 was the last one set with a list attached. The later 40 is stored as a value but
  // leaves the text alone, so the two disagree on purpose.
  EXPECT_EQ(type->ExpandedPhysName(), "VARCHAR(30)");
  EXPECT_EQ(type->Length(), "40");

  target.root.dataTypes = &target.types;
  type->SetLength(QStringLiteral("50"));
  target.root.dataTypes = nullptr;
  type->ReadContent(QStringLiteral("<DTLISTNAME>DECIMAL</DTLISTNAME><LE>8</LE><PR>2</PR>"));
  // The same holds for reading: without a list the name changes to DECIMAL, while the text remains
  // that of the last change made with one.
  EXPECT_EQ(type->ExpandedPhysName(), "VARCHAR(50)");
  EXPECT_EQ(type->ListName(), "DECIMAL");

  // A copy takes the texts as the source would answer them.
  target.root.dataTypes = &target.types;
  // The increment is not part of the DECIMAL template, yet any change with a list attached makes
  // the text anew from the current values, so the length 8 and precision 2 read earlier now count.
  type->SetIncrement(7);
  TKORDataType copy(nullptr);
  copy.AssignObject(*type, false);
  // The copy has no list, so its new length 9 does not reach the text, which stays as taken from
  // the source.
  copy.SetLength(QStringLiteral("9"));
  EXPECT_EQ(copy.ExpandedPhysName(), "DECIMAL(8,2)");
  EXPECT_EQ(type->GetPropertyValue(QStringLiteral("PhysName")), "DECIMAL(8,2)");
}
