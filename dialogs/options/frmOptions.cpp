/*
 * Builds a three-page options dialog, fills it from the process-wide options and writes them back
 * when it is accepted. The constructor creates the controls page by page, lays them out and only
 * then calls LoadOptions. On OK, accept runs StoreOptions, which makes its checks before it writes
 * its first option, so a refused entry leaves the options as they were. Focus follows the current
 * page through FocusPage, and FocusControl overrides that to lead the user to a refused entry.
 */
#include "frmOptions.h"

#include "zDiagramCommands.h"
#include "zExceptions.h"
#include "zGraphics.h"
#include "zGuarded.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zLayoutGroupBox.h"
#include "zObjectTypes.h"
#include "zOptions.h"
#include "zRegistry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

constexpr int kGroupWidth = 420;
constexpr int kGroupGap = 16;
// StoreOptions accepts both limits themselves: 10 and 200 pass, 9 and 201 are refused. Its
// messages spell the numbers out, so a changed limit needs its message changed as well.
constexpr int kMinGridSize = 10;
constexpr int kMaxGridSize = 200;

// The group becomes the box's parent and so deletes it. Callers number the tab order from 0 within
// each group.
QCheckBox* AddCheckBox(QGroupBox* group, const char* name, const QString& caption, int tabOrder) {
  auto* box = new QCheckBox(caption, group);
  box->setObjectName(QLatin1String(name));
  SetTabOrderNumber(box, tabOrder);
  return box;
}

// T needs a constructor that takes the parent widget, and a BoundLabel() whose caption can be set.
// The caption goes to that label, as these controls have no text of their own for it.
template <typename T>
T* AddLabeled(QGroupBox* group, const char* name, const QString& caption, int tabOrder) {
  auto* control = new T(group);
  control->setObjectName(QLatin1String(name));
  control->BoundLabel()->SetCaption(caption);
  SetTabOrderNumber(control, tabOrder);
  return control;
}

QGroupBox* AddGroup(QWidget* page, const char* name, const QString& caption) {
  auto* group = new QGroupBox(caption, page);
  group->setObjectName(QLatin1String(name));
  return group;
}

// Stacks the groups top to bottom on their page, `kGroupGap` apart.
void StackGroups(const QList<QGroupBox*>& groups) {
  // The page is found through the first group, so the list may not be empty and its groups must
  // all be children of the same page.
  QWidget* page = groups.first()->parentWidget();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(kGroupGap);
  for (QGroupBox* group : groups) layout->addWidget(group);
  // Takes up the spare height, so the groups stay together at the top of a page that is taller
  // than they are.
  layout->addStretch(1);
}

// The folder as stored: with a trailing separator, an empty text left empty
// (a lone separator would name the root folder).
QString FolderWithSeparator(const QString& folder) {
  // "/data" becomes "/data/", while "/data/" is returned unchanged, so storing the same folder
  // again adds no second separator.
  if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
  return folder + u'/';
}

}  // namespace

TFormOptions::TFormOptions(QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormOptions"));
  setWindowTitle(tr("Options"));
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();
  m_pages = new QTabWidget(client);
  m_pages->setObjectName(QStringLiteral("PageControl1"));

  auto* environment = new QWidget;
  environment->setObjectName(QStringLiteral("tsEnvironment"));
  // addTab makes the tab widget the owner of the page, which was created without a parent.
  // FocusPage chooses its control by page index, so the order of the three addTab calls must match
  // its cases.
  m_pages->addTab(environment, tr("Environment"));
  m_diagramWindow = AddGroup(environment, "gpDiagramWindow", tr("Diagram window: "));
  m_displayGrid = AddCheckBox(m_diagramWindow, "chDisplayGrid", tr("Display grid"), 0);
  m_gridSize = AddLabeled<TKORLabeledIntegerEdit>(m_diagramWindow, "eGridSize", tr("Grid size:"), 1);
  m_pageDividers = AddCheckBox(m_diagramWindow, "chPageDividers", tr("Display page dividers"), 2);
  m_gridPointColor = AddLabeled<TKORLabeledColorPicker>(m_diagramWindow, "eGridPointColor", tr("Grid point color:"), 3);
  m_objects = AddGroup(environment, "gpObjects", tr("Objects: "));
  m_autoSizeEntities = AddCheckBox(m_objects, "chAutoSizeEntities", tr("Automatically size entities"), 0);
  m_snapToGrid = AddCheckBox(m_objects, "chSnapToGrid", tr("Snap to grid"), 1);
  m_shadows = AddCheckBox(m_objects, "chShadows", tr("Shadows"), 2);
  m_miscellaneous = AddGroup(environment, "gpMiscellaneous", tr("Miscellaneous: "));
  m_confirmDeletions = AddCheckBox(m_miscellaneous, "chConfirmDeletions", tr("Confirm deletions"), 0);
  m_project = AddGroup(environment, "gpProject", tr("Project: "));
  m_autoOpen = AddCheckBox(m_project, "chAutoOpen", tr("Auto-reload last project"), 0);
  for (QGroupBox* group : {m_diagramWindow, m_objects, m_miscellaneous, m_project})
    LayoutGroupBox(group, kGroupWidth, FittingCaptionWidth(group, 108));
  StackGroups({m_diagramWindow, m_objects, m_miscellaneous, m_project});

  auto* directories = new QWidget;
  directories->setObjectName(QStringLiteral("tsDirectories"));
  m_pages->addTab(directories, tr("Directories and files"));
  // The row order matters: pickers[0] to pickers[2] and the three explanations are matched to
  // these rows by position below.
  const struct {
    const char* group;
    const char* label;
    const char* picker;
    const char* caption;
  } folders[] = {{"gpDataDirectory", "lDataDirectory", "eDataDirectory", "Data directory:"},
                 {"gpPackagesDirectory", "lPackagesDirectory", "ePackagesDirectory", "Packages directory:"},
                 {"gpLogFilesDirectory", "lLogFilesDirectory", "eLogFilesDirectory", "Log files directory:"}};
  QList<TKORLabeledDirectoryPicker*> pickers;
  for (const auto& folder : folders) {
    QGroupBox* group = AddGroup(directories, folder.group, QString());
    auto* label = new QLabel(group);
    label->setObjectName(QLatin1String(folder.label));
    label->setWordWrap(true);
    auto* picker = AddLabeled<TKORLabeledDirectoryPicker>(group, folder.picker, tr(folder.caption), 0);
    picker->SetLabelPosition(TLabelPosition::lpAbove);
    // Groups and labels are appended together, so that one index finds both in
    // LayoutDirectoryPage.
    m_directoryGroups.append(group);
    m_directoryLabels.append(label);
    pickers.append(picker);
  }
  m_dataDirectory = pickers[0];
  m_packagesDirectory = pickers[1];
  m_logFilesDirectory = pickers[2];
  m_directoryLabels[0]->setText(tr("The data directory is the place where temporary data files are placed that are used "
                                   "by Quintor's script generator."));
  m_directoryLabels[1]->setText(
      tr("The package directory is the directory where Quintor will search for attribute packages (*.apk files)."));
  m_directoryLabels[2]->setText(
      tr("The log files directory is the directory where Quintor will save the generated log files."));
  LayoutDirectoryPage();

  auto* foreignKeys = new QWidget;
  foreignKeys->setObjectName(QStringLiteral("tsForeignKeys"));
  m_pages->addTab(foreignKeys, tr("Foreign keys"));
  m_fk = AddGroup(foreignKeys, "gpFK", tr("Foreign key column name generation option: "));
  m_fkTemplate = AddLabeled<TKORLabeledEdit>(m_fk, "eFKColumnNameTemplate", tr("Foreign key column name template:"), 0);
  m_fkPropagation = AddGroup(foreignKeys, "gpFKPropagation", tr("Foreign key propagation: "));
  m_nameConflict =
      AddLabeled<TKORLabeledComboBox>(m_fkPropagation, "cbNameConflictResolution", tr("Name conflict resolution:"), 0);
  m_fkPropagateOnDelete = AddCheckBox(m_fkPropagation, "chFKPropagateOnDelete", tr("Propagate on delete"), 1);
  LayoutGroupBox(m_fk, kGroupWidth, FittingCaptionWidth(m_fk, 198));
  LayoutGroupBox(m_fkPropagation, kGroupWidth, FittingCaptionWidth(m_fkPropagation, 188));
  StackGroups({m_fk, m_fkPropagation});

  auto* clientLayout = new QVBoxLayout(client);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->addWidget(m_pages);
  // Connected only after the pages are filled. The first addTab already emits currentChanged, and
  // FocusPage would then use control pointers that are not yet set.
  connect(m_pages, &QTabWidget::currentChanged, this, [this] { FocusPage(); });
  m_pages->setCurrentIndex(0);
  LoadOptions();
  // Fixed at the size its controls need.
  resize(0, 0);
  // Comes after the layouts are complete and the options loaded, so that the size that gets fixed
  // is the one the filled controls need.
  SetSizeable(false);
}

// Meant to run once, from the constructor: it adds the conflict modes to the combo box without
// clearing it, so a second call would list them twice.
void TFormOptions::LoadOptions() {
  const TKOROptions& options = Options();
  m_displayGrid->setChecked(options.displayGrid);
  m_gridSize->SetValue(options.gridSize);
  m_pageDividers->setChecked(options.displayPageDividers);
  m_gridPointColor->SetColor(ToQColor(options.gridPointColor));
  m_autoSizeEntities->setChecked(options.autoSizeEntities);
  m_snapToGrid->setChecked(options.snapToGrid);
  m_shadows->setChecked(options.displayShadows);
  m_confirmDeletions->setChecked(options.confirmDeletions);
  m_autoOpen->setChecked(options.autoOpen);
  m_dataDirectory->setText(options.dataDirectory);
  m_packagesDirectory->setText(options.packagesDirectory);
  m_logFilesDirectory->setText(options.logFilesDirectory);
  m_fkTemplate->setText(options.fkColumnNameTemplate);
  for (const QLatin1String& name : NameConflictModeNames) m_nameConflict->addItem(tr(name.data()));
  // The item index stands for the enum value, here and in StoreOptions, so NameConflictModeNames
  // has to keep the order of the enum.
  m_nameConflict->setCurrentIndex(static_cast<int>(options.nameConflictResolution));
  m_fkPropagateOnDelete->setChecked(options.fkPropagateOnDelete);
}

void TFormOptions::LayoutDirectoryPage() {
  // Each group: its explanation over the full width, the picker's caption
  // above it, the picker with its button.
  for (qsizetype i = 0; i < m_directoryGroups.size(); ++i) {
    QGroupBox* group = m_directoryGroups[i];
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 4, 8, 8);
    grid->setVerticalSpacing(3);
    // The explanation spans all three columns of row 0, row 1 is a gap of 5, and the picker's rows
    // begin at row 2.
    grid->addWidget(m_directoryLabels[i], 0, 0, 1, 3);
    grid->addItem(new QSpacerItem(0, 5), 1, 0);
    // Each group holds a single directory picker, so searching by type finds the right one.
    AddLabeledRow(grid, 2, group->findChild<TKORLabeledDirectoryPicker*>());
    grid->setColumnStretch(0, 1);
    // The margins of 8 on the left and right are taken off: 420 - 16 leaves 404 for the contents.
    KeepDesignWidth(grid, kGroupWidth - 16);
  }
  StackGroups(m_directoryGroups);
}

// The page that is current when the dialog opens causes no currentChanged, so its first control
// gets the focus here.
void TFormOptions::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  FocusPage();
}

void TFormOptions::FocusPage() {
  switch (m_pages->currentIndex()) {
    case 0: m_displayGrid->setFocus(); break;
    case 1: m_dataDirectory->setFocus(); break;
    case 2: m_fkTemplate->setFocus(); break;
    default: break;
  }
}

// Changing the page emits currentChanged, and FocusPage then focuses that page's first control.
// The control's own setFocus must therefore come last. For a refused grid size entered before
// moving to the third page, the first page returns, the display grid box takes the focus, and the
// grid size takes it over.
void TFormOptions::FocusControl(QWidget* control) {
  for (int i = 0; i < m_pages->count(); ++i)
    if (m_pages->widget(i)->isAncestorOf(control)) m_pages->setCurrentIndex(i);
  control->setFocus();
}

void TFormOptions::StoreOptions() {
  const int gridSize = m_gridSize->Value();
  if (gridSize < kMinGridSize) {
    FocusControl(m_gridSize);
    throw EKORError(tr("Minimum grid size is 10."));
  }
  if (gridSize > kMaxGridSize) {
    FocusControl(m_gridSize);
    throw EKORError(tr("Maximum grid size is 200."));
  }
  // Trimming serves the check only: a template of nothing but blanks is refused, but an accepted
  // one is stored as typed, with any blanks at its ends.
  if (m_fkTemplate->text().trimmed().isEmpty()) {
    FocusControl(m_fkTemplate);
    throw EKORError(tr("%1 may not be empty.").arg(m_fkTemplate->BoundLabel()->text()));
  }
  // The checks end here and the writing starts. A new check belongs above this line, or its
  // refusal would leave some options already changed.
  TKOROptions& options = Options();
  options.displayGrid = m_displayGrid->isChecked();
  options.gridSize = gridSize;
  options.displayPageDividers = m_pageDividers->isChecked();
  // A stored system colour stays as it is unless another colour was chosen.
  if (m_gridPointColor->Color() != ToQColor(options.gridPointColor))
    options.gridPointColor = FromQColor(m_gridPointColor->Color());
  options.autoSizeEntities = m_autoSizeEntities->isChecked();
  options.snapToGrid = m_snapToGrid->isChecked();
  options.displayShadows = m_shadows->isChecked();
  options.confirmDeletions = m_confirmDeletions->isChecked();
  options.autoOpen = m_autoOpen->isChecked();
  options.dataDirectory = FolderWithSeparator(m_dataDirectory->text());
  options.packagesDirectory = FolderWithSeparator(m_packagesDirectory->text());
  options.logFilesDirectory = FolderWithSeparator(m_logFilesDirectory->text());
  options.fkColumnNameTemplate = m_fkTemplate->text();
  // With no item selected currentIndex() is -1, which std::max turns into 0, the first mode.
  options.nameConflictResolution = static_cast<TKORNameConflictMode>(std::max(m_nameConflict->currentIndex(), 0));
  options.fkPropagateOnDelete = m_fkPropagateOnDelete->isChecked();
  // Every symbol of every diagram re-measures and repaints on the way.
  ApplyDiagramOptions();
}

void TFormOptions::accept() {
  // The dialog closes only when RunGuarded returns true. Otherwise it stays open with the entries
  // as typed and the focus where StoreOptions put it.
  if (RunGuarded(this, [this] { StoreOptions(); })) TFormSimple::accept();
}
