/*
 * Drives a message list window through its own calls and its popup menu, and checks selection,
 * clearing, saving and printing. The fixture fills one window with six messages of mixed kinds.
 * The tests read the rows back from the panel's model and fire menu actions by object name.
 * Printed output is checked as real PDF files in temporary folders, and one test needs the
 * pdftotext program to turn such a file back into text.
 */
#include "frmMessageList.h"

#include "ModalAnswer.h"
#include "testsupport.h"
#include "zMessagesPanel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Returns a copy of the texts, top to bottom, so a list taken before an action stays usable as the
// baseline after it.
QStringList Rows(const TFormMessageList& window) {
  QStringList rows;
  const QAbstractItemModel* model = window.Panel()->Messages();
  for (int row = 0; row < model->rowCount(); ++row) rows.append(model->index(row, 0).data().toString());
  return rows;
}

// The ASSERT ends only this helper, so a test carries on after a missing menu item and its own
// checks fail too.
void Trigger(const TFormMessageList& window, const char* item) {
  QAction* action = window.PopupMenu()->findChild<QAction*>(QLatin1String(item));
  ASSERT_NE(action, nullptr) << item;
  action->trigger();
}

class MessageListTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The order matters to the tests: the two errors sit at rows 1 and 3 with a hint between them,
    // and the last row is 5.
    for (MessageKind kind : {MessageKind::Found, MessageKind::Error, MessageKind::Hint, MessageKind::Error,
                             MessageKind::Warning, MessageKind::Info})
      window.ModelMessage(kind, nullptr, MessageKindName(kind) + QStringLiteral(" text"));
  }
  TFormMessageList window;
};

TEST_F(MessageListTest, EachMessageIsSelectedAsItArrives) {
  EXPECT_EQ(window.Panel()->GetItemIndex(), 5);
}

TEST_F(MessageListTest, ClearingOneKindKeepsTheOtherRowsInOrder) {
  const QStringList before = Rows(window);
  Trigger(window, "popupClearErrors");
  QStringList expected = before;
  // The later row goes first. Removing row 1 first would move the second error from 3 to 2.
  expected.removeAt(3);
  expected.removeAt(1);
  EXPECT_EQ(Rows(window), expected);
  Trigger(window, "popupClearAllMessages");
  EXPECT_TRUE(Rows(window).isEmpty());
}

TEST_F(MessageListTest, SavesOneRowALine) {
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("messages.txt"));
  window.SaveToFile(fileName);
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), Rows(window).join(u'\n') + u'\n');
}

TEST_F(MessageListTest, PrintingGoesOnToNewPagesInsteadOfLosingRows) {
  for (int i = 0; i < 300; ++i) window.ModelMessage(MessageKind::Hint, nullptr, QStringLiteral("row %1").arg(i));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("messages.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  window.Print(printer);

  QProcess text;
  // The final "-" sends the text to standard output, where it is read below.
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(printed.contains(QLatin1String("Error text")));
  EXPECT_TRUE(printed.contains(QLatin1String("row 299")));
  // pdftotext ends each page with a form feed, so a single page would give a count of 1.
  EXPECT_GE(printed.count(u'\f'), 2) << "all rows on one page";
}

// Without a printer the rows go into a PDF file the user names, as the
// diagram's pages do; naming none prints nothing.
TEST_F(MessageListTest, PrintingWithoutAPrinterWritesAPdfFileTheUserNames) {
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a printer is installed";
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("rows.pdf"));
  {
    // The answer is set up before the trigger because the file dialog is modal. The block ends its
    // life before the cancelling answer takes over.
    TModalAnswer name([&pdf](QWidget* modal) { return AcceptFileDialog(qobject_cast<QFileDialog*>(modal), pdf); });
    Trigger(window, "popupMesPrint1");
    EXPECT_EQ(name.Count(), 1);
  }
  EXPECT_TRUE(TestSupport::ReadBytes(pdf).startsWith("%PDF"));
  // The file has to go first, or its absence after the cancelled dialog would prove nothing.
  ASSERT_TRUE(QFile::remove(pdf));
  TModalAnswer cancel([](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog) dialog->reject();
    return dialog != nullptr;
  });
  Trigger(window, "popupMesPrint1");
  EXPECT_EQ(cancel.Count(), 1);
  EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
