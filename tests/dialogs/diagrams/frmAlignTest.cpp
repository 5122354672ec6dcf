/*
 * Runs AlignSelection on two selected entity symbols while a prepared answer fills in the modal
 * dialog. The first round keeps choice 0 in both groups and expects both positions unchanged. The
 * second picks choice 1 in both and expects the symbols to share left and top.
 */
#include "frmAlign.h"

#include "ModalAnswer.h"
#include "diagramsfixture.h"
#include "zRadioGroup.h"

namespace {

using AlignTest = DiagramsTest;

// Answers the align dialog with the two choices and OK; checks that it opened
// on "No Change" twice.
TModalAnswer AnswerAlign(int horizontal, int vertical, int* openedWith) {
  // The lambda copies the pointer, so the int behind it must outlive the answer. Both indexes are
  // packed before either group changes: 0 means both stood at item 0, while 1 and 2 would give 12.
  return TModalAnswer([=](QWidget* modal) {
    auto* dialog = qobject_cast<TFormAlign*>(modal);
    if (!dialog) return false;
    *openedWith = dialog->GetHorizontal() * 10 + dialog->GetVertical();
    dialog->HorizontalGroup()->SetItemIndex(horizontal);
    dialog->VerticalGroup()->SetItemIndex(vertical);
    dialog->accept();
    return true;
  });
}

TEST_F(AlignTest, TheDialogOpensOnNoChangeAndAlignsTheSelectionAsChosen) {
  TCVControl* a = SymbolOn(main, AddEntity(QStringLiteral("A"), 40, 100));
  TCVControl* b = SymbolOn(main, AddEntity(QStringLiteral("B"), 300, 20));
  PanelOf(main).SelectControl(a);
  PanelOf(main).Selection().Add(b);
  // Differs from the expected 0, so the check below fails if the lambda never reached the dialog.
  int openedWith = -1;
  {
    const TModalAnswer answer = AnswerAlign(0, 0, &openedWith);
    AlignSelection();
    EXPECT_EQ(answer.Count(), 1);
  }
  EXPECT_EQ(openedWith, 0);
  EXPECT_EQ(QPoint(a->Left(), a->Top()), QPoint(40, 100));
  EXPECT_EQ(QPoint(b->Left(), b->Top()), QPoint(300, 20));
  {
    const TModalAnswer answer = AnswerAlign(1, 1, &openedWith);
    AlignSelection();
  }
  // The dialog does not remember the last choice.
  EXPECT_EQ(openedWith, 0);
  EXPECT_EQ(a->Left(), b->Left());
  EXPECT_EQ(a->Top(), b->Top());
  EXPECT_EQ(TFormAlign().windowTitle(), QStringLiteral("Align"));
}

}  // namespace
