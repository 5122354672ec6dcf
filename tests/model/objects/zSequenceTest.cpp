/*
 * Checks how a sequence object keeps its numbers and texts, which properties a target database
 * lets a user edit, and what ties a sequence to the columns that draw from it. The tests share a
 * fixture holding a model with one sequence, GEN_ORDER, and link columns to it by ID alone.
 * Feature switches and settings on the root decide what is hidden, dropped by the model check or
 * blocked from deletion, so a test has to set them before it asks. Setters and checks report
 * errors by exception or through a message event, and the tests compare the exact wording.
 */
#include "zSequence.h"

#include "zExceptions.h"
#include "zSchemaFixture.h"
#include "zTrigger.h"

#include <gtest/gtest.h>

using namespace SchemaFixture;

namespace {

// Members are initialised in the order they are declared, so model must stay ahead of root, and
// root ahead of sequence. The test framework builds a new fixture for each test, which keeps
// changed settings and links from leaking into the next one.
class SequenceTest : public ::testing::Test {
protected:
  TModel model;
  TRoot& root = model.root;
  TKORSequence* sequence = root.New<TKORSequence>(QStringLiteral("GEN_ORDER"));

  // A numeric column of a new table drawing from the sequence.
  TKORAttribute* Draw(const QString& table, const QString& column) {
    // Each call adds a table of its own, so two calls with different table names give two separate
    // users of the sequence. The link is stored as the sequence's ID, not as a pointer.
    TKOREntity* entity = root.New<TKOREntity>(table);
    TKORAttribute* attribute = root.AddColumn(*entity, column, QStringLiteral("INTEGER"));
    attribute->SetSequenceID(sequence->ID());
    return attribute;
  }
};

TEST_F(SequenceTest, NewSequence) {
  EXPECT_EQ(sequence->ObjectType(), KORObjectType::Sequence);
  EXPECT_EQ(sequence->Increment(), 1);
  EXPECT_EQ(sequence->Seed(), 0);
  for (const QString& text : {sequence->Max(), sequence->Min(), sequence->Cycle(), sequence->Cache(),
                              sequence->CacheCode(), sequence->Order()})
    EXPECT_TRUE(text.isEmpty());
  EXPECT_TRUE(IsObjectClassRegistered(KORObjectType::Sequence));
}

TEST_F(SequenceTest, PropertiesAndStatesOnTargetsWithAndWithoutFeatures) {
  struct Case {
    const char* property;
    const char* value;
    PropertyState withFeatures;
    PropertyState withoutFeatures;
  };
  // The lower-case "seed" shows that property names are matched without regard to case, as Seed()
  // must read 100 afterwards. The Max value has twenty digits, more than a 64-bit integer can
  // hold, so it survives only because the limits are kept as text.
  const Case cases[] = {
      {"Increment", "-5", PropertyState::Editable, PropertyState::Hidden},
      {"seed", "100", PropertyState::Editable, PropertyState::Editable},
      {"Max", "99999999999999999999", PropertyState::Editable, PropertyState::Hidden},
      {"Min", "-1", PropertyState::Editable, PropertyState::Hidden},
      {"Cycle", "CYCLE", PropertyState::Editable, PropertyState::Hidden},
      {"Cache", "20", PropertyState::Editable, PropertyState::Hidden},
      {"CacheCode", "NOCACHE", PropertyState::Editable, PropertyState::Hidden},
      {"Order", "ORDER", PropertyState::Editable, PropertyState::Hidden},
      {"Description", "\u00c9ch\u00e9ance \u20ac", PropertyState::Editable, PropertyState::Editable},
  };
  root.SwitchEverythingOn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    const QString property = QLatin1String(c.property);
    sequence->SetPropertyValue(property, QString::fromUtf8(c.value));
    EXPECT_EQ(sequence->GetPropertyValue(property), QString::fromUtf8(c.value));
    EXPECT_EQ(sequence->GetPropertyState(property), c.withFeatures);
  }
  EXPECT_EQ(sequence->Increment(), -5);
  EXPECT_EQ(sequence->Seed(), 100);

  // Only the states are read again here. Seed and Description stay editable on the poorest target,
  // while the other seven properties become hidden.
  root.SwitchEverythingOff();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("without features: ") + c.property);
    EXPECT_EQ(sequence->GetPropertyState(QLatin1String(c.property)), c.withoutFeatures);
  }
  // The fixture file itself has cycle codes but no cache and no order codes.
  TModel fileTarget;
  TKORSequence* plain = fileTarget.root.New<TKORSequence>(QStringLiteral("S"));
  EXPECT_EQ(plain->GetPropertyState(QStringLiteral("Cycle")), PropertyState::Editable);
  EXPECT_EQ(plain->GetPropertyState(QStringLiteral("Cache")), PropertyState::Hidden);
  EXPECT_EQ(plain->GetPropertyState(QStringLiteral("Order")), PropertyState::Hidden);
}

TEST_F(SequenceTest, IncrementAndSeedTakeIntegersOnly) {
  for (const char* property : {"Increment", "Seed"}) {
    // The last value consists of digits only but lies above 2147483647, the largest 32-bit
    // integer, and must be refused with the same message as plain text. The empty string is
    // refused too and does not count as zero.
    for (const char* bad : {"abc", "1.5", "", "99999999999"}) {
      SCOPED_TRACE(std::string(property) + " '" + bad + "'");
      try {
        sequence->SetPropertyValue(QLatin1String(property), QLatin1String(bad));
        // Reached only if the setter did not throw. The failure does not end the test, so the
        // remaining values are still tried.
        ADD_FAILURE() << "accepted";
      } catch (const EKORError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("'%1' is not a valid integer value.").arg(QLatin1String(bad)));
      }
    }
  }
  // After eight refused values both numbers still have their defaults: a refused value must leave
  // the old one in place.
  EXPECT_EQ(sequence->Increment(), 1);
  EXPECT_EQ(sequence->Seed(), 0);
  // Blanks around the digits are accepted, unlike an empty text.
  sequence->SetPropertyValue(QStringLiteral("Seed"), QStringLiteral(" 7 "));
  EXPECT_EQ(sequence->Seed(), 7);
}

TEST_F(SequenceTest, NameChecks) {
  root.New<TKORSequence>(QStringLiteral("GEN_CUSTOMER"));
  // The grid always says "Sequence name".
  try {
    // The two names differ only in case, so the uniqueness check has to ignore case. The message
    // repeats the name as it was entered, not as the other sequence spells it.
    sequence->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("gen_customer"));
    ADD_FAILURE() << "accepted";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), "Sequence name \"gen_customer\" is not unique.");
  }
  EXPECT_NO_THROW(sequence->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("GEN_ORDER2")));
  // The model check calls it by the target's word.
  sequence->SetName(QString(32, u'G'));
  TMessages messages;
  sequence->Check(false, messages.Event());
  EXPECT_EQ(messages.lines,
            QStringList{"Error:Generator name \"" + QString(32, u'G') + "\" is too long. Max length is 31."});
}

TEST_F(SequenceTest, ModelCheckDropsWhatTheTargetLacks) {
  sequence->SetCycle(QStringLiteral("CYCLE"));
  sequence->SetCache(QStringLiteral("20"));
  sequence->SetCacheCode(QStringLiteral("CACHE"));
  sequence->SetOrder(QStringLiteral("ORDER"));
  sequence->SetMax(QStringLiteral("1000"));

  // The fixture target keeps cycle codes, has no cache and no order codes.
  TMessages messages;
  sequence->Check(false, messages.Event());
  // Three texts are cleared but only two warnings appear, because Cache and CacheCode go together
  // under the one message about the cache code. Max is kept and causes no message.
  EXPECT_EQ(messages.lines, (QStringList{"Warning:Cache code not supported by target DBMS. Cache code deleted.",
                                         "Warning:Order code not supported by target DBMS. Order code deleted."}));
  EXPECT_EQ(sequence->Cycle(), "CYCLE");
  EXPECT_TRUE(sequence->Cache().isEmpty());
  EXPECT_TRUE(sequence->CacheCode().isEmpty());
  EXPECT_TRUE(sequence->Order().isEmpty());
  EXPECT_EQ(sequence->Max(), "1000");

  root.SwitchEverythingOff();
  // The collected lines pile up over several checks, so they are cleared before each new
  // comparison.
  messages.lines.clear();
  sequence->Check(false, messages.Event());
  EXPECT_EQ(messages.lines, QStringList{"Warning:Cycle code not supported by target DBMS. Cycle code deleted."});
  EXPECT_TRUE(sequence->Cycle().isEmpty());

  // Nothing left to drop: no message the second time.
  messages.lines.clear();
  sequence->Check(false, messages.Event());
  EXPECT_TRUE(messages.lines.isEmpty());
}

TEST_F(SequenceTest, DeletionIsRefusedWhileColumnsDrawFromIt) {
  TKORAttribute* orderID = Draw(QStringLiteral("ORDERS"), QStringLiteral("ID"));
  Draw(QStringLiteral("INVOICES"), QStringLiteral("ID"));
  ASSERT_EQ(orderID->GetSequenceID(), sequence->ID());
  // The count covers columns in different tables, and the refusal below quotes the same number.
  EXPECT_EQ(sequence->CountUsingAttributes(), 2);
  try {
    sequence->CanDelete();
    ADD_FAILURE() << "deletion allowed";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(),
              "Unable to delete sequence \"GEN_ORDER\" because 2 attributes are associated with this sequence.");
  }

  // A target without sequences does not generate it: nothing holds it back.
  root.settings.enablesequences = false;
  EXPECT_TRUE(sequence->CanDelete());
  root.settings.enablesequences = true;

  // A column that no longer draws from it does not count.
  orderID->SetSequenceID(-1);
  EXPECT_EQ(sequence->CountUsingAttributes(), 1);
  // The usage object is built after the link was removed, and its count has to agree with the one
  // the sequence gives.
  root.usage = std::make_unique<TKORAttributeUsage>(root);
  EXPECT_EQ(root.usage->CountUsingSequence(sequence->ID()), 1);
}

TEST_F(SequenceTest, AutonumberTriggerFindsItsSequenceOnly) {
  TKORAttribute* id = Draw(QStringLiteral("ORDERS"), QStringLiteral("ID"));
  auto* entity = dynamic_cast<TKOREntity*>(id->GetEntity());
  ASSERT_NE(entity, nullptr);
  // No trigger was added by hand: linking the column to the sequence in Draw is enough for the
  // table to have one. The count is asserted first because the next line takes the trigger at
  // index 0.
  ASSERT_EQ(entity->Triggers().Count(), 1);
  TKORTrigger* trigger = entity->GetTrigger(0);
  EXPECT_EQ(trigger->GetAutonumberAttribute(), id);
  EXPECT_EQ(trigger->GetSequence(), sequence);

  // A link that names another kind of object (a table, after a merge of two
  // models) is no sequence.
  TKOREntity* stranger = root.New<TKOREntity>(QStringLiteral("STRANGER"));
  root.DeleteObject(sequence);
  // Deleting the sequence leaves its ID stored in the column. Once the table takes over that ID,
  // the column's link resolves to the table, whereas the trigger must check the kind of object and
  // return null. The ID is read from the column because the sequence is gone by now.
  stranger->SetID(id->StoredSequenceID());
  EXPECT_EQ(id->GetSequence(), stranger);
  EXPECT_EQ(trigger->GetSequence(), nullptr);
}

TEST_F(SequenceTest, UnlinkingLeavesNoColumnWithTheDeletedSequencesID) {
  TKORAttribute* id = Draw(QStringLiteral("ORDERS"), QStringLiteral("ID"));
  TKORAttribute* other = Draw(QStringLiteral("INVOICES"), QStringLiteral("ID"));
  auto* orders = dynamic_cast<TKOREntity*>(id->GetEntity());
  ASSERT_EQ(orders->Triggers().Count(), 1);
  // On a target that does not use the links they are still held, and cleared.
  root.settings.simulateautonumber = 0;
  // The result is the number of links cleared, here one in ORDERS and one in INVOICES. The
  // repeated call further down finds none and returns 0.
  EXPECT_EQ(sequence->UnlinkAttributes(), 2);
  for (const TKORAttribute* attribute : {id, other}) EXPECT_EQ(attribute->StoredSequenceID(), -1);
  root.settings.simulateautonumber = 2;
  EXPECT_EQ(sequence->UnlinkAttributes(), 0);

  // Where a trigger reads the sequence, the trigger goes with the link.
  TKORAttribute* third = Draw(QStringLiteral("ITEMS"), QStringLiteral("ID"));
  auto* items = dynamic_cast<TKOREntity*>(third->GetEntity());
  ASSERT_EQ(items->Triggers().Count(), 1);
  // Only the ITEMS column counts, since the two earlier links are already cleared. With no column
  // left, CanDelete no longer throws.
  EXPECT_EQ(sequence->UnlinkAttributes(), 1);
  EXPECT_EQ(items->Triggers().Count(), 0);
  EXPECT_TRUE(sequence->CanDelete());
}

TEST_F(SequenceTest, ElementRoundTrip) {
  root.SwitchEverythingOn();
  sequence->SetDescription(kDescription);
  sequence->SetToDo(kToDo);
  sequence->SetIncrement(-2);
  sequence->SetSeed(1000);
  sequence->SetMax(QStringLiteral("9223372036854775807"));
  // The angle brackets must be escaped when written, or the element could not be read back.
  sequence->SetMin(QStringLiteral("<min>"));
  sequence->SetCycle(QStringLiteral("NO CYCLE"));
  sequence->SetCache(QStringLiteral("20"));
  sequence->SetCacheCode(QStringLiteral("CACHE"));
  sequence->SetOrder(QStringLiteral("ORDER"));

  QString written;
  const auto copy = RoundTrip(root, *sequence, QStringLiteral("SEQUENCE"), &written);
  // Writing the copy again must give the identical text, which also catches a difference in a
  // written field that is not compared one by one below.
  EXPECT_EQ(copy->WriteElement(QStringLiteral("SEQUENCE")), written);
  EXPECT_EQ(copy->Description(), kDescription);
  EXPECT_EQ(copy->ToDo(), kToDo);
  EXPECT_EQ(copy->Increment(), -2);
  EXPECT_EQ(copy->Seed(), 1000);
  EXPECT_EQ(copy->Max(), "9223372036854775807");
  EXPECT_EQ(copy->Min(), "<min>");
  EXPECT_EQ(copy->Cycle(), "NO CYCLE");
  EXPECT_EQ(copy->Cache(), "20");
  EXPECT_EQ(copy->CacheCode(), "CACHE");
  EXPECT_EQ(copy->Order(), "ORDER");

  // Every field is written, empty ones too, in this order.
  TKORSequence empty(&root);
  const QString content = empty.WriteContent();
  // Starting at -1 lets a tag at position 0 pass. A missing tag gives -1 from indexOf, which is
  // never greater than last, so the same comparison checks both presence and order.
  qsizetype last = -1;
  for (const char* tag : {"<INCREMENT>1<", "<SEED>0<", "<MAX></MAX>", "<MIN></MIN>", "<CACHE></CACHE>",
                          "<CACHECODE></CACHECODE>", "<CYCLE></CYCLE>", "<ORDER></ORDER>"}) {
    const qsizetype at = content.indexOf(QLatin1String(tag));
    EXPECT_GT(at, last) << tag;
    last = at;
  }
}

TEST_F(SequenceTest, ReadingMissingAndBrokenNumbers) {
  TKORSequence read(&root);
  read.ReadContent(QStringLiteral("<NAME>S1</NAME><ID>3</ID><POSNR>0</POSNR><MAX>10</MAX>"));
  // Neither number is in the text, and both read as 1. For the seed this differs from a new
  // sequence, which starts at 0, so the default for reading and the one for construction must not
  // be merged.
  EXPECT_EQ(read.Increment(), 1);
  EXPECT_EQ(read.Seed(), 1);
  EXPECT_EQ(read.Max(), "10");
  EXPECT_TRUE(read.Cycle().isEmpty());

  struct Case {
    const char* element;
    QString message;
  };
  // The message of the integer check is wrapped in one that names the element. The second case
  // shows that exponent notation is refused even where the value, 1000, would be whole.
  const Case cases[] = {
      {"<INCREMENT>x</INCREMENT>", "Error reading element \"INCREMENT\" from XML: 'x' is not a valid integer value."},
      {"<SEED>1e3</SEED>", "Error reading element \"SEED\" from XML: '1e3' is not a valid integer value."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    try {
      read.ReadContent(QStringLiteral("<NAME>S1</NAME><ID>3</ID>") + QLatin1String(c.element));
      ADD_FAILURE() << "read";
    } catch (const EKORFormatError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

TEST_F(SequenceTest, CopyAndCreateScript) {
  sequence->SetIncrement(5);
  sequence->SetSeed(10);
  sequence->SetMax(QStringLiteral("100"));
  sequence->SetMin(QStringLiteral("10"));
  sequence->SetCycle(QStringLiteral("CYCLE"));
  sequence->SetCache(QStringLiteral("4"));
  sequence->SetCacheCode(QStringLiteral("CACHE"));
  sequence->SetOrder(QStringLiteral("ORDER"));
  TKORSequence copy(&root);
  copy.AssignObject(*sequence, false);
  // Comparing the written content covers all written fields at once, so a field that is written
  // but not copied shows up here.
  EXPECT_EQ(copy.WriteContent(), sequence->WriteContent());

  EXPECT_TRUE(sequence->GetCreateScript().startsWith(QStringLiteral("CREATE SEQUENCE GEN_ORDER START WITH")));
  // With no target there is no script to give, and the result is an empty text instead of an
  // exception.
  root.withTarget = false;
  EXPECT_TRUE(sequence->GetCreateScript().isEmpty());
  EXPECT_TRUE(sequence->CanDelete());
}

}  // namespace
