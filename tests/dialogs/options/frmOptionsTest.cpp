/*
 * Drives the options dialog through its controls and checks what accept() and reject() leave in
 * the global Options() and in the open diagrams. The dialog takes its start values from Options(),
 * so a test sets the options it depends on before it builds the dialog. Input that the dialog
 * refuses is reported through the guard handler, which the fixture replaces with one that collects
 * the messages. A test then compares that list, the state of the dialog and a fresh read of
 * Options().
 */
#include "frmOptions.h"

#include "diagramsfixture.h"
#include "zGuarded.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"

#include <QCheckBox>
#include <QTabWidget>

namespace {

class OptionsTest : public DiagramsTest {
protected:
  void SetUp() override {
    DiagramsTest::SetUp();
    // The handler holds a pointer to this fixture, so it may not outlive the test. Only the
    // message is kept; the widget and the last argument are ignored.
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
  }
  void TearDown() override {
    // Taken out first, while the errors list still exists: a guard message raised later would
    // otherwise append to a destroyed fixture.
    SetGuardHandler({});
    DiagramsTest::TearDown();
  }
  QStringList errors;
};

TEST_F(OptionsTest, GridSizesOutside10To200AreRefusedWithTheSizeFocused) {
  struct Case {
    int size;
    const char* error;
  };
  // The values sit on both sides of each limit: 9 and 201 are refused, 10 and 200 are stored, so
  // both limits are themselves valid sizes.
  const Case cases[] = {{9, "Minimum grid size is 10."}, {10, nullptr}, {200, nullptr}, {201, "Maximum grid size is 200."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    errors.clear();
    // 30 is valid and equal to none of the cases, so a refused size that was stored after all
    // would show up in the check below.
    Options().gridSize = 30;
    TFormOptions dialog;
    dialog.show();
    // Leaves the first page on purpose. A refusal has to bring page 0 back before the grid size
    // can take the focus, and without this step the page check would pass by itself.
    dialog.PageControl()->setCurrentIndex(2);
    dialog.GridSize()->SetValue(c.size);
    dialog.accept();
    if (c.error) {
      EXPECT_EQ(errors, QStringList{QLatin1String(c.error)});
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(dialog.PageControl()->currentIndex(), 0);
      EXPECT_EQ(dialog.focusWidget(), dialog.GridSize());
      EXPECT_EQ(Options().gridSize, 30);
    } else {
      EXPECT_TRUE(errors.isEmpty());
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(Options().gridSize, c.size);
    }
  }
}

TEST_F(OptionsTest, TheForeignKeyTemplateMustHoldMoreThanBlanksAndIsStoredAsTyped) {
  TFormOptions dialog;
  dialog.FKColumnNameTemplate()->setText(QStringLiteral("   "));
  dialog.accept();
  EXPECT_EQ(errors, QStringList{QStringLiteral("Foreign key column name template: may not be empty.")});
  // The refused blanks did not reach the options, which still hold the default template.
  EXPECT_EQ(Options().fkColumnNameTemplate, QStringLiteral("%columnname%"));
  dialog.FKColumnNameTemplate()->setText(QStringLiteral("  FK_%columnname%"));
  dialog.accept();
  // The same dialog can be accepted after a refusal. The count of 1 is the earlier message, so the
  // second accept added none, and the two leading blanks are stored: blanks matter to the check
  // only, not to the value.
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(Options().fkColumnNameTemplate, QStringLiteral("  FK_%columnname%"));
}

TEST_F(OptionsTest, OKStoresEveryOptionAndAppliesTheDiagramOptionsToEveryDiagram) {
  // Made before the dialog, so that the loop at the end can tell applying to all diagrams from
  // applying to the main one alone.
  TKORDiagram* second = project->Diagrams().NewDiagram();
  TFormOptions dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options"));
  dialog.DisplayGrid()->setChecked(true);
  dialog.GridSize()->SetValue(50);
  dialog.PageDividers()->setChecked(false);
  dialog.GridPointColor()->SetColor(QColor(255, 0, 0));
  dialog.SnapToGrid()->setChecked(true);
  dialog.Shadows()->setChecked(false);
  dialog.AutoSizeEntities()->setChecked(false);
  dialog.ConfirmDeletions()->setChecked(false);
  dialog.AutoOpen()->setChecked(true);
  // The three directories cover the closing slash: one is added when it is missing, none is
  // doubled when it is there, and an empty directory stays empty instead of turning into the root
  // "/".
  dialog.DataDirectory()->setText(QStringLiteral("/tmp/data"));
  dialog.PackagesDirectory()->setText(QStringLiteral("/tmp/packages/"));
  dialog.LogFilesDirectory()->setText(QString());
  dialog.NameConflictResolution()->setCurrentIndex(1);
  dialog.FKPropagateOnDelete()->setChecked(false);
  EXPECT_EQ(dialog.NameConflictResolution()->itemText(1), QStringLiteral("Auto (re)name"));
  dialog.accept();
  ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
  const TKOROptions& options = Options();
  EXPECT_TRUE(options.displayGrid);
  EXPECT_EQ(options.gridSize, 50);
  EXPECT_FALSE(options.displayPageDividers);
  EXPECT_EQ(options.gridPointColor, clRed);
  EXPECT_TRUE(options.snapToGrid);
  EXPECT_FALSE(options.displayShadows);
  EXPECT_FALSE(options.autoSizeEntities);
  EXPECT_FALSE(options.confirmDeletions);
  EXPECT_TRUE(options.autoOpen);
  EXPECT_EQ(options.dataDirectory, QStringLiteral("/tmp/data/"));
  EXPECT_EQ(options.packagesDirectory, QStringLiteral("/tmp/packages/"));
  EXPECT_EQ(options.logFilesDirectory, QString());
  EXPECT_EQ(options.nameConflictResolution, TKORNameConflictMode::AutoRename);
  EXPECT_FALSE(options.fkPropagateOnDelete);
  for (const TKORDiagram* diagram : {main, second}) {
    EXPECT_TRUE(PanelOf(diagram).ShowGrid());
    EXPECT_EQ(PanelOf(diagram).GridSize(), 50);
    EXPECT_EQ(PanelOf(diagram).GridColor(), clRed);
    EXPECT_FALSE(PanelOf(diagram).ShowPageDividers());
  }
}

TEST_F(OptionsTest, CancelAndAnUntouchedSystemColourChangeNothing) {
  // A system colour must come back as the same constant, not as the plain RGB value it is painted
  // with, when the user never touched the picker.
  Options().gridPointColor = clBtnShadow;
  const TKOROptions before = Options();
  {
    TFormOptions dialog;
    dialog.GridSize()->SetValue(77);
    dialog.DisplayGrid()->setChecked(!before.displayGrid);
    dialog.reject();
  }
  EXPECT_EQ(Options().gridSize, before.gridSize);
  EXPECT_EQ(Options().displayGrid, before.displayGrid);
  TFormOptions dialog;
  dialog.accept();
  EXPECT_EQ(Options().gridPointColor, clBtnShadow);
}

}  // namespace
