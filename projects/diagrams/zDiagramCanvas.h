#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TKORDiagram;
class TKORDisplayPreferences;
class TKORNamedObject;
struct TKORStoredSymbol;

// What a diagram needs of the canvas that draws it: the canvas holds the
// diagram's symbols as drawing objects, each linked to the model object it
// shows. The diagram layer provides it (RegisterDiagramCanvas there); this
// library needs no widgets. Without a registered factory a diagram keeps its
// symbols as the element text it read.
class TKORDiagramCanvas {
public:
  virtual ~TKORDiagramCanvas();

  // Makes the symbol from its stored element and links it to the object;
  // false (nothing made) when the diagram already shows the object or for a
  // tag it cannot draw. A connector whose ends are not both shown is kept
  // unrouted. A body that cannot be read throws and makes nothing.
  virtual bool AddSymbol(const TKORStoredSymbol& symbol, TKORNamedObject* object) = 0;
  virtual bool HasObject(int objectID) const = 0;
  // The symbol as the file would store it now; none when there is none.
  virtual std::optional<TKORStoredSymbol> FindSymbol(int objectID) const = 0;
  // Removes the object's symbol (a control takes its connectors along); the
  // number of symbols removed.
  virtual int RemoveSymbolsOf(int objectID) = 0;
  // The same for an object that is being deleted (it may no longer be found by its ID).
  virtual int RemoveSymbolsOf(TKORNamedObject* object) = 0;
  // The IDs of the model objects shown, in stored order.
  virtual QList<int> ObjectIDs() const = 0;
  // The elements of the symbols with the tag, in stored order, at the end of
  // out; between (when set) is called after each element, where out may be
  // written away and emptied.
  virtual void AppendSymbolElements(QString& out, const QString& tag, const std::function<void()>& between) const = 0;
  // The object changed or was renamed: its symbols here re-measure, repaint
  // and re-route.
  virtual void ObjectChanged(TKORNamedObject* object) = 0;
  // Fonts, colours and indicators of the preferences onto every symbol.
  virtual void ApplyDisplayPreferences(const TKORDisplayPreferences& preferences) = 0;
  // The diagram's own settings (ID, name, notation, display level, ...) changed.
  virtual void DiagramChanged() = 0;
  // The size of the drawing area (units): the diagram's, or more where a
  // layout or an import placed symbols beyond it.
  virtual QSize DiagramSize() const = 0;
};

using TKORDiagramCanvasFactory = std::function<std::unique_ptr<TKORDiagramCanvas>(TKORDiagram& diagram)>;

// The factory every diagram of a list takes its canvas from; empty for none.
void SetDiagramCanvasFactory(TKORDiagramCanvasFactory factory);
const TKORDiagramCanvasFactory& DiagramCanvasFactory();

// Throws EKORError when the canvas could not read a symbol body of the tag
// (a width that is not a number): symbols are checked so when they are read,
// before anything changes. Registered with the canvas; empty for none.
using TKORSymbolBodyCheck = std::function<void(const QString& tag, const QString& body)>;
void SetSymbolBodyCheck(TKORSymbolBodyCheck check);
const TKORSymbolBodyCheck& SymbolBodyCheck();
