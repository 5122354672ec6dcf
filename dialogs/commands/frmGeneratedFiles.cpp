/*
 * Shows a modal list of generated files and, when a run archived a version, a panel to rename or
 * delete that version. Viewing goes through ViewFile, which picks the desktop's program or the
 * internal viewer by file suffix. The version is looked up by its number at each rename, and
 * changes reach the project at once, so closing the dialog has nothing left to save. Deletion is
 * final for the dialog: it clears the number and sets a flag that the rename paths check first.
 */
#include "frmGeneratedFiles.h"

#include "frmDialog.h"
#include "frmEditor.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zProject.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zVersions.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// One opener for the whole program, empty until set. ViewFile reads an empty function as "use
// ShellOpenFile", so no default is stored here.
TFormGeneratedFiles::TFileOpener& FileOpener() {
  static TFormGeneratedFiles::TFileOpener opener;
  return opener;
}

TFormGeneratedFiles::TFileViewer& FileViewer() {
  static TFormGeneratedFiles::TFileViewer viewer;
  return viewer;
}

// Files the desktop may open with their program: the generated texts. Any
// other name in the list (it comes from the project) could be a program or a
// desktop entry that opening would run.
bool OpensByAssociation(const QString& fileName) {
  // Only the part after the last dot counts, in any case: "Create.SQL" passes, while
  // "create.sql.exe" and a name without a dot go to the internal viewer.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  return suffix == u"sql" || suffix == u"txt" || suffix == u"log";
}

}  // namespace

void TFormGeneratedFiles::SetFileOpener(TFileOpener opener) { FileOpener() = std::move(opener); }

void TFormGeneratedFiles::SetFileViewer(TFileViewer viewer) { FileViewer() = std::move(viewer); }

// The mode decides only the window title. Whether the version panel shows depends on the version
// number and the project, so a Results dialog can appear without it.
TFormGeneratedFiles::TFormGeneratedFiles(TKORProject* project, const QStringList& files, const QString& versionNumber,
                                         TMode mode, QWidget* parent)
    : TFormSimple(parent), m_project(project), m_versionNumber(versionNumber) {
  setObjectName(QStringLiteral("FormGeneratedFiles"));
  // A run that archived no version is still a run's result.
  setWindowTitle(mode == TMode::Results ? tr("Results") : tr("Last generated files"));
  SetRegistryKey(RegistryRootKey);
  OkButton()->setText(tr("&Close"));
  CancelButton()->hide();
  HelpButton()->hide();
  PlaceButtons();

  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  auto* filesGroup = new QGroupBox(tr("Generated files: "), client);
  auto* filesLayout = new QHBoxLayout(filesGroup);
  m_files = new QListWidget(filesGroup);
  m_files->setObjectName(QStringLiteral("lbFiles"));
  m_files->addItems(files);
  filesLayout->addWidget(m_files, 1);
  m_view = new QPushButton(tr("&View"), filesGroup);
  m_view->setObjectName(QStringLiteral("bView"));
  auto* viewColumn = new QVBoxLayout;
  viewColumn->addWidget(m_view);
  viewColumn->addStretch();
  filesLayout->addLayout(viewColumn);
  layout->addWidget(filesGroup, 1);

  // The group sits in a plain widget of its own, so that one setVisible call covers the whole
  // version part.
  m_versioningPanel = new QWidget(client);
  m_versioningPanel->setObjectName(QStringLiteral("pArchivedModel"));
  auto* panelLayout = new QVBoxLayout(m_versioningPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  auto* versioning = new QGroupBox(tr("Versioning: "), m_versioningPanel);
  auto* versioningLayout = new QGridLayout(versioning);
  auto* picture = new QLabel(versioning);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  versioningLayout->addWidget(picture, 0, 0, Qt::AlignTop);
  auto* explanation = new QLabel(tr("Your physical model was archived automatically. This archived version will be "
                                    "stored in the project file and enables you to compare two versions of your model."),
                                 versioning);
  explanation->setObjectName(QStringLiteral("lArchivedModel"));
  explanation->setWordWrap(true);
  versioningLayout->addWidget(explanation, 0, 1, 1, 4);
  auto* caption = new QLabel(tr("Archived version:"), versioning);
  m_archivedVersion = new QLineEdit(versioning);
  m_archivedVersion->setObjectName(QStringLiteral("eArchivedModel"));
  m_archivedVersion->setReadOnly(true);
  caption->setBuddy(m_archivedVersion);
  m_rename = new QPushButton(tr("&Rename..."), versioning);
  m_rename->setObjectName(QStringLiteral("bRename"));
  m_delete = new QPushButton(tr("&Delete"), versioning);
  m_delete->setObjectName(QStringLiteral("bDelete"));
  versioningLayout->addWidget(caption, 1, 1);
  versioningLayout->addWidget(m_archivedVersion, 1, 2);
  versioningLayout->addWidget(m_rename, 1, 3);
  versioningLayout->addWidget(m_delete, 1, 4);
  versioningLayout->setColumnStretch(2, 1);
  panelLayout->addWidget(versioning);
  layout->addWidget(m_versioningPanel);

  // Both are needed: the label is read through the project. The hidden controls still exist, so
  // the accessors return valid widgets in either case.
  const bool withVersion = !versionNumber.isEmpty() && project;
  m_versioningPanel->setVisible(withVersion);
  if (withVersion) m_archivedVersion->setText(project->GetVersionLabel(versionNumber));

  // With nothing selected currentRow is -1, which ViewFile ignores, so the button needs no
  // enabling logic.
  connect(m_view, &QPushButton::clicked, this, Guarded(this, [this] { ViewFile(m_files->currentRow()); }));
  connect(m_files, &QListWidget::itemDoubleClicked, this, Guarded(this, [this] { ViewFile(m_files->currentRow()); }));
  connect(m_rename, &QPushButton::clicked, this, Guarded(this, [this] { AskRename(); }));
  connect(m_delete, &QPushButton::clicked, this, Guarded(this, [this] { DeleteVersion(); }));
}

// Gives the list the keyboard after the base class has handled the event, so the arrow keys move
// through the files.
void TFormGeneratedFiles::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_files->setFocus();
}

void TFormGeneratedFiles::ViewFile(int row) {
  // QListWidget returns null for a row past the end, so the check below covers that, a negative
  // row and a blank entry.
  const QListWidgetItem* item = row >= 0 ? m_files->item(row) : nullptr;
  if (!item || item->text().trimmed().isEmpty()) return;
  const QString path = item->text();
  const TFileViewer& viewer = FileViewer();
  // Captures by reference, which holds because the lambda is called only inside this function and
  // the viewer is a static object.
  const auto view = [&viewer, &path] { viewer ? viewer(path) : ShowSQLFile(path); };
  // This test must stay ahead of the opener: past it, the desktop decides what to run for the
  // file.
  if (!OpensByAssociation(path)) {
    view();
    return;
  }
  const QFileInfo info(path);
  const TFileOpener& opener = FileOpener();
  // The path is split for the opener: "out/create.sql" gives "out" and "create.sql", and a bare
  // "create.sql" gives "." as its folder.
  const int result = opener ? opener(info.path(), info.fileName()) : ShellOpenFile(info.path(), info.fileName());
  // 33 and up is success; 32 and below falls back to the internal viewer after a message.
  if (result > 32) return;
  ShowInfoMessage(tr("Unable to find an application that can open \"%1\" files.").arg(u'.' + info.suffix()) +
                  u' ' + tr("Quintor will now use the internal viewer."));
  view();
}

// Checks for deletion before prompting, so nobody types a label that can no longer be stored.
// Cancel leaves ok false and changes nothing. After a refused label, the next prompt starts again
// from the stored one, since the field changes only on success.
void TFormGeneratedFiles::AskRename() {
  if (m_deleted) throw EKORError(tr("Archived version of your model was deleted."));
  bool ok = false;
  const QString label = QInputDialog::getText(this, tr("Rename version"), tr("Archived version label"),
                                              QLineEdit::Normal, m_archivedVersion->text(), &ok);
  if (ok) RenameVersion(label);
}

void TFormGeneratedFiles::RenameVersion(const QString& label) {
  // Comes first because DeleteVersion clears the number: the lookup alone could not tell a deleted
  // version from a dialog that never had one, which returns silently below.
  if (m_deleted) throw EKORError(tr("Archived version of your model was deleted."));
  TKORVersionInfo* entry = m_project ? m_project->Versions().FindByNumber(m_versionNumber) : nullptr;
  if (!entry) return;
  // Trimming serves only this test. The label is stored as typed, outer spaces included.
  if (label.trimmed().isEmpty()) throw EKORError(tr("Name may not be empty."));
  // The version's own number goes along so that confirming an unchanged label is not taken for a
  // clash with itself.
  if (!m_project->Versions().IsLabelUnique(label, m_versionNumber))
    throw EKORError(tr("Version label is not unique."));
  // Reached only after all checks, so a throw leaves both the entry and the field as they were.
  entry->SetVersionLabel(label);
  m_archivedVersion->setText(label);
}

// Also returns false, without asking, when there is no project or version or when it was already
// deleted here.
bool TFormGeneratedFiles::DeleteVersion() {
  if (m_deleted || !m_project || m_versionNumber.isEmpty()) return false;
  if (!ConfirmYesNo(tr("Are you sure you want to delete the archived version of your model?"))) return false;
  // The number is needed for this call, so it is cleared only afterwards.
  m_project->Versions().MarkDeleted(m_versionNumber);
  m_deleted = true;
  m_versionNumber.clear();
  // The dialog stays open with this text in place of a label. It cannot end up as a label in the
  // prompt, since AskRename throws once m_deleted is set.
  m_archivedVersion->setText(tr("[Deleted]"));
  m_rename->setEnabled(false);
  m_delete->setEnabled(false);
  return true;
}

// exec blocks until the dialog closes, so the project need only stay alive for the length of this
// call. The dialog's result is not used.
void ShowGenerationResults(TKORProject* project, const QStringList& files, const QString& versionNumber,
                           QWidget* parent) {
  TFormGeneratedFiles dialog(project, files, versionNumber, TFormGeneratedFiles::TMode::Results, parent);
  dialog.exec();
}

// The empty version number hides the version panel and makes RenameVersion and DeleteVersion leave
// the project's versions alone.
void ShowLastGeneratedFiles(TKORProject* project, const QStringList& files, QWidget* parent) {
  TFormGeneratedFiles dialog(project, files, QString(), TFormGeneratedFiles::TMode::LastGenerated, parent);
  dialog.exec();
}
