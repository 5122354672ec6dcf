/*
 * Checks how pipe-separated filters become Qt filters, and how the file pickers work with their
 * button, dialog and focus. The fixture puts a picker and a second edit on one form and leaves the
 * focus in the second edit, so a test can tell whether the picker took it. Click queues the dialog
 * action, presses the button and comes back once the dialog has closed, with the folder and file
 * the dialog started with.
 */
#include "zButtonEdit.h"
#include "zLabeledPickers.h"

#include "controlstest.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

TEST(VclFilterTest, ConvertsToQtFilters) {
  struct Case {
    const char* name;
    QString in, out;
  };
  // The parts are read in pairs of name and patterns. "Projects|*.qtr|Broken" has three parts, so
  // "Broken" has no patterns to go with it and yields no filter. Semicolons between patterns
  // become spaces, and pairs are joined with two semicolons.
  const Case cases[] = {
      {"two filters", "SQL files|*.sql|All files|*.*", "SQL files (*.sql);;All files (*.*)"},
      {"several patterns", "Logs|*.log;*.txt", "Logs (*.log *.txt)"},
      {"odd last part dropped", "Projects|*.qtr|Broken", "Projects (*.qtr)"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VclFilterToQt(c.in), c.out);
  }
}

class FilePickerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    QFile file(m_dir.filePath("model.sql"));
    // Opening for writing creates the file, empty, so model.sql exists for the dialog to select.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    auto* layout = new QVBoxLayout(&m_form);
    m_picker = new TKORFilePicker(&m_form);
    m_other = new QLineEdit(&m_form);
    layout->addWidget(m_picker);
    layout->addWidget(m_other);
    ControlsTest::ShowActive(&m_form);
    m_other->setFocus();
  }

  // Clicks the button and reports what the dialog started with; the dialog
  // then chooses `choose`, or is cancelled when it is empty.
  void Click(QString& startFolder, QString& startFile, const QString& choose) {
    // The two results are written while click() below is still waiting on the dialog, so
    // references to the caller's strings are valid.
    ControlsTest::OnModal<QFileDialog>([&startFolder, &startFile, choose](QFileDialog* dialog) {
      startFolder = dialog->directory().absolutePath();
      // value(0) gives an empty string when nothing is selected, where at(0) would be out of
      // range.
      startFile = dialog->selectedFiles().value(0);
      if (choose.isEmpty()) {
        static_cast<QDialog*>(dialog)->reject();
      } else {
        ControlsTest::ChooseFile(dialog, choose);
      }
    });
    m_picker->BoundButton()->click();
  }

  QTemporaryDir m_dir;
  QWidget m_form;
  // Both edits are children of m_form, which deletes them.
  TKORFilePicker* m_picker = nullptr;
  QLineEdit* m_other = nullptr;
};

TEST_F(FilePickerTest, DialogStartsAtTheTextAndGivesTheFocusBack) {
  const QString existing = m_dir.filePath("model.sql");
  m_picker->SetFilter("SQL files|*.sql|All files|*.*");
  m_picker->SetDefaultExt("sql");
  m_picker->setText(existing);
  QString folder, file;
  Click(folder, file, existing);
  EXPECT_EQ(folder, QDir(m_dir.path()).absolutePath());
  EXPECT_EQ(file, existing) << "an existing file is selected";
  EXPECT_EQ(m_picker->OpenDialog()->nameFilters(), (QStringList{"SQL files (*.sql)", "All files (*.*)"}));
  EXPECT_EQ(m_picker->OpenDialog()->defaultSuffix(), "sql");
  EXPECT_EQ(m_picker->text(), existing);
  EXPECT_EQ(m_form.focusWidget(), m_picker) << "the focus is back in the edit";

  // The focus goes back to the other edit first. Otherwise the check after the cancel would pass
  // on the focus left from the first round.
  ControlsTest::ShowActive(&m_form);
  m_other->setFocus();
  m_picker->setText(m_dir.filePath("missing.sql"));
  Click(folder, file, QString());
  EXPECT_EQ(folder, QDir(m_dir.path()).absolutePath()) << "a missing file starts in its folder";
  EXPECT_EQ(m_picker->text(), m_dir.filePath("missing.sql")) << "cancel keeps the text";
  EXPECT_EQ(m_form.focusWidget(), m_picker) << "also after a cancel";
}

TEST_F(FilePickerTest, EmptyTextStartsWithoutFileName) {
  const QString initial = m_picker->OpenDialog()->directory().absolutePath();
  // "unset" is neither a folder nor empty, so the check below fails if the dialog action never
  // ran.
  QString folder, file = "unset";
  Click(folder, file, QString());
  EXPECT_EQ(folder, initial);
  // Without a chosen file the dialog may report its folder as the selection, so a folder counts as
  // no file name.
  EXPECT_TRUE(QFileInfo(file).isDir() || file.isEmpty()) << file.toStdString();
  EXPECT_TRUE(m_picker->text().isEmpty());
}

TEST_F(FilePickerTest, ButtonFollowsTheEdit) {
  TKORBoundButton* button = m_picker->BoundButton();
  m_picker->setGeometry(10, 10, 200, 22);
  // The edit spans x from 10 to 210. The button starts after a gap of 2, at 212, is 20 wide and
  // takes over the top and height of the edit.
  EXPECT_EQ(button->geometry(), QRect(212, 10, 20, 22));
  EXPECT_TRUE(button->text().isEmpty());
  EXPECT_FALSE(button->icon().isNull()) << "the FILE glyph";
  m_picker->setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  m_picker->setEnabled(true);
  EXPECT_TRUE(button->isEnabled());
  m_picker->hide();
  EXPECT_FALSE(button->isVisible());
  m_picker->show();
  EXPECT_TRUE(button->isVisible());
}

// The counterpart to the plain picker: after a file was chosen the focus is still where it was
// before the click.
TEST(LabeledFilePickerTest, LeavesTheFocusAlone) {
  QTemporaryDir dir;
  QFile file(dir.filePath("a.qtr"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* picker = new TKORLabeledFilePicker(&form);
  auto* other = new QLineEdit(&form);
  layout->addWidget(picker);
  layout->addWidget(other);
  ControlsTest::ShowActive(&form);
  other->setFocus();
  ControlsTest::OnModal<QFileDialog>([&](QFileDialog* dialog) {
    ControlsTest::ChooseFile(dialog, dir.filePath("a.qtr"));
  });
  picker->BoundButton()->click();
  EXPECT_EQ(picker->text(), dir.filePath("a.qtr"));
  EXPECT_EQ(form.focusWidget(), other);
}

}  // namespace
