/*
 * Edits a project's archived versions through working copies, so that closing without accepting
 * leaves the project's list as it was. The constructor copies the entries not marked deleted, the
 * grid shows these copies, and archiving, deleting and editing labels or comments change nothing
 * else until accept() calls Save(), which merges them back by version number. The focused entry
 * drives the comments box, deletion, switching and comparing. Comparing is handed to a callback
 * and switching ends with a number for the caller, so the dialog itself does neither.
 */
#include "frmVersions2.h"

#include "frmDifferences.h"
#include "frmReportDifferences.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zGrid.h"
#include "zGridWidths.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zSettingsList.h"
#include "zVersions.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Key of the stored column widths. Loading and saving must use the same one, and changing it loses
// the widths users have already set.
const char* const kGridName = "versions2";

// Gives the caller an entry of its own. It is used in both directions: from the project into the
// dialog when it opens, and from the dialog into the project in Save().
std::unique_ptr<TKORVersionInfo> CopyOf(const TKORVersionInfo& entry) {
  auto copy = std::make_unique<TKORVersionInfo>();
  copy->AssignObject(entry, false);
  return copy;
}

}  // namespace

TFormVersions2::TFormVersions2(TKORProject& project, QWidget* parent) : TFormSimple(parent), m_project(project) {
  setObjectName(QStringLiteral("FormVersions2"));
  setWindowTitle(tr("Manage versions"));
  SetRegistryKey(RegistryRootKey);
  OkButton()->setText(tr("Save changes"));
  // Without both calls, pressing Enter somewhere in the dialog could trigger this button, saving
  // the changes and closing the window.
  OkButton()->setDefault(false);
  OkButton()->setAutoDefault(false);
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Manageversions")); }));
  auto* archive = new QPushButton(tr("&Archive current version..."), ButtonPanel());
  archive->setObjectName(QStringLiteral("bArchiveCurrentVersion"));
  AddButtonPanelWidget(archive);
  PlaceButtons();

  const TKOROldVersions& versions = project.Versions();
  for (int i = 0; i < versions.Count(); ++i)
    if (const TKORVersionInfo* entry = versions.Entry(i); !entry->Deleted()) {
      // m_entries owns the copies and m_rows lists the same objects as plain pointers for the
      // grid. Both must be changed together and kept in the same order. The objects stay in place
      // when m_entries grows, since it holds owning pointers to them.
      m_entries.push_back(CopyOf(*entry));
      m_rows.append(m_entries.back().get());
    }

  auto* layout = new QVBoxLayout(ClientPanel());
  m_grid = new TKORGrid(ClientPanel());
  m_grid->setObjectName(QStringLiteral("Grid"));
  m_grid->AddColumn(tr("Number"), QStringLiteral("VersionNumber"), QString(), GridEditorKind::None, 40);
  m_grid->AddColumn(tr("Label"), QStringLiteral("VersionLabel"), QString(), GridEditorKind::Edit, 140);
  m_grid->AddColumn(tr("Type"), QStringLiteral("VersionType"), QString(), GridEditorKind::None, 140);
  m_grid->AddColumn(tr("Date"), QStringLiteral("VersionDate"), QString(), GridEditorKind::None, 140);
  m_grid->SetButtons(0);
  m_grid->SetBoundList(&m_rows);
  m_grid->RefreshRows();
  // The widths the user gave the columns the last time, each widened where
  // its caption or a value would not fit.
  LoadGridColumnWidths(*m_grid, QLatin1String(kGridName));
  FitColumns();
  // Pressing Cancel never fails on a half-edited label.
  m_grid->OnBeforeChange = [this](TKORGrid*, TKORNamedObject* object, const QString& property, const QString& value) {
    // The check is skipped while Cancel has the focus, because clicking it can end an open label
    // edit. In other cases a value that CheckPropertyValue() refuses by throwing is stopped before
    // it is set.
    if (!CancelButton()->hasFocus()) object->CheckPropertyValue(property, value);
  };
  layout->addWidget(m_grid, 1);

  auto* row = new QHBoxLayout;
  auto* remove = new QPushButton(tr("&Delete version"), ClientPanel());
  remove->setObjectName(QStringLiteral("bDeleteVersion"));
  auto* switchTo = new QPushButton(tr("&Switch to selected version"), ClientPanel());
  switchTo->setObjectName(QStringLiteral("bSwitch"));
  m_compare = new QPushButton(tr("&Compare..."), ClientPanel());
  m_compare->setObjectName(QStringLiteral("bCompare"));
  row->addWidget(remove);
  row->addWidget(switchTo);
  row->addWidget(m_compare);
  row->addStretch();
  layout->addLayout(row);

  m_commentsPage = new QTabWidget(ClientPanel());
  m_comments = new QPlainTextEdit(m_commentsPage);
  m_comments->setObjectName(QStringLiteral("memComments"));
  m_commentsPage->addTab(m_comments, tr("Version comments"));
  m_commentsPage->hide();
  layout->addWidget(m_commentsPage);

  connect(archive, &QPushButton::clicked, this, Guarded(this, [this] { ArchiveCurrentVersion(); }));
  connect(remove, &QPushButton::clicked, this, Guarded(this, [this] { DeleteVersion(); }));
  connect(switchTo, &QPushButton::clicked, this, Guarded(this, [this] { SwitchToVersion(); }));
  connect(m_compare, &QPushButton::clicked, this, Guarded(this, [this] { CompareVersions(); }));
  connect(m_grid->View()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FocusChanged(); });
  connect(m_comments, &QPlainTextEdit::textChanged, this, [this] { CommitComments(); });

  m_compare->setEnabled(project.DataDictionary().DatabaseSettings().enablecomparedatabase);
  resize(560, 420);
}

// Runs however the dialog was closed, so widths are kept after Cancel too. The grid is a child
// widget and still exists here, as Qt deletes children later, in the base destructor.
TFormVersions2::~TFormVersions2() { SaveGridColumnWidths(*m_grid, QLatin1String(kGridName)); }

TKORVersionInfo* TFormVersions2::FocusedEntry() const { return m_focused; }

// FocusChanged() is called directly as well, because the grid's signal doesn't come when the
// current index stays the same, and m_focused and the comments box would then be out of date.
void TFormVersions2::FocusEntry(TKORVersionInfo* entry) {
  m_grid->FocusObject(entry);
  FocusChanged();
}

void TFormVersions2::FocusChanged() {
  // The cast holds because m_rows contains nothing but TKORVersionInfo objects. With no focused
  // row the result is null, which empties and hides the comments box below.
  m_focused = static_cast<TKORVersionInfo*>(m_grid->FocusedObject());
  // Filling the box would otherwise emit textChanged and run CommitComments() as if the user had
  // typed the text.
  const QSignalBlocker blocker(m_comments);
  m_comments->setPlainText(m_focused ? m_focused->Comments() : QString());
  m_commentsPage->setVisible(m_focused != nullptr);
}

// The widths given are for the fonts of old: a column is widened to its
// caption and its longest value in the grid's own font, so that no label,
// type or date is cut short.
void TFormVersions2::FitColumns() {
  QHeaderView* header = m_grid->View()->header();
  // The base class type is needed: QTreeView redeclares sizeHintForColumn() as protected, while
  // QAbstractItemView has it public.
  const QAbstractItemView* view = m_grid->View();
  for (int column = 0; column < m_grid->ColumnCount(); ++column) {
    // Columns are widened but not narrowed. If the caption needs 90 and the values 170, a column
    // of 140 becomes 170 and one of 200 stays at 200.
    const int wanted = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    if (header->sectionSize(column) < wanted) header->resizeSection(column, wanted);
  }
}

void TFormVersions2::CommitComments() {
  // Runs on each change of the text, so the copy is up to date before the focus moves to another
  // row. Equal text is not set again.
  if (m_focused && m_focused->Comments() != m_comments->toPlainText()) m_focused->SetComments(m_comments->toPlainText());
}

void TFormVersions2::ArchiveCurrentVersion() {
  auto entry = std::make_unique<TKORVersionInfo>();
  int number = m_project.Versions().NextVersionNumber().toInt();
  // The project doesn't know the versions archived in this dialog but not yet saved. If it offers
  // 4 and the working list already has a 4, the new entry gets 5. Numbers must be unique, since
  // Save() matches entries by them.
  for (const auto& working : m_entries)
    if (working->VersionNumber().toInt() >= number) number = working->VersionNumber().toInt() + 1;
  entry->SetVersionNumber(QString::number(number));
  const QString base = tr("Version ") + ProjectNow().date().toString(QStringLiteral("yyyy-MM-dd"));
  const auto taken = [this](const QString& label) {
    for (const auto& working : m_entries)
      if (working->VersionLabel().compare(label, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  QString label = base;
  // The first free label wins, ignoring case: the plain base, then the base followed by " 1", then
  // " 2" and so on. Archiving three times in one day gives these three.
  for (int counter = 1; taken(label); ++counter) label = base + u' ' + QString::number(counter);
  entry->SetVersionLabel(label);
  entry->SetVersionDate(ProjectNow());
  entry->SetVersionType(TKORVersionType::DiagramsAndDictionary);
  m_entries.push_back(std::move(entry));
  m_rows.append(m_entries.back().get());
  m_grid->RefreshRows();
  // The widths the user gave the columns the last time, each widened where
  // its caption or a value would not fit.
  LoadGridColumnWidths(*m_grid, QLatin1String(kGridName));
  FitColumns();
  FocusEntry(m_entries.back().get());
}

void TFormVersions2::DeleteVersion() {
  if (!m_focused) return;
  if (!ConfirmDelete(tr("version with number \"") + m_focused->VersionNumber() + u'"')) return;
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [this](const auto& entry) { return entry.get() == m_focused; });
  // The following entry has to be looked up before the erase, which invalidates the iterator. It
  // is null when the last entry is deleted, and then no row is focused afterwards.
  TKORVersionInfo* next = found + 1 != m_entries.end() ? (found + 1)->get() : nullptr;
  // The grid's focus, m_focused and m_rows must let go of the entry before erase() destroys it,
  // otherwise they would point to a deleted object.
  m_grid->FocusObject(nullptr);
  m_focused = nullptr;
  m_rows.removeOne(found->get());
  m_entries.erase(found);
  m_grid->RefreshRows();
  FocusEntry(next);
}

void TFormVersions2::SwitchToVersion() {
  if (!m_focused) throw EKORError(tr("No version to switch to selected."));
  if (m_focused->VersionType() != TKORVersionType::DiagramsAndDictionary)
    throw EKORError(tr("You can only switch to versions which contain data dictionary and diagrams information. "
                       "The selected version is not such a version."));
  if (!ConfirmYesNo(tr("You're about to switch to version with number \"") + m_focused->VersionNumber() +
                    tr("\". All changes made in this dialog will be saved and the selected version will be "
                       "\"opened\" in the diagram window. Continue?")))
    return;
  // Set before accept(), which saves the changes and closes the dialog. The caller reads the
  // number through SwitchNumber() and does the switching.
  m_switchNumber = m_focused->VersionNumber();
  accept();
}

void TFormVersions2::CompareVersions() {
  if (!m_focused) throw EKORError(tr("Please select a version in the list."));
  const TKOROldVersions& versions = m_project.Versions();
  // The lookup goes to the project's own list, not to the working copies, so an entry archived in
  // this dialog is not found until it has been saved.
  if (!versions.FindByNumber(m_focused->VersionNumber()))
    throw EKORError(tr("Can't compare to a newly archived version. Please save changes in the Manage versions "
                       "dialog first."));
  TFormReportDifferences compare(this);
  QList<QPair<QString, QString>> items;
  for (const auto& entry : m_entries) items.append({entry->VersionNumber(), entry->VersionLabel()});
  compare.FillVersions(items);
  TFormReportDifferences::SelectNumber(compare.Version1(), m_focused->VersionNumber());
  // The empty number matches the current version's item, so the proposal is the focused version as
  // the old one against the current model as the new one.
  TFormReportDifferences::SelectNumber(compare.Version2(), QString());
  if (compare.exec() != QDialog::Accepted) return;
  // The items keep their numbers: a shared label still names one version.
  const QString oldNumber = TFormReportDifferences::ChosenNumber(compare.Version1());
  const QString newNumber = TFormReportDifferences::ChosenNumber(compare.Version2());
  // Checked again because the boxes also offer unsaved entries and the user may have chosen one in
  // place of the focused version. An empty number means the current model, which has no entry to
  // find.
  for (const QString& number : {oldNumber, newNumber})
    if (!number.isEmpty() && !versions.FindByNumber(number))
      throw EKORError(tr("Can't compare to a newly archived version. Please save changes in Manage versions "
                         "dialog first."));
  if (m_onCompare) m_onCompare(oldNumber, newNumber);
}

void TFormVersions2::accept() {
  // Takes the focus away from Cancel and from an open editor, so that the label being edited is
  // checked. If EndEdit() then reports failure, nothing is saved and the dialog stays open.
  OkButton()->setFocus();
  if (!m_grid->EndEdit()) return;
  CommitComments();
  Save();
  TFormSimple::accept();
}

// Merges by number. With 1, 2 and 3 in the project, 2 deleted here and 4 archived, it updates 1
// and 3, archives 4 and marks 2 deleted. For existing versions just label and comments are
// written, the two things the dialog lets the user edit.
void TFormVersions2::Save() {
  TKOROldVersions& versions = m_project.Versions();
  QSet<QString> kept;
  for (const auto& working : m_entries) {
    kept.insert(working->VersionNumber());
    // Through the setters, so that the project knows it has changes to save.
    if (TKORVersionInfo* existing = versions.FindByNumber(working->VersionNumber())) {
      existing->SetVersionLabel(working->VersionLabel());
      existing->SetComments(working->Comments());
    } else
      m_project.ArchiveVersion(CopyOf(*working));
  }
  for (int i = 0; i < versions.Count(); ++i)
    if (TKORVersionInfo* entry = versions.Entry(i); !entry->Deleted() && !kept.contains(entry->VersionNumber()))
      versions.MarkDeleted(entry->VersionNumber());
}

// Returns the number of the version to switch to, which the caller has to carry out. It is empty
// without an active project or when the dialog is not accepted.
QString ManageVersions() {
  TKORProject* project = ActiveProject();
  if (!project) return {};
  TKORApplicationHost* host = ApplicationHost();
  TFormVersions2 dialog(*project, host ? host->window : nullptr);
  // The names are compared as the project generates them, with its prefix.
  dialog.SetOnCompare([project, &dialog](const QString& oldNumber, const QString& newNumber) {
    CompareVersions(*project, oldNumber, newNumber,
                    project->DataDictionary().DDSETTINGS().GetValue(QStringLiteral("GlobalPrefix")), &dialog);
  });
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.SwitchNumber();
}
