#pragma once

#include "cvPanel.h"
#include "zDiagramCanvas.h"

#include <QHash>
#include <QString>

class TCVObject;
class TKORDataDictionary;
class TKORDiagram;

// The canvas of a project's diagram: its symbols as drawing objects on a
// panel, each linked to the model object it shows. Symbols are found through
// their model object's list of symbols (which every drawing object leaves
// when it goes), so nothing here can point at a symbol that is gone.
class TCVDiagramCanvas : public TKORDiagramCanvas {
public:
  explicit TCVDiagramCanvas(TKORDiagram& diagram);
  // Unlinks every symbol from its model object.
  ~TCVDiagramCanvas() override;

  TCVPanel& Panel() { return m_panel; }
  // The symbol showing the object here; none when there is none.
  TCVObject* SymbolOf(const TKORNamedObject* object) const;
  TCVObject* SymbolOf(int objectID) const;

  bool AddSymbol(const TKORStoredSymbol& symbol, TKORNamedObject* object) override;
  bool HasObject(int objectID) const override { return SymbolOf(objectID) != nullptr; }
  std::optional<TKORStoredSymbol> FindSymbol(int objectID) const override;
  int RemoveSymbolsOf(int objectID) override;
  int RemoveSymbolsOf(TKORNamedObject* object) override;
  QList<int> ObjectIDs() const override;
  void AppendSymbolElements(QString& out, const QString& tag, const std::function<void()>& between) const override;
  void ObjectChanged(TKORNamedObject* object) override;
  void ApplyDisplayPreferences(const TKORDisplayPreferences& preferences) override;
  void DiagramChanged() override;
  QSize DiagramSize() const override { return QSize(m_panel.DiagramWidth(), m_panel.DiagramHeight()); }

private:
  TKORDataDictionary* Dictionary() const;
  TCVObject* CreateSymbol(const QString& tag, TKORNamedObject* object);
  // The display-preference defaults of a new symbol of its kind.
  void ApplyDefaults(TCVObject* symbol) const;
  // The diagram's settings that a symbol draws by.
  void ApplyDiagramSettings(TCVObject* symbol) const;
  void AppendElement(QString& out, const TCVObject* symbol) const;

  TKORDiagram& m_diagram;
  mutable TCVPanel m_panel;
  // Elements of a symbol's element that this version does not write (of a
  // later version), by model object ID, written back as read.
  QHash<int, QString> m_otherElements;
};

// Every diagram of a project draws its symbols on a TCVDiagramCanvas from now on.
void RegisterDiagramCanvas();
