/*
 * Checks the layout of the button row of TFormSimple and how a dialog keeps its place between two
 * openings. The fixture supplies a main form of known geometry and a settings key named after the
 * running test. Placement tests show a dialog, move it, close it, and then read the stored values
 * or open a second dialog with the same name. Object name and registry key together decide where
 * the values go, so they are set before the dialog is shown.
 */
#include "frmSimple.h"

#include "zGraphics.h"
#include "zRegistry.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

namespace {

// A main form to centre on, and a placement key of each test's own: tests run
// side by side in separate processes on the same settings store.
class FormSimpleTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_mainForm.setGeometry(100, 80, 800, 600);
    // The dialogs centre on this form; its fixed geometry makes the expected positions computable.
    SetMainForm(&m_mainForm);
    m_formName = QStringLiteral("Form") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an interrupted earlier run may have left under the same name.
    PlacementKey().DeleteKey();
  }
  void TearDown() override {
    PlacementKey().DeleteKey();
    // The main form is a member of the fixture and dies with it, so the pointer is withdrawn
    // first.
    SetMainForm(nullptr);
  }

  // The last part has to equal the dialog's object name, or the tests would look at a different
  // key than the dialog writes.
  TKORRegistryKey PlacementKey() const { return TKORRegistryKey(QString(RegistryRootKey) + "\\Forms\\" + m_formName); }

  // Shows the dialog as a user would, then closes it with OK.
  static void ShowAndClose(TFormSimple& form, const std::function<void()>& whileShown = {}) {
    form.show();
    // Runs after show(), because showing places the dialog and would override an earlier move.
    if (whileShown) whileShown();
    form.OkButton()->click();
    EXPECT_FALSE(form.isVisible());
  }

  QWidget m_mainForm;
  QString m_formName;
};

class TFormExample : public TFormSimple {
public:
  TFormExample(const QString& name, bool sizeable) {
    setObjectName(name);
    SetRegistryKey(RegistryRootKey);
    SetSizeable(sizeable);
  }
};

}  // namespace

TEST_F(FormSimpleTest, ButtonsSitAtTheRightEdge) {
  TFormSimple form;
  auto* option = new QCheckBox("Show again", form.ButtonPanel());
  form.AddButtonPanelWidget(option);
  form.show();
  const int right = form.ButtonPanel()->width() - 8;
  const QRect ok = form.OkButton()->geometry();
  const QRect cancel = form.CancelButton()->geometry();
  const QRect help = form.HelpButton()->geometry();
  EXPECT_EQ(help.right() + 1, right);
  // QRect::right() is the last column inside, so 1 is added to get the edge; the gap between
  // buttons is 5.
  EXPECT_EQ(cancel.right() + 1 + 5, help.left());
  EXPECT_EQ(ok.right() + 1 + 5, cancel.left());
  EXPECT_EQ(ok.size(), QSize(75, 25));
  // Integer arithmetic: 20 - 12 - 2 = 6.
  EXPECT_EQ(ok.top(), 41 / 2 - 25 / 2 - 2);
  EXPECT_EQ(option->geometry().left(), 8);  // other controls keep to the left

  form.HelpButton()->hide();
  // Laying out again closes the gap of the hidden button, so Cancel moves to the right edge.
  form.PlaceButtons();
  EXPECT_EQ(form.CancelButton()->geometry().right() + 1, right);
  EXPECT_EQ(form.OkButton()->geometry().right() + 1 + 5, form.CancelButton()->geometry().left());

  EXPECT_TRUE(form.OkButton()->isDefault());
  form.CancelButton()->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(FormSimpleTest, SizeableDialogReopensWhereAndAsItWas) {
  {
    TFormExample form(m_formName, true);
    // The inner block destroys this dialog before the second one opens, so the place can only come
    // from the store.
    ShowAndClose(form, [&] {
      form.resize(520, 410);
      form.move(130, 95);
    });
  }
  TFormExample again(m_formName, true);
  again.show();
  EXPECT_EQ(again.pos(), QPoint(130, 95));
  EXPECT_EQ(again.size(), QSize(520, 410));
  again.close();

  const TKORRegistryKey key = PlacementKey();
  EXPECT_EQ(key.ReadInteger("Left", -1), 130);
  EXPECT_EQ(key.ReadInteger("Width", -1), 520);
}

TEST_F(FormSimpleTest, FixedDialogKeepsOnlyItsPosition) {
  {
    TFormExample form(m_formName, false);
    ShowAndClose(form, [&] { form.move(140, 120); });
  }
  const TKORRegistryKey key = PlacementKey();
  EXPECT_EQ(key.ReadInteger("Top", -1), 120);
  EXPECT_FALSE(key.ValueExists("Width"));

  // Plants a width that a fixed dialog must ignore: it opens 429 wide, not 900.
  PlacementKey().WriteInteger("Width", 900);
  TFormExample again(m_formName, false);
  again.show();
  EXPECT_EQ(again.pos(), QPoint(140, 120));
  EXPECT_EQ(again.width(), 429);
}

TEST_F(FormSimpleTest, NothingStoredOpensCentredOnTheMainForm) {
  struct Case {
    const char* name;
    int left, top;
  };
  // Left and Top both 0 mean "never placed"; a place far off every screen is
  // as good as none.
  const Case cases[] = {{"nothing stored", 0, 0}, {"off the screens", -30000, 40000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORRegistryKey key = PlacementKey();
    key.WriteInteger("Left", c.left);
    key.WriteInteger("Top", c.top);
    // Written out before the dialog reads the values through a key object of its own.
    key.Flush();
    TFormExample form(m_formName, false);
    form.show();
    // With a width of 429 the left side is 100 + 371 / 2 = 285.
    EXPECT_EQ(form.pos(), QPoint(100 + (800 - form.width()) / 2, 80 + (600 - form.height()) / 2));
    form.close();
  }
}

TEST_F(FormSimpleTest, WithoutKeyNothingIsKept) {
  TFormSimple form;
  // The name is set but no registry key, so the missing key alone keeps the place from being
  // stored.
  form.setObjectName(m_formName);
  ShowAndClose(form, [&] { form.move(150, 150); });
  EXPECT_FALSE(PlacementKey().Exists());
}
