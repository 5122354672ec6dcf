#pragma once

#include "zDiagramCanvas.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TKORDiagrams;
class TKORNamedObject;

// A symbol element of a diagram as the project file holds it: the tag of its
// kind (ENTC, RELC, ...), the ID of the model object it shows and its body
// (every element after ID and DIAGRAMID, as read). The canvas reads and writes
// the body; until then it is kept as it was read, so a save loses nothing.
struct TKORStoredSymbol {
  QString tag;
  int objectID = 0;
  QString body;
  // A symbol made now for its object, not read: it keeps the new state of its
  // kind and the display defaults, and takes only its position (L, T) from the body.
  bool isNew = false;
};

// One diagram of a project: its name, ID, texts, display settings and the
// symbols on it. In a list, and with a canvas factory registered, the symbols
// live on the diagram's canvas as drawing objects linked to their model
// objects; otherwise they are kept as the element text read.
class TKORDiagram {
public:
  using TDiagramEvent = std::function<void(TKORDiagram* diagram)>;

  static constexpr int kDefaultWidth = 9900;
  static constexpr int kDefaultHeight = 9000;
  static constexpr int kDefaultBackground = 8421440;
  // The largest width and height a diagram may have, in units: what the
  // canvas holds (its symbols' positions and sizes are limited likewise).
  static constexpr int kMaxSize = 1000000;

  TKORDiagram() = default;
  // The canvas goes first: its symbols unlink from their model objects.
  ~TKORDiagram();
  TKORDiagram(const TKORDiagram&) = delete;
  TKORDiagram& operator=(const TKORDiagram&) = delete;

  // The list that holds the diagram; none outside a list.
  TKORDiagrams* OwnerList() const { return m_ownerList; }

  int ID() const { return m_id; }
  void SetID(int value) { m_id = value;
    SettingsChanged();
  }
  const QString& Name() const { return m_name; }
  // Fires OnNameChanged when the name differs.
  void SetName(const QString& value);
  const QString& Description() const { return m_description; }
  void SetDescription(const QString& value) { m_description = value; }
  const QString& ToDo() const { return m_toDo; }
  void SetToDo(const QString& value) { m_toDo = value; }
  bool IsMainDiagram() const { return m_isMainDiagram; }
  void SetIsMainDiagram(bool value) { m_isMainDiagram = value; }
  // Background colour as a decimal colour value (red in the low byte).
  int BackgroundColor() const { return m_backgroundColor; }
  void SetBackgroundColor(int value) { m_backgroundColor = value; }
  // 0 attributes, 1 keys, 2 primary keys, 3 entity name only.
  int DisplayLevel() const { return m_displayLevel; }
  void SetDisplayLevel(int value) { m_displayLevel = value;
    SettingsChanged();
  }
  // 0 names only .. 4 physical data type or domain.
  int VisibleAttributeInfo() const { return m_visibleAttributeInfo; }
  void SetVisibleAttributeInfo(int value) { m_visibleAttributeInfo = value;
    SettingsChanged();
  }
  // 0 none, 1 parent and child phrase, 2 relationship name.
  int CaptionStyle() const { return m_captionStyle; }
  void SetCaptionStyle(int value) { m_captionStyle = value;
    SettingsChanged();
  }
  bool ShowPKIndicator() const { return m_showPKIndicator; }
  void SetShowPKIndicator(bool value) { m_showPKIndicator = value;
    SettingsChanged();
  }
  bool ShowFKIndicator() const { return m_showFKIndicator; }
  void SetShowFKIndicator(bool value) { m_showFKIndicator = value;
    SettingsChanged();
  }
  bool ShowNotNullIndicator() const { return m_showNotNullIndicator; }
  void SetShowNotNullIndicator(bool value) { m_showNotNullIndicator = value;
    SettingsChanged();
  }
  // 0 relational, 1 IDEF1X.
  int Notation() const { return m_notation; }
  void SetNotation(int value) { m_notation = value;
    SettingsChanged();
  }
  // Size in diagram units. Stored (W, H) so that symbols placed beyond the
  // default size by a layout or an import are still inside after a reload.
  int Width() const { return m_width; }
  void SetWidth(int value) { m_width = value;
    SettingsChanged();
  }
  int Height() const { return m_height; }
  void SetHeight(int value) { m_height = value;
    SettingsChanged();
  }
  // Where the last mouse press on the diagram was, in diagram units.
  int ClickX() const { return m_clickX; }
  int ClickY() const { return m_clickY; }
  void SetClickPoint(int x, int y) {
    m_clickX = x;
    m_clickY = y;
  }

  // ---- Symbols --------------------------------------------------------------------------

  // The canvas drawing the symbols; none while they are kept as text.
  TKORDiagramCanvas* Canvas() const { return m_canvas.get(); }
  // The symbols kept as text (empty while a canvas holds them).
  const QList<TKORStoredSymbol>& Symbols() const { return m_symbols; }
  // True when a symbol on this diagram shows the model object.
  bool HasObject(int objectID) const;
  // The symbol of the model object here as the file would store it; none
  // when there is none.
  std::optional<TKORStoredSymbol> FindSymbol(int objectID) const;
  // Appends the symbol (onto the canvas: for the object given, else the
  // dictionary's object of that ID); false (nothing added) when the diagram
  // already shows the object or cannot show it.
  bool AddSymbol(TKORStoredSymbol symbol, TKORNamedObject* object = nullptr);
  // Removes the symbol of the model object; the number of symbols removed
  // (on a canvas the connectors at an entity go with it).
  int RemoveSymbolsOf(int objectID);
  // The IDs of the model objects shown, in stored order.
  QList<int> SymbolObjectIDs() const;
  // The elements of the symbols with the tag, at the end of out; between (when
  // set) after each element, where out may be written away and emptied.
  void AppendSymbolElements(QString& out, const QString& tag, const std::function<void()>& between = {}) const;
  // The canvas's symbols become element text again and the canvas goes, so
  // that the model objects can be replaced; AttachCanvas makes a canvas from
  // the text again (objects by their current IDs; symbols of objects that
  // are gone are dropped). Nothing without a canvas or a factory.
  void DetachCanvas();
  void AttachCanvas();

  // ---- Element text ---------------------------------------------------------------------

  // The DIAGRAM block.
  QString SaveToXML() const;
  // The same block, written at the end of out.
  void SaveToXML(QString& out) const;
  // Reads the content of a DIAGRAM element. In a list, a name another diagram
  // has (ignoring case) is numbered (Main Diagram -> Main Diagram1) and an ID
  // another diagram has is replaced by the list's next ID. An ID that is not a
  // number reads as 1; any other number element that is not a number throws
  // EKORFormatError naming it. Elements this version does not know are kept
  // and written back.
  void LoadFromXML(const QString& content);

  const TDiagramEvent& OnNameChanged() const { return m_onNameChanged; }
  void SetOnNameChanged(TDiagramEvent event) { m_onNameChanged = std::move(event); }

private:
  friend class TKORDiagrams;

  // Tells the canvas, which draws by the diagram's settings.
  void SettingsChanged();

  TKORDiagrams* m_ownerList = nullptr;
  int m_id = 0;
  QString m_name;
  QString m_description;
  QString m_toDo;
  bool m_isMainDiagram = false;
  int m_backgroundColor = kDefaultBackground;
  int m_displayLevel = 0;
  int m_visibleAttributeInfo = 0;
  int m_captionStyle = 0;
  bool m_showPKIndicator = true;
  bool m_showFKIndicator = true;
  // A new diagram leaves the not-null mark off; one read without the element shows it.
  bool m_showNotNullIndicator = false;
  int m_notation = 0;
  int m_width = kDefaultWidth;
  int m_height = kDefaultHeight;
  int m_clickX = 0;
  int m_clickY = 0;
  // Elements of the DIAGRAM block this version does not read, as read.
  QString m_unknownElements;
  // A few symbols are looked for in turn; past that, through the index: a
  // project of many small diagrams holds no hash table for each.
  static constexpr qsizetype kScannedSymbols = 16;
  qsizetype SymbolIndexOf(int objectID) const;
  QList<TKORStoredSymbol> m_symbols;
  QHash<int, qsizetype> m_symbolIndex;  // object ID -> its symbol's index, past kScannedSymbols
  TDiagramEvent m_onNameChanged;
  std::unique_ptr<TKORDiagramCanvas> m_canvas;
};
