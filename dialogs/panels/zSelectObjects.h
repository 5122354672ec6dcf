#pragma once

#include "zModelGraph.h"
#include "zObjectTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QListView;
class QToolButton;
class TKORDatabaseObjectsList;
class TKORDiagram;
class TKORNamedObject;
class TKORSettingsList;
class TListWidthDelegate;
class TSelectObjectsModel;

// A check list of model objects for a dialog to offer ("which tables to
// generate"), sorted by text ignoring case, with three buttons above it: check
// every item ("Select All"), no item ("Unselect All"), and exactly the objects
// shown on a diagram ("Select all objects in active diagram", visible only
// once a diagram is given).
//
// An item reads name + "   [" + the display name of the object's type + "]".
// The text is for display only: an item made by Fill keeps its object's ID,
// name and type, and is found from an ID through a hash, so every lookup below
// costs the same for 10,000 tables as for ten, and names holding "[" or
// anything else resolve. An item made by AddItem stands for a name and a type
// only (objects not yet in the model, say from another project file).
//
// Turning an item back into its object (GetChecked, GetUnchecked,
// GetCheckedIDs, SaveSelection): an item made by Fill gives the object of
// Objects with its ID, as long as that object still has the item's type and
// name (ignoring case); an item made by AddItem gives the first object of
// Objects with its type and name. An item whose object has gone, or was
// renamed, since the list was filled gives nothing and is skipped.
//
// The panel neither owns Objects nor the diagram: the owner keeps both alive
// while they are set. CheckIDs, CheckObjects and SelectActiveDiagram reach the
// items made by Fill.
class TSelectObjectsPanel : public QWidget {
  Q_OBJECT

public:
  explicit TSelectObjectsPanel(QWidget* parent = nullptr);
  ~TSelectObjectsPanel() override;

  // The objects offered (a data dictionary, typically); none at first.
  const TKORDatabaseObjectsList* Objects() const { return m_objects; }
  void SetObjects(const TKORDatabaseObjectsList* objects) { m_objects = objects; }

  // The diagram whose objects the third button checks; none hides the button.
  const TKORDiagram* DiagramControl() const { return m_diagram; }
  void SetDiagramControl(const TKORDiagram* diagram);

  // Empties the list, then adds an item for every object of Objects, in list
  // order, once for each of the classes given that it belongs to:
  //   panel.Fill<TKOREntity>();   panel.Fill<TKOREntity, TKORSubCategory>();
  // Every item starts unchecked.
  template <class... Classes>
  void Fill() {
    QList<TKORNamedObject*> objects;
    if (m_objects) FilterByClasses<Classes...>(*m_objects, objects);
    FillWith(objects);
  }
  // Empties the list, then adds one item for each of the objects, in order.
  void FillWith(const QList<TKORNamedObject*>& objects);
  // Adds one unchecked item for the name and type, in its sorted place.
  void AddItem(const QString& name, TKORObjectType objectType);

  void CheckAll(bool checked);
  // Unchecks every item, then checks the item of every object the diagram
  // shows; objects without an item are passed over.
  void SelectActiveDiagram();
  // Checks the items of the objects (objects without an item are passed over);
  // other items stay as they are.
  void CheckObjects(const QList<TKORNamedObject*>& objects);
  // Unchecks every item, then checks the items of the IDs that an object of
  // Objects has.
  void CheckIDs(const QList<int>& ids);
  // CheckIDs of the comma-separated IDs of the text; parts that are not
  // integers are passed over.
  void CheckIDsText(const QString& text);

  int CheckedCount() const;
  // Appends the objects of the checked (or unchecked) items, in list order.
  void GetChecked(QList<TKORNamedObject*>& list) const { GetObjectsByState(true, list); }
  void GetUnchecked(QList<TKORNamedObject*>& list) const { GetObjectsByState(false, list); }
  void GetObjectsByState(bool checked, QList<TKORNamedObject*>& list) const;
  // Empties the list, then adds the IDs of the checked objects in list order.
  void GetCheckedIDs(QList<int>& ids) const;
  // Appends the name of every checked item, trimmed, in list order (whether
  // or not an object has it).
  void GetCheckedNames(QStringList& names) const;
  // Stores the checked objects' IDs, comma-separated, under the name; when no
  // item is unchecked it stores an empty text, which readers take for "every
  // object" (they check all items and apply only a text that is not empty).
  // An owner that allows nothing checked must refuse that before saving: no
  // checked item would store the same empty text.
  void SaveSelection(TKORSettingsList& settings, const QString& name) const;

  // The items in display order, for owners and tests.
  int ItemCount() const;
  QString ItemText(int row) const;
  bool IsChecked(int row) const;
  void SetChecked(int row, bool checked);

  QListView* ListView() const { return m_view; }                         // "lbObjects"
  QToolButton* SelectAllButton() const { return m_selectAll; }           // "sbSelectAll"
  QToolButton* UnselectAllButton() const { return m_unselectAll; }       // "sbUnselectAll"
  QToolButton* ActiveDiagramButton() const { return m_activeDiagram; }   // "sbActiveDiagram"

private:
  void UpdateScrollWidth();

  const TKORDatabaseObjectsList* m_objects = nullptr;
  const TKORDiagram* m_diagram = nullptr;
  TSelectObjectsModel* m_model;
  QListView* m_view;
  TListWidthDelegate* m_width;
  QToolButton* m_selectAll;
  QToolButton* m_unselectAll;
  QToolButton* m_activeDiagram;
};
