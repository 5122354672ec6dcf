#pragma once

#include "zDiagram.h"
#include "zProjectSettings.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TKORDataDictionary;
class TKORNamedObject;
class TKORProject;

// The diagrams of one project: the main diagram and any number of
// sub-diagrams, the active one, the display preferences they share and the ID
// counter. Writes and reads the DIAGRAMS block of a version text: the display
// preferences, one DIAGRAM block per diagram and the CONTROLS block with the
// symbols of all diagrams.
class TKORDiagrams {
public:
  using TDiagramEvent = std::function<void(TKORDiagram* diagram)>;
  using TReadProgressEvent = std::function<void(TKORDiagrams& sender, qint64 length)>;

  explicit TKORDiagrams(TKORProject* project = nullptr);
  // Frees the diagrams, last first, without events.
  ~TKORDiagrams();
  TKORDiagrams(const TKORDiagrams&) = delete;
  TKORDiagrams& operator=(const TKORDiagrams&) = delete;

  TKORProject* Project() const { return m_project; }
  TKORDataDictionary* DataDictionary() const { return m_dictionary; }
  void SetDataDictionary(TKORDataDictionary* dictionary) { m_dictionary = dictionary; }
  TKORDisplayPreferences& DisplayPreferences() { return m_displayPreferences; }
  const TKORDisplayPreferences& DisplayPreferences() const { return m_displayPreferences; }

  int Count() const { return static_cast<int>(m_diagrams.size()); }
  // Throws EKORIndexError outside the list.
  TKORDiagram* GetItem(int index) const;
  int IndexOf(const TKORDiagram* diagram) const;
  bool Contains(const TKORDiagram* diagram) const { return diagram && diagram->m_ownerList == this; }

  // ---- Diagrams -------------------------------------------------------------------------

  // A new diagram named UniqueDiagramName("Diagram_", forced number) with the
  // next ID; appended, OnDiagramAdded, made active.
  TKORDiagram* NewDiagram();
  // NewDiagram renamed "Main Diagram", flagged as main diagram, active.
  TKORDiagram* NewMainDiagram();
  // The first diagram flagged as main; none when there is none.
  TKORDiagram* GetMainDiagram() const;
  // Releases the diagram: OnDiagramRemoved (through DiagramRemoved), then it
  // leaves the list and is freed. Nothing happens for a diagram of another list.
  void DeleteDiagram(TKORDiagram* diagram);
  // Releases every diagram, last first, resets the display preferences, sets
  // the ID counter to 0, forgets other elements; no diagram is active afterwards.
  void Clear();

  TKORDiagram* ActiveDiagram() const { return m_activeDiagram; }
  TKORDiagram* PreviousActiveDiagram() const { return m_previousActiveDiagram; }
  // The active diagram becomes the previous one; fires OnActiveDiagramChanged.
  void SetActiveDiagram(TKORDiagram* diagram);

  // Exact name (case-sensitive); none when there is none.
  TKORDiagram* FindByName(const QString& name) const;
  TKORDiagram* FindByID(int id) const;
  void GetDiagramNames(QStringList& names) const;
  // No other diagram has the name, ignoring case.
  bool IsNameUnique(const QString& name, const TKORDiagram* except) const;
  bool IsIDUnique(int id, const TKORDiagram* except) const;
  // base, base1, base2, ... (forced: base1, base2, ...): the first unique one.
  QString UniqueDiagramName(const QString& base, bool forceNumber) const;
  // ID counter := the highest diagram ID (0 for no diagram).
  void RecalcMaxID();
  // ID counter + 1, stored.
  int NextID();
  // A diagram of the list whose name another has (ignoring case) is numbered
  // (UniqueDiagramName, no forced number: Main Diagram -> Main Diagram1); one
  // whose ID another has gets the next ID.
  void MakeUnique(TKORDiagram* diagram);

  // ---- Symbols --------------------------------------------------------------------------

  // Removes the symbols of the model object from every diagram; the number removed.
  int RemoveSymbolsOf(int objectID);
  // The object is being deleted: its symbols leave every diagram (on a
  // canvas with the connectors at them). Only a top-level object has
  // symbols stored as text: other objects number their IDs apart.
  void ObjectDeleted(TKORNamedObject* object, bool topLevel);
  // Removes the symbols whose model object the dictionary no longer holds.
  void DropSymbolsWithoutObjects();
  // True when the model object has a symbol on any diagram.
  bool HasSymbolOnAnyDiagram(int objectID) const;
  // Puts a new symbol of the model object on the diagram, at the position the
  // body gives (L, T; none for a connector); false (nothing made) without a
  // diagram, for an object of a kind that has no symbol, when the diagram
  // already shows the object, or for a connection whose ends it does not both show.
  bool CreateObjectControl(const TKORNamedObject* object, TKORDiagram* diagram, const QString& body = QString());
  // An object shown on a sub-diagram is shown on the main diagram too (not
  // text areas, stamps and group boxes): the main diagram gets a copy of its
  // symbol when it has none. False when nothing was copied.
  bool CopyControlToMainDiagram(const TKORNamedObject* object, const TKORDiagram* from);
  // The object's symbol on `from` (position, size, pens, fonts, a connector's
  // bends) copied onto `to`; false, nothing made, when `from` does not show the
  // object, `to` shows it already, or `to` cannot show it (a connector whose
  // ends it lacks).
  bool CopyControl(const TKORNamedObject* object, const TKORDiagram* from, TKORDiagram* to);
  // CopyControl of each object in list order (none skipped); the number copied.
  int CopyControlsToDiagram(const QList<TKORNamedObject*>& objects, const TKORDiagram* from, TKORDiagram* to);
  // Reads the symbol elements of a text (any text: a version, a clipboard
  // text) onto the diagram given, or, without one, onto the diagram their
  // DIAGRAMID names. Symbols find their objects by the IDs the objects had in
  // the text (old IDs); see LoadFromXML for what is skipped. A symbol element
  // that cannot be read throws EKORFormatError before any symbol is placed.
  void LoadControls(const QString& text, TKORDiagram* diagram);
  // The object changed or was renamed: its symbols on every diagram follow.
  void ObjectChanged(TKORNamedObject* object);
  // The display preferences onto every symbol of every diagram.
  void ApplyDisplayPreferences();
  // The connection's symbol, copied from a diagram that shows it (the main
  // diagram first), onto every diagram that shows both its ends but not the
  // connection; the number of symbols made.
  int CopyConnectionToDiagrams(const TKORNamedObject* connection);
  // Removes every connector whose parent or child the diagram does not show,
  // then shows every connection on each diagram that shows both its ends.
  void SyncDiagrams();
  // TKORDiagram::DetachCanvas and AttachCanvas on every diagram: around a
  // replacement of the model objects.
  void DetachCanvases();
  void AttachCanvases();

  // ---- Element text ---------------------------------------------------------------------

  // The DIAGRAMS block.
  QString SaveToXML() const;
  // The same block, written at the end of out; between (when set) is called
  // after each symbol, where out may be written away and emptied: the symbols
  // of a large diagram are many megabytes of text.
  void SaveToXML(QString& out, const std::function<void()>& between = {}) const;
  // Clears the list and reads the display preferences, the DIAGRAM elements
  // and the symbol elements of the version text. Other elements of the
  // DIAGRAMS block (of a later version) are kept and written back. The text is read and checked
  // first: on an error nothing has changed (EKORFormatError names the element).
  // Then `readModel`, when given, reads the model the symbols show: it runs
  // after the diagrams are found whole and before any of them is put in place,
  // so that what it throws leaves the list as it was too. Symbols are matched
  // to the dictionary's objects by the IDs those had in the text (their old
  // IDs); a symbol of an unknown object or diagram, or of an object its
  // diagram already shows, is skipped.
  void LoadFromXML(const QString& text, const std::function<void()>& readModel = {});

  // The two halves of LoadControls: the symbol elements read and checked (an
  // element that cannot be read throws EKORFormatError), then placed.
  struct TStagedSymbol {
    int diagramID = -1;
    TKORStoredSymbol symbol;
    qint64 length = 0;
  };
  static QList<TStagedSymbol> StageControls(const QString& text);
  void ApplyControls(QList<TStagedSymbol>& symbols, TKORDiagram* diagram);

  // ---- Events ---------------------------------------------------------------------------

  void SetOnDiagramAdded(TDiagramEvent event) { m_onDiagramAdded = std::move(event); }
  void SetOnDiagramRenamed(TDiagramEvent event) { m_onDiagramRenamed = std::move(event); }
  void SetOnActiveDiagramChanged(TDiagramEvent event) { m_onActiveDiagramChanged = std::move(event); }
  void SetOnDiagramRemoved(TDiagramEvent event) { m_onDiagramRemoved = std::move(event); }
  const TReadProgressEvent& OnReadProgress() const { return m_onReadProgress; }
  void SetOnReadProgress(TReadProgressEvent event) { m_onReadProgress = std::move(event); }

private:
  // When the removed diagram is active, the main diagram (none when it is the
  // main diagram) becomes active; then, when it is the previous active one,
  // there is no previous one. Both checks run: making another diagram active
  // makes the removed one the previous. Fires OnDiagramRemoved.
  void DiagramRemoved(TKORDiagram* diagram);
  TKORDiagram* AppendDiagram(std::unique_ptr<TKORDiagram> diagram);
  // The read-and-check half of LoadFromXML, and the half that applies it.
  struct TStaged {
    TKORDisplayPreferences preferences;
    std::vector<std::unique_ptr<TKORDiagram>> diagrams;
    QList<TStagedSymbol> symbols;
    QString otherElements;
    QString otherGroups;
  };
  std::unique_ptr<TStaged> StageXML(const QString& text) const;
  void ApplyStaged(TStaged& staged);

  TKORProject* m_project;
  TKORDataDictionary* m_dictionary = nullptr;
  int m_idCounter = 0;
  TKORDiagram* m_activeDiagram = nullptr;
  TKORDiagram* m_previousActiveDiagram = nullptr;
  TKORDisplayPreferences m_displayPreferences;
  std::vector<std::unique_ptr<TKORDiagram>> m_diagrams;
  QString m_otherElements;
  // Groups of the CONTROLS block this version does not know, as read.
  QString m_otherGroups;

  TDiagramEvent m_onDiagramAdded;
  TDiagramEvent m_onDiagramRenamed;
  TDiagramEvent m_onActiveDiagramChanged;
  TDiagramEvent m_onDiagramRemoved;
  TReadProgressEvent m_onReadProgress;
};

// The symbol groups of the CONTROLS block in their stored order: group tag and
// the tag of its members.
const QList<QPair<QString, QString>>& SymbolGroups();

// The element of a symbol as the file holds it: ID and DIAGRAMID, then the body.
QString SymbolElement(const TKORStoredSymbol& symbol, int diagramID);
// The same element, written at the end of out.
void SymbolElement(QString& out, const TKORStoredSymbol& symbol, int diagramID);
