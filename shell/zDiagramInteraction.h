#pragma once

#include "zGraphics.h"
#include "zObjectTypes.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QDropEvent;
class QLabel;
class QTimer;
class QActionGroup;
class QMenu;
class QMimeData;
class QToolBar;
class QWidget;
class TCVConnectorBase;
class TCVControl;
class TCVObject;
class TCVPanel;
class TCVPanelView;
class TKORDiagram;
class TKOREntity;
class TKORNamedObject;
class TKORPackage;
class TKORProject;
class TKORProjects;
class TKORRelationship;

// What the gestures on the active diagram do to the model: the nine drawing
// tools and the canvas modes they set, inserting and connecting symbols
// (relationships, subcategories, many-to-many constructs), double clicks,
// the pop-up menus of diagram objects and of the empty diagram, panning,
// drops from the object browser and the "Add Stamp" command.
//
// Positions handed to the model are diagram units: the canvas's pixels are
// converted once, where they come in, at the zoom of the moment.
class TDiagramInteraction : public QObject {
  Q_OBJECT

public:
  enum class Tool {
    Pointer,
    Hand,
    Entity,
    IdentifyingRelationship,
    NonIdentifyingRelationship,
    ManyToManyRelationship,
    SubCategory,
    TextArea,
    GroupBox,
  };

  // The application commands the gestures call. A pop-up item whose command
  // is not assigned is not offered.
  struct TCommands {
    // A new object of the kind at the active diagram's click point (units);
    // with its properties dialog when asked. None when nothing was made.
    std::function<TKORNamedObject*(TKORObjectType kind, bool openProperties)> newObject;
    // A relationship (kind 4, with its type) or subcategory connection (kind
    // 11) between the objects of two symbols of the active diagram.
    std::function<TKORNamedObject*(TKORObjectType kind, TKORRelationshipKind type, TCVControl* parent,
                                   TCVControl* child)>
        newConnection;
    // The object's dialog at the page; true on OK.
    std::function<bool(TKORNamedObject* object, int page)> editObjectProperties;
    // The object has a dialog; unassigned: every object has one.
    std::function<bool(const TKORNamedObject* object)> canEditObject;
    // On the connector given, or without one on the active diagram's selection.
    std::function<void(TCVConnectorBase* connector)> copySelection;
    std::function<void(TCVConnectorBase* connector)> deleteSelection;
    std::function<void(TCVConnectorBase* connector)> duplicateSelection;
    std::function<void()> deleteOrphanRelationships;
    std::function<void(TKOREntity& entity)> showCopyAttributes;
    // The colour the user picks, starting with the one given; false on Cancel.
    // Unassigned: Qt's colour dialog.
    std::function<bool(TColor& color)> selectColor;
  };

  // Adds the tool buttons to the tool bar and the "Insert" items and "Add
  // Stamp" to the menu, and builds the two pop-up menus; all owned by `window`.
  TDiagramInteraction(TKORProjects& projects, QWidget* window, QToolBar* toolBar, QMenu* editMenu);
  ~TDiagramInteraction() override;

  const TCommands& Commands() const { return m_commands; }
  // A tool or item whose command is missing is not offered.
  void SetCommands(TCommands commands);

  Tool CurrentTool() const { return m_tool; }
  // The tool's button; its menu items are found by their object names.
  QAction* ToolButton(Tool tool) const { return m_toolButtons.value(tool); }
  QMenu* PopupMenu() const { return m_popupMenu; }
  QMenu* DiagramPopupMenu() const { return m_diagramPopupMenu; }
  // The symbol the object pop-up menu was opened on; none once it is gone.
  TCVObject* PopupObject() const;

  // Sets the active diagram's modes and cursor for the tool, presses its
  // button and checks its menu items.
  void SelectDrawingTool(Tool tool);
  // A few words beside the point (global pixels) for some seconds: how the
  // tool chosen is used, after a press of it that made nothing.
  void ShowHint(const QPoint& at, const QString& text);
  QLabel* Hint() const { return m_hint; }
  // Fills the main window's "Format" menu: colours, line style and width,
  // font and transparency of the active diagram's selection, and "Straighten
  // all" for its connectors.
  void CreateFormatMenu(QMenu* format);
  // The view now showing the active diagram (none without one): its canvas
  // events come here, it takes drops, and the pointer is chosen again.
  void ActiveDiagramChanged(TCVPanelView* view);

  // ---- The canvas's events (public for the tests that drive them) ------------------

  void InsertObjectAtClick();
  // Throws the refusal of the construct; what it made before is taken back.
  void ConnectSymbols();
  void ConnectModeChanged();
  void ObjectDblClick(TCVObject* symbol);
  void ObjectClicked(TCVObject* symbol);
  // 0 the drag started, 1 moving, 2 ended.
  void PanStateChanged(int phase);
  // The object pop-up with the items that fit the symbol, or the diagram's
  // pop-up without one; at the last press point.
  void ShowObjectPopup(TCVObject* symbol);
  // The data is a model object of the active project that may be dropped here.
  bool DiagramDragOver(const QMimeData* data) const;
  // `position`: where it was dropped, in the view's pixels.
  void DiagramDragDrop(const QPoint& position, const QMimeData* data);
  // The view's drag events: a drag-enter or drag-move is taken when
  // DiagramDragOver allows it; a drop runs DiagramDragDrop, its refusal shown.
  void DragEvent(QDropEvent* event);
  void DropEvent(QDropEvent* event);
  void AddStamp();

  // One relationship of the type from the parent's object to the child's;
  // throws for a subcategory at either end and for a relationship that
  // would be its own ancestor (nothing is left of it then).
  TKORRelationship* CreateRelationship(TKORRelationshipKind type, TCVControl* parent, TCVControl* child);

protected:
  // Drag and drop on the active view.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TDropped {
    TKOREntity* entity = nullptr;
    TKORPackage* package = nullptr;
  };

  void CreateTools(QToolBar* toolBar, QMenu* editMenu);
  void CreatePopupMenus();
  // An item of the object pop-up that runs `work` on the pop-up's symbol.
  QAction* AddPopupItem(QMenu* menu, const char* name, const QString& caption,
                        std::function<void(TCVObject& symbol)> work);
  QMenu* AddPopupMenu(QMenu* menu, const char* name, const QString& caption);
  void HookCanvas(TCVPanel* panel);
  TKORProject* ActiveProject() const;
  TKORDiagram* ActiveDiagram() const;
  TCVPanel* ActivePanel() const;
  // The canvas's last press point (pixels) as the diagram's click point (units).
  void StoreClickPoint();
  void SetClickPointUnits(const QPoint& units);
  void SetViewCursor(const QCursor& cursor);
  TKORNamedObject* NewObject(TKORObjectType kind, bool openProperties);
  TKORNamedObject* NewConnection(TKORObjectType kind, TKORRelationshipKind type, TCVControl* parent,
                                 TCVControl* child);
  void ConnectSubCategory(TCVControl* source, TCVControl* target);
  void ConnectManyToMany(TCVControl* source, TCVControl* target);
  // The identifying relationship of a many-to-many construct into `child`;
  // throws "Recursive relationship." when it is circular.
  void CreateConstructRelationship(TCVControl* parent, TCVControl* child);
  // The symbol of the object on the active canvas (a control), or none.
  TCVControl* ControlOf(TKORNamedObject* object) const;
  TDropped DecodeDrop(const QMimeData* data) const;
  void PrepareObjectPopup(TCVObject& symbol);
  // What a selection command of the pop-up works on: the connector clicked,
  // or the selection, which then holds the control clicked.
  static TCVConnectorBase* SelectionFor(TCVObject& symbol);
  bool EditObject(TCVObject& symbol, int page);
  bool SelectColor(TColor& color);

  TKORProjects& m_projects;
  QWidget* m_window;
  TCommands m_commands;
  Tool m_tool = Tool::Pointer;
  // The canvas reported two symbols to connect since the tool was chosen.
  bool m_connecting = false;
  // How a tool is used, shown beside the place a press of it made nothing.
  QLabel* m_hint = nullptr;
  QTimer* m_hintTimer = nullptr;
  static constexpr int kHintMilliseconds = 5000;
  QMap<Tool, QAction*> m_toolButtons;
  QActionGroup* m_toolGroup = nullptr;
  // The items of "Insert" in the edit menu and in the diagram's pop-up.
  QList<QAction*> m_insertItems;
  QAction* m_stampItem = nullptr;
  QMenu* m_popupMenu = nullptr;
  QMenu* m_diagramPopupMenu = nullptr;
  QPointer<TCVPanelView> m_view;
  QPointer<QWidget> m_viewport;
  // The pop-up's symbol, found again by its object's ID on its canvas, so a
  // symbol deleted meanwhile is never touched.
  TCVPanel* m_popupPanel = nullptr;
  int m_popupObjectID = -1;
};
