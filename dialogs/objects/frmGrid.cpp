/*
 * Edits the domains, sequences, procedures or views of a data dictionary in a dialog that works on
 * private copies and writes them back on OK. The constructor copies the objects with their IDs
 * into m_working; m_rows lists those copies for the grid, so it has to be rebuilt whenever copies
 * are added or removed. ObjectFocusChanged links grid and editors: it stores the texts of the
 * object in m_focused, then shows the new one. On OK, accept finishes pending edits and checks the
 * names before ApplyChanges matches copies to model objects by ID. On Cancel the copies are simply
 * dropped with the form.
 */
#include "frmGrid.h"

#include "frmQueryBuilder.h"
#include "zApplication.h"
#include "zAttribute.h"
#include "zCodePanel.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGrid.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zMemoText.h"
#include "zPropertiesEditor.h"
#include "zRegistry.h"
#include "zSequence.h"
#include "zSettingsList.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Starting heights of the lower half. Code needs more room than properties, at the cost of the
// grid.
constexpr int kCodePropertiesHeight = 300;
constexpr int kPropertiesHeight = 230;

// A target may have its own word for sequences; an empty setting falls back to the English one.
// The result also goes into column captions and button hints.
QString SequenceLabel(const TKORDatabaseSettings& settings) {
  return settings.seqlabel.isEmpty() ? QStringLiteral("Sequence") : settings.seqlabel;
}

QString SequencesLabel(const TKORDatabaseSettings& settings) {
  return settings.seqslabel.isEmpty() ? QStringLiteral("Sequences") : settings.seqslabel;
}

// A page that shows its content with an object and "No object selected."
// without one.
QStackedWidget* MakeStack(QWidget* content) {
  // The order is relied on elsewhere: page 0 is the placeholder and page 1 the content, and
  // ObjectFocusChanged switches by these numbers.
  auto* stack = new QStackedWidget;
  auto* placeholder = new QLabel(QCoreApplication::translate("TFormGrid", "No object selected."));
  placeholder->setObjectName(QStringLiteral("placeholder"));
  placeholder->setAlignment(Qt::AlignCenter);
  stack->addWidget(placeholder);
  stack->addWidget(content);
  return stack;
}

// The characters _, $ and # count as part of a name, so the letters AS in AS_OF or AS#1 are not
// taken for the keyword.
bool IsIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// The end of the first keyword AS of the code, outside quotes and brackets;
// -1 when there is none.
qsizetype EndOfKeywordAs(const QString& code) {
  // Holds the character that ends the current quoted part, or null outside of one. For "[" it is
  // "]", so one test covers quotes and brackets alike.
  QChar quote;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (!quote.isNull()) {
      // A doubled quote inside a text, as in 'it''s', closes it and opens it again at once, so the
      // scan is still inside the text afterwards.
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"' || c == u'`') {
      quote = c;
    } else if (c == u'[') {
      quote = u']';
    } else if ((c == u'A' || c == u'a') && i + 1 < code.size() && (code[i + 1] == u'S' || code[i + 1] == u's') &&
               (i == 0 || !IsIdentifierChar(code[i - 1])) && (i + 2 >= code.size() || !IsIdentifierChar(code[i + 2]))) {
      // The position just after the S. In "CREATE VIEW V AS SELECT 1" the A is at 14, so the
      // result is 16 and left(16) gives "CREATE VIEW V AS".
      return i + 2;
    }
    // An identifier is passed whole, so that the AS in CASES is never taken.
    if (IsIdentifierChar(c))
      while (i + 1 < code.size() && IsIdentifierChar(code[i + 1])) ++i;
  }
  return -1;
}

// Model texts break lines with CR LF, whatever the editor typed.
QString ModelLineBreaks(QString text) {
  // First everything becomes a plain LF, then each LF becomes CR LF. Without the first step an
  // existing CR LF would turn into CR CR LF. A lone LF and a CR LF both come out as one CR LF.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return text;
}

}  // namespace

TFormGrid::TFormGrid(TKORDataDictionary& dictionary, TKORObjectType kind, QWidget* parent)
    : TFormSimple(parent), m_dictionary(dictionary), m_kind(kind), m_working(std::make_unique<TKORDataDictionary>()) {
  SetRegistryKey(RegistryRootKey);
  const TKORDatabaseSettings& settings = dictionary.DatabaseSettings();
  switch (kind) {
    case KORObjectType::Domain:
      setObjectName(QStringLiteral("frmDomains"));
      setWindowTitle(tr("Domains"));
      break;
    case KORObjectType::Sequence:
      setObjectName(QStringLiteral("frmSequences"));
      setWindowTitle(SequencesLabel(settings));
      break;
    case KORObjectType::Procedure:
      setObjectName(QStringLiteral("frmProcedures"));
      setWindowTitle(tr("Procedures"));
      break;
    default:
      // Any other kind is treated as views. Correcting m_kind here lets the rest of the form rely
      // on one of the four kinds.
      m_kind = KORObjectType::View;
      setObjectName(QStringLiteral("frmViews"));
      setWindowTitle(tr("Views"));
      break;
  }
  // The topic is the kind's ("Sequences"), whatever the target calls them.
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [this] { ShowHelpTopic(objectName().mid(int(qstrlen("frm")))); }));

  // The working copy: the same target, settings and last ID; every object of
  // the kind copied with its ID, in position order.
  const QString target = dictionary.GetTargetDBMS();
  // The target is set before the settings are assigned, so the model's settings have the last
  // word. With no target in the model, the new dictionary stays as it was constructed.
  if (!target.isEmpty()) m_working->SetTargetDBMS(target);
  m_working->DDSETTINGS().Assign(dictionary.DDSETTINGS());
  // New copies continue the model's numbering. ApplyChanges tells new objects from old ones by ID
  // alone, so a new copy must not receive an ID the model already uses.
  m_working->SetLastID(dictionary.LastID());
  for (TKORNamedObject* object : dictionary) {
    const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
    if (!databaseObject || databaseObject->ObjectType() != m_kind) continue;
    // Remembers which model objects were copied. ApplyChanges walks this list to find the ones
    // whose copy has been deleted.
    m_modelObjects.append(object);
    m_working->AddCopy(*object);
  }
  m_working->SortByPosNR();

  // The order matters: BuildEditor puts its tabs into m_pages, which BuildGrid creates. The rows
  // are filled last, because showing an object needs the widgets of both.
  BuildGrid();
  BuildEditor();
  RefreshRows();
  resize(603, 509);
}

TFormGrid::~TFormGrid() {
  // Closing moves the focus; the handlers of that must not reach a form
  // that is half gone.
  disconnect(qApp, nullptr, this, nullptr);
  // An exception leaving a destructor would end the program, so a failure to write the widths is
  // swallowed.
  try {
    TKORRegistryKey key(GridKey());
    for (int column = 0; column < m_grid->ColumnCount(); ++column)
      key.WriteInteger(m_grid->View()->model()->headerData(column, Qt::Horizontal).toString() + QLatin1String("_width"),
                       m_grid->ColumnWidth(column));
    key.Flush();
  } catch (...) {
    // Column widths are a convenience.
  }
  // The editors let go of the copies before the working dictionary goes.
  m_editor->SetEditObject(nullptr);
  // The cast gives the null pointer the list type, so that the overload for plain object lists is
  // chosen.
  m_grid->SetBoundList(static_cast<QList<TKORNamedObject*>*>(nullptr));
  m_working->Reset();
}

// Each kind has its own registry key, since the grids have different columns. Constructor and
// destructor code both go through this method, so widths are read where they were written.
QString TFormGrid::GridKey() const {
  const char* name = m_kind == KORObjectType::Domain      ? "domains"
                     : m_kind == KORObjectType::Sequence  ? "sequences"
                     : m_kind == KORObjectType::Procedure ? "procedures"
                                                          : "views";
  return RegistryRootKey + QLatin1String("\\Grids\\") + QLatin1String(name);
}

// Tells the kinds edited as code from those edited as properties. It decides between code panel
// and properties editor, the Pos column, the grid's buttons and the starting heights.
bool TFormGrid::IsCodeKind() const { return m_kind == KORObjectType::Procedure || m_kind == KORObjectType::View; }

void TFormGrid::BuildGrid() {
  const TKORDatabaseSettings& settings = m_working->DatabaseSettings();
  auto* layout = new QVBoxLayout(ClientPanel());
  layout->setContentsMargins(4, 4, 4, 4);
  auto* main = new QSplitter(Qt::Vertical, ClientPanel());
  main->setObjectName(QStringLiteral("pMain"));
  // Neither half can be dragged down to nothing, so grid and properties both stay reachable.
  main->setChildrenCollapsible(false);
  layout->addWidget(main);
  m_grid = new TKORGrid(main);
  m_grid->setObjectName(QStringLiteral("Grid"));
  main->addWidget(m_grid);

  QString word;
  switch (m_kind) {
    case KORObjectType::Domain:
      word = tr("domain");
      m_grid->AddColumn(tr("Domain name"), QStringLiteral("ObjectName"), {}, GridEditorKind::Edit, 240);
      m_grid->AddColumn(tr("Data type"), QStringLiteral("DataType"), m_working->DataTypes().GetSortedNamesText(),
                        GridEditorKind::DropDownList, 160);
      break;
    case KORObjectType::Sequence:
      word = SequenceLabel(settings);
      m_grid->AddColumn(SequenceLabel(settings) + tr(" name"), QStringLiteral("ObjectName"), {},
                        GridEditorKind::Edit, 240);
      break;
    default:
      word = m_kind == KORObjectType::Procedure ? tr("procedure") : tr("view");
      m_grid->AddColumn(m_kind == KORObjectType::Procedure ? tr("Procedure name") : tr("View name"),
                        QStringLiteral("ObjectName"), {}, GridEditorKind::Edit, 240);
      m_grid->AddColumn(tr("Pos"), QStringLiteral("Pos"), {}, GridEditorKind::Integer, 40);
      break;
  }
  m_grid->SetClassFilter({});
  // The grid keeps a pointer to this list. RefreshRows therefore clears and refills m_rows and
  // must never swap it for another list.
  m_grid->SetBoundList(&m_rows);
  // Procedures and views are ordered through their "Pos" column.
  m_grid->SetButtons(IsCodeKind() ? 20 : 23);
  if (m_kind == KORObjectType::Sequence) {
    m_grid->SetButtonHint(GridButton::Add, tr("Add ") + word + tr(" (CTRL-Insert)"));
    m_grid->SetButtonHint(GridButton::Delete, tr("Delete ") + word + tr(" (CTRL-Del)"));
    m_grid->SetButtonHint(GridButton::Up, tr("Move ") + word + tr(" upwards"));
    m_grid->SetButtonHint(GridButton::Down, tr("Move ") + word + tr(" downwards"));
  } else {
    m_grid->SetButtonHint(GridButton::Add, tr("Add %1 (CTRL-Insert)").arg(word));
    m_grid->SetButtonHint(GridButton::Delete, tr("Delete %1 (CTRL-Del)").arg(word));
    m_grid->SetButtonHint(GridButton::Up, tr("Move %1 upwards").arg(word));
    m_grid->SetButtonHint(GridButton::Down, tr("Move %1 downwards").arg(word));
  }
  m_grid->UpdatePopupMenu();
  try {
    const TKORRegistryKey key(GridKey());
    for (int column = 0; column < m_grid->ColumnCount(); ++column) {
      const QString caption = m_grid->View()->model()->headerData(column, Qt::Horizontal).toString();
      // The value name is the column caption plus "_width", as written by the destructor. A
      // missing value reads as 0, and the column then keeps the width it was added with.
      const int width = key.ReadInteger(caption + QLatin1String("_width"), 0);
      if (width > 0) m_grid->View()->header()->resizeSection(column, width);
    }
  } catch (...) {
    // Column widths are a convenience.
  }

  m_grid->OnBeforeChange = [this](TKORGrid*, TKORNamedObject* object, const QString& property, const QString& value) {
    // A value typed as the user turns to Cancel is dropped with the rest.
    if (QApplication::focusWidget() == CancelButton()) return;
    // A refused value throws, which stops the change before it is written. The object checks the
    // value first; a name is then also compared with the other kinds in the model, which the copy
    // cannot see.
    object->CheckPropertyValue(property, value);
    if (IsPropertyName(property, QLatin1StringView("ObjectName"))) CheckNameFreeInModel(value);
  };
  m_grid->OnAfterChange = [this](TKORGrid*) {
    // "Pos" moves the copy in the working dictionary: the rows follow it.
    if (IsCodeKind()) {
      // The focused object is remembered because rebuilding the rows can put it on another row; it
      // is found again by pointer, not by row number.
      TKORNamedObject* focused = m_grid->FocusedObject();
      RefreshRows();
      m_grid->FocusObject(focused);
    }
    ObjectFocusChanged(m_grid->FocusedObject());
  };
  m_grid->OnButtonClick = [this](TKORGrid*, GridButton button) { GridButtonClicked(button); };
  // Moving to another row ends up in the same ObjectFocusChanged as a changed value, so the lower
  // half follows the grid in both cases.
  connect(m_grid->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          Guarded(this, [this] { ObjectFocusChanged(m_grid->FocusedObject()); }));
  connect(m_grid->View()->header(), &QHeaderView::sectionClicked, this,
          Guarded(this, [this](int column) { HeaderClicked(column); }));
  m_grid->View()->header()->setSectionsClickable(true);

  auto* add = new QAction(this);
  add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  add->setObjectName(QStringLiteral("ActionAdd"));
  // The shortcuts press the grid's own buttons instead of calling GridButtonClicked, so keyboard
  // and mouse take the same path.
  connect(add, &QAction::triggered, this, Guarded(this, [this] { m_grid->ButtonClick(GridButton::Add); }));
  auto* remove = new QAction(this);
  remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  remove->setObjectName(QStringLiteral("ActionDelete"));
  connect(remove, &QAction::triggered, this, Guarded(this, [this] { m_grid->ButtonClick(GridButton::Delete); }));
  addActions({add, remove});

  // While the grid has the focus, Enter edits there and never closes the dialog.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || now->window() != this) return;
    // Leaving the grid for another widget of this window makes OK the default button again, and
    // Enter works as usual there.
    OkButton()->setDefault(!(now == m_grid || m_grid->isAncestorOf(now)));
  });

  auto* properties = new QWidget(main);
  properties->setObjectName(QStringLiteral("pAttributeProperties"));
  main->addWidget(properties);
  auto* propertiesLayout = new QVBoxLayout(properties);
  propertiesLayout->setContentsMargins(0, 4, 0, 0);
  auto* caption = new QLabel(tr("Properties"), properties);
  caption->setObjectName(QStringLiteral("pCaption"));
  caption->setFrameShape(QFrame::StyledPanel);
  propertiesLayout->addWidget(caption);
  m_pages = new QTabWidget(properties);
  m_pages->setObjectName(QStringLiteral("PageControl"));
  propertiesLayout->addWidget(m_pages, 1);
  const int height = IsCodeKind() ? kCodePropertiesHeight : kPropertiesHeight;
  // 509 is the height the constructor gives the form. Code kinds start with 209 for the grid and
  // 300 below, the others with 279 and 230. The splitter scales these to the room it really has.
  main->setSizes({509 - height, height});
}

// Builds the controls for all kinds, editor and code panel alike, and leaves it to
// ObjectFocusChanged to show the right ones. Only the properties listed in the editor depend on
// the kind.
void TFormGrid::BuildEditor() {
  auto* general = new QWidget;
  general->setObjectName(QStringLiteral("pGeneral"));
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->setContentsMargins(2, 2, 2, 2);
  m_editor = new TPropertiesEditor(general);
  m_editor->setObjectName(QStringLiteral("PropertiesEditor"));
  generalLayout->addWidget(m_editor, 1);
  m_codePanel = new TCodePanel(general);
  m_codePanel->setObjectName(QStringLiteral("CodePanel"));
  generalLayout->addWidget(m_codePanel, 1);
  m_extraButtons = new QWidget(general);
  m_extraButtons->setObjectName(QStringLiteral("pExtraButtons"));
  auto* extraLayout = new QHBoxLayout(m_extraButtons);
  extraLayout->setContentsMargins(0, 2, 0, 0);
  auto* queryBuilder = new QPushButton(tr("Query builder..."), m_extraButtons);
  queryBuilder->setObjectName(QStringLiteral("bQueryBuilder"));
  extraLayout->addWidget(queryBuilder);
  extraLayout->addStretch(1);
  generalLayout->addWidget(m_extraButtons);
  connect(queryBuilder, &QPushButton::clicked, this, Guarded(this, [this] { ShowQueryBuilder(); }));
  // Code is written into its copy when the focus leaves the panel. StoreTexts also runs before the
  // focused object changes and on OK, so a text that has not been left yet is not lost.
  connect(m_codePanel, &TCodePanel::Exited, this, Guarded(this, [this] { StoreTexts(); }));

  m_generalStack = MakeStack(general);
  m_generalStack->setObjectName(QStringLiteral("tsGeneral"));
  // The tabs must be added in this order: FocusPage goes by their numbers, 0 for General, 1 for
  // Description and 2 for To do.
  m_pages->addTab(m_generalStack, tr("&1. General"));
  m_description = new QPlainTextEdit;
  m_description->setObjectName(QStringLiteral("memDescription"));
  m_descriptionStack = MakeStack(m_description);
  m_descriptionStack->setObjectName(QStringLiteral("tsDescription"));
  m_pages->addTab(m_descriptionStack, tr("&2. Description"));
  m_toDo = new QPlainTextEdit;
  m_toDo->setObjectName(QStringLiteral("memToDo"));
  m_toDoStack = MakeStack(m_toDo);
  m_toDoStack->setObjectName(QStringLiteral("tsToDo"));
  m_pages->addTab(m_toDoStack, tr("&3. To do"));
  // Connected after the tabs exist, because adding the first one already emits currentChanged and
  // FocusPage would run on a half-built form.
  connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) { FocusPage(page); });
  // The memos write into their object as they lose the focus.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
    if (old == m_description || old == m_toDo) RunGuarded(this, [this] { StoreTexts(); });
  });

  const TKORDatabaseSettings& settings = m_working->DatabaseSettings();
  const auto add = [this](int column, int row, const QString& caption, const char* property,
                          PropertyEditorKind kind = PropertyEditorKind::Edit, const QString& items = {}) {
    m_editor->AddItem(column, row, caption, QLatin1String(property), kind, items);
  };
  const QString yesNo = QStringLiteral("Yes,No");
  if (m_kind == KORObjectType::Domain) {
    // Items given the same column and row share a line, as Length and Precision do here and Seed
    // and Increment in row 10.
    add(1, 1, tr("Length"), "Length");
    add(1, 1, tr("Precision"), "Precision");
    add(1, 2, tr("Items"), "Items");
    add(1, 3, tr("Expression"), "Expression");
    add(1, 4, tr("Characterset"), "Characterset");
    add(1, 5, tr("Subtype"), "Subtype");
    add(1, 6, tr("Segment size"), "SegmentSize");
    add(1, 7, tr("Zerofill"), "Zerofill", PropertyEditorKind::DropDownList, yesNo);
    add(1, 8, tr("Unsigned"), "Unsigned", PropertyEditorKind::DropDownList, yesNo);
    add(1, 9, tr("Autoincrement"), "Autonumber", PropertyEditorKind::DropDownList, yesNo);
    add(1, 10, tr("Seed"), "Seed");
    add(1, 10, tr("Increment"), "Increment");
    add(2, 1, tr("Collate"), "Collate");
    add(2, 2, tr("Check constraint"), "CheckConstraint");
    add(2, 3, tr("Default value"), "DefaultValue");
  } else if (m_kind == KORObjectType::Sequence) {
    add(1, 1, tr("Seed"), "Seed");
    add(1, 2, tr("Increment"), "Increment");
    add(1, 3, tr("Max value"), "Max");
    add(1, 4, tr("Min value"), "Min");
    // The choices come from the target's settings and are joined with commas, the form in which
    // the editor takes its items.
    add(2, 1, tr("Cycle"), "Cycle", PropertyEditorKind::DropDownList, settings.SeqCycleCodeList.join(u','));
    add(2, 2, tr("Cache"), "CacheCode", PropertyEditorKind::DropDownList, settings.SeqCacheCodeList.join(u','));
    // The value that goes with the cache choice. It shares the line of CacheCode, so it has no
    // caption of its own.
    add(2, 2, QString(), "Cache");
    add(2, 3, tr("Order"), "Order", PropertyEditorKind::DropDownList, settings.SeqOrderCodeList.join(u','));
  }
  m_editor->OnBeforeChange = [this](TPropertiesEditor*, TKORNamedObject* object, const QString& property,
                                    const QString& value) {
    if (QApplication::focusWidget() == CancelButton()) return;
    // The same two checks as in the grid, so a value meets the same rules wherever it is typed.
    object->CheckPropertyValue(property, value);
    if (IsPropertyName(property, QLatin1StringView("ObjectName"))) CheckNameFreeInModel(value);
  };
  m_editor->OnAfterChange = [this](TPropertiesEditor*, TKORNamedObject*, const QString&, const QString&) {
    // Grid and editor show the same object; repainting lets a value changed below appear in the
    // grid's cells.
    m_grid->View()->viewport()->update();
  };
  // Starts without an object: this puts the three stacks on their placeholders and shows or hides
  // the controls for the kind.
  ObjectFocusChanged(nullptr);
}

// Makes the rows match the working dictionary in content and order. The rows are bare pointers to
// copies owned there, so this must follow every addition or deletion before the grid is used
// again.
void TFormGrid::RefreshRows() {
  m_rows.clear();
  m_rows.reserve(m_working->Count());
  for (TKORNamedObject* object : *m_working) m_rows.append(object);
  m_grid->RefreshRows();
}

// Writes the memos and the code back into m_focused. Without a focused object there is nowhere to
// write, and it returns at once.
void TFormGrid::StoreTexts() {
  if (!m_focused) return;
  auto* object = dynamic_cast<TKORDatabaseObject*>(m_focused);
  StoreModelText(m_description, [object](const QString& text) { object->SetDescription(text); });
  StoreModelText(m_toDo, [object](const QString& text) { object->SetToDo(text); });
  if (auto* code = dynamic_cast<TKORCodeObject*>(m_focused)) {
    // Only an edited code is written: a code shown and left alone stays as
    // it was, line breaks and all.
    const QString text = m_codePanel->GetCodeText();
    if (m_codePanel->property("shownCode").toString() != text) {
      code->SetCode(ModelLineBreaks(text));
      // The stored text becomes the new basis for comparison, so a second call without further
      // typing writes nothing.
      m_codePanel->setProperty("shownCode", text);
    }
  }
}

void TFormGrid::ObjectFocusChanged(TKORNamedObject* object) {
  // Must come before m_focused changes, since StoreTexts writes into m_focused; later, the old
  // object's texts would land in the new one. For the same object nothing is stored, and the
  // controls are loaded from it afresh.
  if (object != m_focused) StoreTexts();
  m_focused = object;
  // For procedures and views the editor stays empty and hidden, as their content is edited in the
  // code panel.
  m_editor->SetEditObject(IsCodeKind() ? nullptr : object);
  m_editor->Layout();
  auto* databaseObject = dynamic_cast<TKORDatabaseObject*>(object);
  ShowModelText(m_description, databaseObject ? databaseObject->Description() : QString());
  ShowModelText(m_toDo, object ? object->ToDo() : QString());
  const auto* code = dynamic_cast<const TKORCodeObject*>(object);
  m_codePanel->SetCodeText(code ? code->Code() : QString());
  // Reads the text back from the panel instead of keeping the one passed in. If the panel changes
  // line breaks, the comparison in StoreTexts would otherwise see an edit nobody made.
  m_codePanel->setProperty("shownCode", m_codePanel->GetCodeText());
  m_editor->setVisible(!IsCodeKind());
  m_codePanel->setVisible(IsCodeKind());
  m_extraButtons->setVisible(m_kind == KORObjectType::View);
  // Page 1 of each stack is the content, page 0 the notice that nothing is selected.
  const int shown = object ? 1 : 0;
  for (QStackedWidget* stack : {m_generalStack, m_descriptionStack, m_toDoStack}) stack->setCurrentIndex(shown);
}

// Throws when an object of another kind in the model has this name, so a view cannot be named like
// a table. The form's own kind is skipped, because the model still holds the originals and an
// unchanged copy would clash with its own. Procedures are not checked at all.
void TFormGrid::CheckNameFreeInModel(const QString& name) const {
  if (m_kind == KORObjectType::Procedure) return;
  const QString trimmed = name.trimmed();
  for (int type = KORObjectType::Entity; type <= KORObjectType::Last; ++type)
    if (type != m_kind && m_dictionary.FindByTypeAndName(TKORObjectType(type), trimmed))
      throw EKORError(tr("%1 name \"%2\" is not unique.").arg(ObjectTypeNames[m_kind], trimmed));
}

// Adds to the working copy only and leaves the rows alone. Callers refresh them: GridButtonClicked
// does so directly, and showEvent does for an object made before the dialog opens.
TKORNamedObject* TFormGrid::CreateObject() { return m_working->AddNewObject(m_kind); }

// Returns false for null and for an object that is not in the working dictionary, so a pointer to
// a model object is never deleted here.
bool TFormGrid::DeleteObject(TKORNamedObject* object) {
  if (!object || !m_working->Contains(object)) return false;
  // Nothing may keep the copy: an open cell or the memos would later be
  // written into it.
  if (m_focused == object || m_grid->FocusedObject() == object) {
    // The open cell and the texts are finished while the copy still exists. m_focused is then
    // cleared first, so that ObjectFocusChanged does not store a second time.
    m_grid->EndEdit();
    StoreTexts();
    m_focused = nullptr;
    ObjectFocusChanged(nullptr);
  }
  m_working->DeleteObject(object);
  // m_rows still contains the deleted pointer until this call, so nothing may come between the
  // two.
  RefreshRows();
  return true;
}

void TFormGrid::GridButtonClicked(GridButton button) {
  switch (button) {
    case GridButton::Add: {
      // The texts being typed belong to the old object and are stored before the new one takes the
      // focus.
      StoreTexts();
      TKORNamedObject* object = CreateObject();
      // The grid can only focus an object that is among its rows, so the rows are rebuilt before
      // FocusObject.
      RefreshRows();
      m_grid->FocusObject(object);
      ObjectFocusChanged(object);
      break;
    }
    case GridButton::Delete: {
      TKORNamedObject* object = m_grid->FocusedObject();
      if (!object) return;
      if (!ConfirmDelete(tr("object \"%1\"").arg(object->GetName()))) return;
      const int row = m_grid->FindRow(object);
      // Looked up before deleting, while the row number is still valid. Deleting the last row
      // gives no next object, and the focus is then not moved here.
      TKORNamedObject* next = m_grid->RowObject(row + 1);
      DeleteObject(object);
      if (next) {
        m_grid->FocusObject(next);
        ObjectFocusChanged(next);
      }
      break;
    }
    case GridButton::Up:
    case GridButton::Down: {
      // The grid moved the row in its list; the working dictionary takes the
      // same order.
      for (int i = 0; i < m_rows.size(); ++i) {
        // Works from the front, so positions before i are already right and stay so. With rows B,
        // A, C and working order A, B, C, B is found at 1 and moved to 0; A and C are then in
        // place.
        const int at = m_working->IndexOf(m_rows[i]);
        if (at != i) m_working->Move(at, i);
      }
      break;
    }
    default: break;
  }
}

// A first click on a column sorts it ascending, and further clicks on the same one alternate. The
// focused object is found again afterwards, as sorting changes its row.
void TFormGrid::HeaderClicked(int column) {
  const Qt::SortOrder order =
      column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  m_sortColumn = column;
  m_sortOrder = order;
  TKORNamedObject* focused = m_grid->FocusedObject();
  m_grid->SortByColumn(column, order);
  if (focused) m_grid->FocusObject(focused);
}

void TFormGrid::FocusPage(int page) {
  switch (page) {
    case 0:
      // Domains and sequences have no code panel to go to, so the focus stays where it is for
      // them.
      if (IsCodeKind() && m_focused) m_codePanel->SetFocus();
      break;
    case 1:
      if (m_focused) m_description->setFocus();
      break;
    case 2:
      if (m_focused) m_toDo->setFocus();
      break;
    default: break;
  }
}

void TFormGrid::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  // ShowObjectGrid may have added an object after the constructor filled the rows, so they are
  // rebuilt before anything is focused.
  RefreshRows();
  // A negative ID means no particular object is wanted. An ID that is not found also falls back to
  // the first row, and with no rows at all the placeholders are shown.
  TKORNamedObject* object = m_idToFocus >= 0 ? m_working->FindByID(m_idToFocus) : nullptr;
  if (!object && !m_rows.isEmpty()) object = m_rows.front();
  if (object) m_grid->FocusObject(object);
  ObjectFocusChanged(object);
  m_pages->setCurrentIndex(0);
  // Called directly because setCurrentIndex emits nothing when page 0 is already current.
  FocusPage(0);
}

// Keeps everything up to the first AS and replaces the rest. "CREATE VIEW V AS SELECT 1" with
// "SELECT 2" becomes "CREATE VIEW V AS", a line break and "SELECT 2". Code without an AS is
// replaced by the query as a whole.
QString TFormGrid::ViewCodeWithSelect(const QString& code, const QString& sql) {
  const qsizetype end = EndOfKeywordAs(code);
  if (end < 0) return sql;
  return code.left(end) + QLatin1String("\r\n") + sql;
}

void TFormGrid::SetViewSelect(const QString& sql) {
  auto* view = dynamic_cast<TKORCodeObject*>(m_focused);
  if (!view) return;
  // A view header typed in the panel but not yet stored has to reach the object first, since the
  // new code is built from view->Code().
  StoreTexts();
  view->SetCode(ViewCodeWithSelect(view->Code(), ModelLineBreaks(sql)));
  m_codePanel->SetCodeText(view->Code());
  // Marks the new code as already stored, so leaving the panel does not count it as an edit.
  m_codePanel->setProperty("shownCode", m_codePanel->GetCodeText());
  m_codePanel->SetFocus();
}

void TFormGrid::ShowQueryBuilder() {
  if (!m_focused) return;
  // The leading :: calls the free function; without it the method would hide that function. The
  // builder works on the model, not on the working copy. An empty result leaves the view's code as
  // it was.
  if (const std::optional<QString> sql = ::ShowQueryBuilder(m_dictionary, this)) SetViewSelect(*sql);
}

void TFormGrid::ApplyChanges() {
  // Domains: the columns that follow any of them, found before anything
  // changes, in one pass over the model's columns.
  QList<TKORAttribute*> attributes;
  QList<TKOREntity*> entities;
  if (m_kind == KORObjectType::Domain) {
    // Columns refer to their domain by ID, so a set of the domains' IDs decides in one lookup
    // whether a column is affected.
    QSet<int> domainIDs;
    for (const TKORNamedObject* object : std::as_const(m_modelObjects)) domainIDs.insert(object->ID());
    QSet<TKOREntity*> seen;
    m_dictionary.VisitAllAttributes([&](TKORAttribute* attribute) {
      if (!domainIDs.contains(attribute->StoredDomainID())) return;
      attributes.append(attribute);
      auto* entity = dynamic_cast<TKOREntity*>(attribute->GetEntity());
      // An entity may have several affected columns; the set makes sure it is listed, and later
      // notified, only once.
      if (entity && !seen.contains(entity)) {
        seen.insert(entity);
        entities.append(entity);
      }
    });
  }

  QSet<int> modelIDs;
  // Copies and originals are matched by ID, so a renamed object is still found. With 4, 5 and 6 in
  // the model and 4, 6 and 9 in the working copy, 4 and 6 are updated, 5 is deleted, and 9 is
  // added by the next loop.
  for (qsizetype i = m_modelObjects.size() - 1; i >= 0; --i) {
    TKORNamedObject* object = m_modelObjects[i];
    modelIDs.insert(object->ID());
    if (const TKORNamedObject* copy = m_working->FindByID(object->ID())) {
      // The content is read into the existing object instead of replacing it, so pointers to it
      // elsewhere in the model stay valid. NameChanged follows once the new name is in place.
      object->ReadContent(copy->WriteContent());
      object->NameChanged();
    } else {
      // A sequence's columns lose their link to it rather than keep an ID
      // that names nothing (or, after a later merge, something else).
      if (auto* sequence = dynamic_cast<TKORSequence*>(object)) sequence->UnlinkAttributes();
      m_dictionary.DeleteObject(object);
    }
  }
  for (TKORNamedObject* copy : *m_working) {
    if (modelIDs.contains(copy->ID())) continue;
    const QString content = copy->WriteContent();
    // Read before it is announced, so that the model's listeners see its
    // name, not a default one.
    m_dictionary.AddNewObject(m_kind, copy->GetName(),
                              [&content](TKORNamedObject& made) { made.ReadContent(content); });
  }
  if (m_kind != KORObjectType::Domain) {
    // Positions are collected by ID first, so the model is walked once instead of searching the
    // working copy for each object. Domains keep the positions they have.
    QHash<int, int> positions;
    positions.reserve(m_working->Count());
    for (int i = 0; i < m_working->Count(); ++i) positions.insert(m_working->GetItem(i)->ID(), i);
    for (TKORNamedObject* object : m_dictionary) {
      const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
      if (!databaseObject || databaseObject->ObjectType() != m_kind) continue;
      const auto found = positions.constFind(object->ID());
      if (found != positions.constEnd()) object->SetPosNR(*found);
    }
  }
  // Set after the new objects are added, so the model goes on from the working copy's numbering,
  // which includes IDs given to objects that were added and deleted again in the dialog.
  m_dictionary.SetLastID(m_working->LastID());
  // Runs after the domains have been updated or deleted, because ApplyDomain has to see the new
  // definitions.
  for (TKORAttribute* attribute : std::as_const(attributes)) {
    // A deleted domain's columns keep their type and lose the link.
    if (attribute->GetDomainID() == -1)
      attribute->SetDomainID(-1);
    else
      attribute->ApplyDomain();
  }
  // Announced last, when all columns of an entity are up to date, so listeners do not see it half
  // changed.
  for (TKOREntity* entity : std::as_const(entities)) entity->Changed();
}

// Each step may refuse and leave the dialog open. The model is changed only by ApplyChanges, after
// all of them have passed, so a refused OK leaves it untouched.
void TFormGrid::accept() {
  // The pending edit is stored as its editor loses the focus. That focus
  // change reaches the editor only while this window is the active one, so
  // what the properties editor still holds is written here; a value it
  // refused keeps the dialog open.
  OkButton()->setFocus(Qt::OtherFocusReason);
  if (m_editor->HasRefusedEdit() || !m_editor->CommitPendingEdits()) return;
  if (!m_grid->EndEdit()) return;
  // Comes after the editors are finished and before the names are checked, so that the copies are
  // complete when ApplyChanges reads them.
  StoreTexts();
  // A default name of a new object may be taken too.
  const bool namesFree = RunGuarded(this, [this] {
    // The first name that is taken throws; RunGuarded turns that into false, and the dialog stays
    // open.
    for (const TKORNamedObject* copy : *m_working) CheckNameFreeInModel(copy->GetName());
  });
  if (!namesFree) return;
  ApplyChanges();
  TFormSimple::accept();
}

// Runs the dialog modally and returns true only when it was accepted. With createNew a copy is
// made before the dialog opens and its ID replaces idToFocus. Cancelling discards that copy with
// the form, and the model never contains it.
bool ShowObjectGrid(TKORDataDictionary& dictionary, TKORObjectType kind, int idToFocus, bool createNew,
                    QWidget* owner) {
  TFormGrid form(dictionary, kind, owner);
  if (createNew)
    if (TKORNamedObject* made = form.CreateObject()) idToFocus = made->ID();
  form.SetIDToFocus(idToFocus);
  return form.exec() == QDialog::Accepted;
}
