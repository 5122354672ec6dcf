/*
 * Runs the editor dialog and the code panel as a user would, with typed keys and clicked buttons.
 * The calls that open an editor return only after it has closed, so each test first queues an
 * action with OnModal and then makes the call; the action runs in the dialog's event loop and has
 * to close the dialog. What happened is judged from the returned text, from values the action
 * copied out, or from the bytes of a saved file.
 */
#include "frmEditor.h"
#include "zCodeMemo.h"
#include "zCodePanel.h"

#include "controlstest.h"
#include "zExceptions.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// There is no line end after the last line, so text typed at the end joins it directly: " AND X =
// 2" extends the WHERE clause.
const QString kText = QStringLiteral("SELECT *\nFROM CUSTOMER\nWHERE ID = 1");

// Types at the end of the editor's memo, then runs `close` on the editor.
void TypeThen(const QString& typed, std::function<void(TFormEditor*)> close) {
  // This only queues the action and returns, so it must come before the call that opens the
  // editor. Both arguments are captured by value because the action runs after this function has
  // ended.
  ControlsTest::OnModal<TFormEditor>([typed, close](TFormEditor* editor) {
    QsciScintilla* memo = editor->Memo();
    memo->setCursorPosition(memo->lines() - 1, memo->lineLength(memo->lines() - 1));
    QTest::keyClicks(memo, typed);
    close(editor);
  });
}

TEST(EditorTest, OkKeepsTheEditsCancelAndCloseBoxDropThem) {
  TypeThen(" AND X = 2", [](TFormEditor* editor) { editor->CancelButton()->click(); });
  EXPECT_EQ(EditSQLText(kText, "SQL for Select"), kText);

  TypeThen(" AND X = 2", [](TFormEditor* editor) { editor->close(); });
  EXPECT_EQ(EditText(kText, "Edit To Do item"), kText) << "the close box cancels";

  QString caption;
  bool memoFocused = false;
  // Capturing by reference works because the locals outlive EditSQLText, and the action runs
  // inside that call.
  TypeThen(" AND X = 2", [&](TFormEditor* editor) {
    // Caption and focus are read before the click, while the dialog is still open.
    caption = editor->windowTitle();
    memoFocused = editor->Memo()->hasFocus();
    editor->OKButton()->click();
  });
  EXPECT_EQ(EditSQLText(kText, "SQL for Select"), kText + " AND X = 2");
  EXPECT_EQ(caption, "SQL for Select");
  EXPECT_TRUE(memoFocused);
}

TEST(EditorTest, SqlColouringOnlyForTheSqlEntryPoints) {
  QTemporaryDir dir;
  const QString path = dir.filePath("create.sql");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Three lines end in CR LF and the last in LF alone, and the two bytes C3 A4 are one UTF-8
  // letter. The text check at the end expects all of it back unchanged, so it covers both line
  // ends and decoding.
  file.write("CREATE TABLE T (\r\n  ID INTEGER\r\n);\r\n-- \xC3\xA4\n");
  file.close();

  struct Seen {
    bool lexer = false;
    bool readOnly = false;
    QString caption, text;
  };
  auto watch = [](Seen& seen) {
    // The action takes the first TFormEditor that becomes modal. Each watch is therefore followed
    // directly by the one call it observes, and `seen` has to live until that call returns.
    ControlsTest::OnModal<TFormEditor>([&seen](TFormEditor* editor) {
      seen = {editor->Memo()->lexer() != nullptr, editor->Memo()->isReadOnly(), editor->windowTitle(),
              editor->Memo()->text()};
      editor->OKButton()->click();
    });
  };
  Seen sql, text, sqlFile, textFile;
  watch(sql);
  EditSQLText(kText, "c");
  watch(text);
  EditText(kText, "c");
  watch(sqlFile);
  ShowSQLFile(path);
  watch(textFile);
  ShowTextFile(path);
  EXPECT_TRUE(sql.lexer);
  EXPECT_FALSE(text.lexer);
  EXPECT_TRUE(sqlFile.lexer);
  EXPECT_FALSE(textFile.lexer);
  EXPECT_FALSE(sql.readOnly);
  EXPECT_TRUE(sqlFile.readOnly) << "a shown file takes no edits that would be dropped";
  EXPECT_EQ(sqlFile.caption, "File : " + path);
  EXPECT_EQ(sqlFile.text, QString::fromUtf8("CREATE TABLE T (\r\n  ID INTEGER\r\n);\r\n-- \xC3\xA4\n"));
}

TEST(EditorTest, MissingFileThrowsBeforeAnyWindow) {
  // Every window shown while the calls run is seen, also one closed again.
  struct TShownWindows : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* editor = qobject_cast<TFormEditor*>(watched);
      // As a filter on the application this sees the events of every object. Returning false lets
      // each event go on to its receiver.
      if (event->type() != QEvent::Show || !editor) return false;
      ++count;
      // Closed again, so that the test fails rather than wait on it.
      QMetaObject::invokeMethod(editor, &QDialog::reject, Qt::QueuedConnection);
      return false;
    }
  } shown;
  qApp->installEventFilter(&shown);
  EXPECT_THROW(ShowSQLFile("/nonexistent/folder/script.sql"), EKORFileError);
  EXPECT_THROW(ShowTextFile("/nonexistent/folder/log.txt"), EKORFileError);
  qApp->removeEventFilter(&shown);
  // Zero shows that the exception came before an editor was shown, not after one had opened and
  // closed.
  EXPECT_EQ(shown.count, 0);
}

TEST(EditorTest, SaveAsWritesTheMemo) {
  QTemporaryDir dir;
  const QString path = dir.filePath("saved.sql");
  TFormEditor editor;
  editor.Memo()->setText("A\r\nB\nC");
  // Queued before the click, because the click returns only when the file dialog is done.
  ControlsTest::OnModal<QFileDialog>([&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    ControlsTest::ChooseFile(dialog, path);
  });
  editor.SaveAsButton()->click();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is read without text translation, so these are the bytes on disk. CR LF became LF,
  // and the last line "C", which had no line end, got one.
  EXPECT_EQ(file.readAll(), QByteArray("A\nB\nC\n"));
}

TEST(EditorTest, FindAndReplace) {
  TFormEditor editor;
  editor.Memo()->setText("a = 1\nb = 1\nc = 10");
  ControlsTest::ShowActive(&editor);
  QTest::keyClick(editor.Memo(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(editor.FindBar()->isVisible());
  editor.FindEdit()->setText("1");
  EXPECT_TRUE(editor.FindNext());
  EXPECT_EQ(editor.Memo()->selectedText(), "1");
  editor.ReplaceEdit()->setText("11");
  // The matches are the 1 in each of the first two lines and the first digit of 10, which gives
  // 110. Since "11" itself contains "1", the search has to go on behind each inserted text.
  EXPECT_EQ(editor.ReplaceAll(), 3) << "a replacement holding the searched text is not replaced again";
  EXPECT_EQ(editor.Memo()->text(), "a = 11\nb = 11\nc = 110");
  editor.FindEdit()->setText("missing");
  EXPECT_FALSE(editor.FindNext());
}

TEST(CodePanelTest, EditorCancelKeepsTheTextOkTakesTheEdit) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* panel = new TCodePanel(&form);
  auto* other = new QLineEdit(&form);
  layout->addWidget(panel);
  layout->addWidget(other);
  ControlsTest::ShowActive(&form);
  panel->SetCodeText("BEGIN END");
  // Attached before the panel gets the focus, so that the count covers every exit from here on.
  QSignalSpy exited(panel, &TCodePanel::Exited);
  panel->SetFocus();
  ASSERT_TRUE(panel->Memo()->hasFocus());

  QString caption;
  TypeThen(";", [&caption](TFormEditor* editor) {
    caption = editor->windowTitle();
    editor->CancelButton()->click();
  });
  panel->CodeEditorButton()->click();
  EXPECT_EQ(panel->GetCodeText(), "BEGIN END");
  EXPECT_EQ(caption, "Code editor");
  EXPECT_EQ(exited.count(), 0) << "the editor window taking the focus is no exit";

  // The second round opens the editor through EditCode instead of the button, so both ways in are
  // covered.
  TypeThen(";", [](TFormEditor* editor) { editor->OKButton()->click(); });
  panel->EditCode();
  EXPECT_EQ(panel->GetCodeText(), "BEGIN END;");
  EXPECT_NE(panel->Memo()->lexer(), nullptr);

  // The editor window had been made active, so the form is activated again before the focus moves
  // to the other edit. That move is the single exit counted.
  ControlsTest::ShowActive(&form);
  panel->SetFocus();
  other->setFocus();
  EXPECT_EQ(exited.count(), 1);
}

}  // namespace
