/*
 * Tests a pair of lists between which items are moved, and the selector built on it that splits an
 * entity's attributes into chosen and available ones. The plain box moves items with their data,
 * while the selector fills both lists from the entity and an ID list when Refresh() is called.
 * With live update on, a move also edits the ID list; without it the owner reads the result from
 * ChosenIDs(). Items moved together arrive last first, which runs through the expected orders
 * here.
 */
#include "zAttributesSelector.h"

#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zDataDictionary.h"
#include "zEntity.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using TestSupport::TFixtureTarget;

namespace {

// Selects exactly the rows of the list.
void Select(QListWidget* list, std::initializer_list<int> rows) {
  // The rows count in the list as it is now. Each move shifts them, so a test has to work them out
  // anew before the next call.
  list->clearSelection();
  for (const int row : rows) list->item(row)->setSelected(true);
}

TEST(DualListBoxTest, ItemsMovedTogetherArriveLastFirstWithTheirData) {
  TKORDualListBox box;
  box.SetAvailableCaption(QStringLiteral("Available tables:"));
  box.SetChosenCaption(QStringLiteral("Tables to import:"));
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    auto* item = new QListWidgetItem(QLatin1String(name));
    // The data stands for what an owner attaches to an item, and the test follows it to see that a
    // move keeps it.
    item->setData(Qt::UserRole, QString(QLatin1String("id-") + QLatin1String(name)));
    box.AvailableList()->addItem(item);
  }
  box.show();
  EXPECT_FALSE(box.ToChosenButton()->icon().isNull());
  EXPECT_FALSE(box.ToAvailableButton()->icon().isNull());

  Select(box.AvailableList(), {1, 3, 4});
  QTest::mouseClick(box.ToChosenButton(), Qt::LeftButton);
  // Rows 1, 3 and 4 are B, D and E. They arrive as E, D, B, so row 2 of the chosen list is B with
  // its own data.
  EXPECT_EQ(box.AvailableItems(), (QStringList{"A", "C"}));
  EXPECT_EQ(box.ChosenItems(), (QStringList{"E", "D", "B"}));
  EXPECT_EQ(box.ChosenList()->item(2)->data(Qt::UserRole).toString(), QStringLiteral("id-B"));

  // Back again: appended to the available list, again last first.
  Select(box.ChosenList(), {0, 2});
  QTest::mouseClick(box.ToAvailableButton(), Qt::LeftButton);
  // Rows 0 and 2 of E, D, B are E and B. Last first they are appended as B, E behind A and C, not
  // put back in their old places.
  EXPECT_EQ(box.AvailableItems(), (QStringList{"A", "C", "B", "E"}));
  EXPECT_EQ(box.ChosenItems(), (QStringList{"D"}));

  // Nothing selected: nothing moves.
  box.AvailableList()->clearSelection();
  box.MoveSelectedToChosen();
  EXPECT_EQ(box.ChosenItems(), (QStringList{"D"}));

  // The labels are told apart by their order among the children of the box, so a label created
  // before them would break this check.
  const QStringList captions{box.findChildren<QLabel*>()[0]->text(), box.findChildren<QLabel*>()[1]->text()};
  EXPECT_EQ(captions, (QStringList{"Available tables:", "Tables to import:"}));
}

TEST(DualListBoxTest, AMoveMeasuresTheScrollWidthOfBothLists) {
  TKORDualListBox box;
  box.resize(300, 200);
  // The box is 300 pixels wide, so a row of 200 wide letters cannot fit and the list has to
  // scroll.
  box.AvailableList()->addItems({"A", QString(200, u'W')});
  box.show();
  // Lets the pending show and layout events run, as the scroll range is not settled before them.
  QCoreApplication::processEvents();
  // Measured on show, though the first row is short.
  EXPECT_GT(box.AvailableList()->horizontalScrollBar()->maximum(), 0);

  // Filled after the show without a measure: the move measures.
  box.AvailableList()->addItem(QString(400, u'W'));
  // Row 2 is the row of 400 letters just added, the widest of all.
  Select(box.AvailableList(), {2});
  box.MoveSelectedToChosen();
  QCoreApplication::processEvents();
  const int chosenScroll = box.ChosenList()->horizontalScrollBar()->maximum();
  // The available list is left with 200 letters at most, yet its range must match that of the list
  // that received the 400. The width is thus common to both lists and does not shrink to what
  // stays behind.
  EXPECT_GT(chosenScroll, box.AvailableList()->horizontalScrollBar()->maximum() / 2);
  // (a pixel apart at most: the style lays a row's text out on its own)
  EXPECT_NEAR(box.AvailableList()->horizontalScrollBar()->maximum(), chosenScroll, 2);
}

// An entity whose attribute names hold brackets and differ only in case, as
// an index's columns might.
class AttributesSelectorTest : public ::testing::Test {
protected:
  // Connects the selector without calling Refresh(), so each test can first set up the ID list and
  // the mode it needs. The attributes are created in table order, and the tests refer to them by
  // that index: 0 is "ID", 3 is "Note".
  void SetUp() override {
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("Orders"));
    for (const char* name : {"ID", "Code [old]", "Amount", "Note"}) attributes.append(entity->AddNamedAttribute(QLatin1String(name)));
    ids.SetOwnerEntity(entity);
    selector.SetEntity(entity);
    selector.SetAttributeIDs(&ids);
  }

  int ID(int index) const { return attributes[index]->ID(); }
  // The ID list stores its IDs as decimal text, so the expected lists are built the same way, in
  // the order of the indexes given.
  QStringList IDTexts(std::initializer_list<int> indexes) const {
    QStringList texts;
    for (const int index : indexes) texts.append(QString::number(ID(index)));
    return texts;
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // selector goes before the ID list and the dictionary it works on, and the target goes last.
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  TKOREntity* entity = nullptr;
  QList<TKORAttribute*> attributes;
  TKORAttributeIDs ids;
  TKORAttributesSelector selector;
};

TEST_F(AttributesSelectorTest, RefreshShowsTheListInItsOrderAndTheOthersInTableOrder) {
  // Deliberately not in table order, so that the chosen list is seen to follow the ID list. The
  // unknown ID added next gets no item.
  ids.SetIDs(IDTexts({3, 1}));
  ids.append(QStringLiteral("99999"));  // a column deleted meanwhile
  selector.Refresh();
  EXPECT_EQ(selector.ChosenItems(), (QStringList{"Note", "Code [old]"}));
  EXPECT_EQ(selector.ChosenIDs(), (QList<int>{ID(3), ID(1)}));
  EXPECT_EQ(selector.AvailableItems(), (QStringList{"ID", "Amount"}));

  // Without an ID list nothing counts as chosen, and all attributes are available in table order.
  selector.SetAttributeIDs(nullptr);
  selector.Refresh();
  EXPECT_EQ(selector.AvailableItems(), (QStringList{"ID", "Code [old]", "Amount", "Note"}));
  EXPECT_TRUE(selector.ChosenItems().isEmpty());

  selector.SetEntity(nullptr);
  selector.Refresh();
  EXPECT_TRUE(selector.AvailableItems().isEmpty());
}

TEST_F(AttributesSelectorTest, ALiveSelectorEditsTheIDListAtOnce) {
  selector.SetLiveUpdate(true);
  selector.Refresh();
  Select(selector.AvailableList(), {1, 3});  // "Code [old]", "Note"
  selector.MoveSelectedToChosen();
  // Rows 1 and 3 arrive last first, and the ID list takes over that order: attribute 3, then 1.
  EXPECT_EQ(ids, IDTexts({3, 1}));
  EXPECT_EQ(selector.ChosenItems(), (QStringList{"Note", "Code [old]"}));

  Select(selector.ChosenList(), {0});
  selector.MoveSelectedToAvailable();
  EXPECT_EQ(ids, IDTexts({1}));

  // Two columns now named alike: the item moved stands for its own.
  attributes[1]->SetName(QStringLiteral("Amount"));
  // "Note" came back at the end, so the available rows are "ID", "Amount", "Note", and row 1 is
  // attribute 2. Looking it up by name would find the renamed attribute 1 first; the expected list
  // 1, 2 shows that the item keeps its own attribute.
  Select(selector.AvailableList(), {1});  // "Amount", the one that always was
  selector.MoveSelectedToChosen();
  EXPECT_EQ(ids, IDTexts({1, 2}));
}

TEST_F(AttributesSelectorTest, WithoutLiveUpdateTheListIsLeftToTheOwner) {
  ids.SetIDs(IDTexts({0}));
  selector.Refresh();
  // Attribute 0 is chosen already, so the available rows are "Code [old]", "Amount" and "Note".
  Select(selector.AvailableList(), {2});  // "Note"
  selector.MoveSelectedToChosen();
  EXPECT_EQ(ids, IDTexts({0}));
  // The move shows in the selector only. The owner takes the new order from ChosenIDs() and writes
  // it to the list itself.
  EXPECT_EQ(selector.ChosenIDs(), (QList<int>{ID(0), ID(3)}));
}

}  // namespace
