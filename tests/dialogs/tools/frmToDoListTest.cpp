/*
 * Drives the to-do list dialog and the text export against a small model held in memory. The
 * fixture builds that model afresh for each test; a test then opens the dialog on it, clicks its
 * buttons and compares the grid, the objects' own texts or the file written. A click that opens a
 * modal window does not return until the window is closed, so whatever answers the window has to
 * exist before the click. Messages from the dialog's error boxes arrive through the guard handler
 * in one list, which the tests check at the end.
 */
#include "frmToDoList.h"
#include "zToDoList.h"

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "fixturetarget.h"
#include "frmEditor.h"
#include "zCodeMemo.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zGuarded.h"
#include "zIndex.h"
#include "zTrigger.h"
#include "zXMLGrid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>


using TestSupport::TFixtureTarget;

namespace {

// A model with to-do texts on an entity, its attribute, index and trigger, a
// domain, and objects whose texts are blank or belong to a constraint, which
// the list leaves out.
class ToDoListTest : public ::testing::Test {
protected:
  void SetUp() override {
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    customer = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("CUSTOMER"));
    customer->SetToDo(QStringLiteral("Split the address"));
    id = customer->AddNamedAttribute(QStringLiteral("ID"));
    // White space around a line break still counts as blank, so CUSTOMER.ID gets no row although
    // its text is not empty.
    id->SetToDo(QStringLiteral("  \r\n "));
    name = customer->AddNamedAttribute(QStringLiteral("NAME"));
    name->SetToDo(QStringLiteral("Too short\r\nwiden it\r\nand check the import"));
    auto* index = customer->AddChild<TKORIndex>();
    // The tests look for the literal name IX_NAME, so the index is taken off its name template
    // before the name is set.
    index->SetUseTemplate(false);
    index->SetName(QStringLiteral("IX_NAME"));
    index->SetToDo(QStringLiteral("Unique?"));
    auto* trigger = customer->AddChild<TKORTrigger>();
    trigger->SetName(QStringLiteral("TRG_STAMP"));
    trigger->SetToDo(QStringLiteral("Use a | in the text"));
    auto* constraint = customer->AddChild<TKORConstraint>();
    constraint->SetToDo(QStringLiteral("Not listed"));
    auto* orders = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("ORDERS"));
    orders->SetToDo(QStringLiteral(" "));
    domain = dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain, QStringLiteral("D_MONEY"));
    // A bare LF here against the CR LF in NAME's text: the export has to turn both into one space.
    domain->SetToDo(QStringLiteral("Two decimals\nor four"));
    // The handler captures the fixture, so it must not stay installed after the test; TearDown
    // replaces it with an empty one.
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
  }
  void TearDown() override { SetGuardHandler({}); }

  // Reads one grid column from top to bottom. Column 0 holds the text, column 1 the object's name
  // with its type in brackets.
  static QStringList Column(const TFormToDoList& dialog, int column) {
    QStringList cells;
    for (int row = 0; row < dialog.Grid()->RowCount(); ++row)
      cells.append(dialog.Grid()->CellText(dialog.Grid()->Row(row), column));
    return cells;
  }

  // Declared ahead of the dictionary, so it is constructed before it and destroyed after it.
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  TKOREntity* customer = nullptr;
  TKORAttribute* id = nullptr;
  TKORAttribute* name = nullptr;
  TKORDomain* domain = nullptr;
  QStringList errors;  // shown by the dialog's error boxes
};

TEST_F(ToDoListTest, ListsTheNonBlankTextsOfObjectsEntityChildrenAndDomainsInModelOrder) {
  TFormToDoList dialog(dictionary);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("To Do List"));
  EXPECT_FALSE(dialog.OkButton()->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Close"));
  EXPECT_EQ(Column(dialog, 1), (QStringList{"CUSTOMER [Entity]", "CUSTOMER.NAME [Attribute]", "CUSTOMER.IX_NAME [Index]",
                                            "CUSTOMER.TRG_STAMP [Trigger]", "D_MONEY [Domain]"}));
  EXPECT_EQ(Column(dialog, 0).first(), QStringLiteral("Split the address"));
  ASSERT_EQ(dialog.Items().size(), 5u);
  // IDs count from 1 in list order, so the item at index 1 has ID 2.
  EXPECT_EQ(dialog.Items()[1].ID, 2);
  EXPECT_EQ(dialog.Items()[1].Object, name);
  // The text is kept as stored, not trimmed.
  EXPECT_EQ(dialog.Items()[1].ToDo, name->ToDo());
}

TEST_F(ToDoListTest, ExportPutsEachTextOnOneLineWhateverItsLineBreaks) {
  // The delimiter is not escaped: the trigger's line keeps the | of its own text and therefore
  // splits into four parts instead of three.
  EXPECT_EQ(ToDoExportLines(dictionary, QStringLiteral("|")),
            (QStringList{"CUSTOMER|Entity|Split the address", "CUSTOMER.NAME|Attribute|Too short widen it and check the import",
                         "CUSTOMER.IX_NAME|Index|Unique?", "CUSTOMER.TRG_STAMP|Trigger|Use a | in the text",
                         "D_MONEY|Domain|Two decimals or four"}));
  // CR, CR LF and LF become one space each, and neighbours are not merged: the CR gives one space
  // after a, the CR LF and the LF behind b give two.
  domain->SetToDo(QStringLiteral("a\rb\r\n\nc"));
  EXPECT_EQ(ToDoExportLines(dictionary, QStringLiteral(";")).last(), QStringLiteral("D_MONEY;Domain;a b  c"));
}

TEST_F(ToDoListTest, EditingWritesTheObjectAtOnceAndABlankTextRemovesTheItem) {
  TFormToDoList dialog(dictionary);
  // Row 1 is CUSTOMER.NAME, the second of the five items; the edit button works on the focused
  // row.
  dialog.Grid()->FocusRow(dialog.Grid()->Row(1));
  // Builds the answer for one editor window. The text is captured by value because the inner
  // function runs later, while the window is open.
  const auto answerEditor = [](const QString& text) {
    return TModalAnswer([text](QWidget* modal) {
      auto* editor = qobject_cast<TFormEditor*>(modal);
      if (!editor) return RejectUnexpected(modal);
      EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit To Do item"));
      editor->Memo()->setText(text);
      editor->OKButton()->click();
      return true;
    });
  };
  {
    TModalAnswer edit = answerEditor(QStringLiteral("Widen to 80\nnow"));
    dialog.EditButton()->click();
    EXPECT_EQ(edit.Count(), 1);
  }
  // Model texts keep CR LF between lines.
  EXPECT_EQ(name->ToDo(), QStringLiteral("Widen to 80\r\nnow"));
  // Only the first eleven characters, "Widen to 80", are compared, which leaves open how the cell
  // shows the second line.
  EXPECT_EQ(dialog.Grid()->CellText(dialog.Grid()->Row(1), 0).left(11), QStringLiteral("Widen to 80"));
  EXPECT_EQ(dialog.Grid()->CellText(dialog.Grid()->Row(1), 1), QStringLiteral("CUSTOMER.NAME [Attribute]"));

  {
    TModalAnswer edit = answerEditor(QStringLiteral(" \n  "));
    dialog.EditButton()->click();
    EXPECT_EQ(edit.Count(), 1);
  }
  // The blanks typed are not stored: the text ends up empty, and the row goes with it.
  EXPECT_EQ(name->ToDo(), QString());
  EXPECT_EQ(dialog.Items().size(), 4u);
  EXPECT_EQ(Column(dialog, 1), (QStringList{"CUSTOMER [Entity]", "CUSTOMER.IX_NAME [Index]",
                                            "CUSTOMER.TRG_STAMP [Trigger]", "D_MONEY [Domain]"}));
  // The focus stays where the row was, so the next item is the one edited next.
  EXPECT_EQ(dialog.Grid()->GetFocusedValue(QStringLiteral("OBJECT")), QStringLiteral("CUSTOMER.IX_NAME [Index]"));
  EXPECT_EQ(errors, QStringList());
}

TEST_F(ToDoListTest, DeleteClearsTheTextWithoutAQuestionAndTheLastRowCanGo) {
  // No answers are scripted, since deleting is expected to ask nothing.
  TScriptedPrompt noQuestions;
  TFormToDoList dialog(dictionary);
  // With the last row deleted there is no next one to take the focus, so it moves up to the
  // trigger's row.
  dialog.Grid()->FocusRow(dialog.Grid()->Row(4));
  dialog.DeleteButton()->click();
  EXPECT_EQ(domain->ToDo(), QString());
  EXPECT_EQ(dialog.Grid()->RowCount(), 4);
  EXPECT_EQ(dialog.Grid()->GetFocusedValue(QStringLiteral("OBJECT")), QStringLiteral("CUSTOMER.TRG_STAMP [Trigger]"));
  // The clicks rely on the focus finding a remaining row after each deletion; without that, the
  // later ones would have nothing to delete.
  for (int i = 0; i < 4; ++i) dialog.DeleteButton()->click();
  EXPECT_EQ(dialog.Grid()->RowCount(), 0);
  EXPECT_EQ(customer->ToDo(), QString());
  // Without a row nothing happens.
  dialog.DeleteButton()->click();
  dialog.EditButton()->click();
  EXPECT_TRUE(ToDoExportLines(dictionary, QStringLiteral("|")).isEmpty());
}

TEST_F(ToDoListTest, SaveAsksForTheDelimiterAndTheFileAndWritesTheModelsTexts) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("todo.txt"));
  // The file exists beforehand, so the checks below also show that saving replaces its content
  // instead of appending to it.
  TestSupport::WriteBytes(file, "an older, longer list\n");
  TFormToDoList dialog(dictionary);

  // The typed delimiter keeps its surrounding blanks. Cancel in the box does not end the export:
  // the typed ; is dropped and | is used. Each round expects the box to offer | again, so a
  // delimiter typed earlier is not remembered.
  const struct {
    const char* name;
    bool acceptDelimiter;  // false: Cancel in the box
    const char* typed;
    const char* firstLine;  // of the file written
  } cases[] = {
      {"default delimiter", true, "|", "CUSTOMER|Entity|Split the address"},
      {"typed delimiter", true, " ; ", "CUSTOMER ; Entity ; Split the address"},
      {"cancel keeps the default", false, ";", "CUSTOMER|Entity|Split the address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool askedDelimiter = false;
    // One click brings up two windows in turn, the delimiter box and then the file dialog, and
    // this function answers both.
    TModalAnswer answers([&](QWidget* modal) {
      if (auto* box = qobject_cast<QInputDialog*>(modal)) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Save to file..."));
        EXPECT_EQ(box->labelText(), QStringLiteral("Delimiter"));
        EXPECT_EQ(box->textValue(), QStringLiteral("|"));
        askedDelimiter = true;
        box->setTextValue(QLatin1String(c.typed));
        c.acceptDelimiter ? box->accept() : box->reject();
        return true;
      }
      if (auto* files = qobject_cast<QFileDialog*>(modal)) return AcceptFileDialog(files, file);
      return RejectUnexpected(modal);
    });
    dialog.SaveButton()->click();
    EXPECT_TRUE(askedDelimiter);
    const QByteArray written = TestSupport::ReadBytes(file);
    EXPECT_TRUE(written.startsWith(QByteArray(c.firstLine).append('\n'))) << written.constData();
    // One LF for each of the five listed texts, the last included; a line break left inside a text
    // would raise the count.
    EXPECT_EQ(written.count('\n'), 5);
  }
  EXPECT_EQ(errors, QStringList());
}

TEST_F(ToDoListTest, AnEmptiedDelimiterIsRefusedAndCancelInTheFileDialogEndsTheExport) {
  TFormToDoList dialog(dictionary);
  int boxes = 0;
  int fileDialogs = 0;
  // Counts both kinds of window, so the test can tell an export stopped at the delimiter from one
  // stopped at the file.
  TModalAnswer answers([&boxes, &fileDialogs](QWidget* modal) {
    if (auto* box = qobject_cast<QInputDialog*>(modal)) {
      // The first time emptied, the second time as offered.
      if (++boxes == 1) box->setTextValue(QString());
      box->accept();
      return true;
    }
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      ++fileDialogs;
      files->reject();
      return true;
    }
    return RejectUnexpected(modal);
  });
  dialog.SaveButton()->click();
  // The empty delimiter is reported after the box is accepted, and the export ends before a file
  // is asked for.
  EXPECT_EQ(errors, QStringList{QStringLiteral("Delimiter required.")});
  EXPECT_EQ(fileDialogs, 0);
  dialog.SaveButton()->click();
  EXPECT_EQ(fileDialogs, 1);
  // Still the one message from the first attempt: cancelling the file dialog is not an error.
  EXPECT_EQ(errors.size(), 1);
}

}  // namespace
