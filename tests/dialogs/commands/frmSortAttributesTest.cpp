/*
 * Checks the dialog that orders three attribute groups and keeps the order in the options as a
 * string of letters. The constructor reads the stored string, the move calls change the list
 * alone, and accept writes the letters back. The option is global, so the fixture restores it
 * after each test.
 */
#include "frmSortAttributes.h"

#include "zOptions.h"

#include <gtest/gtest.h>

namespace {

class SortAttributesTest : public ::testing::Test {
protected:
  void TearDown() override { Options().sortAttributes = m_saved; }

private:
  // Read while the fixture is being constructed, before a test body can change the option.
  QString m_saved = Options().sortAttributes;
};

TEST_F(SortAttributesTest, TheStoredOrderComesFirstThenWhatItLeftOut) {
  struct Case {
    const char* stored;
    QStringList items;
  };
  // Missing groups follow in the default order P, U, R. In "XRPU" the X is unknown and the U is
  // the fourth letter, so R and P are taken and Unique is added last.
  const Case cases[] = {
      {"UR", {"Unique", "Required", "Primary Key"}},
      {"PRU", {"Primary Key", "Required", "Unique"}},
      {"", {"Primary Key", "Unique", "Required"}},
      // Letters beyond the third, unknown letters and repeats add nothing.
      {"XRPU", {"Required", "Primary Key", "Unique"}},
      {"UUP", {"Unique", "Primary Key", "Required"}},
      {"pru", {"Primary Key", "Unique", "Required"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Options().sortAttributes = QLatin1String(c.stored);
    TFormSortAttributes dialog;
    EXPECT_EQ(dialog.Items(), c.items);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sort attributes"));
  }
}

TEST_F(SortAttributesTest, MovesKeepTheItemSelectedAndSortStoresTheLetters) {
  Options().sortAttributes = QStringLiteral("UR");
  TFormSortAttributes dialog;
  dialog.MoveUp();  // the first item stays first
  EXPECT_EQ(dialog.Items(), (QStringList{"Unique", "Required", "Primary Key"}));
  // From U, R, P the selected Unique moves to R, U, P and then to R, P, U, where the third call
  // finds it at the end.
  dialog.MoveDown();
  dialog.MoveDown();
  dialog.MoveDown();  // the last item stays last
  EXPECT_EQ(dialog.Items(), (QStringList{"Required", "Primary Key", "Unique"}));
  dialog.MoveUp();
  EXPECT_EQ(dialog.Items(), (QStringList{"Required", "Unique", "Primary Key"}));
  EXPECT_EQ(Options().sortAttributes, QStringLiteral("UR"));
  dialog.accept();
  EXPECT_EQ(Options().sortAttributes, QStringLiteral("RUP"));
}

TEST_F(SortAttributesTest, AStoredOrderOfUniqueAndRequiredIsSavedWithThePrimaryKeyLast) {
  Options().sortAttributes = QStringLiteral("UR");
  TFormSortAttributes dialog;
  dialog.accept();
  EXPECT_EQ(Options().sortAttributes, QStringLiteral("URP"));
}

}  // namespace
