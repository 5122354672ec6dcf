/*
 * Checks the message dialog and the file questions that put their doubts to the user through a
 * prompt. Tests that need a real window queue an action with OnModalWindow or PressKeyInModal
 * first and then make the blocking call, whose own event loop runs the action. Tests of the file
 * functions mostly use a TScriptedPrompt instead: it hands out ready answers, and Asked() tells
 * afterwards which questions came up and in what words. Files and folders are made in a temporary
 * directory, so that what a refusal or consent did on disk can be looked at directly.
 */
#include "frmDialog.h"

#include "formstest.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

using FormsTest::OnModalWindow;
using FormsTest::PressKeyInModal;

namespace {

// Captions keep the order of the buttons, so one comparison covers the texts, their number and
// their order.
QStringList Captions(const TKORPromptRequest& request) {
  QStringList captions;
  for (const TKORPromptButton& button : request.buttons) captions.append(button.caption);
  return captions;
}

// Shows the dialog, lets `inspect` look at it while it is up, then presses Enter.
TKORModalResult ShowAndInspect(const TKORPromptRequest& request, std::function<void(TFormDialog&)> inspect) {
  // Queued before the dialog exists: ShowPromptDialog blocks until it is answered, so nothing
  // placed after that call could reach the open window.
  OnModalWindow([inspect](QWidget* window) {
    auto* dialog = qobject_cast<TFormDialog*>(window);
    if (dialog != nullptr) inspect(*dialog);
    // Sent whether or not the cast succeeded, because the blocking call below returns only when
    // the window closes.
    FormsTest::PressKey(window, Qt::Key_Escape);
  });
  // By the time this returns, `inspect` has run, so callers may read variables it filled by
  // reference.
  return ShowPromptDialog(request);
}

}  // namespace

TEST(FormDialogTest, EnterPressesTheMarkedDefault) {
  // The key goes in before the blocking call. If it has no effect, the helper ends the dialog with
  // -1 after a minute, and the comparison fails instead of the test waiting on.
  PressKeyInModal(Qt::Key_Return);
  // The plus sign marks the default, here the second button, so Return answers No. The cast pins
  // the answer to the number 7, which comparing enum names would not do.
  EXPECT_EQ(static_cast<int>(ShowMessageDialog("mbYes,mbNo", "&Yes,+&No", "Drop the table?", TKORDialogKind::Question)),
            7);

  // Qt reports the keypad key as Key_Enter and the main one as Key_Return; both have to press the
  // default.
  PressKeyInModal(Qt::Key_Enter);
  EXPECT_EQ(ShowMessageDialog("mbYes,mbNo,mbCancel", "+&Yes,&No,&Cancel", "Save?", TKORDialogKind::Question),
            TKORModalResult::Yes);

  // Escape, like closing the window, answers Cancel.
  PressKeyInModal(Qt::Key_Escape);
  // The row has no Cancel button and Yes is the default, yet Escape gives Cancel: the answer does
  // not depend on the buttons offered.
  EXPECT_EQ(ShowMessageDialog("mbYes,mbNo", "+&Yes,&No", "Sure?", TKORDialogKind::Question), TKORModalResult::Cancel);
}

TEST(FormDialogTest, ButtonsFromIdentifiersAndCaptions) {
  struct Case {
    const char* name;
    QString identifiers;
    QString captions;
    QList<TKORModalResult> results;
    QStringList texts;
    // Counts the buttons that were built, not the identifiers given; -1 means that none is marked.
    int defaultIndex;
  };
  // Captions pair with identifiers by position, before unknown identifiers are dropped. In the
  // first case mbMaybe goes together with its caption, so mbNo keeps "&No" and its index falls
  // from 2 to 1. Quoted captions may hold commas, and a doubled quote stands for one. A button
  // without a caption gets an empty one, and mbHelp carries the result None.
  const Case cases[] = {
      {"unknown identifier in the middle", "mbYes,mbMaybe,mbNo", "&Yes,&Maybe,+&No",
       {TKORModalResult::Yes, TKORModalResult::No}, {"&Yes", "&No"}, 1},
      {"quoted captions with commas and blanks", "mbYesToAll, mbNoToAll ,mbAbort",
       "\"Yes to &all\",\"No, \"\"never\"\"\",+Abort",
       {TKORModalResult::YesToAll, TKORModalResult::NoToAll, TKORModalResult::Abort},
       {"Yes to &all", "No, \"never\"", "Abort"}, 2},
      {"every identifier", "mbYes,mbNo,mbOK,mbCancel,mbAbort,mbRetry,mbIgnore,mbAll,mbNoToAll,mbYesToAll,mbHelp",
       "a,b,c,d,e,f,g,h,i,j,k",
       {TKORModalResult::Yes, TKORModalResult::No, TKORModalResult::OK, TKORModalResult::Cancel,
        TKORModalResult::Abort, TKORModalResult::Retry, TKORModalResult::Ignore, TKORModalResult::All,
        TKORModalResult::NoToAll, TKORModalResult::YesToAll, TKORModalResult::None},
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}, -1},
      {"fewer captions than buttons", "mbOK,mbCancel", "+&OK", {TKORModalResult::OK, TKORModalResult::Cancel},
       {"&OK", ""}, 0},
      {"nothing", "", "", {}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the request is built here, no window is shown, so this test needs no queued action.
    const TKORPromptRequest request = MessageDialogRequest(c.identifiers, c.captions, "text", TKORDialogKind::Error);
    EXPECT_EQ(request.kind, TKORDialogKind::Error);
    EXPECT_EQ(request.message, "text");
    QList<TKORModalResult> results;
    int defaultIndex = -1;
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
      results.append(request.buttons[i].result);
      // The plus sign has become this flag; the caption comparison below also shows that it is
      // gone from the text.
      if (request.buttons[i].isDefault) defaultIndex = static_cast<int>(i);
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(Captions(request), c.texts);
    EXPECT_EQ(defaultIndex, c.defaultIndex);
  }
}

TEST(FormDialogTest, HelpButtonDoesNotClose) {
  // Help is clicked first. Had it closed the dialog, the call below would not come back with
  // Retry.
  OnModalWindow([](QWidget* window) {
    auto* dialog = qobject_cast<TFormDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->Buttons().size(), 2);
    dialog->Buttons()[1]->click();  // Help
    EXPECT_TRUE(dialog->isVisible());
    // Retry carries a real result, so this click ends the dialog and lets the blocked call return.
    dialog->Buttons()[0]->click();
  });
  EXPECT_EQ(ShowMessageDialog("mbRetry,mbHelp", "&Retry,&Help", "Locked.", TKORDialogKind::Error),
            TKORModalResult::Retry);
}

TEST(FormDialogTest, HeightFollowsTheMessage) {
  // Set inside the inspection and compared after it; it would still be 0 if the inspection had not
  // run.
  int oneLine = 0;
  ShowAndInspect(MessageDialogRequest("mbOK", "+&OK", "One line.", TKORDialogKind::Information), [&](TFormDialog& d) {
    EXPECT_EQ(d.LineCount(), 1);
    EXPECT_EQ(d.width(), 400);
    oneLine = d.height();
    // The icon is centred in its panel and the buttons centred as a row.
    const auto* icon = d.findChild<QLabel*>("imgIcon");
    ASSERT_NE(icon, nullptr);
    // An empty pixmap has a fixed cache key, so a different one means that an icon was really
    // loaded.
    EXPECT_NE(icon->pixmap().cacheKey(), QPixmap().cacheKey());
    const QRect button = d.Buttons()[0]->geometry();
    // One pixel of tolerance covers integer rounding: a button 75 wide starting at 162 covers 162
    // to 236 and has its centre at 199, while the middle of a width of 400 is 200.
    EXPECT_LE(std::abs(button.center().x() - d.width() / 2), 1);
  });
  EXPECT_EQ(oneLine, 88);

  QStringList lines;
  for (int i = 1; i <= 10; ++i) lines.append(QStringLiteral("Line %1").arg(i));
  ShowAndInspect(MessageDialogRequest("mbOK", "+&OK", lines.join('\n'), TKORDialogKind::Error), [&](TFormDialog& d) {
    EXPECT_EQ(d.LineCount(), 10);
    // Ten lines are enough for the text to set the height. With a line height of 14 this would be
    // 20 + 140 + 32 = 192.
    EXPECT_EQ(d.height(), 2 * 10 + 10 * d.LineHeight() + 32);
  });

  // Long lines wrap and count as the lines they take.
  ShowAndInspect(MessageDialogRequest("mbOK", "+&OK", QString(400, 'w'), static_cast<TKORDialogKind>(4)), [&](TFormDialog& d) {
    // The text is 400 letters without a blank or a line break, so more than one line is possible
    // only if wrapping also breaks inside a word.
    EXPECT_GT(d.LineCount(), 3);
    const auto* icon = d.findChild<QLabel*>("imgIcon");
    EXPECT_TRUE(icon->pixmap().isNull());  // a kind without an icon
  });

  // A huge message keeps the dialog on the screen; its text scrolls.
  ShowAndInspect(MessageDialogRequest("mbOK", "+&OK", QString("x\n").repeated(2000), TKORDialogKind::Error),
                 [&](TFormDialog& d) { EXPECT_LE(d.height(), d.screen()->availableGeometry().height()); });
}

TEST(FormDialogTest, RealPromptShowsTheDialog) {
  TFormDialogPrompt prompt;
  // SetPrompt hands back the prompt it replaces. It is kept because `prompt` is local and must not
  // stay installed after the test.
  TKORPrompt* previous = SetPrompt(&prompt);
  OnModalWindow([](QWidget* window) {
    auto* memo = window->findChild<QTextEdit*>("memo");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText(), "Delete entity CUSTOMER?");
    // Return presses the default button, and the true result below shows that agreeing is the
    // default of this question.
    FormsTest::PressKey(window, Qt::Key_Return);
  });
  EXPECT_TRUE(ConfirmYesNo("Delete entity CUSTOMER?"));
  // Restored while `prompt` still exists, so the installed pointer does not outlive its object.
  SetPrompt(previous);
}

TEST(FormDialogFilesTest, ConfirmOverwriteAndPrepareOutputFile) {
  QTemporaryDir dir;
  const QString existing = dir.filePath("create.sql");
  TestSupport::WriteBytes(existing, "old script");

  {
    // Each block makes a prompt of its own, so Asked() holds that block's questions alone. This
    // one has no answers ready, since no question is expected.
    TScriptedPrompt prompt;
    EXPECT_TRUE(ConfirmOverwrite(dir.filePath("new.sql")));
    // A name of blanks is refused outright, without asking.
    EXPECT_FALSE(PrepareOutputFile("   "));
    EXPECT_TRUE(prompt.Asked().isEmpty());
  }
  {
    TScriptedPrompt prompt({TKORModalResult::No});
    EXPECT_FALSE(PrepareOutputFile(existing));
    ASSERT_EQ(prompt.Asked().size(), 1);
    EXPECT_EQ(prompt.Asked()[0].message, "File \"" % existing % "\" already exists. Overwrite?");
    EXPECT_EQ(prompt.Asked()[0].kind, TKORDialogKind::Question);
    // Refusing leaves the old contents untouched.
    EXPECT_EQ(TestSupport::ReadBytes(existing), "old script");
  }
  {
    // Yes: the old file stays until the new one replaces it.
    TScriptedPrompt prompt({TKORModalResult::Yes});
    EXPECT_TRUE(PrepareOutputFile(existing));
    EXPECT_EQ(TestSupport::ReadBytes(existing), "old script");
  }
  {
    // A new file in a missing folder: nothing to overwrite, the folder is offered.
    TScriptedPrompt prompt({TKORModalResult::Yes});
    // Both "out" and "scripts" are missing, yet one question covers the whole path, and one Yes
    // creates both levels.
    const QString nested = dir.filePath("out/scripts/drop.sql");
    EXPECT_TRUE(PrepareOutputFile(nested));
    ASSERT_EQ(prompt.Asked().size(), 1);
    EXPECT_EQ(prompt.Asked()[0].message,
              "Directory \"" % dir.filePath("out/scripts") % "\" does not exist. Create this directory now?");
    EXPECT_TRUE(QFileInfo(dir.filePath("out/scripts")).isDir());
    // Preparing makes the folder only; writing the file is left to the caller.
    EXPECT_FALSE(QFileInfo::exists(nested));
  }
}

TEST(FormDialogFilesTest, EnsureDirectoryExists) {
  QTemporaryDir dir;
  {
    TScriptedPrompt prompt;
    // An empty path names no folder to create, so it counts as present and raises no question.
    EXPECT_TRUE(EnsureDirectoryExists(QString()));
    EXPECT_TRUE(EnsureDirectoryExists(dir.path()));
    EXPECT_TRUE(prompt.Asked().isEmpty());
  }
  {
    TScriptedPrompt prompt({TKORModalResult::No});
    EXPECT_FALSE(EnsureDirectoryExists(dir.filePath("a/b")));
    // Looks at the upper level "a", so a half-made path would be noticed too.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a")));
  }
  {
    // No prompt installed: nobody can agree, so nothing is created.
    TKORPrompt* previous = SetPrompt(nullptr);
    // The same path as above still serves, because the refusal before created nothing.
    EXPECT_FALSE(EnsureDirectoryExists(dir.filePath("a/b")));
    SetPrompt(previous);
  }
  {
    // Yes, but the folder cannot be made (a file is in the way): the user is
    // told and the answer is false, not a later puzzling write error.
    const QString blocker = dir.filePath("file");
    // A plain file cannot hold a folder, so creating "sub" beneath it must fail even after a Yes.
    TestSupport::WriteBytes(blocker, "x");
    // The first answer agrees to create the folder, the second dismisses the error message that
    // follows.
    TScriptedPrompt prompt({TKORModalResult::Yes, TKORModalResult::OK});
    EXPECT_FALSE(EnsureDirectoryExists(blocker + "/sub"));
    ASSERT_EQ(prompt.Asked().size(), 2);
    EXPECT_EQ(prompt.Asked()[1].kind, TKORDialogKind::Error);
    EXPECT_EQ(prompt.Asked()[1].message, "Directory \"" % blocker % "/sub\" could not be created.");
  }
}

TEST(FormDialogFilesTest, ShellOpenFileRefusesWhatItWouldRun) {
  QTemporaryDir dir;
  // A missing file answers 2 and a refused one 5, so a caller can tell the two apart.
  EXPECT_EQ(ShellOpenFile(dir.path(), "missing.txt"), 2);

  const QString program = dir.filePath("run.sh");
  TestSupport::WriteBytes(program, "#!/bin/sh\n");
  // The owner's execute permission is what turns this text file into a program.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(ShellOpenFile(dir.path(), "run.sh"), 5);
  // No execute permission is set on this one. It is refused all the same, since a desktop entry
  // names a command to run.
  TestSupport::WriteBytes(dir.filePath("evil.desktop"), "[Desktop Entry]\nExec=true\n");
  EXPECT_EQ(ShellOpenFile(dir.path(), "evil.desktop"), 5);
}

TEST(FormDialogFilesTest, AskSaveFileName) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  // Queues the answer for the next file dialog. The inner lambda copies its captures because it
  // runs after answerWith has returned; `filters` is copied as a pointer, so the list it points to
  // must live until the dialog is done.
  const auto answerWith = [&](const QString& name, QStringList* filters = nullptr) {
    OnModalWindow([=](QWidget* window) {
      auto* dialog = qobject_cast<QFileDialog*>(window);
      ASSERT_NE(dialog, nullptr);
      // Canonical paths are compared because the temporary directory may be reached through a
      // symbolic link.
      EXPECT_EQ(dialog->directory().canonicalPath(), QDir(folder).canonicalPath());
      if (filters != nullptr) *filters = dialog->nameFilters();
      dialog->selectFile(name);
      // QFileDialog::accept is protected, so the slot is called by name through the meta-object.
      QMetaObject::invokeMethod(dialog, "accept");
    });
  };

  QStringList filters;
  answerWith("create", &filters);
  // The filter text is a list of label and pattern pairs. "SQL scripts" gets its patterns appended
  // in Qt's form, while "All files (*.*)" already shows its pattern and is not given it twice. The
  // extension comes with a dot here and without one in later calls.
  const QString chosen = AskSaveFileName(dir.path(), "SQL scripts|*.sql;*.ddl|All files (*.*)|*.*", ".sql");
  EXPECT_EQ(filters, QStringList({"SQL scripts (*.sql *.ddl)", "All files (*.*)"}));
  EXPECT_EQ(QFileInfo(chosen).fileName(), "create.sql");  // the default extension is added

  // An existing file is offered for overwriting once, by us; No gives nothing.
  TestSupport::WriteBytes(dir.filePath("old.sql"), "old");
  // Installed only now, after the first save, which had nothing to overwrite.
  TScriptedPrompt prompt({TKORModalResult::No});
  answerWith("old.sql");
  EXPECT_EQ(AskSaveFileName(dir.path(), "SQL scripts (*.sql)", "sql"), QString());
  ASSERT_EQ(prompt.Asked().size(), 1);
  EXPECT_TRUE(prompt.Asked()[0].message.endsWith("old.sql\" already exists. Overwrite?"));

  // Leaving the file dialog without a choice also gives an empty name.
  OnModalWindow([](QWidget* window) { qobject_cast<QDialog*>(window)->reject(); });
  EXPECT_EQ(AskSaveFileName(dir.path(), QString(), "sql"), QString());
}

// The file type chosen decides the extension of a name typed without one; a
// name typed with one keeps it, and a type of any extension the default.
TEST(FormDialogFilesTest, AskSaveFileNameTakesTheExtensionOfTheChosenType) {
  QTemporaryDir dir;
  const QString filter = "Windows meta file (*.emf)|*.emf|PNG image (*.png)|*.png|All files (*.*)|*.*";
  struct Case {
    const char* type;
    const char* typed;
    const char* expected;
  };
  // The default extension is "emf" throughout. The first case shows the chosen type winning over
  // it, the second the typed extension winning over the type, and the third the default stepping
  // in because "*.*" names no extension.
  const Case cases[] = {{"PNG image (*.png)", "picture", "picture.png"},
                        {"PNG image (*.png)", "picture.emf", "picture.emf"},
                        {"All files (*.*)", "picture", "picture.emf"},
                        {"Windows meta file (*.emf)", "picture", "picture.emf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const QString typed = dir.filePath(c.typed);
    // Capturing by reference works here because AskSaveFileName below runs this action before
    // `typed` and `c` go out of scope.
    OnModalWindow([&](QWidget* window) {
      auto* dialog = qobject_cast<QFileDialog*>(window);
      ASSERT_NE(dialog, nullptr);
      dialog->selectNameFilter(c.type);
      dialog->selectFile(typed);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(QFileInfo(AskSaveFileName(dir.path(), filter, "emf")).fileName(), c.expected);
  }
}
