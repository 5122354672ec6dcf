/*
 * Shows the objects of a bound list as rows, a property per column, and edits them in place.
 * RefreshRows copies the admitted pointers into the model, which reads values from the objects on
 * demand. A change of the current cell queues an edit; the delegate makes the editor, sends its
 * value through Commit to CommitValue and reads the stored value back. The rows are borrowed
 * pointers, so RefreshRows must follow a change of the list before a removed object is deleted. A
 * refused value keeps its editor open, and EndEdit then returns false.
 */
#include "zGrid.h"

#include "zGuarded.h"
#include "zIntegerEdit.h"
#include "zNamedObjectsList.h"
#include "zStrings.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kReadOnlyText(160, 160, 164);
// Set on an editor the grid is closing itself, so that the focus it loses on
// the way does not commit it a second time.
const char* const kClosingProperty = "quintorGridClosing";
// The value an editor was loaded with or last committed: the view's own
// commit on a focus change writes only what differs from it.
const char* const kCommittedProperty = "quintorGridCommitted";

// The keypad flag is left out, so that arrows on the numeric keypad act like the plain ones.
bool IsShiftLike(Qt::KeyboardModifiers modifiers) {
  return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
}

}  // namespace

// Decides who gets a key pressed in an editor: the result is the key to hand to the view, and 0
// leaves the key with the editor. Tab and Backtab go to the view whatever the editor or its state.
// In a text cell holding "abc", Left with the caret at 0 returns Key_Left, while with the caret at
// 1 it returns 0 and just moves the caret.
int GridKeyForGrid(const TGridKeyState& state) {
  int key = state.key;
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return key;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (!enter && key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down) return 0;
  bool advance = !state.shift;
  // Left leaves the cell only from the start of the text and Right only from its end, both without
  // a modifier. A fully selected text lets Right out at once, even with Shift held.
  const auto editRules = [&] {
    if (key == Qt::Key_Left) advance = advance && state.caret == 0;
    else if (key == Qt::Key_Right) advance = state.allSelected || (advance && state.caret >= state.length);
  };
  switch (state.kind) {
    case GridEditorKind::CheckBox:
      // Arrows mean nothing to a check box, so they leave it even with a modifier held. Enter
      // leaves only without one, and stays Enter.
      if (!enter) advance = true;
      break;
    case GridEditorKind::Edit:
    case GridEditorKind::Integer:
      editRules();
      // Enter moves on to the row below, with or without a modifier, as if Down had been pressed.
      if (enter) {
        key = Qt::Key_Down;
        advance = true;
      }
      break;
    case GridEditorKind::EditableCombo:
    case GridEditorKind::DropDownList:
      // An open list needs the arrows and Enter to pick an item. With the list closed, plain Up
      // and Down go to the view and so do not change the choice.
      if (state.droppedDown) advance = false;
      if (advance) {
        if (state.kind == GridEditorKind::EditableCombo) editRules();
        if (enter) key = Qt::Key_Down;
      }
      break;
    default:
      return 0;
  }
  return advance ? key : 0;
}

// Paints the picture at run time instead of loading it. Dropping three characters turns
// "XMLGRID_UP" into "GRID_UP". A name that matches no arrow, minus or double frame gets a plus, to
// which GRID_ADDUNIQUE and GRID_ADDCHECK add a small letter, so an unknown name still gives a
// usable icon.
QIcon GridGlyph(const QString& glyph) {
  // The XML grid's glyphs are the same pictures.
  const QString name = glyph.startsWith(QLatin1String("XMLGRID_")) ? glyph.mid(3) : glyph;
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 40, 40);
  painter.setPen(QPen(ink, 2));
  painter.setBrush(ink);
  if (name == QLatin1String("GRID_UP") || name == QLatin1String("GRID_DOWN")) {
    QPainterPath arrow;
    const bool up = name == QLatin1String("GRID_UP");
    arrow.moveTo(8, up ? 3 : 13);
    arrow.lineTo(3, up ? 10 : 6);
    arrow.lineTo(13, up ? 10 : 6);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.drawPath(arrow);
  } else if (name == QLatin1String("GRID_DELETEROW")) {
    painter.drawLine(3, 8, 13, 8);
  } else if (name == QLatin1String("GRID_DUPLICATE")) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, 1.5));
    painter.drawRect(QRectF(2.5, 2.5, 8, 8));
    painter.drawRect(QRectF(5.5, 5.5, 8, 8));
  } else {
    painter.drawLine(8, 3, 8, 13);
    painter.drawLine(3, 8, 13, 8);
    if (name == QLatin1String("GRID_ADDUNIQUE") || name == QLatin1String("GRID_ADDCHECK")) {
      painter.setPen(QPen(QColor(0, 90, 180), 1.5));
      painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 6, QFont::Bold));
      painter.drawText(QRect(8, 8, 8, 8), Qt::AlignCenter,
                       name == QLatin1String("GRID_ADDUNIQUE") ? QStringLiteral("U") : QStringLiteral("C"));
    }
  }
  return QIcon(pixmap);
}

// The rows: the admitted objects of the bound list, read only for the cells
// the view asks for.
namespace {

// Insert alone, as a user adds a row in a grid; Ctrl+Insert is the dialogs' key.
bool IsPlainInsert(const QKeyEvent& key) {
  // Masking the keypad flag lets the Insert key of the numeric keypad count as well.
  return key.key() == Qt::Key_Insert && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

// Keeps no values of its own: a changed property needs just RowChanged to be shown, while a change
// in which objects are listed needs Reset. The columns live in the grid, so the model must not be
// asked for anything once the grid's columns are gone.
class TKORGridModel : public QAbstractTableModel {
public:
  explicit TKORGridModel(TKORGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_grid->m_columns.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const TKORGrid::TColumn& column = m_grid->m_columns[index.column()];
    const TKORNamedObject* object = m_rows[index.row()];
    switch (role) {
      case Qt::DisplayRole:
        // A check box cell has no text; the delegate paints the box over the empty cell and takes
        // its state from EditRole.
        if (column.kind == GridEditorKind::CheckBox) return {};
        return object->GetPropertyValue(column.propertyName);
      case Qt::EditRole:
        return object->GetPropertyValue(column.propertyName);
      case Qt::ForegroundRole:
        if (m_grid->IsCellReadOnly(index.row(), index.column())) return kReadOnlyText;
        return {};
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(m_grid->m_columns.size()))
      return m_grid->m_columns[section].caption;
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridEditorKind kind = m_grid->m_columns[index.column()].kind;
    // The range test relies on the order of GridEditorKind: the kinds with an editor must lie
    // between Edit and CheckBox.
    bool allowed = kind >= GridEditorKind::Edit && kind <= GridEditorKind::CheckBox &&
                   !m_grid->IsCellReadOnly(index.row(), index.column());
    // The hook gets the outcome of the kind and read-only tests before the flag is set. It runs
    // whenever a cell's flags are asked for, not just when an edit starts, so it has to be quick
    // and must not change the rows.
    if (m_grid->OnEditing) m_grid->OnEditing(m_rows[index.row()], index.column(), allowed);
    if (allowed) result |= Qt::ItemIsEditable;
    return result;
  }

  // A model reset makes the view drop its current cell and selection, so a caller that wants to
  // stay on an object has to focus it again afterwards.
  void Reset(std::vector<TKORNamedObject*> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
  }

  // Reorders the rows only; the bound list keeps its order. Descending tests for result > 0
  // instead of reversing the rows, so equal rows keep their relative order in both directions.
  void Sort(int column, Qt::SortOrder order) {
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<TKORNamedObject*> old = m_rows;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TKORNamedObject* a, const TKORNamedObject* b) {
      const int result = m_grid->Compare(a, b, column);
      return order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
    // The view's current cell and selection are persistent indexes and have to follow their
    // objects. With rows A, B, C and C current, a sort to C, A, B looks up C through its old row
    // 2, finds it at 0 and moves the index there. The search takes the first match, so it relies
    // on an object having one row.
    QModelIndexList after;
    for (const QModelIndex& index : before) {
      const auto found = std::find(m_rows.begin(), m_rows.end(), old[index.row()]);
      after << createIndex(static_cast<int>(found - m_rows.begin()), index.column());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
  }

  // The change must add exactly one column at the given place. columnCount reads the grid's
  // columns directly, so they may grow only between the begin and end calls, or the view's header
  // would disagree with the model.
  template <typename Change>
  void InsertColumn(int column, Change change) {
    beginInsertColumns({}, column, column);
    change();
    endInsertColumns();
  }

  // Covers the whole row, because setting one property can change the value or the read-only state
  // of others.
  void RowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); }

  std::vector<TKORNamedObject*> m_rows;

private:
  TKORGrid* m_grid;
};

// Makes, places, fills and commits the in-place editors, and routes their keys.
class TKORGridDelegate : public QStyledItemDelegate {
public:
  explicit TKORGridDelegate(TKORGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const TKORGrid::TColumn& column = m_grid->m_columns[index.column()];
    QWidget* editor = nullptr;
    switch (column.kind) {
      case GridEditorKind::Edit:
        editor = new QLineEdit(parent);
        break;
      case GridEditorKind::Integer:
        editor = new TKORIntegerEdit(parent);
        break;
      case GridEditorKind::EditableCombo:
      case GridEditorKind::DropDownList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(column.kind == GridEditorKind::EditableCombo);
        if (!column.items.isEmpty()) combo->addItems(SplitString(column.items, QStringLiteral(",")));
        // The activated signal comes from a choice by the user, not from setCurrentIndex, so
        // filling the combo box in WriteEditor commits nothing. The same holds for clicked on the
        // check box below.
        QObject::connect(combo, &QComboBox::activated, combo, Guarded(combo, [this, combo] {
                           if (!combo->property(kClosingProperty).toBool()) m_grid->m_delegate->Commit(combo);
                         }));
        editor = combo;
        break;
      }
      case GridEditorKind::CheckBox: {
        auto* check = new QCheckBox(parent);
        QObject::connect(check, &QCheckBox::clicked, check, [this, check] { m_grid->m_delegate->Commit(check); });
        editor = check;
        break;
      }
      default:
        return nullptr;
    }
    // Commit is also reached from signals and events that carry no model index, so the editor
    // itself remembers the cell it was opened for.
    editor->setProperty("quintorGridRow", index.row());
    editor->setProperty("quintorGridColumn", index.column());
    editor->setAutoFillBackground(true);
    // Remembered for EndEdit, Close and Refused, which have to find the open editor without an
    // index.
    m_editor = editor;
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QString value = index.data(Qt::EditRole).toString();
    WriteEditor(editor, m_grid->m_columns[index.column()].kind, value);
    editor->setProperty(kCommittedProperty, value);
  }

  // The view's own commit, when the current cell changes while an editor is
  // open: the exit of the editor has committed it already unless its value
  // changed since.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    if (editor->property(kClosingProperty).toBool()) return;
    if (ReadEditor(editor) == editor->property(kCommittedProperty).toString()) return;
    Commit(editor);
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QRect rect = option.rect;
    // The check box editor covers only the box, not the cell, and lands exactly on the painted
    // one. In a cell 60 wide starting at 100, with a box of 16, this gives 100 + 30 - 8 = 122, and
    // paint gives 100 + (60 - 16) / 2 = 122.
    if (m_grid->m_columns[index.column()].kind == GridEditorKind::CheckBox) {
      const QSize box = CheckBoxSize(editor);
      rect = QRect(rect.left() + rect.width() / 2 - box.width() / 2, rect.top() + (rect.height() - box.height()) / 2,
                   box.width(), box.height());
    }
    editor->setGeometry(rect);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The base class draws the background and the selection first; the box goes on top of them.
    QStyledItemDelegate::paint(painter, option, index);
    if (m_grid->m_columns[index.column()].kind != GridEditorKind::CheckBox) return;
    QStyleOptionButton box;
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const QSize size = CheckBoxSize(widget);
    box.rect = QRect(option.rect.left() + (option.rect.width() - size.width()) / 2,
                     option.rect.top() + (option.rect.height() - size.height()) / 2, size.width(), size.height());
    const bool checked = YesNoToBool(index.data(Qt::EditRole).toString());
    box.state = checked ? QStyle::State_On : QStyle::State_Off;
    // Without State_Enabled the style draws the box greyed, which is how a read-only cell shows.
    if (!m_grid->IsCellReadOnly(index.row(), index.column())) box.state |= QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor == nullptr) return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Escape is left to the base class, which closes the editor without committing.
      if (key->key() == Qt::Key_Escape) return QStyledItemDelegate::eventFilter(object, event);
      if (IsPlainInsert(*key) && m_grid->AddOnInsertKey()) return true;
      const int forGrid = GridKeyForGrid(KeyState(editor, key));
      // Returning false hands the key to the editor and bypasses the base class, which has its own
      // handling of Tab and Enter that would commit and close in another way.
      if (forGrid == 0) return false;
      // A refused value swallows the key, so the cursor cannot leave the cell by keyboard while
      // the value is wrong.
      if (!Commit(editor)) return true;
      Close(editor);
      const Qt::KeyboardModifiers modifiers = forGrid == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
      // The key is posted, not sent, so that it reaches the view after this event is finished and
      // the editor is closed. Enter in a text cell of row 2 thus commits, closes, and arrives as
      // Down; the view moves to row 3, where currentChanged queues the next edit.
      QCoreApplication::postEvent(m_grid->View(), new QKeyEvent(QEvent::KeyPress, forGrid, modifiers));
      return true;
    }
    if (event->type() == QEvent::FocusOut) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Switching to another window or opening a menu is not the end of the edit, so the value
      // stays uncommitted until the focus moves within the window.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      if (editor->property(kClosingProperty).toBool()) return false;
      // A combo box hands the focus to its own list and line edit.
      if (editor->isAncestorOf(QApplication::focusWidget())) return false;
      // The result is not needed here: on a refusal Commit itself takes the focus back. False lets
      // the editor see its own focus event as usual.
      Commit(editor);
      return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
      // Ctrl+Insert and Ctrl+Delete are the dialogs' keys for the add and
      // delete buttons, also while a cell is edited: the editor does not take
      // them for copying or deleting a word.
      const auto* key = static_cast<QKeyEvent*>(event);
      return key->modifiers() == Qt::ControlModifier &&
             (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete);
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

  // Commits the editor's value and reads the stored value back; a refused
  // value stays in the editor, which keeps the focus. False when refused.
  bool Commit(QWidget* editor) const {
    const int row = editor->property("quintorGridRow").toInt();
    const int column = editor->property("quintorGridColumn").toInt();
    // A row that no longer exists leaves nothing to store. It counts as success, so that the
    // editor can be closed.
    if (row < 0 || row >= m_grid->RowCount()) return true;
    auto* combo = qobject_cast<QComboBox*>(editor);
    // A list value that is not among the choices opens with none picked; it
    // is kept until the user picks one.
    if (combo != nullptr && !combo->isEditable() && combo->currentIndex() < 0) return true;
    TKORNamedObject* object = m_grid->RowObject(row);
    const QString value = ReadEditor(editor);
    // CommitValue returns nothing; a false from RunGuarded is what marks the value as refused.
    const bool accepted = RunGuarded(m_grid, [&] { m_grid->CommitValue(object, column, value); });
    if (!accepted) {
      m_refused = editor;
      QPointer<QWidget> guard(editor);
      // The focus is set twice: at once, and again when the current event is over, because a focus
      // change under way may still move it elsewhere. The guarded pointer covers an editor deleted
      // before the second call.
      editor->setFocus(Qt::OtherFocusReason);
      QMetaObject::invokeMethod(
          editor, [guard] { if (guard) guard->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
      return false;
    }
    m_refused = nullptr;
    // The object may store another form than the one typed. If a setter turned "007" into "7", the
    // editor would show "7" and record it as committed, so that setModelData finds no difference
    // and does not commit again.
    const QString stored = object->GetPropertyValue(m_grid->m_columns[column].propertyName);
    WriteEditor(editor, m_grid->m_columns[column].kind, stored);
    editor->setProperty(kCommittedProperty, stored);
    m_grid->m_model->RowChanged(row);
    return true;
  }

  void Close(QWidget* editor) const {
    // Marked before the signal, because closing takes the focus away and the resulting FocusOut
    // must find the mark.
    editor->setProperty(kClosingProperty, true);
    // An editor the view has closed already (it waits for its deletion) is
    // no longer the view's to close.
    if (editor != m_editor || !m_grid->IsEditing()) return;
    // NoHint leaves the current cell where it is; where to go next is up to the caller. The cast
    // is needed because the signal is not const.
    Q_EMIT const_cast<TKORGridDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
  }

  QWidget* OpenEditor() const { return m_editor; }
  // The null test matters: once the editor is deleted both pointers are null and would compare
  // equal. A refusal counts only while its editor is still the latest one.
  bool Refused() const { return m_refused != nullptr && m_refused == m_editor; }

private:
  static QSize CheckBoxSize(const QWidget* widget) {
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
            style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget)};
  }

  static QString ReadEditor(QWidget* editor) {
    if (auto* check = qobject_cast<QCheckBox*>(editor)) return BoolToYesNo(check->isChecked());
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) return edit->text();
    return {};
  }

  static void WriteEditor(QWidget* editor, GridEditorKind kind, const QString& value) {
    if (auto* check = qobject_cast<QCheckBox*>(editor)) {
      check->setChecked(YesNoToBool(value));
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      // For a value outside the choices findText gives -1, which shows none picked, and Commit
      // then leaves the stored value alone. An editable combo box can show the foreign text
      // itself.
      if (kind == GridEditorKind::DropDownList) combo->setCurrentIndex(combo->findText(value, Qt::MatchExactly));
      else combo->setCurrentText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      edit->setText(value);
    }
  }

  TGridKeyState KeyState(QWidget* editor, const QKeyEvent* key) const {
    TGridKeyState state;
    state.key = key->key();
    // Backtab is Shift+Tab and comes with Shift set, which is part of the key and not an extra
    // modifier.
    state.shift = IsShiftLike(key->modifiers()) && key->key() != Qt::Key_Backtab;
    state.kind = m_grid->m_columns[editor->property("quintorGridColumn").toInt()].kind;
    QLineEdit* edit = qobject_cast<QLineEdit*>(editor);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      edit = combo->lineEdit();
      state.droppedDown = combo->view() != nullptr && combo->view()->isVisible();
    }
    if (edit != nullptr) {
      state.caret = edit->cursorPosition();
      state.length = static_cast<int>(edit->text().size());
      // In an empty field nothing is selected, so this is false, but Right still leaves the cell
      // because the caret at 0 has reached the length 0.
      state.allSelected = edit->hasSelectedText() && edit->selectedText() == edit->text();
    }
    return state;
  }

  TKORGrid* m_grid;
  // Guarded pointers, since the view deletes closed editors in its own time; mutable, since
  // createEditor and Commit are const.
  mutable QPointer<QWidget> m_editor;
  mutable QPointer<QWidget> m_refused;
};

// A flat tree view that edits the focused cell once its row has the focus.
class TKORGridView : public QTreeView {
public:
  explicit TKORGridView(TKORGrid* grid) : QTreeView(grid), m_grid(grid) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No click or key opens an editor by itself; edits start through StartEditLater, which checks
    // the cell first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes Tab arrive in moveCursor instead of moving the focus out of the grid.
    setTabKeyNavigation(true);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(true);
  }

  bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

protected:
  // A flat grid: Tab goes on to the next cell, wrapping to the next row.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || (action != MoveNext && action != MovePrevious && action != MoveLeft && action != MoveRight))
      return QTreeView::moveCursor(action, modifiers);
    const int columns = model()->columnCount();
    const int step = action == MoveNext || action == MoveRight ? 1 : -1;
    // Steps are counted in visual positions, because the user can drag columns into another order.
    // With three columns, Tab at visual 2 of row 4 gives 3, which wraps to visual 0 of row 5. Left
    // and Right do not wrap and stop at the edge.
    int visual = header()->visualIndex(current.column()) + step;
    int row = current.row();
    if (action == MoveNext || action == MovePrevious) {
      if (visual >= columns) {
        visual = 0;
        ++row;
      } else if (visual < 0) {
        visual = columns - 1;
        --row;
      }
    }
    // Past the first or last cell the current one is returned, so the cursor stays where it is.
    if (row < 0 || row >= model()->rowCount() || visual < 0 || visual >= columns) return current;
    return model()->index(row, header()->logicalIndex(visual));
  }

  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QTreeView::currentChanged(current, previous);
    // The edit is queued, not started, since the view is still in the middle of changing its
    // current cell.
    if (current.isValid()) m_grid->StartEditLater();
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Reached when no editor is open; while one is, the delegate's eventFilter sees the key first.
    if (IsPlainInsert(*event) && m_grid->AddOnInsertKey()) return;
    QTreeView::keyPressEvent(event);
  }

  void mousePressEvent(QMouseEvent* event) override {
    // A refused value keeps its cell until it is mended or the edit cancelled.
    if (m_grid->m_delegate->Refused()) return;
    QTreeView::mousePressEvent(event);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    QTreeView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // The press has made the clicked cell current, so a single click both moves there and toggles.
    // A release on a cell other than the current one does nothing, which covers a drag and a press
    // ignored because of a refused value.
    if (event->button() != Qt::LeftButton || !index.isValid() || index != currentIndex()) return;
    if (m_grid->ColumnKind(index.column()) != GridEditorKind::CheckBox) return;
    if (m_grid->IsCellReadOnly(index.row(), index.column())) return;
    m_grid->ToggleCheckBox(index.row(), index.column());
  }

private:
  TKORGrid* m_grid;
};

// The returned vector and the object names follow the order of the glyphs; the order argument only
// sets the places from top to bottom. An order of 2, 0, 1 puts button 2 on top, yet it stays at
// index 2 of the result. The buttons start hidden.
std::vector<QToolButton*> MakeBoundButtons(QWidget* grid, QWidget* view, const QString& namePrefix,
                                           const QStringList& glyphs, const std::vector<int>& order) {
  auto* layout = new QHBoxLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(view, 1);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 8, 1, 0);
  column->setSpacing(8);
  layout->addLayout(column);
  std::vector<QToolButton*> buttons;
  for (int i = 0; i < glyphs.size(); ++i) {
    auto* button = new QToolButton(grid);
    button->setObjectName(namePrefix + QString::number(i));
    button->setAutoRaise(true);
    button->setFixedSize(20, 20);
    button->setIcon(GridGlyph(glyphs[i]));
    button->hide();
    buttons.push_back(button);
  }
  for (int i : order) column->addWidget(buttons[i]);
  column->addStretch(1);
  return buttons;
}

int CountVisible(const std::vector<QToolButton*>& buttons) {
  // Tests isHidden because isVisible is false for every button as long as the window itself is not
  // shown.
  return static_cast<int>(std::count_if(buttons.begin(), buttons.end(), [](const QToolButton* b) { return !b->isHidden(); }));
}

// Widths are stored under the caption, such as "Name_width", and not under the position, so they
// survive added or reordered columns. Columns need different captions to keep separate widths.
void SaveColumnWidthsByName(QSettings& settings, const QString& group, const QTreeView* view,
                            const QStringList& names) {
  settings.beginGroup(group);
  for (int i = 0; i < names.size(); ++i)
    settings.setValue(names[i] + QStringLiteral("_width"), view->header()->sectionSize(i));
  settings.endGroup();
}

void LoadColumnWidthsByName(QSettings& settings, const QString& group, QTreeView* view, const QStringList& names) {
  settings.beginGroup(group);
  for (int i = 0; i < names.size(); ++i) {
    bool ok = false;
    const int width = settings.value(names[i] + QStringLiteral("_width")).toInt(&ok);
    // A missing, unreadable or zero width leaves the column as it is.
    if (ok && width > 0) view->header()->resizeSection(i, width);
  }
  settings.endGroup();
}

TKORGrid::TKORGrid(QWidget* parent) : QWidget(parent) {
  m_model = new TKORGridModel(this);
  m_view = new TKORGridView(this);
  m_delegate = new TKORGridDelegate(this);
  m_view->setModel(m_model);
  m_view->setItemDelegate(m_delegate);
  // Focus given to the grid goes on to the view, which handles the keys.
  setFocusProxy(m_view);

  m_popup = new QMenu(this);
  m_buttons = MakeBoundButtons(this, m_view, QStringLiteral("BoundButton_"),
                               {"GRID_UP", "GRID_DOWN", "GRID_ADDROW", "GRID_ADDROW", "GRID_DELETEROW", "GRID_DELETEROW"},
                               {int(GridButton::Add), int(GridButton::Add2), int(GridButton::Delete),
                                int(GridButton::Delete2), int(GridButton::Up), int(GridButton::Down)});
  // The index is cast to GridButton, so the glyphs above have to stand in the order of that enum.
  for (int i = 0; i < 6; ++i) {
    const auto which = static_cast<GridButton>(i);
    connect(m_buttons[i], &QToolButton::clicked, this, Guarded(this, [this, which] { ButtonClick(which); }));
  }
  // UpdatePopupMenu finds these actions by position, so both places must use the same order.
  for (GridButton which : {GridButton::Add, GridButton::Add2, GridButton::Delete, GridButton::Delete2}) {
    QAction* action = m_popup->addAction(QString());
    action->setVisible(false);
    connect(action, &QAction::triggered, this, Guarded(this, [this, which] { ButtonClick(which); }));
  }
  m_view->setContextMenuPolicy(Qt::NoContextMenu);
  connect(m_view, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });
}

TKORGrid::~TKORGrid() {
  // The view asks the model, and the model the columns, until it is gone.
  delete m_view;
  m_view = nullptr;
}

int FittingSectionWidth(const QHeaderView* header, const QString& caption, int width) {
  const QStyle* style = header->style();
  const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  // Room for the sort arrow too, whichever column the user sorts by.
  const int arrow = header->isSortIndicatorShown() ? style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin : 0;
  // The given width is a minimum. With a caption of 50 pixels, a margin of 4 and an arrow mark of
  // 12, the need is 50 + 8 + 16 = 74: a width of 60 becomes 74, while 100 stays.
  return std::max(width, header->fontMetrics().horizontalAdvance(caption) + 2 * margin + arrow);
}

void TKORGrid::AddColumn(const QString& caption, const QString& propertyName, const QString& items,
                         GridEditorKind kind, int width) {
  const int column = static_cast<int>(m_columns.size());
  // The column is added first, since the header has no section to resize before the model reports
  // it.
  m_model->InsertColumn(column, [&] { m_columns.push_back({caption, propertyName, items, kind}); });
  m_view->header()->resizeSection(column, FittingSectionWidth(m_view->header(), caption, width));
}

int TKORGrid::ColumnCount() const { return static_cast<int>(m_columns.size()); }

GridEditorKind TKORGrid::ColumnKind(int column) const {
  return column >= 0 && column < ColumnCount() ? m_columns[column].kind : GridEditorKind::None;
}

QString TKORGrid::ColumnPropertyName(int column) const {
  return column >= 0 && column < ColumnCount() ? m_columns[column].propertyName : QString();
}

void TKORGrid::SetClassFilter(TClassFilter filter) { m_classFilter = std::move(filter); }

// The grid keeps the pointer, not a copy, so the list has to live as long as it is bound. Binding
// one kind of list drops the other. The rows stay as they were until RefreshRows is called.
void TKORGrid::SetBoundList(QList<TKORNamedObject*>* list) {
  m_boundList = list;
  m_boundModelList = nullptr;
}

void TKORGrid::SetBoundList(TKORNamedObjectsList* list) {
  m_boundModelList = list;
  m_boundList = nullptr;
}

// Without a filter any object but null gets a row.
bool TKORGrid::AdmitsObject(const TKORNamedObject* object) const {
  return object != nullptr && (!m_classFilter || m_classFilter(object));
}

void TKORGrid::RefreshRows() {
  // The rows return to the order of the list, so the header must no longer claim a sorted column.
  // With no list bound the grid becomes empty.
  m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);
  std::vector<TKORNamedObject*> rows;
  if (m_boundList != nullptr) {
    rows.reserve(m_boundList->size());
    for (TKORNamedObject* object : *m_boundList)
      if (AdmitsObject(object)) rows.push_back(object);
  } else if (m_boundModelList != nullptr) {
    rows.reserve(m_boundModelList->Count());
    for (TKORNamedObject* object : *m_boundModelList)
      if (AdmitsObject(object)) rows.push_back(object);
  }
  m_model->Reset(std::move(rows));
}

int TKORGrid::RowCount() const { return static_cast<int>(m_model->m_rows.size()); }

TKORNamedObject* TKORGrid::RowObject(int row) const {
  return row >= 0 && row < RowCount() ? m_model->m_rows[row] : nullptr;
}

int TKORGrid::FindRow(const TKORNamedObject* object) const {
  const auto& rows = m_model->m_rows;
  const auto found = std::find(rows.begin(), rows.end(), object);
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

TKORNamedObject* TKORGrid::FocusedObject() const {
  const QModelIndex current = m_view->currentIndex();
  return current.isValid() ? RowObject(current.row()) : nullptr;
}

void TKORGrid::FocusObject(TKORNamedObject* object) { FocusObject(object, m_view->currentIndex().column()); }

void TKORGrid::FocusObject(TKORNamedObject* object, int column) {
  // An object without a row, null included, clears both the selection and the current cell.
  const int row = FindRow(object);
  if (row < 0) {
    m_view->selectionModel()->clear();
    return;
  }
  // With no current cell the caller's column is -1, which becomes 0; a column of 7 in a grid of
  // three becomes 2.
  column = std::clamp(column, 0, std::max(ColumnCount() - 1, 0));
  const QModelIndex index = m_model->index(row, column);
  m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
  // Needed when the cell was current already, as no currentChanged comes then. If both requests
  // are queued, the second finds the editor open and does nothing.
  StartEditLater();
}

void TKORGrid::StartEditLater() {
  // After the mouse or key event that moved the focus has been handled whole.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The cell is looked up when the call runs, not when it was queued, so several quick moves
        // open an editor only where the cursor ended.
        const QModelIndex current = m_view->currentIndex();
        if (current.isValid() && (current.flags() & Qt::ItemIsEditable) && !m_view->IsEditing())
          m_view->edit(current);
      },
      Qt::QueuedConnection);
}

// A cell outside the grid counts as not read-only, so callers cannot take false as proof that the
// cell exists.
bool TKORGrid::IsCellReadOnly(int row, int column) const {
  const TKORNamedObject* object = RowObject(row);
  return object != nullptr && column >= 0 && column < ColumnCount() &&
         object->GetPropertyState(m_columns[column].propertyName) == PropertyState::ReadOnly;
}

int TKORGrid::Compare(const TKORNamedObject* first, const TKORNamedObject* second, int column) const {
  if (first == nullptr || second == nullptr || column < 0 || column >= ColumnCount()) return 0;
  const TColumn& bound = m_columns[column];
  if (bound.propertyName.isEmpty()) return 0;
  const QString a = first->GetPropertyValue(bound.propertyName);
  const QString b = second->GetPropertyValue(bound.propertyName);
  // Integer columns compare by value: "9" comes before "10", which as text would be the other way
  // round. Two texts that are both no numbers fall through to the text comparison.
  if (bound.kind == GridEditorKind::Integer) {
    bool aOk = false;
    bool bOk = false;
    const qlonglong x = a.trimmed().toLongLong(&aOk);
    const qlonglong y = b.trimmed().toLongLong(&bOk);
    // A text that is no number sorts after every number.
    if (aOk && bOk) return x < y ? -1 : (x > y ? 1 : 0);
    if (aOk != bOk) return aOk ? -1 : 1;
  }
  return QString::compare(a, b, Qt::CaseInsensitive);
}

void TKORGrid::SortByColumn(int column, Qt::SortOrder order) {
  m_model->Sort(column, order);
  m_view->header()->setSortIndicator(column, order);
}

// The value is set even when it equals the old one, but the hooks run only for a real change. The
// comparison has to come before the set, and OnAfterChange is not reached if the set fails by
// leaving the function. The property name is a reference into the columns, so the hooks must not
// add any.
void TKORGrid::CommitValue(TKORNamedObject* object, int column, const QString& value) {
  if (object == nullptr || column < 0 || column >= ColumnCount()) return;
  const QString& propertyName = m_columns[column].propertyName;
  const bool changed = object->GetPropertyValue(propertyName) != value;
  if (changed && OnBeforeChange) OnBeforeChange(this, object, propertyName, value);
  object->SetPropertyValue(propertyName, value);
  if (changed && OnAfterChange) OnAfterChange(this);
}

// True means that no edit is left open, also when there was none. On false the refused value is
// still in its editor, and the caller should not go on to change the rows.
bool TKORGrid::EndEdit() {
  QWidget* editor = m_delegate->OpenEditor();
  if (editor == nullptr || !m_view->IsEditing()) return true;
  if (!m_delegate->Commit(editor)) return false;
  m_delegate->Close(editor);
  return true;
}

bool TKORGrid::HasRefusedEdit() const { return m_view->IsEditing() && m_delegate->Refused(); }

void TKORGrid::ToggleCheckBox(int row, int column) {
  TKORNamedObject* object = RowObject(row);
  if (object == nullptr) return;
  // Closes the editor without committing it, since its state would compete with the value toggled
  // here. The column is used unchecked below and must be a valid one.
  if (QWidget* editor = m_delegate->OpenEditor()) m_delegate->Close(editor);
  const QString value = BoolToYesNo(!YesNoToBool(object->GetPropertyValue(m_columns[column].propertyName)));
  // The same path as a typed value: checked, and followed by the owner.
  RunGuarded(this, [&] { CommitValue(object, column, value); });
  // Repaints even after a refusal, so that the box shows what the object really holds.
  m_model->RowChanged(row);
  StartEditLater();
}

void TKORGrid::SetButtons(quint8 mask) {
  m_buttonMask = mask;
  // Bit i stands for button i: a mask of 5 shows buttons 0 and 2 and hides the others. The two
  // highest bits have no button.
  for (int i = 0; i < 6; ++i) m_buttons[i]->setVisible((mask & (1u << i)) != 0);
  update();
  UpdatePopupMenu();
}

QToolButton* TKORGrid::Button(GridButton button) const { return m_buttons[static_cast<int>(button)]; }

void TKORGrid::SetButtonHint(GridButton button, const QString& hint) { Button(button)->setToolTip(hint); }

int TKORGrid::VisibleButtonCount() const { return CountVisible(m_buttons); }

void TKORGrid::UpdatePopupMenu() {
  const GridButton order[] = {GridButton::Add, GridButton::Add2, GridButton::Delete, GridButton::Delete2};
  const QList<QAction*> actions = m_popup->actions();
  bool anyVisible = false;
  for (int i = 0; i < 4; ++i) {
    const QToolButton* button = Button(order[i]);
    // The texts are copied from the tool tips at this point, so a hint set later appears in the
    // menu only after the next call.
    actions[i]->setText(button->toolTip());
    actions[i]->setVisible(!button->isHidden());
    anyVisible = anyVisible || !button->isHidden();
  }
  // With no button to offer, the menu is switched off altogether instead of opening empty.
  m_view->setContextMenuPolicy(anyVisible ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

// Moves the focused object itself for Up and Down; for the other buttons it just ends the edit and
// leaves the work to OnButtonClick. The hook is called in either case, even if the move was
// impossible or a value was refused, which HasRefusedEdit can tell.
void TKORGrid::ButtonClick(GridButton button) {
  TKORNamedObject* object = FocusedObject();
  const bool bound = m_boundList != nullptr || m_boundModelList != nullptr;
  if (object != nullptr && bound && (button == GridButton::Up || button == GridButton::Down)) {
    const int count = m_boundList != nullptr ? static_cast<int>(m_boundList->size()) : m_boundModelList->Count();
    const auto at = [this](int i) { return m_boundList != nullptr ? m_boundList->at(i) : m_boundModelList->GetItem(i); };
    const int index =
        m_boundList != nullptr ? static_cast<int>(m_boundList->indexOf(object)) : m_boundModelList->IndexOf(object);
    // The neighbour is the nearest object that has a row, so that the rows
    // and the list keep one order.
    const int step = button == GridButton::Up ? -1 : 1;
    // In a list A, x, B where x is not admitted, Up on B starts at 1, skips x and stops at 0. The
    // swap gives B, x, A, and the rows show B, A.
    int neighbour = index + step;
    while (neighbour >= 0 && neighbour < count && !AdmitsObject(at(neighbour))) neighbour += step;
    // EndEdit stands last, so nothing is committed for a move that cannot happen, and a refused
    // value stops the move.
    if (index >= 0 && neighbour >= 0 && neighbour < count && EndEdit()) {
      if (m_boundList != nullptr)
        m_boundList->swapItemsAt(index, neighbour);
      else
        m_boundModelList->Exchange(index, neighbour);
      if (QWidget* editor = m_delegate->OpenEditor()) m_delegate->Close(editor);
      // The refresh drops any sorting and the current cell, so the object is focused anew, in the
      // first column.
      RefreshRows();
      FocusObject(object);
    }
  } else if (object != nullptr) {
    EndEdit();
  }
  if (OnButtonClick) OnButtonClick(this, button);
}

bool TKORGrid::AddOnInsertKey() {
  const QToolButton* add = Button(GridButton::Add);
  // False lets the key go on to its usual handling when there is no usable add button.
  if (add->isHidden() || !add->isEnabled()) return false;
  // After the key: the add may close the editor that the key came to.
  QMetaObject::invokeMethod(this, Guarded(this, [this] { ButtonClick(GridButton::Add); }), Qt::QueuedConnection);
  return true;
}

QStringList TKORGrid::Captions() const {
  QStringList captions;
  for (const TColumn& column : m_columns) captions << column.caption;
  return captions;
}

void TKORGrid::SaveColumnWidths(QSettings& settings, const QString& group) const {
  SaveColumnWidthsByName(settings, group, m_view, Captions());
}

void TKORGrid::LoadColumnWidths(QSettings& settings, const QString& group) {
  // The columns must have been added before, since their captions are the keys. A stored width may
  // be narrower than the caption needs.
  LoadColumnWidthsByName(settings, group, m_view, Captions());
}

int TKORGrid::ColumnWidth(int column) const { return m_view->header()->sectionSize(column); }

bool TKORGrid::IsEditing() const { return m_view->IsEditing(); }

QTreeView* TKORGrid::View() const { return m_view; }
