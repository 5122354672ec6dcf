/*
 * Turns mouse gestures, menu choices and drops on the diagram shown into calls on the data
 * dictionary, the diagrams and a set of command callbacks. The chosen tool is the shared state:
 * SelectDrawingTool puts the panel into insert, connect or pan mode, the panel calls back when the
 * gesture is made, and the handler reads the tool to decide what to create before the pointer
 * returns. Pop-up items find their symbol again by panel and object ID when they are triggered.
 * ActiveDiagramChanged has to name a view before canvas events and drops can reach this code.
 */
#include "zDiagramInteraction.h"

#include "zDragData.h"

#include "cvConnectors.h"
#include "cvDiagramCanvas.h"
#include "cvDiagramCommands.h"
#include "cvEntity.h"
#include "cvPanel.h"
#include "cvPanelView.h"
#include "cvSymbols.h"
#include "frmDialog.h"
#include "frmEditor.h"
#include "zCursors.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zDragData.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zOptions.h"
#include "zPackages.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zRelationship.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QDropEvent>
#include <QFontDialog>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QLabel>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

using Tool = TDiagramInteraction::Tool;

// The tools in their tool-bar order: button, hint, the item of "Insert" (none
// for the hand and the many-to-many tool, as in the menus), its caption.
struct TToolEntry {
  Tool tool;
  const char* button;
  const char* hint;
  // Null leaves the tool with its button alone: CreateTools then skips popupItem and caption as
  // well.
  const char* menuItem;
  // SetCommands and SelectDrawingTool recognise the items of a tool by these two object names, so
  // the names must be unique among the insert items.
  const char* popupItem;
  const char* caption;
};
// A row is enough to give a tool its button and menu items. Its cursor, its canvas mode and its
// visibility are settled in CursorOf, SelectDrawingTool and SetCommands, which need a case of
// their own for a new tool.
const TToolEntry kTools[] = {
    {Tool::Pointer, "sbToolPointer", "Pointer", "mnuInsertPointer", "puDiagramInsertPointer", "Pointer"},
    {Tool::Hand, "sbToolHand", "Drag Screen", nullptr, nullptr, nullptr},
    {Tool::Entity, "sbToolEntity", "Insert Entity", "mnuInsertEntity", "puDiagramInsertEntity", "Entity"},
    {Tool::IdentifyingRelationship, "sbToolIdentifyingRelationship", "Insert Identifying Relationship",
     "mnuInsertIdentifyingRelationship", "puDiagramInsertIdentifyingRelationship", "Identifying relationship"},
    {Tool::NonIdentifyingRelationship, "sbToolNonIdentifyingRelationship", "Insert Non-Identifying Relationship",
     "mnuInsertNonIdentifyingRelationship", "puDiagramInsertNonIdentifyingRelationship",
     "Non identifying relationship"},
    {Tool::ManyToManyRelationship, "sbToolManyToManyRelationship", "Insert Many-to-Many Relationship",
     "mnuInsertManytoManyRelationship", "puDiagramInsertManytoManyRelationship", "Many-to-many relationship"},
    {Tool::SubCategory, "sbToolSubcategory", "Insert Subcategory", "mnuInsertSubCategory",
     "puDiagramInsertSubCategory", "Sub category"},
    {Tool::TextArea, "sbToolTextArea", "Insert Text Area", "mnuInsertTextArea", "puDiagramInsertTextArea",
     "Text area"},
    {Tool::GroupBox, "sbGroupbox", "Insert Groupbox", "mnuInsertGroupBox", "puDiagramInsertGroupbox", "GroupBox"},
};

// The many-to-many tool has menu items to choose it by, but they are never
// shown checked.
bool ChecksItems(Tool tool) { return tool != Tool::ManyToManyRelationship && tool != Tool::Hand; }

// The result serves both as the canvas cursor and as the picture on the button, so the three
// relationship tools look alike on the tool bar. The pointer leaves the switch and gives 0, which
// ToolIcon draws as the plain arrow.
int CursorOf(Tool tool) {
  switch (tool) {
    case Tool::Hand: return KORCursor::HandOpen;
    case Tool::Entity: return KORCursor::Entity;
    case Tool::IdentifyingRelationship:
    case Tool::NonIdentifyingRelationship:
    case Tool::ManyToManyRelationship: return KORCursor::Connecting;
    case Tool::SubCategory: return KORCursor::SubCategory;
    case Tool::TextArea: return KORCursor::TextArea;
    case Tool::GroupBox: return KORCursor::GroupBox;
    case Tool::Pointer: break;
  }
  return 0;
}

// A null control gives false, since a dynamic_cast of null is null; the same holds for IsEntity.
bool IsSubCategory(const TCVControl* control) { return dynamic_cast<const TCVSubCategoryControl*>(control); }
bool IsEntity(const TCVObject* symbol) { return dynamic_cast<const TCVEntityControl*>(symbol); }

// The kinds of symbol the object pop-up tells apart, in the columns of its table.
enum class PopupKind { Entity, TextArea, GroupBox, Stamp, SubCategory, Connector, Count };

// Tries the control classes one after the other and takes whatever is left for a connector. A new
// kind of control therefore needs a test here, an enumerator before Count and a column in
// kPopupRows, or it gets the connector's items.
PopupKind KindOf(const TCVObject& symbol) {
  if (dynamic_cast<const TCVEntityControl*>(&symbol)) return PopupKind::Entity;
  if (dynamic_cast<const TCVTextAreaControl*>(&symbol)) return PopupKind::TextArea;
  if (dynamic_cast<const TCVGroupBoxControl*>(&symbol)) return PopupKind::GroupBox;
  if (dynamic_cast<const TCVStampControl*>(&symbol)) return PopupKind::Stamp;
  if (dynamic_cast<const TCVSubCategoryControl*>(&symbol)) return PopupKind::SubCategory;
  return PopupKind::Connector;
}

// The pop-up items offered for each kind: entity, text area, group box,
// stamp, subcategory, connector. Items whose offer depends on more than the
// kind are settled in PrepareObjectPopup.
struct TPopupRow {
  const char* name;
  // PrepareObjectPopup indexes this string with the PopupKind value, so it needs six characters in
  // the order of that enum. In "x..xxx" the character at 1, the text area, is a dot, and the item
  // is hidden there.
  const char* kinds;  // "x" or "." per column
};
// Items without a row, such as puSolid or puLeft, keep their own visibility and disappear together
// with the sub-menu that holds them, whose action does have a row.
const TPopupRow kPopupRows[] = {
    {"puProperties", "x..xxx"},    {"puAttributes", "x....."},   {"puIndexes", "x....."},
    {"puTriggers", "x....."},      {"puEditText", ".xx..."},     {"N9", "xxxxxx"},
    {"puCopy", "xxxx.."},          {"puDelete", "xxxxxx"},       {"puDuplicate", "xxxx.."},
    {"puCopyAttributes", "x....."}, {"puSelectSiblings", "x....."}, {"N35", "x....."},
    {"puTableSQL", "x....."},      {"N10", "xxxxxx"},            {"puFormat", "xxxxxx"},
    {"puAutoSize", ".x.x.."},      {"puColor", "xxxx.."},        {"puLineColor", "xxxxxx"},
    {"puLineStyle", ".xxx.."},     {"puLineWidth", ".xxx.."},    {"puFont", ".xxx.."},
    {"puTransparency", ".x.x.."},  {"puAlignment", ".x...."},    {"puWordWrap", ".x...."},
    {"puAlignmentGroupbox", "..x..."}, {"puRecalculateSize", "x....."}, {"puStraighten", ".....x"},
};

// Starts from the old font, so whatever a QFont does not supply below is carried over.
TStoredFont StoredFont(const QFont& font, const TStoredFont& old) {
  TStoredFont result = old;
  result.name = font.family();
  // A QFont sized in pixels reports a point size of -1; the old size then stays.
  if (font.pointSize() > 0) result.size = font.pointSize();
  result.bold = font.bold();
  result.italic = font.italic();
  result.underline = font.underline();
  result.strikeOut = font.strikeOut();
  return result;
}

// The items of a menu and of its sub-menus, by object name.
QAction* FindItem(const QMenu* menu, const QString& name) {
  for (QAction* action : menu->actions()) {
    // The name is tested before the sub-menu is entered, so the action of a sub-menu, puLineStyle
    // for instance, can be found as well as the items inside it.
    if (action->objectName() == name) return action;
    if (action->menu())
      if (QAction* found = FindItem(action->menu(), name)) return found;
  }
  return nullptr;
}

// Takes back the objects a construct made when it fails before it is complete.
class TConstructRollback {
public:
  explicit TConstructRollback(TKORDataDictionary& dictionary) : m_dictionary(dictionary) {}
  // Runs on each way out of the construct, also while an exception unwinds; a call of Done()
  // beforehand is what keeps the objects.
  ~TConstructRollback() {
    if (m_done) return;
    // Last made first: the cascade of an entity takes its relationships along.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
      if (TKORNamedObject* object = m_dictionary.FindByID(*it)) m_dictionary.DeleteObject(object);
  }
  TConstructRollback(const TConstructRollback&) = delete;
  TConstructRollback& operator=(const TConstructRollback&) = delete;

  // Keeps the ID and not the pointer, because deleting a later object may take this one along. The
  // destructor looks each ID up again and passes over those already gone. The object must not be
  // null.
  void Made(const TKORNamedObject* object) { m_made.push_back(object->ID()); }
  void Done() { m_done = true; }

private:
  TKORDataDictionary& m_dictionary;
  std::vector<int> m_made;
  bool m_done = false;
};

// A gesture returns to the pointer when it is done, also when it fails.
class TBackToPointer {
public:
  explicit TBackToPointer(TDiagramInteraction& interaction) : m_interaction(interaction) {}
  // SelectDrawingTool overwrites m_tool, so a handler has to be finished with m_tool when this
  // runs. CreateRelationship called from ConnectSymbols holds a second guard; the pointer is then
  // chosen twice, with the same outcome.
  ~TBackToPointer() { m_interaction.SelectDrawingTool(Tool::Pointer); }
  TBackToPointer(const TBackToPointer&) = delete;
  TBackToPointer& operator=(const TBackToPointer&) = delete;

private:
  TDiagramInteraction& m_interaction;
};

}  // namespace

TDiagramInteraction::TDiagramInteraction(TKORProjects& projects, QWidget* window, QToolBar* toolBar, QMenu* editMenu)
    : QObject(window), m_projects(projects), m_window(window) {
  setObjectName(QStringLiteral("DiagramInteraction"));
  // The pop-ups come first, as CreateTools adds its items to the Insert sub-menu of the diagram's
  // pop-up.
  CreatePopupMenus();
  CreateTools(toolBar, editMenu);
}

TDiagramInteraction::~TDiagramInteraction() {
  // Taken off here, before the members that eventFilter reads are destroyed.
  if (m_view && m_view->viewport()) m_view->viewport()->removeEventFilter(this);
}

// ---- Construction ---------------------------------------------------------------------

void TDiagramInteraction::CreateTools(QToolBar* toolBar, QMenu* editMenu) {
  m_toolGroup = new QActionGroup(m_window);
  // Checking one button unchecks the others, so SelectDrawingTool has to check just the new one.
  // The menu items are outside the group and are cleared by hand there.
  m_toolGroup->setExclusive(true);
  QMenu* insertMenu = editMenu->addMenu(tr("Insert"));
  insertMenu->menuAction()->setObjectName(QStringLiteral("mnuInsert"));
  // Finds the menu by the name CreatePopupMenus gave the menu itself, which is not the name of its
  // action. The loop below uses the result without a test, so both places must keep the same name.
  QMenu* popupInsert = m_diagramPopupMenu->findChild<QMenu*>(QStringLiteral("puDiagramInsertMenu"));
  for (const TToolEntry& entry : kTools) {
    const Tool tool = entry.tool;
    // One handler serves the button and both menu items, so each way of choosing a tool ends in
    // SelectDrawingTool, which brings all the check marks into agreement.
    auto choose = Guarded(m_window, [this, tool] { SelectDrawingTool(tool); });
    auto* button = new QAction(ToolIcon(CursorOf(tool)), tr(entry.hint), m_window);
    button->setObjectName(QLatin1String(entry.button));
    button->setCheckable(true);
    m_toolGroup->addAction(button);
    toolBar->addAction(button);
    connect(button, &QAction::triggered, this, choose);
    m_toolButtons.insert(tool, button);
    if (!entry.menuItem) continue;
    for (auto [menu, name] : {std::pair{insertMenu, entry.menuItem}, std::pair{popupInsert, entry.popupItem}}) {
      QAction* item = menu->addAction(tr(entry.caption));
      item->setObjectName(QLatin1String(name));
      // Qt toggles a checkable action before it sends triggered, so choosing the item of the
      // current tool again would lose its mark; SelectDrawingTool sets it anew.
      item->setCheckable(true);
      connect(item, &QAction::triggered, this, choose);
      m_insertItems.append(item);
    }
  }
  m_stampItem = editMenu->addAction(tr("Add Stamp"));
  m_stampItem->setObjectName(QStringLiteral("mnuAddStamp"));
  connect(m_stampItem, &QAction::triggered, this, Guarded(m_window, [this] { AddStamp(); }));
  SelectDrawingTool(Tool::Pointer);
  // Without commands the pointer and the hand are the tools left visible, until SetCommands is
  // called again with real ones.
  SetCommands({});
}

// A tool is offered when the commands its gesture will call are there. With newObject but no
// newConnection, say, entity, text area, group box and stamp are shown, while the relationship,
// subcategory and many-to-many tools are hidden.
void TDiagramInteraction::SetCommands(TCommands commands) {
  m_commands = std::move(commands);
  const bool objects = static_cast<bool>(m_commands.newObject);
  const bool connections = static_cast<bool>(m_commands.newConnection);
  auto offer = [this](Tool tool, bool on) {
    m_toolButtons.value(tool)->setVisible(on);
    for (const TToolEntry& entry : kTools)
      if (entry.tool == tool && entry.menuItem)
        for (QAction* item : std::as_const(m_insertItems))
          if (item->objectName() == QLatin1String(entry.menuItem) ||
              item->objectName() == QLatin1String(entry.popupItem))
            item->setVisible(on);
  };
  for (Tool tool : {Tool::Entity, Tool::TextArea, Tool::GroupBox}) offer(tool, objects);
  for (Tool tool : {Tool::IdentifyingRelationship, Tool::NonIdentifyingRelationship}) offer(tool, connections);
  // These two make an object as well as the connections to it, so either command alone is not
  // enough.
  for (Tool tool : {Tool::SubCategory, Tool::ManyToManyRelationship}) offer(tool, objects && connections);
  m_stampItem->setVisible(objects);
}

QAction* TDiagramInteraction::AddPopupItem(QMenu* menu, const char* name, const QString& caption,
                                           std::function<void(TCVObject& symbol)> work) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QLatin1String(name));
  // The symbol is looked up when the item is triggered. If it has gone since the pop-up opened,
  // the work is skipped without a message.
  connect(item, &QAction::triggered, this, Guarded(m_window, [this, work = std::move(work)] {
            if (TCVObject* symbol = PopupObject()) work(*symbol);
          }));
  return item;
}

QMenu* TDiagramInteraction::AddPopupMenu(QMenu* menu, const char* name, const QString& caption) {
  QMenu* sub = menu->addMenu(caption);
  // The name goes on the menu's action and not on the menu, because FindItem compares actions;
  // hiding that action hides the whole sub-menu.
  sub->menuAction()->setObjectName(QLatin1String(name));
  return sub;
}

// The object names given here are what kPopupRows and PrepareObjectPopup search for. An item
// renamed in one place alone loses its rules, and the names that PrepareObjectPopup uses without a
// test must exist.
void TDiagramInteraction::CreatePopupMenus() {
  m_popupMenu = new QMenu(m_window);
  m_popupMenu->setObjectName(QStringLiteral("PopupMenu"));
  QMenu* menu = m_popupMenu;
  // The number is the page passed on to editObjectProperties: for an entity 0 is the properties, 1
  // the attributes, 2 the indexes and 3 the triggers.
  AddPopupItem(menu, "puProperties", tr("Properties..."), [this](TCVObject& s) { EditObject(s, 0); });
  AddPopupItem(menu, "puAttributes", tr("Attributes..."), [this](TCVObject& s) { EditObject(s, 1); });
  AddPopupItem(menu, "puIndexes", tr("Indexes..."), [this](TCVObject& s) { EditObject(s, 2); });
  AddPopupItem(menu, "puTriggers", tr("Triggers..."), [this](TCVObject& s) { EditObject(s, 3); });
  AddPopupItem(menu, "puEditText", tr("Edit text..."), [this](TCVObject& s) { EditObject(s, 0); });
  menu->addSeparator()->setObjectName(QStringLiteral("N9"));
  // The command is called without a test: PrepareObjectPopup hides this item when copySelection is
  // not set, and does the same for Delete, Duplicate and Copy attributes.
  AddPopupItem(menu, "puCopy", tr("Copy"), [this](TCVObject& s) { m_commands.copySelection(SelectionFor(s)); });
  AddPopupItem(menu, "puDelete", tr("Delete"), [this](TCVObject& s) { m_commands.deleteSelection(SelectionFor(s)); });
  AddPopupItem(menu, "puDuplicate", tr("Duplicate"),
               [this](TCVObject& s) { m_commands.duplicateSelection(SelectionFor(s)); });
  AddPopupItem(menu, "puCopyAttributes", tr("Copy attributes..."), [this](TCVObject& s) {
    if (auto* entity = dynamic_cast<TKOREntity*>(s.ModelObject())) m_commands.showCopyAttributes(*entity);
  });
  AddPopupItem(menu, "puSelectSiblings", tr("Select siblings"),
               [](TCVObject& s) { SelectSiblings(*s.Diagram(), &s); });
  menu->addSeparator()->setObjectName(QStringLiteral("N35"));
  QMenu* sql = AddPopupMenu(menu, "puTableSQL", tr("Table SQL"));
  const struct {
    const char* name;
    const char* caption;
    const char* title;
  } statements[] = {{"puTableSQLSelect", "Select", "SQL for Select"},
                    {"puTableSQLInsert", "Insert", "SQL for Insert"},
                    {"puTableSQLUpdate", "Update", "SQL for Update"}};
  // The counter is both the index into the table and the number GetSqlStatement takes, so the rows
  // have to stay in the order Select, Insert, Update.
  for (int kind = 0; kind < 3; ++kind) {
    // Translated now and captured by value, as the table is local and no longer exists when the
    // item is triggered.
    const QString title = tr(statements[kind].title);
    AddPopupItem(sql, statements[kind].name, tr(statements[kind].caption), [kind, title](TCVObject& s) {
      // The text is shown to be read and copied; what the user edits is not kept.
      if (auto* entity = dynamic_cast<TKOREntity*>(s.ModelObject())) EditSQLText(entity->GetSqlStatement(kind), title);
    });
  }
  menu->addSeparator()->setObjectName(QStringLiteral("N10"));

  QMenu* format = AddPopupMenu(menu, "puFormat", tr("Format"));
  AddPopupItem(format, "puAutoSize", tr("Auto size"), [](TCVObject& s) {
    // Flips the control's own state and pays no heed to the check mark, which PrepareObjectPopup
    // sets from the control each time before the pop-up is shown.
    if (TCVControl* control = s.AsControl()) control->SetAutoSize(!control->AutoSize());
  })->setCheckable(true);
  AddPopupItem(format, "puColor", tr("Color..."), [this](TCVObject& s) {
    TCVControl* control = s.AsControl();
    if (!control) return;
    // The chooser starts from the present fill colour; a false answer from SelectColor leaves the
    // diagram as it is.
    TColor color = control->Brush().color;
    if (SelectColor(color)) SetFillColor(*s.Diagram(), &s, color);
  });
  AddPopupItem(format, "puLineColor", tr("Line color..."), [this](TCVObject& s) {
    TColor color = s.Pen().color;
    if (SelectColor(color)) SetLineColor(*s.Diagram(), &s, color);
  });
  QMenu* lineStyle = AddPopupMenu(format, "puLineStyle", tr("Line style"));
  const char* const styles[][2] = {{"puSolid", "Solid"}, {"puDash", "Dash"}, {"puDot", "Dot"}, {"puDashDot", "Dash dot"}};
  // The position in the array is the style number given to SetLineStyle. PrepareObjectPopup
  // compares the same numbers with the pen's style, so its list of names must keep this order.
  for (int style = 0; style < 4; ++style)
    AddPopupItem(lineStyle, styles[style][0], tr(styles[style][1]),
                 [style](TCVObject& s) { SetLineStyle(*s.Diagram(), &s, style); })
        ->setCheckable(true);
  QMenu* lineWidth = AddPopupMenu(format, "puLineWidth", tr("Line width"));
  static const char* const widthNames[] = {"puLineWidth0", "puLineWidth1", "puLineWidth2", "puLineWidth3",
                                           "puLineWidth4"};
  for (int width = 0; width < 5; ++width)
    AddPopupItem(lineWidth, widthNames[width], QString::number(width),
                 [width](TCVObject& s) { SetLineWidth(*s.Diagram(), &s, width); })
        ->setCheckable(true);
  AddPopupItem(format, "puFont", tr("Font..."), [this](TCVObject& s) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, s.Font().ToQFont(), m_window);
    // The symbol's own font goes in as the old one, so choosing a new face does not reset what the
    // dialog cannot express.
    if (ok) SetTextFont(*s.Diagram(), &s, StoredFont(font, s.Font()));
  });
  AddPopupItem(format, "puTransparency", tr("Transparency"), [](TCVObject& s) {
    if (TCVControl* control = s.AsControl()) SetTransparent(*s.Diagram(), &s, !control->GetTransparent());
  })->setCheckable(true);
  QMenu* alignment = AddPopupMenu(format, "puAlignment", tr("Alignment"));
  const char* const alignments[][2] = {{"puLeft", "Left"}, {"puRight", "Right"}, {"puCenter", "Center"}};
  // 0 is left, 1 right and 2 center, both for SetAlignment here and for the check marks in
  // PrepareObjectPopup, which lists the names in the same order.
  for (int align = 0; align < 3; ++align)
    AddPopupItem(alignment, alignments[align][0], tr(alignments[align][1]), [align](TCVObject& s) {
      if (auto* text = dynamic_cast<TCVTextAreaControl*>(&s)) text->SetAlignment(align);
    })->setCheckable(true);
  AddPopupItem(format, "puWordWrap", tr("Word wrap"), [](TCVObject& s) {
    if (auto* framed = dynamic_cast<TCVFramedTextControl*>(&s)) framed->SetWordWrap(!framed->WordWrap());
  })->setCheckable(true);
  QMenu* boxAlignment = AddPopupMenu(format, "puAlignmentGroupbox", tr("Alignment"));
  const struct {
    const char* name;
    const char* caption;
    // 0 for the top positions and 1 for the bottom ones; together with align it makes the six
    // combinations.
    int type;
    int align;
  } boxAlignments[] = {{"puLeftTop", "Left top", 0, kAlignLeft},          {"puRighttop", "Right top", 0, kAlignRight},
                       {"puCentertop", "Center top", 0, kAlignCenter},    {"puLeftBottom", "Left bottom", 1, kAlignLeft},
                       {"puRightbottom", "Right bottom", 1, kAlignRight}, {"puCenterbottom", "Center bottom", 1, kAlignCenter}};
  for (const auto& entry : boxAlignments) {
    // Copied out of the table, which is local and gone by the time an item is triggered; the
    // lambda must not hold a reference to the row.
    const int type = entry.type;
    const int align = entry.align;
    AddPopupItem(boxAlignment, entry.name, tr(entry.caption), [type, align](TCVObject& s) {
      if (auto* box = dynamic_cast<TCVGroupBoxControl*>(&s)) {
        box->SetAlignmentType(type);
        box->SetAlignment(align);
      }
    });
  }
  AddPopupItem(menu, "puRecalculateSize", tr("Recalculate size"), [](TCVObject& s) {
    if (auto* entity = dynamic_cast<TCVEntityControl*>(&s)) entity->FitWidth();
  });
  AddPopupItem(menu, "puStraighten", tr("Straighten"), [](TCVObject& s) {
    if (auto* connector = dynamic_cast<TCVConnector*>(&s)) connector->Straighten();
  });

  // The diagram's pop-up runs the main window's commands of the same name;
  // one the window does not have is not offered.
  m_diagramPopupMenu = new QMenu(m_window);
  m_diagramPopupMenu->setObjectName(QStringLiteral("PopupDiagramWindow"));
  const struct {
    const char* name;
    const char* caption;
    const char* command;
  } diagramItems[] = {{"puDiagramProperties", "Diagram properties...", "mnuDiagram"},
                      {"puDiagramBackgroundColor", "Background color...", "mnuDiagramColor"},
                      {"puDiagramAddRemoveobjects", "Add/remove objects", "mnuAddRemoveObjects"},
                      {"puDiagramInsert", "Insert", nullptr},
                      {"puDiagramExportasImage", "Export as image...", "mnuExportImage"},
                      {"puDiagramPrint", "Print...", "mnuPrint"},
                      {"puDiagramAlign", "Align...", "mnuAlign"}};
  for (const auto& entry : diagramItems) {
    // The row without a command is the Insert sub-menu. It is left empty here and CreateTools
    // fills it.
    if (!entry.command) {
      QMenu* insert = AddPopupMenu(m_diagramPopupMenu, entry.name, tr(entry.caption));
      insert->setObjectName(QStringLiteral("puDiagramInsertMenu"));
      continue;
    }
    QAction* item = m_diagramPopupMenu->addAction(tr(entry.caption));
    item->setObjectName(QLatin1String(entry.name));
    // The command's name travels in the action's data, where both the handler below and
    // ShowObjectPopup read it.
    item->setData(QString::fromLatin1(entry.command));
    connect(item, &QAction::triggered, this, [this, item] {
      // Searched for at each click, so commands the window creates after this menu are found too.
      if (QAction* command = m_window->findChild<QAction*>(item->data().toString())) command->trigger();
    });
  }
}

void TDiagramInteraction::CreateFormatMenu(QMenu* format) {
  // Each item works on the selection of the diagram shown (no symbol given).
  auto add = [this](QMenu* menu, const char* name, const QString& caption, std::function<void(TCVPanel&)> work) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    // The panel is asked for at each click, so the menu follows whichever diagram is shown and
    // does nothing when there is none.
    connect(item, &QAction::triggered, this, Guarded(m_window, [this, work = std::move(work)] {
              if (TCVPanel* panel = ActivePanel()) work(*panel);
            }));
    return item;
  };
  add(format, "mnuFormatColor", tr("Color..."), [this](TCVPanel& panel) {
    // There is no single symbol to take a first colour from, as the pop-up has, so the chooser
    // starts from a fixed one: white for fills, black for lines.
    TColor color = clWhite;
    if (SelectColor(color)) SetFillColor(panel, nullptr, color);
  });
  add(format, "mnuFormatLineColor", tr("Line color..."), [this](TCVPanel& panel) {
    TColor color = clBlack;
    if (SelectColor(color)) SetLineColor(panel, nullptr, color);
  });
  QMenu* lineStyle = AddPopupMenu(format, "mnuFormatLineStyle", tr("Line style"));
  const char* const styles[][2] = {{"mnuFormatSolid", "Solid"}, {"mnuFormatDash", "Dash"}, {"mnuFormatDot", "Dot"},
                                   {"mnuFormatDashDot", "Dash dot"}};
  for (int style = 0; style < 4; ++style)
    add(lineStyle, styles[style][0], tr(styles[style][1]),
        [style](TCVPanel& panel) { SetLineStyle(panel, nullptr, style); });
  QMenu* lineWidth = AddPopupMenu(format, "mnuFormatLineWidth", tr("Line width"));
  static const char* const widthNames[] = {"mnuLineWidth0", "mnuLineWidth1", "mnuLineWidth2", "mnuLineWidth3",
                                           "mnuLineWidth4"};
  for (int width = 0; width < 5; ++width)
    add(lineWidth, widthNames[width], QString::number(width),
        [width](TCVPanel& panel) { SetLineWidth(panel, nullptr, width); });
  add(format, "mnuFormatFont", tr("Font..."), [this](TCVPanel& panel) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, QFont(QStringLiteral("Arial"), 8), m_window);
    // With no symbol there is no old font either; a default TStoredFont supplies what the dialog
    // leaves open.
    if (ok) SetTextFont(panel, nullptr, StoredFont(font, TStoredFont{}));
  });
  QMenu* transparency = AddPopupMenu(format, "mnuFormatTransparency", tr("Transparency"));
  // Two items in place of a toggle: the selected symbols may differ from each other, so there is
  // no one state to flip.
  add(transparency, "mnuTransparencyOn", tr("On"), [](TCVPanel& panel) { SetTransparent(panel, nullptr, true); });
  add(transparency, "mnuTransparencyOff", tr("Off"), [](TCVPanel& panel) { SetTransparent(panel, nullptr, false); });
  format->addSeparator();
  add(format, "mnuFormatStraightenAll", tr("Straighten all"), [](TCVPanel& panel) {
    // Unlike the items above, this goes through the panel's connectors and not its selection.
    // Connectors that are not a TCVConnector are passed over.
    for (TCVConnectorBase* connector : panel.Connectors())
      if (auto* routed = dynamic_cast<TCVConnector*>(connector)) routed->Straighten();
  });
}

// ---- Active diagram -------------------------------------------------------------------

TKORProject* TDiagramInteraction::ActiveProject() const { return m_projects.GetActiveProject(); }

TKORDiagram* TDiagramInteraction::ActiveDiagram() const {
  TKORProject* project = ActiveProject();
  // Without a project the answer is null as well, so callers need one test for both cases.
  return project ? project->GetActiveDiagramControl() : nullptr;
}

TCVPanel* TDiagramInteraction::ActivePanel() const {
  // The view's panel: none once the canvas is freed, as a load rebuilds them.
  return ActiveDiagram() && m_view ? m_view->Panel() : nullptr;
}

TCVObject* TDiagramInteraction::PopupObject() const {
  TCVPanel* panel = ActivePanel();
  // m_popupPanel is compared and not read through. If another diagram has come up since the pop-up
  // opened, the remembered ID is not looked for on it and the item does nothing.
  return panel && panel == m_popupPanel ? panel->FindByObjectID(m_popupObjectID) : nullptr;
}

void TDiagramInteraction::SetViewCursor(const QCursor& cursor) {
  if (m_view) m_view->viewport()->setCursor(cursor);
}

// Moves the event filter from the old view to the new one. A call with the same view still resets
// the modes and hooks the panel, which is needed when that view has got another panel.
void TDiagramInteraction::ActiveDiagramChanged(TCVPanelView* view) {
  if (m_view != view) {
    if (m_view) m_view->viewport()->removeEventFilter(this);
    m_view = view;
    // Kept beside the view so that eventFilter can recognise the viewport without asking the view.
    m_viewport = view ? view->viewport() : nullptr;
    if (m_view) {
      m_view->viewport()->setAcceptDrops(true);
      m_view->viewport()->installEventFilter(this);
    }
  }
  if (TCVPanel* panel = ActivePanel()) {
    panel->SetInsertMode(false);
    panel->SetConnectMode(false);
    HookCanvas(panel);
  }
  // A tool is not carried over to the diagram that comes up; the choice starts again from the
  // pointer.
  if (m_tool != Tool::Pointer) {
    SelectDrawingTool(Tool::Pointer);
  } else {
    // The pointer's cursor on a newly shown canvas.
    SetViewCursor(QCursor(Qt::ArrowCursor));
  }
}

// Assigning replaces earlier handlers, so hooking the same panel again does not make anything run
// twice. The handlers hold this object's pointer, so the panel must not call them once the object
// is gone.
void TDiagramInteraction::HookCanvas(TCVPanel* panel) {
  panel->OnInsert = [this](TCVPanel*) { InsertObjectAtClick(); };
  panel->OnConnect = [this](TCVPanel*) { ConnectSymbols(); };
  panel->OnConnectModeChange = [this](TCVPanel*) { ConnectModeChanged(); };
  panel->OnObjectDblClick = [this](TCVObject* symbol) { ObjectDblClick(symbol); };
  panel->OnObjectClick = [this](TCVObject* symbol) { ObjectClicked(symbol); };
  panel->OnObjectPopup = [this](TCVObject* symbol) { ShowObjectPopup(symbol); };
  panel->OnPan = [this](TCVPanel*, int phase) { PanStateChanged(phase); };
  panel->OnSelectionChange = [](TCVSelection*) {};
}

// Brings the panel's mode, the cursor, the button and the menu marks into step with the tool. The
// panel is first taken back to the pointer's state and then given the new mode, so a change from a
// connect tool straight to an insert tool does not leave both modes on. Without a panel just the
// tool and the marks change.
void TDiagramInteraction::SelectDrawingTool(Tool tool) {
  // Leaving connect mode below tells ConnectModeChanged, which must not
  // choose the pointer in the middle of this.
  m_tool = Tool::Pointer;
  m_connecting = false;
  // Going back to the pointer leaves the hint up, because ConnectModeChanged shows it right before
  // choosing the pointer; its timer takes it away. Any other tool means the user has moved on.
  if (m_hint && tool != Tool::Pointer) m_hint->hide();
  if (TCVPanel* panel = ActivePanel()) {
    SetViewCursor(QCursor(Qt::ArrowCursor));
    panel->SetInsertMode(false);
    panel->SetConnectMode(false);
    switch (tool) {
      case Tool::Entity:
      case Tool::TextArea:
      case Tool::GroupBox: panel->SetInsertMode(true); break;
      case Tool::IdentifyingRelationship:
      case Tool::NonIdentifyingRelationship:
      case Tool::ManyToManyRelationship:
      case Tool::SubCategory: panel->SetConnectMode(true); break;
      // The hand needs neither insert nor connect mode; its pan mode is started below, and stopped
      // there for the other tools.
      case Tool::Hand:
      case Tool::Pointer: break;
    }
    if (tool != Tool::Pointer) SetViewCursor(ProgramCursor(CursorOf(tool)));
    if (tool == Tool::Hand)
      panel->StartPanMode();
    else
      panel->StopPanMode();
  }
  m_tool = tool;
  // setChecked sends toggled but not triggered, so this does not run the button's handler and come
  // back here.
  if (QAction* button = m_toolButtons.value(tool)) button->setChecked(true);
  for (QAction* item : std::as_const(m_insertItems)) item->setChecked(false);
  // The many-to-many tool and the hand stop here, after the marks of the former tool have been
  // cleared.
  if (!ChecksItems(tool)) return;
  for (const TToolEntry& entry : kTools) {
    if (entry.tool != tool || !entry.menuItem) continue;
    for (QAction* item : std::as_const(m_insertItems))
      if (item->objectName() == QLatin1String(entry.menuItem) || item->objectName() == QLatin1String(entry.popupItem))
        item->setChecked(true);
  }
}

// ---- Canvas events --------------------------------------------------------------------

void TDiagramInteraction::StoreClickPoint() {
  TCVPanel* panel = ActivePanel();
  if (!panel) return;
  // The press point already contains the scroll offset, so just the zoom has to be taken out.
  // DiagramDragDrop starts from viewport pixels and must add the offset itself.
  const QPoint pixels = panel->PressPoint();
  SetClickPointUnits(QPoint(PixelsToUnits(pixels.x(), panel->Zoom()), PixelsToUnits(pixels.y(), panel->Zoom())));
}

void TDiagramInteraction::SetClickPointUnits(const QPoint& units) {
  if (TKORDiagram* diagram = ActiveDiagram()) diagram->SetClickPoint(units.x(), units.y());
}

TKORNamedObject* TDiagramInteraction::NewObject(TKORObjectType kind, bool openProperties) {
  // Null tells the caller that nothing was made. The insert tools and AddStamp let that pass; the
  // two constructs come to an error through ControlOf, which passes null on.
  if (!m_commands.newObject) return nullptr;
  return m_commands.newObject(kind, openProperties);
}

TKORNamedObject* TDiagramInteraction::NewConnection(TKORObjectType kind, TKORRelationshipKind type,
                                                    TCVControl* parent, TCVControl* child) {
  // A missing command and a command that made nothing end in the same error, so callers get a real
  // object and have just its type left to check.
  TKORNamedObject* connection = m_commands.newConnection ? m_commands.newConnection(kind, type, parent, child) : nullptr;
  if (!connection) throw EKORError(tr("Unable to create the connection."));
  return connection;
}

TCVControl* TDiagramInteraction::ControlOf(TKORNamedObject* object) const {
  TCVPanel* panel = ActivePanel();
  // Goes from the model object to its symbol on the panel shown by way of the shared ID. Null
  // comes back for a null object, for one without a symbol here and for a symbol that is not a
  // control.
  TCVObject* symbol = panel && object ? panel->FindByObjectID(object->ID()) : nullptr;
  return symbol ? symbol->AsControl() : nullptr;
}

void TDiagramInteraction::InsertObjectAtClick() {
  // Declared first and so destroyed last, after the switch has read m_tool.
  const TBackToPointer back(*this);
  // NewObject is told the kind but no position, so the point has to be left in the diagram before
  // it is called.
  StoreClickPoint();
  switch (m_tool) {
    case Tool::Entity: NewObject(KORObjectType::Entity, true); break;
    case Tool::TextArea: NewObject(KORObjectType::TextArea, true); break;
    case Tool::GroupBox: NewObject(KORObjectType::Groupbox, true); break;
    default: break;
  }
}

TKORRelationship* TDiagramInteraction::CreateRelationship(TKORRelationshipKind type, TCVControl* parent,
                                                          TCVControl* child) {
  const TBackToPointer back(*this);
  // Refused before anything is made, so there is nothing to take back. Relationships with a
  // subcategory go through ConnectSubCategory.
  if (IsSubCategory(parent) || IsSubCategory(child))
    throw EKORError(tr("Unable to create a relationship with a subcategory as parent or child. Use the subcategory "
                       "tool to create such a relationship."));
  TKORProject* project = ActiveProject();
  auto* relationship =
      dynamic_cast<TKORRelationship*>(NewConnection(KORObjectType::Relationship, type, parent, child));
  if (!relationship) throw EKORError(tr("Unable to create the connection."));
  // The test needs the finished relationship, so a circular one is made first and deleted again
  // here, before any foreign key has been created from it.
  if (relationship->IsCircular()) {
    project->DataDictionary().DeleteObject(relationship);
    throw EKORError(tr("Recursive relationship."));
  }
  // The foreign keys must exist before PropagateKeys can carry them further, and the diagrams are
  // synchronised after that, when the model is settled.
  relationship->CreateForeignKeys();
  relationship->Changed();
  project->DataDictionary().PropagateKeys();
  project->Diagrams().SyncDiagrams();
  relationship->NameChanged();
  return relationship;
}

void TDiagramInteraction::ConnectSymbols() {
  // Marks the coming end of connect mode as a gesture that was completed, so ConnectModeChanged
  // shows no hint. SelectDrawingTool clears it when the guard below runs.
  m_connecting = true;
  const TBackToPointer back(*this);
  TCVPanel* panel = ActivePanel();
  TKORProject* project = ActiveProject();
  if (!panel || !project) return;
  TCVControl* source = panel->ConnectSource();
  TCVControl* target = panel->ConnectTarget();
  if (!source || !target) return;
  switch (m_tool) {
    case Tool::NonIdentifyingRelationship:
      // CreateRelationship propagates the keys and synchronises the diagrams itself, so the two
      // plain relationship tools return without reaching the end of this method.
      CreateRelationship(TKORRelationshipKind::NonIdentifying, source, target);
      return;
    case Tool::IdentifyingRelationship: CreateRelationship(TKORRelationshipKind::Identifying, source, target); return;
    case Tool::SubCategory: ConnectSubCategory(source, target); break;
    case Tool::ManyToManyRelationship: ConnectManyToMany(source, target); break;
    default: return;
  }
  // Reached by the two constructs, which leave this work until all their relationships exist, so
  // it is done once and on the complete result.
  project->DataDictionary().PropagateKeys();
  project->Diagrams().SyncDiagrams();
}

// Serves two gestures. From entity to entity it makes a subcategory, a connection from the parent
// entity to it, and a relationship from it to the child. Started on an existing subcategory, it
// adds just the relationship to one more child.
void TDiagramInteraction::ConnectSubCategory(TCVControl* source, TCVControl* target) {
  if (IsSubCategory(target)) throw EKORError(tr("Unable to create a relationship with a subcategory as child."));
  if (source == target) throw EKORError(tr("Self referencing subcategory not allowed."));
  TKORDataDictionary& dictionary = ActiveProject()->DataDictionary();
  TConstructRollback rollback(dictionary);
  if (IsEntity(source) && IsEntity(target)) {
    StoreClickPoint();
    TKORNamedObject* subCategory = NewObject(KORObjectType::SubCategory, false);
    TCVControl* symbol = ControlOf(subCategory);
    if (!symbol) throw EKORError(tr("Unable to create the subcategory."));
    // Registered before the steps below that can throw, so the new symbol does not stay behind
    // half connected.
    rollback.Made(subCategory);
    // Has to happen while source still stands for the parent entity; further down it becomes the
    // new subcategory.
    subCategory->SetAOID(source->ModelObject()->ID());
    ActivePanel()->CenterControlBetween(symbol, source, target);
    symbol->RefreshConnectors();
    rollback.Made(NewConnection(KORObjectType::SubCategoryConnection, TKORRelationshipKind::SubCategory, source,
                                symbol));
    // From here on the subcategory takes the entity's place, so the relationship below starts at
    // it, as it does when the user began on a subcategory.
    source = symbol;
  }
  auto* relationship = dynamic_cast<TKORRelationship*>(
      NewConnection(KORObjectType::Relationship, TKORRelationshipKind::SubCategory, source, target));
  if (!relationship) throw EKORError(tr("Unable to create the connection."));
  rollback.Made(relationship);
  // Keys carried through a subcategory into an entity that is an ancestor of
  // the subcategory's own entity would grow without end.
  if (relationship->IsCircular()) throw EKORError(tr("Recursive relationship."));
  relationship->CreateForeignKeys();
  // Stands after CreateForeignKeys, so an error there still undoes the construct. After an
  // entity-to-entity gesture that is three objects, taken back in the order relationship,
  // connection, subcategory. The notifications below concern a construct that stays.
  rollback.Done();
  relationship->NameChanged();
  relationship->Changed();
}

// The steps of CreateRelationship without the return to the pointer, the propagation and the
// synchronising. ConnectManyToMany needs two of these relationships, and ConnectSymbols does the
// rest once for both.
void TDiagramInteraction::CreateConstructRelationship(TCVControl* parent, TCVControl* child) {
  auto* relationship = dynamic_cast<TKORRelationship*>(
      NewConnection(KORObjectType::Relationship, TKORRelationshipKind::Identifying, parent, child));
  if (!relationship) throw EKORError(tr("Unable to create the connection."));
  if (relationship->IsCircular()) {
    // Deleted here because the caller's rollback has registered the entity but not this
    // relationship.
    ActiveProject()->DataDictionary().DeleteObject(relationship);
    throw EKORError(tr("Recursive relationship."));
  }
  relationship->CreateForeignKeys();
  relationship->Changed();
  relationship->NameChanged();
}

// Replaces the many-to-many link by a new entity that is the child of both sides. Joining ORDERS
// and ITEMS asks for the name ORDERS_ITEMS, and GetUniqueName has the last word on it.
void TDiagramInteraction::ConnectManyToMany(TCVControl* source, TCVControl* target) {
  if (IsSubCategory(source) || IsSubCategory(target))
    throw EKORError(tr("Unable to create a many to many relationship with a subcategory as child or parent."));
  TKOROptions& options = Options();
  // Puts the user's setting back on each way out, as several steps below can throw. The old mode
  // is copied when restore is initialised, so that has to stand before the assignment of
  // AutoRename.
  struct TRestoreNameConflict {
    TKOROptions& options;
    TKORNameConflictMode mode;
    ~TRestoreNameConflict() { options.nameConflictResolution = mode; }
  } restore{options, options.nameConflictResolution};
  // The foreign keys from both sides into the new entity must not share a column.
  options.nameConflictResolution = TKORNameConflictMode::AutoRename;

  // An entity joined to itself has no second symbol to measure against, so the new one goes 10
  // units up and to the left: from (200, 150) to (190, 140). For two entities the point is worked
  // out from their top left corners.
  if (source == target)
    SetClickPointUnits(QPoint(source->Left() - 10, source->Top() - 10));
  else
    SetClickPointUnits(MidPoint(QPoint(source->Left(), source->Top()), QPoint(target->Left(), target->Top())));
  TKORDataDictionary& dictionary = ActiveProject()->DataDictionary();
  TConstructRollback rollback(dictionary);
  TKORNamedObject* entity = NewObject(KORObjectType::Entity, false);
  TCVControl* symbol = ControlOf(entity);
  if (!symbol) throw EKORError(tr("Unable to create the entity."));
  // The entity is all that needs registering, since deleting it takes its relationships along. If
  // the second relationship fails, the first one goes with the entity.
  rollback.Made(entity);
  entity->SetName(dictionary.GetUniqueName(
      source->ModelObject()->GetName() + u'_' + target->ModelObject()->GetName(), false, entity));
  // The new entity is the child both times and both relationships are identifying, so it receives
  // the keys of the two sides.
  CreateConstructRelationship(source, symbol);
  CreateConstructRelationship(target, symbol);
  rollback.Done();
}

void TDiagramInteraction::ShowHint(const QPoint& at, const QString& text) {
  // A tip of its own: Qt's tool tip would go with the release of the press
  // that asked for it.
  if (!m_hint) {
    // Made on first use and then kept for later hints. The window is its parent, and the timer
    // belongs to the label, so both go with the window.
    m_hint = new QLabel(m_window, Qt::ToolTip | Qt::FramelessWindowHint);
    m_hint->setObjectName(QStringLiteral("DiagramHint"));
    m_hint->setForegroundRole(QPalette::ToolTipText);
    m_hint->setBackgroundRole(QPalette::ToolTipBase);
    m_hint->setAutoFillBackground(true);
    m_hint->setMargin(4);
    m_hintTimer = new QTimer(m_hint);
    m_hintTimer->setSingleShot(true);
    connect(m_hintTimer, &QTimer::timeout, m_hint, &QWidget::hide);
  }
  m_hint->setText(text);
  // The size follows from the text, so it is worked out again after each change of text.
  m_hint->adjustSize();
  // Set off by 12 pixels both ways, so the label does not start right under the mouse pointer.
  m_hint->move(at + QPoint(12, 12));
  m_hint->show();
  // Starting a running timer begins its time again, so a hint that follows quickly on another is
  // shown for its full time.
  m_hintTimer->start(kHintMilliseconds);
}

void TDiagramInteraction::ConnectModeChanged() {
  TCVPanel* panel = ActivePanel();
  // Connect mode being switched on needs nothing here. Neither does a change made by
  // SelectDrawingTool, which sets m_tool to the pointer beforehand to be recognised.
  if (!panel || panel->ConnectMode() || m_tool == Tool::Pointer) return;
  // A connect tool pressed on empty space makes nothing: the user is told
  // there how the tool is used.
  const QPoint press = panel->PressPoint();
  // ObjectAt takes the press point as it is, in scrolled pixels. A press that hit a symbol and a
  // completed gesture both go past the hint.
  if (!m_connecting && panel->ObjectAt(press.x(), press.y()) == nullptr && m_view) {
    const QString hint = m_tool == Tool::SubCategory
                             ? tr("Click the parent entity, then the entity that becomes its subcategory "
                                  "(or start on a subcategory).")
                         : m_tool == Tool::ManyToManyRelationship ? tr("Click the two entities to join.")
                                                                  : tr("Click the parent entity, then the child entity.");
    // Taking off the scroll offset gives viewport pixels: a press at x 500 on a canvas scrolled by
    // 300 lies at 200 in the viewport. This comes before the pointer is chosen, which leaves a
    // visible hint alone.
    ShowHint(m_view->viewport()->mapToGlobal(press - panel->ScrollOffset()), hint);
  }
  SelectDrawingTool(Tool::Pointer);
}

bool TDiagramInteraction::EditObject(TCVObject& symbol, int page) {
  TKORProject* project = ActiveProject();
  if (!project || !m_commands.editObjectProperties) return false;
  // The model object is fetched through the dictionary by the symbol's ID. False comes back when
  // it is not there, when no edit command is set, or when the command itself says so.
  TKORNamedObject* object = project->DataDictionary().FindByID(symbol.GetObjectID());
  return object && m_commands.editObjectProperties(object, page);
}

void TDiagramInteraction::ObjectDblClick(TCVObject* symbol) {
  // A double click on an entity opens page 1, its attributes; other symbols open at page 0.
  // Without a symbol nothing happens.
  if (symbol) EditObject(*symbol, IsEntity(symbol) ? 1 : 0);
}

void TDiagramInteraction::ObjectClicked(TCVObject*) {
  // Which symbol was clicked does not matter: the click gives the view the keyboard focus,
  // provided the view can be seen and used.
  if (m_view && m_view->isVisible() && m_view->isEnabled()) m_view->setFocus(Qt::MouseFocusReason);
}

// Phase 0 closes the hand and phase 2 opens it again; other phases leave the cursor as it is.
void TDiagramInteraction::PanStateChanged(int phase) {
  // The system cursor: the view's own cursor changes only with the next move.
  if (phase == 0)
    SetViewCursor(ProgramCursor(KORCursor::HandClosed));
  else if (phase == 2)
    SetViewCursor(ProgramCursor(KORCursor::HandOpen));
}

// ---- Pop-up menus ---------------------------------------------------------------------

TCVConnectorBase* TDiagramInteraction::SelectionFor(TCVObject& symbol) {
  // A connector is handed back for the command to work on by itself, and the selection is not
  // touched. For other symbols the answer is null, and the command has the panel's selection to go
  // by.
  if (TCVConnectorBase* connector = symbol.AsConnector()) return connector;
  // A right click does not select: the symbol clicked must not be passed over
  // for a selection made elsewhere.
  TCVSelection& selection = symbol.Diagram()->Selection();
  // With A and B selected, a right click on A keeps both, so Delete is meant for both. A right
  // click on C makes C the whole selection.
  if (!selection.Contains(&symbol)) {
    selection.Clear();
    selection.Add(&symbol);
  }
  return nullptr;
}

bool TDiagramInteraction::SelectColor(TColor& color) {
  // A chooser among the commands goes before Qt's dialog. The parameter works both ways: it holds
  // the first colour shown and takes the one chosen.
  if (m_commands.selectColor) return m_commands.selectColor(color);
  const QColor chosen = QColorDialog::getColor(ToQColor(color), m_window);
  // Qt's dialog answers a cancel with an invalid colour; the caller's colour is then left
  // unchanged.
  if (!chosen.isValid()) return false;
  color = FromQColor(chosen);
  return true;
}

// Works in two passes. The table first sets the items by kind, which also undoes what the last
// pop-up hid; the offers after it can hide an item but not bring one back. The check marks are
// then read from the symbol.
void TDiagramInteraction::PrepareObjectPopup(TCVObject& symbol) {
  const auto kind = static_cast<int>(KindOf(symbol));
  const TCVControl* control = symbol.AsControl();
  for (const TPopupRow& row : kPopupRows) {
    QAction* item = FindItem(m_popupMenu, QLatin1String(row.name));
    if (item) item->setVisible(row.kinds[kind] == 'x');
  }
  auto item = [this](const char* name) { return FindItem(m_popupMenu, QLatin1String(name)); };
  auto offer = [&](const char* name, bool on) {
    // The "and" with the present state lets several offers apply to one item: puTriggers needs the
    // entity column, triggers enabled in the database settings and an object that can be edited.
    if (QAction* found = item(name)) found->setVisible(found->isVisible() && on);
  };
  TKORProject* project = ActiveProject();
  offer("puTriggers", project && project->DataDictionary().DatabaseSettings().enabletriggers);
  // A connector has no control and fails this test too. An entity with auto size on is not offered
  // a recalculation by hand.
  offer("puRecalculateSize", control && !control->AutoSize());
  // A connector that runs from a symbol back to itself is not offered Straighten.
  if (const TCVConnectorBase* connector = symbol.AsConnector())
    offer("puStraighten", connector->FromControl() != connector->ToControl());
  // Only the commands the program has.
  const TKORNamedObject* object = project ? project->DataDictionary().FindByID(symbol.GetObjectID()) : nullptr;
  // An object the dictionary does not know cannot be edited. Without a canEditObject command each
  // known object counts as editable.
  const bool canEdit = m_commands.editObjectProperties && object &&
                       (!m_commands.canEditObject || m_commands.canEditObject(object));
  for (const char* name : {"puProperties", "puAttributes", "puIndexes", "puTriggers", "puEditText"})
    offer(name, canEdit);
  offer("puCopy", static_cast<bool>(m_commands.copySelection));
  offer("puDelete", static_cast<bool>(m_commands.deleteSelection));
  offer("puDuplicate", static_cast<bool>(m_commands.duplicateSelection));
  offer("puCopyAttributes", static_cast<bool>(m_commands.showCopyAttributes));
  // N9 is the separator above these three items and goes when none of them is left. It has to come
  // after their own offers, as it reads the outcome.
  offer("N9", item("puCopy")->isVisible() || item("puDelete")->isVisible() || item("puDuplicate")->isVisible());

  if (control) {
    // From here on the result of the search is used without a test: CreatePopupMenus makes an item
    // for each of these names.
    item("puAutoSize")->setChecked(control->AutoSize());
    item("puTransparency")->setChecked(control->GetTransparent());
  }
  const int style = static_cast<int>(symbol.Pen().style);
  const char* const styles[] = {"puSolid", "puDash", "puDot", "puDashDot"};
  // A pen style outside the four listed leaves all of them unchecked, and so does a width outside
  // 0 to 4 below.
  for (int i = 0; i < 4; ++i) item(styles[i])->setChecked(i == style);
  const char* const widths[] = {"puLineWidth0", "puLineWidth1", "puLineWidth2", "puLineWidth3", "puLineWidth4"};
  for (int i = 0; i < 5; ++i) item(widths[i])->setChecked(i == symbol.Pen().width);
  if (const auto* text = dynamic_cast<const TCVTextAreaControl*>(&symbol)) {
    const char* const alignments[] = {"puLeft", "puRight", "puCenter"};
    for (int i = 0; i < 3; ++i) item(alignments[i])->setChecked(i == text->Alignment());
    item("puWordWrap")->setChecked(text->WordWrap());
  }
}

void TDiagramInteraction::ShowObjectPopup(TCVObject* symbol) {
  TCVPanel* panel = ActivePanel();
  if (!panel || !m_view) return;
  // The press point is in scrolled pixels; the view's pixels lie the scroll offset before it.
  panel->UpdateScrollOffset();
  const QPoint at = m_view->viewport()->mapToGlobal(panel->PressPoint() - panel->ScrollOffset());
  // No symbol means the diagram itself was clicked, and its own pop-up is shown.
  if (!symbol) {
    for (QAction* item : m_diagramPopupMenu->actions()) {
      // The Insert sub-menu stands for no command; SetCommands decides which of its items are
      // seen.
      if (item->menu()) continue;
      // Asked anew at each opening, so the item shows whether its command exists and is enabled at
      // this moment.
      const QAction* command = m_window->findChild<QAction*>(item->data().toString());
      item->setVisible(command != nullptr);
      item->setEnabled(command && command->isEnabled());
    }
    m_diagramPopupMenu->popup(at);
    return;
  }
  // popup() returns before the user has chosen an item, so the symbol is remembered as panel and
  // ID, for PopupObject to find when the choice comes.
  m_popupPanel = panel;
  m_popupObjectID = symbol->GetObjectID();
  PrepareObjectPopup(*symbol);
  m_popupMenu->popup(at);
}

// ---- Drag and drop --------------------------------------------------------------------

TDiagramInteraction::TDropped TDiagramInteraction::DecodeDrop(const QMimeData* data) const {
  TDropped dropped;
  TKORProject* project = ActiveProject();
  const std::optional<TDragData> drag = DecodeDragData(data);
  // An empty result, with both pointers null, stands for a drop that is not meant for a diagram;
  // callers refuse it.
  if (!project || !drag) return dropped;
  // The drag carries an ID or a package name, which is looked up in the active project. The ID of
  // a model object that is not an entity fails the cast and counts as nothing dropped.
  if (drag->kind == TDragKind::ModelObject)
    dropped.entity = dynamic_cast<TKOREntity*>(project->DataDictionary().FindByID(drag->objectId));
  else if (drag->kind == TDragKind::Package)
    dropped.package = project->DataDictionary().Packages().FindPackage(drag->packageName);
  return dropped;
}

bool TDiagramInteraction::DiagramDragOver(const QMimeData* data) const {
  const TDropped dropped = DecodeDrop(data);
  return dropped.entity || dropped.package;
}

// A package dropped on an entity is inherited by it or copied into it; dropped elsewhere it makes
// a new entity with its attributes. An entity dropped on empty canvas gets a symbol on this
// diagram, and one dropped on another entity is refused with an error.
void TDiagramInteraction::DiagramDragDrop(const QPoint& position, const QMimeData* data) {
  const TDropped dropped = DecodeDrop(data);
  TCVPanel* panel = ActivePanel();
  TKORProject* project = ActiveProject();
  TKORDiagram* diagram = ActiveDiagram();
  if (!panel || !project || !diagram || (!dropped.entity && !dropped.package)) return;
  panel->UpdateScrollOffset();
  // A drop at (50, 40) in a viewport scrolled by (300, 0) lies at (350, 40) on the canvas. The hit
  // test takes these pixels; the place of a new symbol needs them converted to units at the
  // present zoom.
  const QPoint scrolled = position + panel->ScrollOffset();
  const QPoint units(PixelsToUnits(scrolled.x(), panel->Zoom()), PixelsToUnits(scrolled.y(), panel->Zoom()));
  TCVObject* hit = panel->ObjectAt(scrolled.x(), scrolled.y());
  // Null over empty space and also over a symbol of another kind, so the branches below must look
  // at hit to tell the two apart.
  auto* hitEntity = hit && IsEntity(hit) ? dynamic_cast<TKOREntity*>(hit->ModelObject()) : nullptr;
  TKORDataDictionary& dictionary = project->DataDictionary();

  if (dropped.package) {
    TKORPackage& package = *dropped.package;
    // This includes a drop on a text area or another symbol that is not an entity: a package makes
    // a new entity there too.
    if (!hitEntity) {
      auto* entity = dynamic_cast<TKOREntity*>(
          project->AddObjectToDiagram(KORObjectType::Entity, diagram, units.x(), units.y(), 0, 0));
      if (!entity) return;
      package.CreateAttributes(*entity);
      entity->Changed();
      return;
    }
    const TKORModalResult answer = AskPrompt(MessageDialogRequest(
        QStringLiteral("mbYes,mbNo,mbCancel"), tr("+&Inherit,C&opy,&Cancel"),
        tr("You're about to add attribute package \"%1\" to entity \"%2\". Inherit or copy the attributes?")
            .arg(package.GetName(), hitEntity->GetName()),
        TKORDialogKind::Question));
    // The buttons match the captions in order: Inherit answers Yes, Copy answers No. Any other
    // answer leaves the entity unchanged.
    if (answer != TKORModalResult::Yes && answer != TKORModalResult::No) return;
    if (package.IsUsedBy(*hitEntity))
      throw EKORError(tr("Attribute package \"%1\" already used in this entity.").arg(package.GetName()));
    if (answer == TKORModalResult::Yes)
      package.AddToEntity(*hitEntity);
    else
      package.CreateAttributes(*hitEntity);
    // The new attributes may belong to a key, so the keys are propagated first. The command for
    // orphan relationships then works on the result, and the entity reports its change last.
    dictionary.PropagateKeys();
    if (m_commands.deleteOrphanRelationships) m_commands.deleteOrphanRelationships();
    hitEntity->Changed();
    return;
  }

  TKOREntity& entity = *dropped.entity;
  if (hitEntity)
    throw EKORError(tr("Unable to drag entity \"%1\" into entity \"%2\"").arg(entity.GetName(), hitEntity->GetName()));
  // Dropped on a symbol that is not an entity, such as a text area: nothing happens and no message
  // is shown.
  if (hit) return;
  // Symbols are looked up by object ID, so a second one for the same entity on this diagram could
  // not be told from the first.
  if (panel->HasObject(entity.ID())) throw EKORError(tr("Entity \"%1\" already on this diagram").arg(entity.GetName()));
  TKORDiagrams& diagrams = project->Diagrams();
  // The entity's symbol on the main diagram is copied if possible; when CopyControl reports that
  // it did not, a fresh symbol is made.
  if (!diagrams.CopyControl(&entity, diagrams.GetMainDiagram(), diagram))
    diagrams.CreateObjectControl(&entity, diagram);
  TCVControl* control = ControlOf(&entity);
  if (!control) return;
  // Neither way of making the symbol was told where the drop fell, so it is moved now. Width and
  // height stay as they were copied or created.
  control->SetBounds(units.x(), units.y(), control->Width(), control->Height());
  control->Changed();
  control->RefreshConnectors();
  diagrams.SyncDiagrams();
}

void TDiagramInteraction::DragEvent(QDropEvent* event) {
  // Qt delivers a drop after the drag has been accepted here, so this test decides where the mouse
  // shows that dropping is possible.
  if (DiagramDragOver(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TDiagramInteraction::DropEvent(QDropEvent* event) {
  // Anything else dropped from outside is left alone.
  if (!DiagramDragOver(event->mimeData())) {
    event->ignore();
    return;
  }
  // Accepted before the work is done, so a cancelled question or an error in DiagramDragDrop does
  // not make the drop count as refused.
  event->acceptProposedAction();
  RunGuarded(m_window, [&] { DiagramDragDrop(event->position().toPoint(), event->mimeData()); });
}

bool TDiagramInteraction::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the kept viewport, not through the view: while the view is
  // being destroyed its viewport still sends events, and the view is no
  // longer a view then.
  if (!m_viewport || watched != m_viewport.data()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    // The events for entering and moving both derive from QDropEvent, so one cast serves them.
    // Returning true keeps them from the viewport's own handling.
    case QEvent::DragMove: DragEvent(static_cast<QDropEvent*>(event)); return true;
    case QEvent::Drop: DropEvent(static_cast<QDropEvent*>(event)); return true;
    default: return QObject::eventFilter(watched, event);
  }
}

// ---- Stamp ----------------------------------------------------------------------------

void TDiagramInteraction::AddStamp() {
  const TBackToPointer back(*this);
  // A stamp comes from a menu item and not from a press on the canvas, so no click point is stored
  // first. A tool that was active is given up when this returns.
  NewObject(KORObjectType::Stamp, true);
}
