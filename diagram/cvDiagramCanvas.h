#pragma once

#include "cvPanel.h"
#include "zDiagramCanvas.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class TCVEntityControl;
struct TIndicatorPreferences;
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
  // The grid, its size and colour, snapping and the page dividers: the
  // program's options, not the diagram's, taken again after they changed.
  void ApplyProgramOptions();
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
  // A new symbol at the position of the body (L, T), in the state its kind is
  // made in; an entity sizes itself as the option "autosizeentities" says.
  void PlaceNewSymbol(TCVObject* symbol, const QString& body) const;
  // The diagram's settings that a symbol draws by.
  struct TSymbolSettings {
    int notation, displayLevel, visibleAttributeInfo, captionStyle;
    bool showPKIndicator, showFKIndicator, showNotNullIndicator;
    bool operator==(const TSymbolSettings&) const = default;
  };
  TSymbolSettings SymbolSettings() const;
  void ApplyDiagramSettings(TCVObject* symbol) const;
  void AppendElement(QString& out, const TCVObject* symbol) const;
  // Every control re-measures, then every connector re-routes.
  void ChangedAll();

  TKORDiagram& m_diagram;
  mutable TCVPanel m_panel;
  // The settings every symbol has taken: a change of the diagram that leaves
  // them as they are (its size, as a layout grows it) measures no symbol again.
  std::optional<TSymbolSettings> m_symbolSettings;
  // Elements of a symbol's element that this version does not write (of a
  // later version), by model object ID, written back as read.
  QHash<int, QString> m_otherElements;
};

// Throws EKORError when a symbol of the tag could not read the body.
void CheckSymbolBody(const QString& tag, const QString& body);

// Every diagram of a project draws its symbols on a TCVDiagramCanvas from now
// on, and symbol bodies are checked as they are read.
void RegisterDiagramCanvas();

// The entity settings of display preferences (the four fonts and how the key
// indicators are drawn), read once for any number of symbols.
class TEntityPreferences {
public:
  explicit TEntityPreferences(const TKORDisplayPreferences& preferences);
  ~TEntityPreferences();
  void ApplyTo(TCVEntityControl& entity) const;

private:
  std::unique_ptr<TIndicatorPreferences> m_indicators;
  TStoredFont m_attributeFont;
  TStoredFont m_nameFont;
  TStoredFont m_pkFont;
  TStoredFont m_fkFont;
};

// The same for one symbol.
void ApplyEntityPreferences(TCVEntityControl& entity, const TKORDisplayPreferences& preferences);

// The panel of the diagram's canvas; none without a diagram or while its
// symbols are kept as text.
TCVPanel* DiagramPanel(const TKORDiagram* diagram);
