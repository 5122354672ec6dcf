/*
 * Exercises the basic model objects: writing and reading their XML, properties by name, change
 * callbacks, messages, text search, copying, creation by type or class, and checks of names
 * against a target database. Small test classes and a test dictionary replace the full model, and
 * a message log collects reports as "Kind:text" so that whole sequences can be compared. An error
 * without a callback to receive it is raised as EKORError, and several tests cover both routes.
 * Objects reach the target settings through their root dictionary. The registry of classes is
 * shared between tests, so the test that replaces an entry has to put it back.
 */
#include "zNamedObject.h"

#include "zDatabaseSettings.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zModelFixture.h"
#include "zView.h"
#include "fixturetarget.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A minimal code object. The constructor sets the type, as an object of this class must be
// recognised as a view, and CreateNew returns this same class so that a further object can be made
// from an existing one.
class TTestView : public TKORCodeObject {
public:
  explicit TTestView(TKOROwner* owner) : TKORCodeObject(owner) { SetObjectType(KORObjectType::View); }
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override {
    return std::make_unique<TTestView>(owner);
  }
};

// Forgets to override the virtual constructor.
class TTestForgetful : public TKORDatabaseObject {
public:
  using TKORDatabaseObject::TKORDatabaseObject;
};

}  // namespace

// The comparison covers the order of the elements and the CR LF in front of them as well as the
// values. Template, to-do text and AOID appear once they are set, while name, ID and position are
// written even when the position is 0.
TEST(NamedObject, WritesOnlyTheFieldsThatHoldSomething) {
  TKORNamedObject object(nullptr);
  // Spaces around the name are dropped on setting, so X is what gets stored and written.
  object.SetName(QStringLiteral("  X  "));
  object.SetID(5);
  EXPECT_EQ(object.StoredName(), "X");
  EXPECT_EQ(object.WriteContent(), "\r\n<NAME>X</NAME>\r\n<ID>5</ID>\r\n<POSNR>0</POSNR>");
  EXPECT_EQ(object.WriteElement(QStringLiteral("OBJ")),
            "\r\n<OBJ>\r\n<NAME>X</NAME>\r\n<ID>5</ID>\r\n<POSNR>0</POSNR>\r\n</OBJ>");

  // The name written below is still X: a template alone does not replace the stored name of this
  // object.
  object.SetNameTemplate(QStringLiteral("T_%x%"));
  // Markup characters and quotes have to come out as entities, otherwise the text would break the
  // element around it.
  object.SetToDo(QStringLiteral("a < b & \"c\""));
  object.SetAOID(3);
  object.SetPosNR(4);
  EXPECT_EQ(object.WriteContent(),
            "\r\n<NAME>X</NAME>\r\n<NAMETEMPLATE>T_%x%</NAMETEMPLATE>\r\n<ID>5</ID>"
            "\r\n<TODO>a &lt; b &amp; &quot;c&quot;</TODO>\r\n<AOID>3</AOID>\r\n<POSNR>4</POSNR>");

  // The view of the frame: every database-object field, the code last.
  TTestView view(nullptr);
  view.SetName(QStringLiteral("V1"));
  view.SetID(5);
  view.SetCode(QStringLiteral("select 1"));
  // No element name is passed, so the object supplies VIEW itself. Schema name and description are
  // written even while empty, unlike the optional fields above.
  EXPECT_EQ(view.WriteElement(QString()),
            "\r\n<VIEW>\r\n<NAME>V1</NAME>\r\n<ID>5</ID>\r\n<POSNR>0</POSNR>\r\n<SCHEMANAME></SCHEMANAME>"
            "\r\n<DESC></DESC>\r\n<CODE>select 1</CODE>\r\n</VIEW>");
}

// Reading replaces the whole state. A field whose element is missing goes back to its default, so
// the AOID 8 and position 3 set beforehand end as -1 and 0.
TEST(NamedObject, ReadsMissingElementsAsTheirDefaults) {
  TKORDatabaseObject object(nullptr);
  object.SetAOID(8);
  object.SetPosNR(3);
  EXPECT_TRUE(object.ReadContent(QStringLiteral("\r\n<NAME>A&amp;B</NAME>")));
  EXPECT_EQ(object.GetName(), "A&B");
  EXPECT_EQ(object.ID(), 1);
  // The old ID follows the ID that was read, even where that is just the default.
  EXPECT_EQ(object.OldID(), 1);
  EXPECT_EQ(object.AOID(), -1);
  EXPECT_EQ(object.PosNR(), 0);

  // The numbers do not treat bad text alike: an unreadable ID or AOID falls back to its default,
  // whereas the position accepts surrounding spaces but raises an error for text that is no
  // number.
  object.ReadContent(QStringLiteral("<NAME>A</NAME><ID>x</ID><AOID>y</AOID><POSNR> 7 </POSNR>"));
  EXPECT_EQ(object.ID(), 1);
  EXPECT_EQ(object.AOID(), -1);
  EXPECT_EQ(object.PosNR(), 7);

  try {
    object.ReadContent(QStringLiteral("<NAME>A</NAME><POSNR>seven</POSNR>"));
    // Reached if nothing was thrown; without it the test would pass although the error never came.
    FAIL() << "expected a conversion error";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), "'seven' is not a valid integer value.");
  }
}

TEST(NamedObject, ReadsItsOwnFieldsNeverThoseOfANestedChild) {
  TTestRoot root;
  TTestEntity* entity = root.New<TTestEntity>(QStringLiteral("CUSTOMER"));
  entity->SetDescription(QStringLiteral("people"));
  TTestColumn* column = entity->AddColumn(QStringLiteral("ID"));
  column->SetToDo(QStringLiteral("check the key"));
  column->SetNameTemplate(QStringLiteral("NN_%column%"));
  column->SetAOID(17);
  column->SetSchemaName(QStringLiteral("child schema"));
  const QString text = entity->WriteContent();
  // Makes sure the nested value really is in the text; otherwise the empty results below would
  // prove nothing.
  ASSERT_TRUE(text.contains("<TODO>check the key</TODO>"));

  TTestEntity copy(&root);
  // A leftover value shows that reading clears a field whose own element is missing, instead of
  // skipping it.
  copy.SetToDo(QStringLiteral("stale"));
  copy.ReadContent(text);
  EXPECT_EQ(copy.GetName(), "CUSTOMER");
  EXPECT_EQ(copy.ToDo(), "");
  EXPECT_EQ(copy.NameTemplate(), "");
  EXPECT_EQ(copy.AOID(), -1);
  EXPECT_EQ(copy.SchemaName(), "");
  EXPECT_EQ(copy.Description(), "people");
  ASSERT_EQ(copy.columns.Count(), 1);
  TKORNamedObject* readColumn = copy.columns.GetItem(0);
  EXPECT_EQ(readColumn->GetName(), "ID");
  EXPECT_EQ(readColumn->ToDo(), "check the key");
  EXPECT_EQ(readColumn->NameTemplate(), "NN_%column%");
  EXPECT_EQ(readColumn->AOID(), 17);
  EXPECT_EQ(copy.columns.NextID(), 3);
}

// Goes through bytes on disk: the element is encoded as Latin-1 with character references,
// written, read back, decoded as Windows-1252, cut out by its tag and handed to ReadContent. The
// values are chosen to strain these steps, with accents, markup, a negative number and mixed line
// breaks.
TEST(NamedObject, RoundTripsThroughAStoredFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("view.xml"));

  TTestView view(nullptr);
  view.SetName(QStringLiteral("V\u00e9"));
  view.SetID(12);
  view.SetPosNR(-2);
  // Latin-1 has no euro sign, so it has to travel as a character reference, whereas the accented
  // letter in the name fits into one byte.
  view.SetToDo(QStringLiteral("price in \u20ac"));
  view.SetSchemaName(QStringLiteral("dbo"));
  view.SetDescription(QStringLiteral("line 1\r\nline <2>"));
  // Holds a lone LF and a lone CR, both of which are expected back as full CR LF pairs.
  view.SetCode(QStringLiteral("select *\nfrom t\rwhere a < 1"));
  view.SetUseTemplate(false);
  TestSupport::WriteBytes(path, EncodeLatin1WithCharRefs(view.WriteElement(QString())));

  qsizetype position = 0;
  const QString content =
      XmlReadElement(QStringLiteral("VIEW"), position, DecodeWindows1252(TestSupport::ReadBytes(path)));
  TTestView read(nullptr);
  ASSERT_TRUE(read.ReadContent(content));
  EXPECT_EQ(read.GetName(), view.GetName());
  EXPECT_EQ(read.ID(), 12);
  EXPECT_EQ(read.OldID(), 12);
  EXPECT_EQ(read.PosNR(), -2);
  EXPECT_EQ(read.ToDo(), view.ToDo());
  EXPECT_EQ(read.SchemaName(), "dbo");
  EXPECT_EQ(read.Description(), view.Description());
  // Line breaks of the code come back as CR LF.
  EXPECT_EQ(read.Code(), "select *\r\nfrom t\r\nwhere a < 1");
}

// While the template is in use, GetName answers with its result and the stored name stays hidden.
// The built name is what goes into NAME, so after reading it is the stored name FK_ORDERS and
// "ignored" is lost.
TEST(NamedObject, TemplateNameIsWrittenAndReadBackAsTheName) {
  TKORNamedObject object(nullptr);
  object.SetUseTemplate(true);
  object.SetNameTemplate(QStringLiteral("FK_ORDERS"));
  object.SetName(QStringLiteral("ignored"));
  EXPECT_EQ(object.GetName(), "FK_ORDERS");
  const QString text = object.WriteContent();
  EXPECT_TRUE(text.contains("<NAME>FK_ORDERS</NAME>"));

  TKORNamedObject read(nullptr);
  read.ReadContent(text);
  EXPECT_EQ(read.StoredName(), "FK_ORDERS");
  EXPECT_EQ(read.NameTemplate(), "FK_ORDERS");
}

TEST(NamedObject, RenamesFireNameChangeBeforeChange) {
  TKORNamedObject object(nullptr);
  QStringList events;
  object.SetOnNameChange([&](TKORNamedObject*) { events << "name"; });
  object.SetOnChange([&](TKORNamedObject*) { events << "change"; });

  object.SetName(QStringLiteral("A"));
  object.SetName(QStringLiteral("A"));  // the same: nothing
  object.SetNameTemplate(QStringLiteral("T"));
  object.SetPropertyValue(QStringLiteral("ToDo"), QStringLiteral("x"));
  object.SetPropertyValue(QStringLiteral("PosNR"), QStringLiteral("3"));
  object.SetPropertyValue(QStringLiteral("ID"), QStringLiteral("9"));
  // The first name and the template give one pair each. The repeated name, the to-do text, the
  // position and the ID add nothing.
  EXPECT_EQ(events, QStringList({"name", "change", "name", "change"}));
}

// Property names are matched without regard to case and values pass as strings in both directions.
// The view sits between two others so that moves to either end can be seen.
TEST(NamedObject, AnswersPropertiesByName) {
  TTestRoot root;
  TTestView* first = root.New<TTestView>(QStringLiteral("V1"));
  TTestView* view = root.New<TTestView>(QStringLiteral("V2"));
  root.New<TTestView>(QStringLiteral("V3"));

  struct Case {
    const char* property;
    QString value;
  };
  const Case cases[] = {
      {"objectname", "VIEW2"}, {"NameTemplate", "T_%x%"}, {"POSNR", "-4"}, {"id", "40"},
      {"ToDo", "later"},       {"Description", "about"},   {"Code", "select 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    const QString property = QString::fromLatin1(c.property);
    view->SetPropertyValue(property, c.value);
    EXPECT_EQ(view->GetPropertyValue(property), c.value);
    EXPECT_EQ(view->GetPropertyState(property), PropertyState::Editable);
  }
  // The list's lookups have to follow values set through properties, not just those set through
  // the direct setters.
  EXPECT_EQ(root.FindByID(40), view);
  EXPECT_EQ(root.FindByName(QStringLiteral("view2")), view);

  EXPECT_EQ(view->GetPropertyValue(QStringLiteral("NoSuchProperty")), "");
  // An unknown property reads as empty and ignores a write without raising, unlike a known one
  // given a bad value.
  view->SetPropertyValue(QStringLiteral("NoSuchProperty"), QStringLiteral("x"));
  try {
    view->SetPropertyValue(QStringLiteral("PosNR"), QStringLiteral("4x"));
    FAIL() << "expected a conversion error";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), "'4x' is not a valid integer value.");
  }

  // "Pos" is the index in the owning list, clamped when set.
  EXPECT_EQ(view->GetPropertyValue(QStringLiteral("Pos")), "1");
  view->SetPropertyValue(QStringLiteral("Pos"), QStringLiteral("-5"));
  EXPECT_EQ(root.GetItem(0), view);
  // Positions start at 0, so with three objects 99 ends at 2, just as -5 ended at 0.
  view->SetPropertyValue(QStringLiteral("Pos"), QStringLiteral("99"));
  EXPECT_EQ(root.GetItem(2), view);
  EXPECT_EQ(first->GetPropertyValue(QStringLiteral("pos")), "0");
  // Without an owning list there is no position: reading gives 0, and setting one has to return
  // without touching a list.
  TKORDatabaseObject loose(nullptr);
  EXPECT_EQ(loose.GetPropertyValue(QStringLiteral("Pos")), "0");
  loose.SetPropertyValue(QStringLiteral("Pos"), QStringLiteral("3"));
}

// With a callback the message is passed on together with the object it came from. Without one, a
// hint or info is dropped but an error is raised, so that a caller who supplies no callback still
// learns of it.
TEST(NamedObject, MessagesGoToTheCallbackOrRaiseForErrors) {
  TKORNamedObject object(nullptr);
  TMessageLog log;
  object.AddMessage(MessageKind::Warning, QStringLiteral("careful"), log.Event());
  EXPECT_EQ(log.lines, QStringList({"Warning:careful"}));
  EXPECT_EQ(log.objects, QList<TKORNamedObject*>({&object}));

  object.AddMessage(MessageKind::Hint, QStringLiteral("dropped"), nullptr);
  object.AddMessage(MessageKind::Info, QStringLiteral("dropped"), nullptr);
  try {
    object.AddMessage(MessageKind::Error, QStringLiteral("Name may not be empty."), nullptr);
    FAIL() << "expected an error";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), "Name may not be empty.");
  }
  EXPECT_EQ(MessageKindNames(), QStringList({"Found", "Hint", "Warning", "Error", "Info"}));
}

TEST(NamedObject, FindsTextInWholeWordsOrAnywhere) {
  struct Case {
    const char* name;
    QString toDo;
    QString search;
    bool caseSensitive;
    bool wholeWords;
    int reports;
  };
  // In whole-word mode each matching word reports, so "order the order" gives 2, while substring
  // mode reports once for the field. Tabs, line breaks, commas, semicolons and parentheses end a
  // word, but an underscore does not: ORDER_ID is no match for ORDER. Search text with a dot in it
  // can still match as a whole word.
  const Case cases[] = {
      {"each whole word reports", "order the order", "ORDER", false, true, 2},
      {"case-sensitive whole words", "order the order", "ORDER", true, true, 0},
      {"substring reports once", "order the order", "ORDER", false, false, 1},
      {"punctuation ends a word", "see ORDER, (ORDER) and\tORDER;", "order", false, true, 3},
      {"line breaks end a word", "x\r\nORDER\r\ny", "ORDER", true, true, 1},
      {"part of a longer word", "ORDERS REORDER ORDER_ID", "ORDER", false, true, 0},
      {"substring inside a word", "REORDER", "order", false, false, 1},
      {"qualified search text", "from dbo.ORDER where", "dbo.order", false, true, 1},
      {"empty search text", "order", "", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORNamedObject object(nullptr);
    // The name is searched too, so it must contain none of the search texts, or its report would
    // spoil the counts.
    object.SetName(QStringLiteral("NoMatchHere"));
    object.SetToDo(c.toDo);
    TMessageLog log;
    object.FindText(c.search, c.caseSensitive, c.wholeWords, log.Event());
    ASSERT_EQ(log.lines.size(), c.reports);
    for (const QString& line : log.lines) EXPECT_EQ(line, "Found:Text found in To Do of object: " + c.toDo);
  }

  TTestView view(nullptr);
  view.SetName(QStringLiteral("ORDERS_V"));
  view.SetCode(QStringLiteral("select * from ORDERS"));
  TMessageLog log;
  // Both fields match as substrings, and the name is reported before the code.
  view.FindText(QStringLiteral("orders"), false, false, log.Event());
  EXPECT_EQ(log.lines, QStringList({"Found:Text found in name of object: ORDERS_V",
                                    "Found:Text found in code: select * from ORDERS"}));
  view.FindText(QStringLiteral("orders"), false, false, nullptr);  // no callback: nothing to report to
}

TEST(NamedObject, CopiesFieldsWithoutSymbolsOrCallbacks) {
  TTestRoot root;
  TTestView* source = root.New<TTestView>(QStringLiteral("SRC"));
  source->SetNameTemplate(QStringLiteral("T"));
  source->SetPosNR(3);
  source->SetToDo(QStringLiteral("todo"));
  source->SetAOID(7);
  // Differs from the object's own ID, so that a copy mixing up the two would be noticed.
  source->SetOldID(44);
  source->SetSchemaName(QStringLiteral("dbo"));
  source->SetDescription(QStringLiteral("desc"));
  source->SetGeneratedMark(2);
  source->SetChangedMark(true);
  source->SetCode(QStringLiteral("select 1"));
  TKORObjectControl symbol;
  source->Controls().append(&symbol);

  TTestView target(&root);
  // Set before copying to show that this switch survives on the target. It is also why the name is
  // checked through StoredName: GetName would answer from the template.
  target.SetUseTemplate(true);
  int fired = 0;
  target.SetOnChange([&](TKORNamedObject*) { ++fired; });
  target.SetOnNameChange([&](TKORNamedObject*) { ++fired; });
  target.AssignObject(*source, true);
  // The target is filled silently; neither of its callbacks may run during the copy.
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(target.UseTemplate());
  EXPECT_EQ(target.StoredName(), "SRC");
  EXPECT_EQ(target.NameTemplate(), "T");
  EXPECT_EQ(target.ID(), source->ID());
  EXPECT_EQ(target.OldID(), 44);
  EXPECT_EQ(target.PosNR(), 3);
  EXPECT_EQ(target.ToDo(), "todo");
  EXPECT_EQ(target.AOID(), 7);
  EXPECT_EQ(target.ObjectType(), KORObjectType::View);
  EXPECT_EQ(target.SchemaName(), "dbo");
  EXPECT_EQ(target.Description(), "desc");
  EXPECT_EQ(target.GeneratedMark(), 2);
  EXPECT_TRUE(target.ChangedMark());
  EXPECT_EQ(target.Code(), "select 1");
  EXPECT_TRUE(target.Controls().isEmpty());  // a copied model object starts without symbols

  // A plain named object does take over the symbols when the second argument is true, in contrast
  // to the view above.
  TKORNamedObject plain(nullptr);
  plain.AssignObject(*source, true);
  EXPECT_EQ(plain.Controls(), TKORControlList({&symbol}));
  // With false the list is emptied, not left as the previous copy had it.
  plain.AssignObject(*source, false);
  EXPECT_TRUE(plain.Controls().isEmpty());

  // A copy placed in the list is found under the copied name and ID.
  auto copy = CreateObjectOfClass(*source, &root);
  copy->AssignObject(*source, false);
  // Copying brought the source's ID and name along. Both are replaced before the object is added,
  // otherwise two objects in one list would share them.
  copy->SetID(root.NextID());
  copy->SetName(QStringLiteral("COPY"));
  TKORNamedObject* added = root.Add(std::move(copy));
  EXPECT_EQ(root.FindByName(QStringLiteral("copy")), added);
  // The copy carries the old ID 44 as well; the lookup has to return the source, which stands
  // earlier in the list.
  EXPECT_EQ(root.FindByOldID(44), source);
}

TEST(NamedObject, CreatesObjectsByTypeAndByClass) {
  // The model's own view class is back for the tests that follow.
  struct TRestore {
    // A destructor also runs when a failed assertion or an exception leaves the test early, so the
    // replaced entry cannot leak into other tests.
    ~TRestore() { RegisterViewClass(); }
  } restore;
  RegisterObjectClass(KORObjectType::View,
                      [](TKOROwner* owner) { return std::make_unique<TTestView>(owner); });
  EXPECT_TRUE(IsObjectClassRegistered(KORObjectType::View));
  std::unique_ptr<TKORNamedObject> made = CreateObjectOfType(KORObjectType::View, nullptr);
  EXPECT_NE(dynamic_cast<TTestView*>(made.get()), nullptr);
  EXPECT_EQ(CreateObjectOfClass<TTestView>(nullptr)->ObjectType(), KORObjectType::View);

  try {
    // No class is registered for this type. An error naming the type's number is expected instead
    // of a null pointer.
    CreateObjectOfType(KORObjectType::Diagram, nullptr);
    FAIL() << "expected an error";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), "No model class is known for object type 13.");
  }

  TTestForgetful forgetful(nullptr);
  // This class inherits CreateNew instead of defining it, so it cannot produce an object of its
  // own kind. The mismatch has to raise, as a copy made from the wrong class would lose whatever
  // the derived class adds.
  EXPECT_THROW(CreateObjectOfClass(forgetful, nullptr), EKORError);
  EXPECT_NE(dynamic_cast<TTestView*>(CreateObjectOfClass(*made, nullptr).get()), nullptr);
}

// From a column the owners lead through the entity to the dictionary, and the dictionary itself is
// the answer. An object without an owner has no root and gives nullptr.
TEST(NamedObject, RootDictionaryIsTheEndOfTheOwnerChain) {
  TTestRoot root;
  TTestEntity* entity = root.New<TTestEntity>(QStringLiteral("E"));
  TTestColumn* column = entity->AddColumn(QStringLiteral("C"));
  EXPECT_EQ(GetRootDictionary(column), &root);
  EXPECT_EQ(GetModelRoot(column), &root);
  EXPECT_EQ(GetRootDictionary(entity), &root);
  TKORNamedObject loose(nullptr);
  EXPECT_EQ(GetRootDictionary(&loose), nullptr);
  // This root has no settings attached, so there is no target to ask.
  EXPECT_EQ(column->GetDatabaseSettings(), nullptr);
  // Everything up to the last dot goes, not just the first part.
  EXPECT_EQ(StripSchemaName(QStringLiteral("a.b.c")), "c");
  EXPECT_EQ(StripSchemaName(QStringLiteral("abc")), "abc");

  // Without a target the name stays as it is, qualified by its schema.
  column->SetSchemaName(QStringLiteral(" dbo "));
  // The spaces around the schema are gone, and the dot joins it to the name.
  EXPECT_EQ(column->GetBracketedName(), "dbo.C");
}

namespace {

// A dictionary whose target brackets names, reserves ORDER and refuses ";".
struct TargetFixture {
  TargetFixture() {
    settings.BRACKETBEGIN = QStringLiteral("[");
    settings.BRACKETEND = QStringLiteral("]");
    settings.invalidobjectnamechars = QStringLiteral(";[]");
    // Given in lower case, yet Order and ORDER are refused below: reserved words are compared
    // without regard to case.
    settings.SetReservedWords({QStringLiteral("order"), QStringLiteral("select")});
    root.settings = &settings;
  }
  // Declared ahead of root because root keeps a pointer to it; members are destroyed in reverse
  // order, so the settings outlive the dictionary that refers to them.
  TKORDatabaseSettings settings;
  TTestRoot root;
};

}  // namespace

TEST(DatabaseObject, ChecksNamesAgainstTheTarget) {
  struct Case {
    const char* name;
    QString proposed;
    int maxLength;
    bool allowEmpty;
    QStringList messages;
  };
  // Length is measured without the schema: dbo.CUSTOMERS1 has 14 characters, but CUSTOMERS1 has
  // exactly 10 and passes, while CUSTOMERS12 has 11 and fails. A limit of -1 switches the check
  // off. Two spaces count as an empty name, and customer collides with CUSTOMER because case is
  // ignored. The checks do not stop at the first problem: "select" with a limit of 3 gives both
  // messages, in this order.
  const Case cases[] = {
      {"schema does not count", "dbo.CUSTOMERS1", 10, false, {}},
      {"too long", "CUSTOMERS12", 10, false, {"Error:Table name \"CUSTOMERS12\" is too long. Max length is 10."}},
      {"no limit", "CUSTOMERS12", -1, false, {}},
      {"empty", "  ", 10, false, {"Error:Table name may not be empty."}},
      {"empty allowed", "", 10, true, {}},
      {"taken", "customer", -1, false, {"Error:Table name \"customer\" is not unique."}},
      {"reserved word", "Order", -1, false, {"Error:Table name \"Order\" contains a reserved word."}},
      {"reserved word after a schema", "dbo.ORDER", -1, false,
       {"Error:Table name \"dbo.ORDER\" contains a reserved word."}},
      {"quote", "O'Brien", -1, false, {"Error:Table name \"O'Brien\" contains invalid characters."}},
      {"target character", "a]; DROP TABLE t", -1, false,
       {"Error:Table name \"a]; DROP TABLE t\" contains invalid characters."}},
      {"every problem reported", "select", 3, false,
       {"Error:Table name \"select\" is too long. Max length is 3.",
        "Error:Table name \"select\" contains a reserved word."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dictionary for each row, so that no case depends on an earlier one.
    TargetFixture target;
    target.root.New<TTestEntity>(QStringLiteral("CUSTOMER"));
    TTestEntity* entity = target.root.New<TTestEntity>(QStringLiteral("ORDERS"));
    TMessageLog log;
    const bool valid = entity->CheckName(c.proposed, QStringLiteral("Table name"), &target.root, c.maxLength,
                                         log.Event(), c.allowEmpty);
    EXPECT_EQ(log.lines, c.messages);
    // The result has to agree with the log: true exactly when nothing was reported.
    EXPECT_EQ(valid, c.messages.isEmpty());
  }

  TargetFixture target;
  TTestEntity* entity = target.root.New<TTestEntity>(QStringLiteral("ORDERS"));
  // An object's own name does not count as taken, even when it is proposed in another case.
  EXPECT_TRUE(entity->CheckName(QStringLiteral("orders"), QStringLiteral("Table name"), &target.root, 30, nullptr));
  EXPECT_TRUE(entity->CheckName(QStringLiteral("ORDERS"), QStringLiteral("Table name"), &target.root, 30, nullptr,
                                false, true));
  try {
    // This name is both too long and reserved. Without a callback the first problem raises at
    // once, so just the length is named.
    entity->CheckName(QStringLiteral("order"), QStringLiteral("View name"), nullptr, 3, nullptr);
    FAIL() << "expected the first error to raise";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), "View name \"order\" is too long. Max length is 3.");
  }
}

TEST(DatabaseObject, CheckReportsReservedWordsAndInvalidCharacters) {
  TargetFixture target;
  TTestEntity* entity = target.root.New<TTestEntity>(QStringLiteral("ORDER"));
  TMessageLog log;
  // The result is true although an error was logged, so a caller has to go by the messages to
  // learn about the name.
  EXPECT_TRUE(entity->Check(false, log.Event()));
  EXPECT_EQ(log.lines, QStringList({"Error:Name \"ORDER\" contains a reserved word."}));
  EXPECT_THROW(entity->Check(false, nullptr), EKORError);

  entity->SetName(QStringLiteral("a\"b"));
  // Emptied so that the next comparison sees the second check's messages alone.
  log.lines.clear();
  entity->Check(false, log.Event());
  EXPECT_EQ(log.lines, QStringList({"Error:Name contains invalid characters."}));

  // Without a target only quotes are invalid.
  TTestRoot bare;
  // The fixture's target would refuse this name for its semicolon; here no target is attached and
  // it passes.
  TTestEntity* loose = bare.New<TTestEntity>(QStringLiteral("ORDER;"));
  EXPECT_TRUE(loose->Check(false, nullptr));
  EXPECT_TRUE(loose->HasInvalidChars(QStringLiteral("it's")));
}

TEST(DatabaseObject, InvalidCharactersOfTheTargetAndQuotes) {
  TargetFixture target;
  // Replaces the fixture's set with a semicolon, the euro sign and a space, to cover a character
  // outside ASCII and a blank. An accented letter that is not in the set passes, while single and
  // double quotes are refused although the set does not list them.
  target.settings.invalidobjectnamechars = QString::fromUtf8(";\u20AC ");
  TTestEntity* entity = target.root.New<TTestEntity>(QStringLiteral("E"));
  const struct {
    QString name;
    bool invalid;
  } cases[] = {
      {"PLAIN", false},           {"A;B", true},   {QString::fromUtf8("PRICE\u20AC"), true},
      {QString::fromUtf8("CAF\u00C9"), false}, {"TWO WORDS", true}, {"it's", true},
      {"\"QUOTED\"", true},       {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(entity->HasInvalidChars(c.name), c.invalid);
  }
}

TEST(DatabaseObject, BracketsNamesWithTheTargetsBrackets) {
  TargetFixture target;
  TTestEntity* entity = target.root.New<TTestEntity>(QStringLiteral("Order Lines"));
  EXPECT_EQ(entity->GetBracketedName(), "[Order Lines]");
  entity->SetSchemaName(QStringLiteral("sales"));
  // Schema and name are bracketed separately with the dot between the pairs; a single pair around
  // both would make one identifier containing a dot.
  EXPECT_EQ(entity->GetBracketedName(), "[sales].[Order Lines]");
  entity->SetName(QStringLiteral("[x]"));
  EXPECT_EQ(entity->GetUnbracketedName(), "x");
}

// Repeats the bracketing and name checks with settings loaded from a target definition instead of
// set by hand, so that quoting style, reserved words and invalid characters come from the file.
TEST(DatabaseObject, ChecksAgainstALoadedTargetDefinition) {
  TestSupport::TFixtureTarget fixture;
  TKORDatabaseSettings settings;
  // The ID selects the definition, so it has to be set before LoadFromFile.
  settings.ID = QString::fromLatin1(TestSupport::TFixtureTarget::kId);
  settings.LoadFromFile();
  TTestRoot root;
  root.settings = &settings;
  TTestEntity* entity = root.New<TTestEntity>(QStringLiteral("Order \"Lines\""));

  // A name that would end the quoted identifier early stays inside it.
  EXPECT_EQ(entity->GetBracketedName(), "\"Order \"\"Lines\"\"\"");
  TMessageLog log;
  // The schema is set aside for the reserved-word check, but the message quotes the name as it was
  // proposed.
  entity->CheckName(QStringLiteral("sales.order"), QStringLiteral("Table name"), &root, 30, log.Event());
  entity->CheckName(QStringLiteral("a`b"), QStringLiteral("Table name"), &root, 30, log.Event());
  EXPECT_EQ(log.lines, QStringList({"Error:Table name \"sales.order\" contains a reserved word.",
                                    "Error:Table name \"a`b\" contains invalid characters."}));
}
