/*
 * Shows the attribute packages of one target database at a time and lets the user add, delete and
 * edit them. Choosing a target runs LoadShownTarget, which reads its packages into m_packages;
 * ReloadGrid then rebuilds the grid from their XML. The commands find their package through the
 * name in the focused row, change m_packages and reload the grid. Beside this the form keeps two
 * parallel name lists for the target it was opened on, from which the caller can tell which
 * package got which new name.
 */
#include "frmPackages.h"

#include "frmAttributePackage.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zObjectDialogs.h"
#include "zPackages.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zTargetDatabases.h"
#include "zXMLGrid.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// These names tie the grid columns to the package XML and also go with the saved column widths.
// FocusedPackage reads "NAME" as a literal, so a change here has to be made there too.
const char* const kColumnNames[] = {"NAME", "DESCRIPTION"};
const QLatin1String kGridName("packages");

QStringList ColumnNames() { return {QLatin1String(kColumnNames[0]), QLatin1String(kColumnNames[1])}; }

}  // namespace

TFormPackages::TFormPackages(const QString& targetID, QWidget* parent)
    : TFormSimple(parent),
      m_targets(std::make_unique<TTargetDatabases>()),
      m_packages(std::make_unique<TKORPackages>(nullptr)),
      m_givenID(targetID) {
  setObjectName(QStringLiteral("FormPackages"));
  setWindowTitle(tr("Packages"));
  SetRegistryKey(RegistryRootKey);
  OkButton()->setText(tr("Close"));
  CancelButton()->hide();
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Attributepackages")); }));

  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  auto* label = new QLabel(tr("Show packages for the following target DBMS:"), client);
  layout->addWidget(label);
  m_target = new QComboBox(client);
  m_target->setObjectName(QStringLiteral("cbTargetDBMS"));
  m_target->setEditable(false);
  m_target->addItems(m_targets->GetNames());
  label->setBuddy(m_target);
  layout->addWidget(m_target);

  m_grid = new TKORXMLGrid(client);
  m_grid->setObjectName(QStringLiteral("Grid"));
  m_grid->RowTag = QStringLiteral("PACKAGE");
  m_grid->AddColumn(tr("Package name"), QLatin1String(kColumnNames[0]), true, 140);
  m_grid->AddColumn(tr("Description"), QLatin1String(kColumnNames[1]), true, 190);
  m_grid->Sortable = true;
  m_grid->SetButtons(20);
  m_grid->SetButtonHint(XMLGridButton::Add, tr("Add package (CTRL-Insert)"));
  m_grid->SetButtonHint(XMLGridButton::Delete, tr("Delete package (CTRL-Del)"));
  layout->addWidget(m_grid, 1);
  LoadViewColumnWidths(m_grid->View(), kGridName, ColumnNames());
  m_grid->OnButtonClick = [this](TKORXMLGrid*, XMLGridButton button) {
    RunGuarded(this, [&] {
      if (button == XMLGridButton::Add) AddPackage();
      if (button == XMLGridButton::Delete) DeleteFocusedPackage();
    });
  };
  connect(m_grid->View(), &QTreeView::doubleClicked, this, Guarded(this, [this] { EditFocusedPackage(); }));

  // The given target, or the first of the catalogue without one.
  int index = m_targets->Count() > 0 ? 0 : -1;
  // The position in the catalogue is used directly as the index in the combo box, so the box must
  // keep the order in which GetNames filled it.
  if (!targetID.isEmpty()) index = m_targets->IndexOfName(m_targets->FindByID(targetID).Name);
  // The signal of the combo box is connected further down, so this does not load anything yet and
  // the first load happens once, on the next line.
  m_target->setCurrentIndex(index);
  RunGuarded(this, [this] { LoadShownTarget(); });
  // With an empty id given, this becomes the id of the target actually shown, so that renames in
  // it are recorded as well.
  m_givenID = m_shownID;
  for (const TKORNamedObject* package : m_packages->PackageList()) m_originalNames.append(package->GetName());
  // Equal positions in the two lists mean the same package: with A and B at the start, renaming B
  // to C leaves A, B here and A, C there. Adding or deleting a package changes neither list.
  m_currentNames = m_originalNames;
  connect(m_target, &QComboBox::currentIndexChanged, this, Guarded(this, [this] { LoadShownTarget(); }));
  resize(420, 360);
}

TFormPackages::~TFormPackages() = default;

// Both accept and reject of a QDialog end in done, so the widths are saved however the dialog is
// closed.
void TFormPackages::done(int result) {
  SaveViewColumnWidths(m_grid->View(), kGridName, ColumnNames());
  TFormSimple::done(result);
}

void TFormPackages::LoadShownTarget() {
  const QString name = m_target->currentText();
  // Without a selected target the id is empty, and AddPackage then does nothing.
  m_shownID = name.isEmpty() ? QString() : m_targets->FindByName(name).ID;
  // Emptied first: a target that cannot be read shows no packages of the one before.
  m_packages->Load(QString());
  ReloadGrid();
  m_packages->Load(m_shownID);
  ReloadGrid();
}

void TFormPackages::ReloadGrid() {
  m_grid->XmlText = m_packages->GetPackagesXML();
  m_grid->LoadRows();
}

TKORPackage* TFormPackages::FocusedPackage() const {
  const QString name = m_grid->GetFocusedValue(QStringLiteral("NAME"));
  return name.isEmpty() ? nullptr : m_packages->FindPackage(name);
}

void TFormPackages::AddPackage() {
  if (m_shownID.isEmpty()) return;
  const QString folder = m_packages->GetFolder();
  if (!m_packages->FolderExists()) {
    if (!ConfirmYesNo(tr("Packages for this target DBMS will be saved in the following directory: \"%1\". ").arg(folder) +
                      QStringLiteral("\n\n") + tr("This directory does not exist. ") +
                      tr("Create this directory now?")))
      return;
    if (!m_packages->EnsureFolder()) throw EKORError(tr("Unable to create directory \"%1\".").arg(folder));
  }
  QString name;
  // Takes the first number free both on disk and in the list: with Package1.apk in the folder and
  // Package2 in the list, the new one is Package3.
  for (int n = 1;; ++n) {
    name = QStringLiteral("Package") + QString::number(n);
    if (!QFileInfo::exists(folder + name + QStringLiteral(".apk")) && !m_packages->FindPackage(name)) break;
  }
  // The editor works on a package that is already in the list, so a cancelled edit has to take it
  // out again below.
  TKORPackage* package = m_packages->AddPackage(name);
  bool renamed = false;
  if (EditAttributePackage(*package, 0, renamed, this)) {
    ReloadGrid();
    return;
  }
  // No file was written for it.
  m_packages->PackageList().DeleteObject(package);
}

void TFormPackages::DeleteFocusedPackage() {
  TKORPackage* package = FocusedPackage();
  if (!package) return;
  // A package deleted here is gone with its file: ask as the object browser does.
  if (!ConfirmYesNo(tr("Are you sure you want to delete package \"%1\"?").arg(package->GetName()))) return;
  m_packages->DeletePackage(package);
  ReloadGrid();
}

void TFormPackages::EditFocusedPackage() {
  TKORPackage* package = FocusedPackage();
  if (!package) return;
  // Kept before the edit, which changes the name in the package itself.
  const QString oldName = package->GetName();
  bool renamed = false;
  if (!EditAttributePackage(*package, 0, renamed, this)) return;
  if (renamed && m_shownID == m_givenID) {
    // Looks for the name as last recorded, so repeated renames are followed: B to C and then C to
    // D ends as D at the place of B. A package added in this dialog is not in the list and gives
    // -1.
    const qsizetype index = m_currentNames.indexOf(oldName);
    if (index >= 0) m_currentNames[index] = package->GetName();
  }
  ReloadGrid();
}
