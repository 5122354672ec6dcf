/*
 * Tests a dialog that picks one name from a sorted list, with an edit above it for typing. The
 * edit and the list steer each other: typing selects the first item that starts with the text, and
 * arrow keys in either one copy the selected name into the edit. The first tests work on the form
 * directly, and the last one runs PickFromList(), which opens the form modally and returns the
 * picked name or an empty string.
 */
#include "frmPickList.h"

#include "ModalAnswer.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Unsorted and in mixed case, so that the order shown proves a sort that ignores case: a plain
// comparison would put "Gamut" before "beta".
const QStringList kNames{"beta", "Alpha", "gamma", "Gamut", "delta"};

QStringList Items(const TFormPickList& form) {
  QStringList items;
  for (int row = 0; row < form.List()->count(); ++row) items.append(form.List()->item(row)->text());
  return items;
}

TEST(PickListTest, TheSortedListStartsWithItsFirstItemPicked) {
  TFormPickList form(kNames);
  EXPECT_EQ(Items(form), (QStringList{"Alpha", "beta", "delta", "gamma", "Gamut"}));
  EXPECT_EQ(form.Edit()->text(), QStringLiteral("Alpha"));
  EXPECT_EQ(form.SelectedText(), QStringLiteral("Alpha"));
  EXPECT_TRUE(form.HelpButton()->isHidden());

  TFormPickList empty({});
  EXPECT_EQ(empty.Edit()->text(), QString());
  EXPECT_EQ(empty.SelectedText(), QString());
  QTest::keyClick(empty.Edit(), Qt::Key_Down);  // nothing to step to
  EXPECT_EQ(empty.SelectedText(), QString());
}

TEST(PickListTest, TypingSelectsTheFirstItemThatStartsWithTheText) {
  struct Case {
    const char* typed;
    const char* selected;
  };
  // "GAM" fits both "gamma" and "Gamut", and the first in sorted order wins. "alphas" is longer
  // than "Alpha", so nothing starts with it and the selection is cleared. An empty text fits every
  // item, hence "Alpha".
  const Case cases[] = {{"GAM", "gamma"}, {"gamu", "Gamut"}, {"d", "delta"}, {"", "Alpha"}, {"x", ""}, {"alphas", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TFormPickList form(kNames);
    // The edit opens with "Alpha" in it, which would otherwise mix with the typed text.
    form.Edit()->clear();
    QTest::keyClicks(form.Edit(), QLatin1String(c.typed));
    // An empty text sends no key, so the search is started by hand.
    if (!*c.typed) form.FindTyped();
    EXPECT_EQ(form.SelectedText(), QLatin1String(c.selected));
    // The typed text stays as typed.
    EXPECT_EQ(form.Edit()->text(), QLatin1String(c.typed));
  }
}

TEST(PickListTest, ArrowsInTheEditStepThroughTheListWithinItsEnds) {
  TFormPickList form(kNames);
  QTest::keyClick(form.Edit(), Qt::Key_Up);
  EXPECT_EQ(form.Edit()->text(), QStringLiteral("Alpha"));
  QTest::keyClick(form.Edit(), Qt::Key_Down);
  QTest::keyClick(form.Edit(), Qt::Key_Down);
  // Up on the first item stayed there, so two steps down lead over "beta" to "delta".
  EXPECT_EQ(form.Edit()->text(), QStringLiteral("delta"));
  EXPECT_EQ(form.SelectedText(), QStringLiteral("delta"));
  // Only "gamma" and "Gamut" follow "delta", so five steps run past the end and must stop on the
  // last item without wrapping.
  for (int i = 0; i < 5; ++i) QTest::keyClick(form.Edit(), Qt::Key_Down);
  EXPECT_EQ(form.SelectedText(), QStringLiteral("Gamut"));

  // Nothing matched: Down starts again at the top.
  QTest::keyClicks(form.Edit(), QStringLiteral("zz"));
  EXPECT_EQ(form.SelectedText(), QString());
  QTest::keyClick(form.Edit(), Qt::Key_Down);
  EXPECT_EQ(form.SelectedText(), QStringLiteral("Alpha"));

  // A key in the list copies its selection into the edit.
  form.List()->setCurrentRow(3);
  // Row 3 is "gamma", and the key moves on to row 4.
  QTest::keyClick(form.List(), Qt::Key_Down);
  EXPECT_EQ(form.Edit()->text(), QStringLiteral("Gamut"));
}

TEST(PickListTest, PickFromListGivesThePickedItemOnOkOnly) {
  struct Case {
    const char* name;
    std::function<void(TFormPickList*)> answer;
    const char* result;
  };
  const Case cases[] = {
      {"typed, then OK", [](TFormPickList* form) {
         QTest::keyClicks(form->Edit(), QStringLiteral("gamu"));
         form->OkButton()->click();
       }, "Gamut"},
      {"no match, then OK", [](TFormPickList* form) {
         // OK without a match returns an empty string, so a caller cannot tell it from Cancel.
         QTest::keyClicks(form->Edit(), QStringLiteral("x"));
         form->OkButton()->click();
       }, ""},
      {"double click", [](TFormPickList* form) {
         QListWidget* list = form->List();
         // Row 1 of the sorted list is "beta". The rectangle is in viewport coordinates, and item
         // views take their mouse events there, so the click is sent to the viewport and not to
         // the list.
         const QRect rect = list->visualItemRect(list->item(1));
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
       }, "beta"},
      {"Cancel", [](TFormPickList* form) { form->CancelButton()->click(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString title;
    // Must be in place before PickFromList(), which does not return until the dialog is closed. A
    // modal widget of another type is declined with false.
    TModalAnswer answer([&](QWidget* modal) {
      auto* form = qobject_cast<TFormPickList*>(modal);
      if (!form) return false;
      title = form->windowTitle();
      // Removes the preselected "Alpha", so that an answer types into an empty edit.
      form->Edit()->clear();
      c.answer(form);
      return true;
    });
    EXPECT_EQ(PickFromList(kNames, QStringLiteral("Select a Diagram")), QLatin1String(c.result));
    // Also proves that the answer ran on the form, which an empty result alone would not show.
    EXPECT_EQ(title, QStringLiteral("Select a Diagram"));
  }
}

}  // namespace
