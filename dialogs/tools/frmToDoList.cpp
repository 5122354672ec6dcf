/*
 * Lists the to-do texts attached to the objects of a data dictionary and lets the user edit,
 * delete or export them. The constructor collects the items into m_items and gives the grid their
 * XML rows. A command goes from the focused row to its item through the ID in the row, then writes
 * to the object, to m_items and to the grid together, so that the three stay in step. Changes
 * reach the model at once, and closing the dialog does not undo them. The column widths are read
 * in the constructor and written back in the destructor.
 */
#include "frmToDoList.h"

#include "frmEditor.h"
#include "zDataDictionary.h"
#include "zExceptions.h"
#include "zFileDialogs.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zNamedObject.h"
#include "zRegistry.h"
#include "zXMLGrid.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const kColumnNames[] = {"TODO", "OBJECT"};

QString GridKey() { return RegistryRootKey + QLatin1String("\\Grids\\todolist"); }

}  // namespace

TFormToDoList::TFormToDoList(TKORDataDictionary& dictionary, QWidget* parent)
    : TFormSimple(parent), m_dictionary(dictionary), m_items(CollectToDoItems(dictionary)) {
  setObjectName(QStringLiteral("FormToDoList"));
  setWindowTitle(tr("To Do List"));
  SetRegistryKey(RegistryRootKey);
  OkButton()->hide();
  CancelButton()->setText(tr("Close"));
  // Enter closes the list, as OK would in the other dialogs.
  CancelButton()->setDefault(true);
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this, Guarded(this, [] { ShowHelpTopic(QStringLiteral("Usingthetodolist")); }));

  QWidget* client = ClientPanel();
  m_grid = new TKORXMLGrid(client);
  m_grid->setObjectName(QStringLiteral("Grid"));
  m_grid->RowTag = QStringLiteral("TODOITEM");
  m_grid->AddColumn(tr("To Do"), QLatin1String(kColumnNames[0]), true, 86);
  m_grid->AddColumn(tr("Object"), QLatin1String(kColumnNames[1]), true, 135);
  m_grid->setMinimumSize(380, 300);
  try {
    const TKORRegistryKey key(GridKey());
    for (int column = 0; column < 2; ++column) {
      // The fallback 0 stands for a width not stored yet, and the column then keeps the width
      // given to AddColumn.
      const int width = key.ReadInteger(QLatin1String(kColumnNames[column]) + QLatin1String("_width"), 0);
      if (width > 0) m_grid->View()->header()->resizeSection(column, width);
    }
  } catch (...) {
    // Column widths are a convenience.
  }
  connect(m_grid->View(), &QTreeView::doubleClicked, this, Guarded(this, [this] { EditFocusedItem(); }));

  // The grid with its buttons beside it, each at least 100 pixels wide.
  auto* layout = new QHBoxLayout(client);
  layout->setContentsMargins(8, 8, 8, 4);
  layout->addWidget(m_grid, 1);
  auto* buttons = new QVBoxLayout;
  layout->addLayout(buttons);
  const auto button = [client, buttons](const char* name, const QString& caption) {
    auto* made = new QPushButton(caption, client);
    made->setObjectName(QLatin1String(name));
    // A caption that needs 130 pixels gets 130, and one that needs 75 gets 100.
    made->setMinimumSize(std::max(100, made->sizeHint().width()), 25);
    buttons->addWidget(made);
    return made;
  };
  m_edit = button("bEditView", tr("&Edit/View"));
  m_delete = button("bDeleteAttribute", tr("&Delete"));
  m_save = button("bSave", tr("Save to file..."));
  buttons->addStretch(1);
  connect(m_edit, &QPushButton::clicked, this, Guarded(this, [this] { EditFocusedItem(); }));
  connect(m_delete, &QPushButton::clicked, this, Guarded(this, [this] { DeleteFocusedItem(); }));
  connect(m_save, &QPushButton::clicked, this, Guarded(this, [this] { SaveToFile(); }));

  QString xml;
  for (const TKORToDoItem& item : m_items) xml += item.RowXml();
  m_grid->XmlText = xml;
  m_grid->LoadRows();
  // Gives the buttons an item to work on from the start. In an empty list nothing is focused, and
  // FocusedItem returns -1.
  if (m_grid->RowCount() > 0) m_grid->FocusRow(m_grid->Row(0));
  SetDesignSize(QSize(505, 360));
}

// The grid still exists here, because child widgets are deleted later, by the QWidget destructor.
// The catch is needed as well: an exception that left a destructor would end the program.
TFormToDoList::~TFormToDoList() {
  try {
    TKORRegistryKey key(GridKey());
    for (int column = 0; column < 2; ++column)
      key.WriteInteger(QLatin1String(kColumnNames[column]) + QLatin1String("_width"),
                       m_grid->View()->header()->sectionSize(column));
    key.Flush();
  } catch (...) {
    // Column widths are a convenience.
  }
}

// Returns the position in m_items, which is not taken from the row number but found through the
// ID. Without a current row it gives -1, which callers treat as nothing to do; a row whose ID is
// unreadable or unknown throws.
int TFormToDoList::FocusedItem() const {
  if (!m_grid->View()->currentIndex().isValid()) return -1;
  const QString idText = m_grid->GetFocusedValue(QStringLiteral("ID"));
  bool ok = false;
  const int id = idText.toInt(&ok);
  const auto found =
      std::find_if(m_items.cbegin(), m_items.cend(), [id](const TKORToDoItem& item) { return item.ID == id; });
  // A failed toInt returns 0, which could match a real item, so ok has to be tested as well as the
  // search result.
  if (!ok || found == m_items.cend())
    throw EKORError(tr("Unable to find to do item with id \"%1\".").arg(ok ? QString::number(id) : idText));
  return static_cast<int>(found - m_items.cbegin());
}

void TFormToDoList::EditFocusedItem() {
  const int index = FocusedItem();
  if (index < 0) return;
  TKORToDoItem& item = m_items[static_cast<size_t>(index)];
  const QString edited = EditText(item.ToDo, tr("Edit To Do item"));
  if (edited == item.ToDo) return;
  // An item emptied in the editor, or left with nothing but white space, counts as deleted.
  if (edited.trimmed().isEmpty()) {
    RemoveItem(index);
    return;
  }
  // Model texts keep CR LF between lines, as the project file does; the
  // editor gives back whatever the user typed.
  item.ToDo = WithLineBreaks(edited, QStringLiteral("\r\n"));
  item.Object->SetToDo(item.ToDo);
  // The focused cell may be in the second column, so the index is moved to the first one of the
  // same row. Replacing the XML of this row alone saves reloading the list.
  m_grid->SetNodeXml(m_grid->View()->currentIndex().siblingAtColumn(0), item.RowXml());
}

void TFormToDoList::DeleteFocusedItem() {
  const int index = FocusedItem();
  if (index >= 0) RemoveItem(index);
}

void TFormToDoList::RemoveItem(int index) {
  // Read before the rows are reloaded, which would lose the current index. It counts rows in the
  // view, while the parameter counts items in m_items.
  const int row = m_grid->View()->currentIndex().row();
  // The object is reached through the item, so its text has to be cleared before the item is
  // erased.
  m_items[static_cast<size_t>(index)].Object->SetToDo(QString());
  m_items.erase(m_items.begin() + index);
  // The grid has no single-row removal: list the items left and keep the
  // focus at the same place.
  QString xml;
  for (const TKORToDoItem& item : m_items) xml += item.RowXml();
  m_grid->XmlText = xml;
  m_grid->LoadRows();
  // Deleting the last of five rows gives row 4 with four rows left, and min(4, 3) moves the focus
  // to the new last row. After the only item is gone there is no row to focus.
  if (m_grid->RowCount() > 0) m_grid->FocusRow(m_grid->Row(std::min(row, m_grid->RowCount() - 1)));
}

void TFormToDoList::SaveToFile() {
  bool ok = false;
  QString delimiter = QInputDialog::getText(this, tr("Save to file..."), tr("Delimiter"), QLineEdit::Normal,
                                            QStringLiteral("|"), &ok);
  // Cancel in the box keeps the default.
  if (!ok) delimiter = QStringLiteral("|");
  // Reached when the user confirms an empty box, as Cancel has already put the default back.
  if (delimiter.isEmpty()) throw EKORError(tr("Delimiter required."));

  QFileDialog dialog(this);
  TypeFilesByName(dialog);
  dialog.setObjectName(QStringLiteral("SaveToDoListDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // The export starts from the dictionary and not from m_items, so it depends on edits and
  // deletions having been written to the objects right away.
  ExportToDoList(m_dictionary, delimiter, dialog.selectedFiles().constFirst());
}

// Returns nothing to the caller, as the dialog has by then applied its changes to the dictionary's
// objects.
void ShowToDoList(TKORDataDictionary& dictionary, QWidget* owner) {
  TFormToDoList dialog(dictionary, owner);
  dialog.exec();
}
