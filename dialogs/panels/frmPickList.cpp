#include "frmPickList.h"

#include "zGraphics.h"
#include "zGuarded.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TFormPickList::TFormPickList(const QStringList& strings, QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormPickList"));
  HelpButton()->hide();
  PlaceButtons();
  resize(323, 300);

  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  m_edit = new QLineEdit(client);
  m_edit->setObjectName(QStringLiteral("eText"));
  m_list = new QListWidget(client);
  m_list->setObjectName(QStringLiteral("ListBox"));
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setUniformItemSizes(true);
  layout->addWidget(m_edit);
  layout->addWidget(m_list, 1);

  QStringList sorted = strings;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  m_list->addItems(sorted);
  m_upper.reserve(sorted.size());
  for (const QString& text : sorted) m_upper.append(text.toUpper());
  if (!sorted.isEmpty()) {
    SelectRow(0);
    m_edit->setText(sorted.front());
  }

  // Typing, not every key: a key that leaves the text as it is (an arrow, a
  // Shift) must not move the selection off an item of the same beginning.
  connect(m_edit, &QLineEdit::textEdited, this, Guarded(this, [this] { FindTyped(); }));
  connect(m_list, &QListWidget::itemClicked, this, Guarded(this, [this] { CopySelectionToEdit(); }));
  connect(m_list, &QListWidget::itemDoubleClicked, this, Guarded(this, [this] {
            CopySelectionToEdit();
            accept();
          }));
  m_edit->installEventFilter(this);
  m_list->installEventFilter(this);
}

QString TFormPickList::SelectedText() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

void TFormPickList::SelectRow(int row) {
  m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void TFormPickList::FindTyped() {
  const QString typed = m_edit->text().toUpper();
  for (int row = 0; row < m_upper.size(); ++row) {
    if (!m_upper[row].startsWith(typed)) continue;
    SelectRow(row);
    m_list->scrollToItem(m_list->item(row), QAbstractItemView::PositionAtTop);
    return;
  }
  m_list->clearSelection();
  m_list->setCurrentRow(-1);
}

void TFormPickList::CopySelectionToEdit() {
  m_edit->setText(SelectedText());
  m_edit->setFocus();
  m_edit->end(false);
}

namespace {

// Keys that move through the list: the list keeps the focus for the next one.
bool IsListStep(int key) {
  return key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp ||
         key == Qt::Key_Home || key == Qt::Key_End;
}

}  // namespace

bool TFormPickList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && m_list->count() > 0) {
      const int current = m_list->currentRow();
      const int row = key == Qt::Key_Down ? std::min(current + 1, m_list->count() - 1) : std::max(current - 1, 0);
      // The list takes the focus, so that the next arrow, Page Down or End
      // steps on from the item reached.
      RunGuarded(this, [&] {
        SelectRow(row);
        m_edit->setText(SelectedText());
        m_list->setFocus();
      });
      return true;
    }
  } else if (watched == m_list && event->type() == QEvent::KeyRelease) {
    // A Tab or a modifier let go in the list was pressed elsewhere: the focus
    // passes through the list on its way to the buttons.
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool passing = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Shift ||
                         key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
    if (IsListStep(key))
      RunGuarded(this, [this] { m_edit->setText(SelectedText()); });
    else if (!passing)
      RunGuarded(this, [this] { CopySelectionToEdit(); });
  }
  return TFormSimple::eventFilter(watched, event);
}

void TFormPickList::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_edit->setFocus();
}

QString PickFromList(const QStringList& strings, const QString& caption) {
  TFormPickList dialog(strings, MainForm());
  dialog.setWindowTitle(caption);
  return dialog.exec() == QDialog::Accepted ? dialog.SelectedText() : QString();
}
