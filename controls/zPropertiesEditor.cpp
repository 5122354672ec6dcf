/*
 * Puts captions and input widgets for one object's named properties in columns, and carries values
 * both ways. AddItem makes the widgets once; after SetEditObject, Layout places the shown editors
 * and fills them through ShowValue. A change made by the user marks its item pending. Leaving an
 * editor, picking in a combo box or calling CommitPendingEdits goes through CommitGuarded to
 * Commit, which writes to the object and may run Layout again. Items, labels, editors and pending
 * flags are parallel vectors, indexed by the number AddItem returns.
 */
#include "zPropertiesEditor.h"

#include "zButtonEdit.h"
#include "zGuarded.h"
#include "zStrings.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSpinBox>

#include <climits>

namespace {

// Used twice: between neighbouring columns, and between a caption and its editors.
constexpr int kColumnGap = 8;
constexpr int kRowHeight = 24;
// The file picker's button stands beside its edit.
constexpr int kPickerButtonRoom = 24;
// The narrowest an editor gets while its panel keeps its minimum size.
constexpr int kMinEditorWidth = 70;

// colW * 12 / 20 rounded to the nearest whole number, halves to the even one.
int EditorArea(int columnWidth) {
  // Whole-number arithmetic: the doubled remainder is compared with the divisor 20 instead of the
  // remainder with a half. A width of 201 gives 2412, so 120 with rest 12; 24 exceeds 20 and the
  // result is 121. A width of 202 gives 2424, rest 4, and stays at 121.
  const int scaled = columnWidth * 12;
  int area = scaled / 20;
  const int twiceRest = (scaled % 20) * 2;
  if (twiceRest > 20 || (twiceRest == 20 && area % 2 != 0)) ++area;
  return area;
}

// Both colours come from the application's palette, so lifting the grey gives the application's
// normal base colour, not one the editor may have had before.
void SetGreyed(QWidget* editor, bool greyed) {
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Base, QApplication::palette().color(greyed ? QPalette::Button : QPalette::Base));
  editor->setPalette(palette);
}

}  // namespace

TPropertiesEditor::TPropertiesEditor(QWidget* parent) : QWidget(parent) {
  m_placeholder = new QLabel(tr("No object selected."), this);
  m_placeholder->setAlignment(Qt::AlignCenter);
}

TPropertiesEditor::~TPropertiesEditor() {
  // Editors lose the focus as they go; the items they commit to go first.
  for (QWidget* editor : m_editors) delete editor;
}

int TPropertiesEditor::AddItem(int column, int row, const QString& caption, const QString& propertyName,
                               PropertyEditorKind kind, const QString& items) {
  // Taken before anything is added, so it is the index of the new entry in each of the parallel
  // vectors. The lambdas below capture it, which requires that items are never removed or
  // reordered.
  const int item = ItemCount();
  // The values follow the field order of TEditItem, where row stands before column, the reverse of
  // this method's parameters.
  m_items.push_back({caption, propertyName, items, row, column, kind});
  // The size hint counts each declared item, so an enclosing layout has to ask for it again.
  updateGeometry();
  auto* label = new QLabel(this);
  // Hidden explicitly, or showing the panel would show the label too; Layout shows it once it has
  // a place and a text.
  label->hide();
  m_labels.push_back(label);
  QWidget* editor = nullptr;
  switch (kind) {
    case PropertyEditorKind::EditableCombo:
    case PropertyEditorKind::DropDownList: {
      auto* combo = new QComboBox(this);
      combo->setEditable(kind == PropertyEditorKind::EditableCombo);
      if (!items.isEmpty()) combo->addItems(SplitString(items, QStringLiteral(",")));
      // activated comes only from the user's choice, not from setCurrentText or setCurrentIndex,
      // so filling the box in ShowValue writes nothing back. A pick is written at once, without
      // waiting for the focus to leave.
      connect(combo, &QComboBox::activated, this, [this, item] { CommitGuarded(item); });
      editor = combo;
      break;
    }
    case PropertyEditorKind::SpinEdit: {
      auto* spin = new QSpinBox(this);
      // The default range of a spin box is 0 to 99 and would clamp other property values.
      spin->setRange(INT_MIN, INT_MAX);
      editor = spin;
      break;
    }
    case PropertyEditorKind::Memo:
      editor = new QPlainTextEdit(this);
      // Only the height lasts: minimumSizeHint and Layout read it back, while Layout sets a new
      // width.
      editor->resize(185, 89);
      break;
    case PropertyEditorKind::FilePicker:
      editor = new TKORFilePicker(this);
      break;
    default:
      editor = new QLineEdit(this);
      break;
  }
  if (kind != PropertyEditorKind::Memo) editor->resize(editor->sizeHint());
  editor->hide();
  editor->installEventFilter(this);
  // A focus-out goes to the widget that had the focus, which may be a part inside a composite
  // editor, so the parts are watched too. Only children that exist now are covered.
  for (QWidget* child : editor->findChildren<QWidget*>()) child->installEventFilter(this);
  m_editors.push_back(editor);
  m_pending.push_back(false);
  // Connected last, because addItems above already selects the first choice and that change must
  // not count as the user's. The call also reads the editor from m_editors, so it has to follow
  // the push.
  WatchEdits(item);
  return item;
}

// Marks the item pending on each change of its editor's content, except while ShowValue is filling
// it. A new class of editor needs a branch here as well as in ShowValue and EditorValue.
void TPropertiesEditor::WatchEdits(int item) {
  const auto changed = [this, item] {
    if (!m_showing) m_pending[item] = true;
  };
  QWidget* editor = m_editors[item];
  if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
    connect(memo, &QPlainTextEdit::textChanged, this, changed);
  else if (auto* combo = qobject_cast<QComboBox*>(editor))
    connect(combo, &QComboBox::currentTextChanged, this, changed);
  else if (auto* spin = qobject_cast<QSpinBox*>(editor))
    connect(spin, &QSpinBox::textChanged, this, changed);
  else if (auto* edit = qobject_cast<QLineEdit*>(editor))
    connect(edit, &QLineEdit::textChanged, this, changed);
}

void TPropertiesEditor::SetEditObject(TKORNamedObject* object) {
  if (object == m_object) return;
  m_object = object;
  // Both marks belong to the old object. Pending flags left set would make ShowValue keep the old
  // text and let CommitPendingEdits write it into the new object.
  m_refusedItem = -1;
  std::fill(m_pending.begin(), m_pending.end(), false);
}

// The highest column number in use, not the number of filled columns: a single item in column 3
// gives 3. It is at least 1, so Layout can divide by it.
int TPropertiesEditor::ColumnCount() const {
  int count = 1;
  for (const TEditItem& item : m_items) count = std::max(count, item.column);
  return count;
}

// Without an object there is no state to ask for, and each item counts as shown.
bool TPropertiesEditor::IsItemShown(int item) const {
  return m_object == nullptr || m_object->GetPropertyState(m_items[item].propertyName) != PropertyState::Hidden;
}

std::vector<int> TPropertiesEditor::ItemsInColumn(int column) const {
  std::vector<int> result;
  for (int i = 0; i < ItemCount(); ++i)
    if (m_items[i].column == column) result.push_back(i);
  return result;
}

// Keeps the order of declaration, so the first entry is the one whose label carries the row's
// caption.
std::vector<int> TPropertiesEditor::ItemsInCell(int column, int row) const {
  std::vector<int> result;
  for (int i = 0; i < ItemCount(); ++i)
    if (m_items[i].column == column && m_items[i].row == row && IsItemShown(i)) result.push_back(i);
  return result;
}

int TPropertiesEditor::RowHeight() const {
  // A row holds one line of the editors' font, and never less than the design's 24 pixels.
  int height = kRowHeight;
  // Memos are left out because they keep their own height. The 2 added here is taken off again in
  // Layout: a size hint of 27 gives a row of 29 and an editor 27 high.
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].kind != PropertyEditorKind::Memo) height = std::max(height, m_editors[i]->sizeHint().height() + 2);
  return height;
}

QString TPropertiesEditor::RowCaption(const std::vector<int>& cell) const {
  // The cell must hold at least one item. Captions "Width" and "Height" give "Width, height:"; a
  // third item in the cell adds nothing to the text.
  QString caption = m_items[cell[0]].caption;
  if (cell.size() > 1 && !m_items[cell[1]].caption.isEmpty())
    caption += QStringLiteral(", ") + m_items[cell[1]].caption.toLower();
  return caption + QLatin1Char(':');
}

int TPropertiesEditor::CaptionWidth(int column, bool shownOnly) const {
  int widest = 0;
  std::vector<int> rows;
  for (int item : ItemsInColumn(column))
    if (std::find(rows.begin(), rows.end(), m_items[item].row) == rows.end()) rows.push_back(m_items[item].row);
  // Each row is measured with the very text RowCaption would give it, since hiding one item of a
  // pair changes the caption. A row with no item left adds no width.
  for (int row : rows) {
    std::vector<int> cell;
    for (int item : ItemsInColumn(column))
      if (m_items[item].row == row && (!shownOnly || IsItemShown(item))) cell.push_back(item);
    if (!cell.empty()) widest = std::max(widest, m_labels[cell[0]]->fontMetrics().horizontalAdvance(RowCaption(cell)));
  }
  return widest + 2 * m_labels.front()->margin() + 4;
}

QSize TPropertiesEditor::minimumSizeHint() const {
  if (m_items.empty()) return m_placeholder->minimumSizeHint();
  // Every declared item counts, shown or not: the panel does not change its
  // size from one object to the next.
  const int rowHeight = RowHeight();
  const int columns = ColumnCount();
  int columnWidth = 0;
  int height = 0;
  for (int column = 1; column <= columns; ++column) {
    std::vector<int> rows;
    int columnHeight = 0;
    int perRow = 1;
    for (int item : ItemsInColumn(column)) {
      const int row = m_items[item].row;
      int inRow = 0;
      for (int other : ItemsInColumn(column)) inRow += m_items[other].row == row ? 1 : 0;
      perRow = std::max(perRow, inRow);
      // The row's height is added once, at its first item; later items of the row only raise
      // perRow.
      if (std::find(rows.begin(), rows.end(), row) != rows.end()) continue;
      rows.push_back(row);
      columnHeight += m_items[item].kind == PropertyEditorKind::Memo ? m_editors[item]->height() + 2 : rowHeight;
    }
    // With a widest caption of 60 and at most two editors in a row this gives 60 + 8 + 2 * 70 + 24
    // = 232.
    columnWidth = std::max(columnWidth, CaptionWidth(column, false) + kColumnGap + perRow * kMinEditorWidth +
                                            kPickerButtonRoom);
    height = std::max(height, columnHeight);
  }
  // Layout divides the width evenly, so each column is given the room of the neediest one. Two
  // columns of 232 need 2 * 232 + 8 = 472.
  return {columns * columnWidth + (columns - 1) * kColumnGap, height};
}

QSize TPropertiesEditor::sizeHint() const { return minimumSizeHint(); }

void TPropertiesEditor::Layout() {
  // Records what this pass places, so that the loop at the end can hide the rest; without an
  // object that is everything.
  std::vector<bool> placedEditors(m_items.size(), false);
  std::vector<bool> placedLabels(m_items.size(), false);
  m_placeholder->setVisible(m_object == nullptr);
  m_placeholder->setGeometry(rect());
  if (m_object != nullptr) {
    const int columns = ColumnCount();
    // A panel 408 wide with two columns gives (408 - 8) / 2 = 200 for each, and the second starts
    // at 208.
    const int columnWidth = (width() - kColumnGap * (columns - 1)) / columns;
    const int rowHeight = RowHeight();
    for (int column = 1; column <= columns; ++column) {
      const int left = (column - 1) * (columnWidth + kColumnGap);
      // The editors take the right part of the column the design gives them,
      // less where a caption in the font in use needs more room.
      const int area = std::min(EditorArea(columnWidth), columnWidth - CaptionWidth(column, true) - kColumnGap);
      std::vector<int> rows;
      for (int item : ItemsInColumn(column))
        if (std::find(rows.begin(), rows.end(), m_items[item].row) == rows.end()) rows.push_back(m_items[item].row);
      int y = 0;
      for (int row : rows) {
        const std::vector<int> shown = ItemsInCell(column, row);
        // A row whose items are all hidden does not advance y, so the rows below close up.
        if (shown.empty()) continue;
        // The label of the first shown item is used, so the caption moves to another label when
        // the first declared item is hidden.
        QLabel* label = m_labels[shown[0]];
        label->setText(RowCaption(shown));
        label->adjustSize();
        label->move(left, y + (rowHeight - label->height()) / 2);
        label->show();
        placedLabels[shown[0]] = true;
        const int count = static_cast<int>(shown.size());
        QWidget* last = nullptr;
        for (int i = 0; i < count; ++i) {
          const int item = shown[i];
          QWidget* editor = m_editors[item];
          int editorWidth = area / count;
          if (m_items[item].kind == PropertyEditorKind::FilePicker) editorWidth -= kPickerButtonRoom;
          const bool memo = m_items[item].kind == PropertyEditorKind::Memo;
          // The editors fill the right end of the column in equal shares. With a column of 200 and
          // an area of 120, two editors start 80 and 140 from its left edge, each 60 wide; a file
          // picker gets 36 and leaves 24 for its button.
          editor->setGeometry(left + columnWidth - area + i * (area / count), y + (memo ? 0 : 1), editorWidth,
                              memo ? editor->height() : rowHeight - 2);
          ShowValue(item);
          editor->show();
          placedEditors[item] = true;
          last = editor;
        }
        y += qobject_cast<QPlainTextEdit*>(last) != nullptr ? last->height() + 2 : rowHeight;
      }
    }
  }
  for (int i = 0; i < ItemCount(); ++i) {
    if (!placedEditors[i]) m_editors[i]->hide();
    if (!placedLabels[i]) m_labels[i]->hide();
  }
}

// Needs a bound object; Layout calls it only when there is one.
void TPropertiesEditor::ShowValue(int item) {
  const TEditItem& declared = m_items[item];
  const QString value = m_object->GetPropertyValue(declared.propertyName);
  const bool readOnly = m_object->GetPropertyState(declared.propertyName) == PropertyState::ReadOnly;
  // A value the user gave and that is not yet written stays: a layout comes
  // with every resize, which may arrive between typing and leaving the editor.
  const bool fill = !m_pending[item];
  // Keeps the change signals raised below from marking the item pending. The former value comes
  // back on leaving the method, by an exception too.
  const QScopedValueRollback showing(m_showing, true);
  QWidget* editor = m_editors[item];
  if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    if (fill) memo->setPlainText(value);
    memo->setReadOnly(readOnly);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // An editable box takes any text. A plain list can only select: for a value not among its
    // choices findText returns -1, which leaves nothing picked.
    if (fill && combo->isEditable()) combo->setCurrentText(value);
    else if (fill) combo->setCurrentIndex(combo->findText(value, Qt::MatchExactly));
    // A combo box has no read-only mode, so it is disabled instead, and FocusFirstEditor then
    // passes over it.
    combo->setEnabled(!readOnly);
  } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    // Text that is not a whole number, or does not fit an int, is shown as 0.
    if (fill) spin->setValue(ok ? number : 0);
    // A read-only property stays unchanged in a spin edit too.
    spin->setReadOnly(readOnly);
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    if (fill) edit->setText(value);
    edit->setReadOnly(readOnly);
  }
  SetGreyed(editor, readOnly);
}

QString TPropertiesEditor::EditorValue(int item) const {
  QWidget* editor = m_editors[item];
  if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) return memo->toPlainText();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
  if (auto* spin = qobject_cast<QSpinBox*>(editor)) return spin->text();
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) return edit->text();
  return {};
}

void TPropertiesEditor::Commit(int item) {
  if (m_object == nullptr || item < 0 || item >= ItemCount()) return;
  auto* combo = qobject_cast<QComboBox*>(m_editors[item]);
  // A list value that is not among the choices shows none picked; it is kept
  // until the user picks one.
  if (combo != nullptr && !combo->isEditable() && combo->currentIndex() < 0) return;
  const QString& propertyName = m_items[item].propertyName;
  const QString value = EditorValue(item);
  // Compared before the write, since afterwards the object may already hold the new value. The
  // result also decides about the new layout below.
  const bool changed = m_object->GetPropertyValue(propertyName) != value;
  // A throw from here leaves the object unwritten and the item still pending, so a later layout
  // does not overwrite what the user typed.
  if (changed && OnBeforeChange) OnBeforeChange(this, m_object, propertyName, value);
  m_object->SetPropertyValue(propertyName, value);
  // Cleared before Layout runs, so that ShowValue refills the editor with the value as the object
  // now reports it.
  m_pending[item] = false;
  if (OnAfterChange) OnAfterChange(this, m_object, propertyName, value);
  // Other properties may have come or gone with this one.
  if (changed) Layout();
}

void TPropertiesEditor::CommitGuarded(int item) {
  QWidget* editor = m_editors[item];
  if (RunGuarded(this, [&] { Commit(item); })) {
    // Only a successful commit of the refused item itself lifts the mark; success with another
    // item leaves it.
    if (m_refusedItem == item) m_refusedItem = -1;
    return;
  }
  m_refusedItem = item;
  editor->setFocus(Qt::OtherFocusReason);
  QPointer<QWidget> guard(editor);
  // Asked for a second time from the event loop: this method may run inside a focus change that is
  // still under way and would take the focus to another widget after the call above.
  QMetaObject::invokeMethod(
      editor, [guard] { if (guard) guard->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

bool TPropertiesEditor::CommitPendingEdits() {
  if (m_object == nullptr) return true;
  // A commit lays out again, which may show or hide other items: each is
  // looked at as it stands then.
  for (int i = 0; i < ItemCount(); ++i) {
    // Pending items that are hidden at this moment are skipped and stay pending.
    if (!m_pending[i] || !IsItemShown(i)) continue;
    CommitGuarded(i);
    // Stops at the first refusal; the items after it are not tried and keep their pending flags.
    if (m_refusedItem == i) return false;
  }
  return true;
}

void TPropertiesEditor::FocusFirstEditor() {
  // The panel takes the focus first and is left with it when no editor qualifies.
  setFocus();
  for (QWidget* editor : m_editors) {
    // isHidden tells only whether the editor itself was hidden, so this also works before the
    // panel's window is on screen, when isVisible would still be false.
    if (!editor->isHidden() && editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus) {
      editor->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void TPropertiesEditor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

bool TPropertiesEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::FocusOut) return QWidget::eventFilter(watched, event);
  const auto reason = static_cast<QFocusEvent*>(event)->reason();
  // Switching to another window or opening a popup, such as a combo box's list, does not count as
  // leaving the editor.
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
  for (int i = 0; i < ItemCount(); ++i) {
    QWidget* editor = m_editors[i];
    if (watched != editor && !editor->isAncestorOf(qobject_cast<QWidget*>(watched))) continue;
    // Focus moving between the parts of one editor does not leave it.
    QWidget* focus = QApplication::focusWidget();
    if (focus == editor || editor->isAncestorOf(focus)) return false;
    // Does not look at m_pending: leaving an untouched editor also calls SetPropertyValue and
    // OnAfterChange, though without a new layout. The false returned next lets the widget handle
    // the event itself.
    CommitGuarded(i);
    return false;
  }
  return false;
}
