/*
 * Shows the data types of one target database and lets the user add, edit and delete them and
 * choose the default. Each action changes m_types in memory and then brings the grid and the
 * default combo in line with it; a grid row stands for the definition with the same index. The
 * default is kept as the combo's text while the dialog is open and is marked in the list by Save,
 * which also writes the file. ManageDataTypes is the entry that decides whether the dialog may
 * open.
 */
#include "frmDataTypes.h"

#include "frmDataType.h"
#include "zDataDictionary.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zLabeledControls.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zLayoutGroupBox.h"
#include "zObjectDialogs.h"
#include "zRegistry.h"
#include "zTargetDatabases.h"
#include "zXMLGrid.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The window title, prefix and target name together, is cut to this many characters.
constexpr int kCaptionLimit = 48;
const char* const kGridName = "datatypes";
// The names go to AddColumn and also to the loading and saving of the column widths, so the three
// places have to agree.
const char* const kColumnNames[] = {"LISTNAME", "PHYSNAME", "TYPEGROUP"};

QStringList ColumnNames() {
  return {QLatin1String(kColumnNames[0]), QLatin1String(kColumnNames[1]), QLatin1String(kColumnNames[2])};
}

}  // namespace

TFormDataTypes::TFormDataTypes(const QString& targetID, const QString& targetName, QWidget* parent)
    : TFormSimple(parent), m_targetID(targetID) {
  setObjectName(QStringLiteral("FormDataTypes"));
  setWindowTitle(QString(tr("Edit data types : ") + targetName).left(kCaptionLimit));
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  OkButton()->setText(tr("Save"));
  PlaceButtons();
  // A target without a file of its own starts with an empty list.
  const QString file = TSLDatatypes::FindFileForTarget(targetID);
  if (!file.isEmpty()) m_types.LoadFromFile(file);

  QWidget* client = ClientPanel();
  m_grid = new TKORXMLGrid(client);
  m_grid->setObjectName(QStringLiteral("Grid"));
  m_grid->RowTag = QStringLiteral("DATATYPEDEF");
  m_grid->AddColumn(tr("List name"), QLatin1String(kColumnNames[0]), true, 120);
  m_grid->AddColumn(tr("Physical data type"), QLatin1String(kColumnNames[1]), true, 120);
  m_grid->AddColumn(tr("Type group"), QLatin1String(kColumnNames[2]), true, 100);
  m_grid->setMinimumSize(380, 300);
  LoadViewColumnWidths(m_grid->View(), QLatin1String(kGridName), ColumnNames());
  connect(m_grid->View(), &QTreeView::doubleClicked, this, Guarded(this, [this] { EditFocusedDataType(); }));

  // A button is at least 75 wide and grows with its caption, so a longer translation is not cut
  // off.
  const auto button = [&](const char* name, const QString& caption) {
    auto* made = new QPushButton(caption, client);
    made->setObjectName(QLatin1String(name));
    made->setMinimumSize(std::max(75, made->sizeHint().width()), 25);
    return made;
  };
  m_add = button("bAddDataType", tr("&Add"));
  m_delete = button("bDeleteDataType", tr("&Delete"));
  m_edit = button("bEditDataType", tr("&Edit"));
  connect(m_add, &QPushButton::clicked, this, Guarded(this, [this] { AddDataType(); }));
  connect(m_delete, &QPushButton::clicked, this, Guarded(this, [this] { DeleteDataType(); }));
  connect(m_edit, &QPushButton::clicked, this, Guarded(this, [this] { EditFocusedDataType(); }));

  m_default = new TKORLabeledComboBox(client);
  m_default->setObjectName(QStringLiteral("cbDefaultDataType"));
  // Without typed input the combo's text is either a name from the list or empty, which
  // FillDefaultCombo and Save rely on.
  m_default->setEditable(false);
  m_default->BoundLabel()->SetCaption(tr("Default data type:"));
  m_default->setMinimumWidth(200);
  // The grid with its buttons beside it, the default type below it.
  auto* grid = new QGridLayout(client);
  grid->setContentsMargins(8, 8, 8, 4);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* made : {m_add, m_delete, m_edit}) buttons->addWidget(made);
  buttons->addStretch(1);
  // The grid covers columns 0 to 2 and the buttons stand in column 3. The empty column 2 takes the
  // spare width, so the combo below does not stretch with the grid.
  grid->addWidget(m_grid, 0, 0, 1, 3);
  grid->addLayout(buttons, 0, 3);
  AddLabeledRow(grid, 1, m_default);
  grid->setColumnMinimumWidth(0, 114);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(0, 1);
  // Needs both the grid and the combo, so it comes after they are made.
  Reload();
  resize(480, 400);
  SetSizeable(false);
}

// The grid still exists here because Qt deletes child widgets later, in the base class's
// destructor. The widths are kept after Save and after Cancel alike.
TFormDataTypes::~TFormDataTypes() { SaveViewColumnWidths(m_grid->View(), QLatin1String(kGridName), ColumnNames()); }

int TFormDataTypes::FocusedIndex() const {
  const QModelIndex current = m_grid->View()->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// An index outside the rows is ignored. That happens with an empty list and after the last row was
// deleted.
void TFormDataTypes::FocusIndex(int index) {
  if (index >= 0 && index < m_grid->RowCount()) m_grid->FocusRow(m_grid->Row(index));
}

// Loading replaces the rows, so the focus has to be set again afterwards.
void TFormDataTypes::ShowRows(int focus) {
  m_grid->XmlText = m_types.GetAllDefinitionsXML();
  m_grid->LoadRows();
  FocusIndex(focus);
}

void TFormDataTypes::Reload() {
  ShowRows(0);
  FillDefaultCombo();
}

// Carries the choice over by name, since indexes shift when types come and go. The text must be
// read before clear() empties the combo.
void TFormDataTypes::FillDefaultCombo() {
  const QString chosen = m_default->currentText();
  m_default->clear();
  m_default->addItems(m_types.GetListNames());
  // The first fill shows the list's default; later fills keep the choice.
  const TDefRec* marked = m_types.DefaultDefinition();
  const QString wanted = chosen.isEmpty() ? (marked ? marked->ListName : QString()) : chosen;
  // Qt selects the first item by itself when an empty combo is filled; this replaces that
  // selection. A name that is no longer in the list gives -1, which selects nothing.
  m_default->setCurrentIndex(wanted.isEmpty() ? -1 : m_default->findText(wanted, Qt::MatchExactly));
}

void TFormDataTypes::AddDataType() {
  TDefRec record;
  if (!EditDataType(record, m_types, this)) return;
  // The default is decided by the combo when saving, so a new type never enters the list marked.
  record.IsDefault = false;
  m_types.Add(record);
  ShowRows(m_types.Count() - 1);
  m_grid->View()->setFocus();
  FillDefaultCombo();
}

void TFormDataTypes::EditFocusedDataType() {
  const int index = FocusedIndex();
  if (index < 0 || index >= m_types.Count()) return;
  TDefRec record = m_types.GetDefinition(index);
  const QString oldName = record.ListName;
  if (!EditDataType(record, m_types, this)) return;
  m_types.SetDefinition(index, record);
  // A renamed type that was chosen as the default stays chosen.
  if (m_default->currentText() == oldName) {
    // After renaming INT to INTEGER the refill still looks for INT and selects nothing; the next
    // line then selects INTEGER.
    FillDefaultCombo();
    m_default->setCurrentIndex(m_default->findText(record.ListName, Qt::MatchExactly));
  } else {
    FillDefaultCombo();
  }
  // Replaces the one changed row, so the other rows and the focus need no reload.
  m_grid->SetNodeXml(m_grid->Row(index), m_types.GetDefinitionXML(index));
}

void TFormDataTypes::DeleteDataType() {
  const int index = FocusedIndex();
  if (index < 0 || index >= m_types.Count()) return;
  // Read before the deletion, because afterwards the index stands for another definition.
  const bool wasChosen = m_default->currentText() == m_types.GetDefinition(index).ListName;
  m_types.Delete(index);
  // With the text emptied, the refill falls back to the type the list marks as default, if it
  // still has one.
  if (wasChosen) m_default->setCurrentIndex(-1);
  // The same index now belongs to the definition that followed the deleted one.
  ShowRows(index);
  FillDefaultCombo();
}

void TFormDataTypes::Save() {
  if (m_default->currentIndex() < 0 || m_types.Count() == 0)
    throw EKORError(tr("No default data type available."));
  m_types.SetDefaultType(m_default->currentText());
  m_types.SaveForTarget(m_targetID);
}

// When Save throws, the dialog stays open and the edited list is not lost.
void TFormDataTypes::accept() {
  Save();
  TFormSimple::accept();
}

void TFormDataTypes::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_default->setFocus();
}

void ManageDataTypes(const QString& targetID, const TTargetDatabases* targets, QWidget* owner) {
  const TKORDataDictionary* dictionary = ActiveDataDictionary();
  // Without an open project there is no dictionary and the dialog opens.
  if (dictionary && dictionary->GetTargetDBMS() == targetID) {
    ShowInfoMessage(QCoreApplication::translate(
        "TFormDataTypes", "You can only manage data types when your project is closed. Please close project first."));
    return;
  }
  const QString name = targets ? targets->FindByID(targetID).Name : targetID;
  TFormDataTypes form(targetID, name, owner);
  form.exec();
}
