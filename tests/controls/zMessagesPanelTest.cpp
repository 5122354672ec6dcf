/*
 * Tests a message list whose rows can lead back to the dictionary object they speak of, together
 * with the delegate that paints those rows. A message keeps its finished text and a reference that
 * is looked up in a given dictionary only when asked for, so an object may be freed without the
 * panel being told. Row numbers connect the list model, the stored messages and the objects, and
 * they have to stay in step when rows are removed. The fixture builds one entity with two
 * attributes as targets for the messages.
 */
#include "zMessagesBox.h"
#include "zMessagesPanel.h"

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zPackages.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

class MessagesPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_customer = m_dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    m_customer->SetName("CUSTOMER");
    m_id = m_customer->AddChild<TKORAttribute>();
    m_id->SetName("ID");
    m_name = m_customer->AddChild<TKORAttribute>();
    m_name->SetName("NAME");
    m_panel.resize(400, 200);
  }

  // Reads the rows through the model, so the tests compare what the list displays and not the
  // stored message fields.
  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < m_panel.Count(); ++i) rows << m_panel.Messages()->index(i).data().toString();
    return rows;
  }

  TKORDataDictionary m_dictionary;
  TKOREntity* m_customer = nullptr;
  TKORAttribute* m_id = nullptr;
  TKORAttribute* m_name = nullptr;
  TKORMessagesPanel m_panel;
};

// AddMessage returns the index of the new row. Without an object the name part is left out of the
// text, and the lookup for that row gives null.
TEST_F(MessagesPanelTest, RowTextsWithAndWithoutObject) {
  QSignalSpy added(&m_panel, &TKORMessagesPanel::Added);
  EXPECT_EQ(m_panel.AddMessage(MessageKind::Error, m_id, "no data type"), 0);
  EXPECT_EQ(m_panel.AddMessage(MessageKind::Info, nullptr, "Model checked."), 1);
  EXPECT_EQ(m_panel.AddMessage(MessageKind::Warning, m_customer, "no key"), 2);
  EXPECT_EQ(Rows(), (QStringList{"[Error]      " + m_id->GetFullName() + "     : no data type",
                                 "[Info]     : Model checked.", "[Warning]      CUSTOMER     : no key"}));
  EXPECT_EQ(added.count(), 3);
  EXPECT_EQ(m_panel.MessageObject(0, &m_dictionary), m_id);
  EXPECT_EQ(m_panel.MessageObject(1, &m_dictionary), nullptr);
  EXPECT_EQ(m_panel.MessageObject(2, &m_dictionary), m_customer);
  EXPECT_EQ(m_panel.Message(0).Kind, MessageKind::Error);
  EXPECT_EQ(m_panel.Message(0).Text, "no data type");
}

TEST_F(MessagesPanelTest, PackageItemsLeadNowhere) {
  // A package item is treated like no object at all: its name does not appear in the row and the
  // stored reference stays empty.
  TKORPackage* package = m_dictionary.Packages().AddPackage("Audit");
  TKORPackageItem* item = package->AddItem();
  item->SetName("CHANGED_BY");
  m_panel.AddMessage(MessageKind::Hint, item, "unused");
  EXPECT_EQ(Rows(), QStringList{"[Hint]     : unused"});
  EXPECT_TRUE(m_panel.Message(0).Obj.IsEmpty());
}

TEST_F(MessagesPanelTest, FreedAndForgottenObjectsLeadNowhere) {
  m_panel.AddMessage(MessageKind::Error, m_name, "too long");
  m_panel.AddMessage(MessageKind::Error, m_id, "no type");
  m_panel.AddMessage(MessageKind::Error, m_customer, "no key");
  // Freed without any call to the panel, as the entity dialog's Cancel does.
  m_customer->Attributes().DeleteByID(m_name->ID());
  EXPECT_EQ(m_panel.MessageObject(0, &m_dictionary), nullptr);
  EXPECT_EQ(m_panel.MessageObject(1, &m_dictionary), m_id);

  // Here the attribute is still in the dictionary. Forgetting it cuts the link from its rows only,
  // which is why its full name can still be read two lines on.
  m_panel.ForgetObject(m_id);
  EXPECT_EQ(m_panel.MessageObject(1, &m_dictionary), nullptr);
  EXPECT_TRUE(Rows().at(1).contains(m_id->GetFullName())) << "the row keeps its text";
  EXPECT_EQ(m_panel.MessageObject(2, &m_dictionary), m_customer);

  TKORDataDictionary other;
  // The dictionary is passed with each lookup, so the same message resolves in its own dictionary
  // and not in another one. The link itself is unharmed until ForgetDictionary drops it.
  EXPECT_EQ(m_panel.MessageObject(2, &other), nullptr) << "another dictionary holds no object of the message";
  m_panel.ForgetDictionary(&m_dictionary);
  EXPECT_EQ(m_panel.MessageObject(2, &m_dictionary), nullptr);
}

TEST_F(MessagesPanelTest, RemoveKindKeepsOrderAndPairing) {
  const MessageKind kinds[] = {MessageKind::Error, MessageKind::Hint, MessageKind::Error, MessageKind::Warning,
                               MessageKind::Hint};
  int n = 0;
  for (MessageKind kind : kinds) {
    // Even numbers belong to ID and odd ones to NAME. Removing the hints 1 and 4 leaves 0 (ID), 2
    // (ID) and 3 (NAME), so the former row 3 is now row 2 and must still lead to NAME.
    m_panel.AddMessage(kind, n % 2 == 0 ? m_id : m_name, QString::number(n));
    ++n;
  }
  m_panel.RemoveKind(MessageKind::Hint);
  ASSERT_EQ(m_panel.Count(), 3);
  const QStringList texts{"0", "2", "3"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m_panel.Message(i).Text, texts.at(i));
    EXPECT_TRUE(Rows().at(i).endsWith(": " + texts.at(i)));
  }
  m_panel.ForgetObject(m_id);
  EXPECT_EQ(m_panel.MessageObject(0, &m_dictionary), nullptr);
  EXPECT_EQ(m_panel.MessageObject(2, &m_dictionary), m_name) << "the index follows the removal";
  m_panel.Clear();
  EXPECT_EQ(m_panel.Count(), 0);
}

TEST_F(MessagesPanelTest, ShowFirstNewMessageSelectsTheBatchStart) {
  m_panel.ShowFirstNewMessage();
  EXPECT_EQ(m_panel.GetItemIndex(), -1) << "nothing on an empty list";
  for (int i = 0; i < 50; ++i) m_panel.AddMessage(MessageKind::Info, nullptr, QString::number(i));
  // The mark is set at 50, one past the last row 49. With nothing added since, that row does not
  // exist and the selection falls back to 0.
  m_panel.MarkNextMessage();
  m_panel.ShowFirstNewMessage();
  EXPECT_EQ(m_panel.GetItemIndex(), 0) << "a mark without new messages shows row 0";
  m_panel.MarkNextMessage();
  m_panel.AddMessage(MessageKind::Error, m_id, "first of the batch");
  for (int i = 0; i < 100; ++i) m_panel.AddMessage(MessageKind::Error, m_id, "more");
  m_panel.show();
  m_panel.ShowFirstNewMessage();
  // A second call must give the same result, as showing the batch does not use up the mark.
  m_panel.ShowFirstNewMessage();
  EXPECT_EQ(m_panel.FirstNewIndex(), 50);
  EXPECT_EQ(m_panel.GetItemIndex(), 50);
  // The view scrolls once its rows are laid out, from the event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return m_panel.ListBox()->indexAt(QPoint(30, 2)).row() == 50; }, 30000))
      << "not scrolled to the top: row " << m_panel.ListBox()->indexAt(QPoint(30, 2)).row();

  QSignalSpy doubleClicked(&m_panel, &TKORMessagesPanel::MessageDoubleClicked);
  // The rectangle depends on the scroll position, so it is taken only after the wait above has
  // seen row 50 at the top.
  const QRect row = m_panel.ListBox()->visualRect(m_panel.Messages()->index(51));
  QTest::mouseClick(m_panel.ListBox()->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(m_panel.ListBox()->viewport(), Qt::LeftButton, {}, row.center());
  ASSERT_EQ(doubleClicked.count(), 1);
  EXPECT_EQ(doubleClicked.at(0).at(0).toInt(), 51);
}

TEST_F(MessagesPanelTest, SelectedRowShowsTheTriangle) {
  m_panel.AddMessage(MessageKind::Error, m_id, "x");
  TKORMessageDelegate delegate;
  QStyleOptionViewItem option;
  option.initFrom(m_panel.ListBox());
  option.rect = QRect(0, 0, 200, TKORMessageDelegate::RowHeight);
  // The triangle is drawn only for a selected row, and initFrom does not set this state from the
  // list widget.
  option.state |= QStyle::State_Selected;
  EXPECT_EQ(delegate.sizeHint(option, m_panel.Messages()->index(0)).height(), 16);
  QImage image(200, 16, QImage::Format_RGB32);
  // Black marks pixels the delegate has not painted, so a gap shows up as neither the base nor the
  // highlight colour in the checks below.
  image.fill(Qt::black);
  QPainter painter(&image);
  delegate.paint(&painter, option, m_panel.Messages()->index(0));
  // The painter must be finished before the image's pixels are read.
  painter.end();
  const QColor highlight = option.palette.color(QPalette::Highlight);
  const QColor base = option.palette.color(QPalette::Base);
  // Each column i is 14 - 2 * i pixels high and starts at y = 1 + i, which makes a triangle
  // pointing right and centred in the 16 pixel row. Column 0 covers y = 1 to 14, and column 6
  // covers only y = 7 and 8.
  const int heights[] = {14, 12, 10, 8, 6, 4, 2};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
      if (image.pixelColor(3 + i, y) == highlight) ++drawn;
    EXPECT_EQ(drawn, heights[i]);
    EXPECT_EQ(image.pixelColor(3 + i, 1 + i), highlight);
  }
  for (int y = 0; y < 16; ++y) EXPECT_EQ(image.pixelColor(10, y), base) << "no eighth line";
  EXPECT_EQ(image.pixelColor(1, 8), base) << "the margin keeps the list's colour";
  // x = 23 is the last pixel before the text area and x = 24 the first inside it, so this pair
  // fixes where the highlight begins.
  EXPECT_EQ(image.pixelColor(23, 8), base);
  EXPECT_EQ(image.pixelColor(24, 8), highlight);
  EXPECT_EQ(image.pixelColor(199, 15), highlight) << "the highlight starts at the text";
}

}  // namespace
