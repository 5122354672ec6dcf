/*
 * Keeps the diagrams of a project in an owned, ordered list and moves them and their symbols to
 * and from the DIAGRAMS block of XML text. Reading has two halves: staging parses and checks the
 * text without touching the list, then applying clears the list, adds the staged diagrams under
 * unique names and IDs, and places the symbols on them. Symbols are placed through the data
 * dictionary by the old IDs of their objects, so the dictionary has to hold the model before they
 * are applied. The rest creates, removes and activates diagrams, and copies symbols between them
 * so that connections appear where both their ends are shown.
 */
#include "zDiagrams.h"

#include "zConnection.h"
#include "zDataDictionary.h"
#include "zExceptions.h"
#include "zChildElements.h"
#include "zRelationshipBase.h"
#include "zStrings.h"
#include "zNamedObject.h"
#include "zObjectTypes.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Diagrams", text); }

// The symbol tags in the order symbols are loaded: ascending object type, so
// that entity symbols exist before the connectors between them.
const QStringList& LoadOrder() {
  // Holds the same seven tags as SymbolGroups, in another order. A tag listed only there would be
  // written but not read back, and since its group counts as known, its symbols would be gone
  // after the next load and save.
  static const QStringList tags = {QStringLiteral("ENTC"),  QStringLiteral("TEXTC"),
                                   QStringLiteral("SUBCATC"), QStringLiteral("RELC"),
                                   QStringLiteral("GROUPBOXC"), QStringLiteral("SUBCATEGORYCONNECTOR"),
                                   QStringLiteral("STAMPC")};
  return tags;
}

// TakeDirectChild for an element that the body most likely opens with, as
// every symbol this program writes starts with its ID and DIAGRAMID: those
// are taken without parting the whole body into its children.
bool TakeLeadingChild(QString& body, QStringView name, QString* value) {
  // Steps over leading white space. For a blank body `at` ends at the size, the slice there is
  // empty, and the fallback below decides.
  qsizetype at = 0;
  while (at < body.size() && body[at].isSpace()) ++at;
  const QStringView view(body);
  // Positions in "<ID>12</ID>" with `at` 0: the value starts at `open` 4 (name length 2 plus the
  // two brackets), `close` is 6, and `end` is 11, just past the closing tag (name length plus 3).
  const qsizetype open = at + name.size() + 2;
  if (view.sliced(at).startsWith(u'<') && view.sliced(at + 1).startsWith(name) &&
      view.sliced(at + 1 + name.size()).startsWith(u'>')) {
    // The next '<' has to open this element's own closing tag. If a nested element comes first,
    // the quick path gives up and leaves the body unchanged for TakeDirectChild.
    const qsizetype close = view.indexOf(u'<', open);
    const qsizetype end = close + name.size() + 3;
    if (close >= 0 && view.sliced(close).startsWith(u"</") && view.sliced(close + 2).startsWith(name) &&
        view.sliced(close + 2 + name.size()).startsWith(u'>')) {
      *value = body.mid(open, close - open);
      // Removes the element and the white space before it, so the next child stands at the front
      // for the following call. The value is copied out first, because `view` points into the body
      // and must not be used after this.
      body.remove(0, end);
      return true;
    }
  }
  return TakeDirectChild(body, name.toString(), value);
}

}  // namespace

const QList<QPair<QString, QString>>& SymbolGroups() {
  // The order here is the order in which SaveToXML writes the groups. StageXML uses the same table
  // to tell known groups and tags from those it has to keep as text.
  static const QList<QPair<QString, QString>> groups = {
      {QStringLiteral("ENTITYCONTROLS"), QStringLiteral("ENTC")},
      {QStringLiteral("SUBCATEGORYCONTROLS"), QStringLiteral("SUBCATC")},
      {QStringLiteral("TEXTAREACONTROLS"), QStringLiteral("TEXTC")},
      {QStringLiteral("STAMPCONTROLS"), QStringLiteral("STAMPC")},
      {QStringLiteral("GROUPBOXESCONTROLS"), QStringLiteral("GROUPBOXC")},
      {QStringLiteral("RELATIONSHIPCONNECTORS"), QStringLiteral("RELC")},
      {QStringLiteral("SUBCATEGORYCONNECTORS"), QStringLiteral("SUBCATEGORYCONNECTOR")},
  };
  return groups;
}

QString SymbolElement(const TKORStoredSymbol& symbol, int diagramID) {
  QString text;
  SymbolElement(text, symbol, diagramID);
  return text;
}

// The diagram ID is passed in rather than taken from the symbol, so a symbol copied to another
// diagram is written with that diagram's ID. ID and DIAGRAMID have to come first for the quick
// path of TakeLeadingChild to apply when the text is read.
void SymbolElement(QString& out, const TKORStoredSymbol& symbol, int diagramID) {
  XmlAppendBlockOpen(out, symbol.tag);
  XmlAppendElement(out, u"ID", symbol.objectID);
  XmlAppendElement(out, u"DIAGRAMID", diagramID);
  // The line break belongs to the body: a symbol without one gets no empty line in its element.
  if (!symbol.body.isEmpty()) {
    out += QStringView(u"\r\n");
    out += symbol.body;
  }
  XmlAppendBlockClose(out, symbol.tag);
}

TKORDiagrams::TKORDiagrams(TKORProject* project) : m_project(project) {}

TKORDiagrams::~TKORDiagrams() {
  while (!m_diagrams.empty()) m_diagrams.pop_back();
}

TKORDiagram* TKORDiagrams::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EKORIndexError(Tr("Diagram index %1 out of bounds.").arg(index));
  return m_diagrams[index].get();
}

int TKORDiagrams::IndexOf(const TKORDiagram* diagram) const {
  for (int i = 0; i < Count(); ++i)
    if (m_diagrams[i].get() == diagram) return i;
  return -1;
}

// Takes ownership and links the diagram to this list. The order matters: the diagram is already in
// the list when its canvas is attached, and the canvas step is done before OnDiagramAdded, so a
// handler finds the diagram in its final place. The rename callback captures `this`, which holds
// because the list can be neither copied nor assigned.
TKORDiagram* TKORDiagrams::AppendDiagram(std::unique_ptr<TKORDiagram> diagram) {
  TKORDiagram* raw = diagram.get();
  raw->m_ownerList = this;
  raw->SetOnNameChanged([this](TKORDiagram* renamed) {
    if (m_onDiagramRenamed) m_onDiagramRenamed(renamed);
  });
  m_diagrams.push_back(std::move(diagram));
  raw->AttachCanvas();
  if (m_onDiagramAdded) m_onDiagramAdded(raw);
  return raw;
}

TKORDiagram* TKORDiagrams::NewDiagram() {
  auto diagram = std::make_unique<TKORDiagram>();
  // Name and ID are written straight to the fields before AppendDiagram installs the rename
  // callback, so a new diagram is announced as added and not as renamed.
  diagram->m_name = UniqueDiagramName(QStringLiteral("Diagram_"), true);
  // Counts afresh, so the new ID is one above the highest in use: with IDs 2 and 7 it is 8. Once
  // the diagram with the highest ID is deleted, its ID can be given out again.
  RecalcMaxID();
  diagram->m_id = NextID();
  TKORDiagram* raw = AppendDiagram(std::move(diagram));
  SetActiveDiagram(raw);
  return raw;
}

TKORDiagram* TKORDiagrams::NewMainDiagram() {
  TKORDiagram* diagram = NewDiagram();
  diagram->SetName(QStringLiteral("Main Diagram"));
  diagram->SetIsMainDiagram(true);
  // NewDiagram has already made it active under its numbered name. This second call fires
  // OnActiveDiagramChanged again, now that the final name and the main flag are set.
  SetActiveDiagram(diagram);
  return diagram;
}

TKORDiagram* TKORDiagrams::GetMainDiagram() const {
  for (const auto& diagram : m_diagrams)
    if (diagram->IsMainDiagram()) return diagram.get();
  return nullptr;
}

// DiagramRemoved runs first, while the diagram is still alive and in the list, so its handlers can
// still use it. The pointer is then moved out before the erase, and the diagram is freed only at
// the end of the method, when the list no longer holds it.
void TKORDiagrams::DeleteDiagram(TKORDiagram* diagram) {
  const int index = IndexOf(diagram);
  if (index < 0) return;
  DiagramRemoved(diagram);
  std::unique_ptr<TKORDiagram> owned = std::move(m_diagrams[index]);
  m_diagrams.erase(m_diagrams.begin() + index);
  owned->m_ownerList = nullptr;
}

// Each diagram goes through DeleteDiagram, so removal events fire and the active diagram may
// change several times on the way. The fields are reset after that, without further events.
void TKORDiagrams::Clear() {
  while (!m_diagrams.empty()) DeleteDiagram(m_diagrams.back().get());
  m_displayPreferences.SetDefaults();
  m_otherElements.clear();
  m_otherGroups.clear();
  m_idCounter = 0;
  m_activeDiagram = nullptr;
  m_previousActiveDiagram = nullptr;
}

// Does not compare the new diagram with the current one, so the event fires even when nothing
// changes. Both pointers are non-owning; DiagramRemoved has to clear them before a diagram is
// freed.
void TKORDiagrams::SetActiveDiagram(TKORDiagram* diagram) {
  m_previousActiveDiagram = m_activeDiagram;
  m_activeDiagram = diagram;
  if (m_onActiveDiagramChanged) m_onActiveDiagramChanged(diagram);
}

void TKORDiagrams::DiagramRemoved(TKORDiagram* diagram) {
  if (diagram == m_activeDiagram) {
    TKORDiagram* main = GetMainDiagram();
    // SetActiveDiagram stores the diagram being removed as the previous one, which is why the
    // check for the previous diagram has to come after this and not before.
    SetActiveDiagram(main == diagram ? nullptr : main);
  }
  if (diagram == m_previousActiveDiagram) m_previousActiveDiagram = nullptr;
  if (m_onDiagramRemoved) m_onDiagramRemoved(diagram);
}

TKORDiagram* TKORDiagrams::FindByName(const QString& name) const {
  for (const auto& diagram : m_diagrams)
    if (diagram->Name() == name) return diagram.get();
  return nullptr;
}

TKORDiagram* TKORDiagrams::FindByID(int id) const {
  for (const auto& diagram : m_diagrams)
    if (diagram->ID() == id) return diagram.get();
  return nullptr;
}

void TKORDiagrams::GetDiagramNames(QStringList& names) const {
  for (const auto& diagram : m_diagrams) names.append(diagram->Name());
}

bool TKORDiagrams::IsNameUnique(const QString& name, const TKORDiagram* except) const {
  for (const auto& diagram : m_diagrams)
    if (diagram.get() != except && SameText(diagram->Name(), name)) return false;
  return true;
}

bool TKORDiagrams::IsIDUnique(int id, const TKORDiagram* except) const {
  for (const auto& diagram : m_diagrams)
    if (diagram.get() != except && diagram->ID() == id) return false;
  return true;
}

// Names are compared ignoring case. With "Diagram_1" and "diagram_2" in the list, a forced number
// on "Diagram_" gives "Diagram_3". The loop ends because a finite list can only take finitely many
// numbers.
QString TKORDiagrams::UniqueDiagramName(const QString& base, bool forceNumber) const {
  if (!forceNumber && IsNameUnique(base, nullptr)) return base;
  for (int n = 1;; ++n) {
    QString candidate = base + QString::number(n);
    if (IsNameUnique(candidate, nullptr)) return candidate;
  }
}

void TKORDiagrams::RecalcMaxID() {
  // Starts from 0, so negative IDs do not pull the counter below it and the first ID given out in
  // an empty list is 1.
  m_idCounter = 0;
  for (const auto& diagram : m_diagrams) m_idCounter = std::max(m_idCounter, diagram->ID());
}

// Trusts the stored counter, which does not follow IDs set elsewhere; the callers here run
// RecalcMaxID just before.
int TKORDiagrams::NextID() { return ++m_idCounter; }

void TKORDiagrams::MakeUnique(TKORDiagram* diagram) {
  if (!IsNameUnique(diagram->Name(), diagram)) {
    // The diagram's own name must not count as taken while it is numbered.
    const QString base = diagram->Name();
    QString name = base;
    for (int n = 1; !IsNameUnique(name, diagram); ++n) name = base + QString::number(n);
    diagram->SetName(name);
  }
  if (!IsIDUnique(diagram->ID(), diagram)) {
    RecalcMaxID();
    diagram->SetID(NextID());
  }
}

int TKORDiagrams::RemoveSymbolsOf(int objectID) {
  int removed = 0;
  for (const auto& diagram : m_diagrams) removed += diagram->RemoveSymbolsOf(objectID);
  return removed;
}

void TKORDiagrams::ObjectDeleted(TKORNamedObject* object, bool topLevel) {
  for (const auto& diagram : m_diagrams) {
    // A canvas links symbols to the object itself, so any object can be looked up by its pointer.
    // Symbols kept as text know only an ID, and the ID of an object that is not top-level may
    // equal that of another object, whose symbol would then be removed.
    if (TKORDiagramCanvas* canvas = diagram->Canvas())
      canvas->RemoveSymbolsOf(object);
    else if (topLevel)
      diagram->RemoveSymbolsOf(object->ID());
  }
}

void TKORDiagrams::DropSymbolsWithoutObjects() {
  if (!m_dictionary) return;
  for (const auto& diagram : m_diagrams) {
    // The IDs are gathered first and removed in a second loop, so nothing is taken from the
    // diagram while its IDs are being walked.
    QList<int> gone;
    for (int objectID : diagram->SymbolObjectIDs())
      if (!m_dictionary->FindByID(objectID)) gone.append(objectID);
    for (int objectID : gone) diagram->RemoveSymbolsOf(objectID);
  }
}

bool TKORDiagrams::HasSymbolOnAnyDiagram(int objectID) const {
  return std::any_of(m_diagrams.begin(), m_diagrams.end(),
                     [objectID](const auto& diagram) { return diagram->HasObject(objectID); });
}

QString TKORDiagrams::SaveToXML() const {
  QString text;
  SaveToXML(text);
  return text;
}

// Only appends to `out` and never looks back at it, because `between` may have emptied it after
// any symbol. A caller that passes `between` therefore finds only the remaining tail in `out` at
// the end.
void TKORDiagrams::SaveToXML(QString& out, const std::function<void()>& between) const {
  XmlAppendBlockOpen(out, u"DIAGRAMS");
  out += m_displayPreferences.WriteXML();
  for (const auto& diagram : m_diagrams) diagram->SaveToXML(out);
  XmlAppendBlockOpen(out, u"CONTROLS");
  // Groups are the outer loop and diagrams the inner one: each group is written once and holds the
  // matching symbols of all diagrams, told apart by their DIAGRAMID.
  for (const auto& [group, tag] : SymbolGroups()) {
    XmlAppendBlockOpen(out, group);
    for (const auto& diagram : m_diagrams) diagram->AppendSymbolElements(out, tag, between);
    XmlAppendBlockClose(out, group);
  }
  out += m_otherGroups;
  XmlAppendBlockClose(out, u"CONTROLS");
  out += m_otherElements;
  XmlAppendBlockClose(out, u"DIAGRAMS");
}

// Scans the whole text once per tag, so the result is sorted by LoadOrder and not by position in
// the text. Placing the symbols in this order puts entities and subcategories on a diagram before
// the connectors that need them.
QList<TKORDiagrams::TStagedSymbol> TKORDiagrams::StageControls(const QString& text) {
  QList<TStagedSymbol> symbols;
  for (const QString& tag : LoadOrder()) {
    qsizetype position = 0;
    while (true) {
      const qsizetype before = position;
      QString body = XmlReadElement(tag, position, text);
      // An unmoved position means that no further element of this tag was found. An empty element
      // does move it, so it is skipped below and the scan goes on.
      if (position == before) break;
      if (body.isEmpty()) continue;
      TStagedSymbol symbol;
      // Taken before ID and DIAGRAMID are cut off, so that progress counts the full content of the
      // element.
      symbol.length = body.size();
      symbol.symbol.tag = tag;
      QString rawID;
      if (TakeLeadingChild(body, u"ID", &rawID)) {
        bool ok = false;
        symbol.symbol.objectID = rawID.trimmed().toInt(&ok);
        if (!ok)
          throw EKORFormatError(
              Tr("Symbol element \"%1\": the object ID must be a whole number, not \"%2\".").arg(tag, rawID));
      }
      QString rawDiagramID;
      if (TakeLeadingChild(body, u"DIAGRAMID", &rawDiagramID)) {
        bool ok = false;
        symbol.diagramID = rawDiagramID.trimmed().toInt(&ok);
        // A failed toInt returns 0, which could pass for a real ID, so the value is set back to
        // -1. Unlike a bad object ID this is no error, since LoadControls with a given diagram
        // does not use the number.
        if (!ok) symbol.diagramID = -1;
      }
      symbol.symbol.body = XmlTrimText(body);
      if (const TKORSymbolBodyCheck& check = SymbolBodyCheck()) {
        try {
          check(tag, symbol.symbol.body);
        } catch (const EKORError& e) {
          // Wraps the error of the check with the tag and the object ID, so the message says which
          // symbol is at fault.
          throw EKORFormatError(Tr("Symbol element \"%1\" of the object with ID %2 cannot be read: %3")
                                    .arg(tag, QString::number(symbol.symbol.objectID), e.Message()));
        }
      }
      symbols.append(std::move(symbol));
    }
  }
  return symbols;
}

// Builds everything in a separate TStaged and leaves the list alone, so an exception from any step
// here just discards the staged data.
std::unique_ptr<TKORDiagrams::TStaged> TKORDiagrams::StageXML(const QString& text) const {
  auto staged = std::make_unique<TStaged>();
  staged->preferences.ReadXML(text);

  qsizetype position = 0;
  while (true) {
    const qsizetype before = position;
    const QString content = XmlReadElement(QStringLiteral("DIAGRAM"), position, text);
    if (position == before || XmlTrimText(content).isEmpty()) break;
    auto diagram = std::make_unique<TKORDiagram>();
    diagram->LoadFromXML(content);
    staged->diagrams.push_back(std::move(diagram));
  }

  staged->symbols = StageControls(text);

  // The block holds every symbol: it is looked at in place, never copied.
  position = 0;
  const QStringView block = XmlReadElementView(QStringLiteral("DIAGRAMS"), position, text);
  // The position moves off 0 only when a DIAGRAMS block was found; without one there are no
  // unknown elements to keep.
  if (position > 0) {
    // Symbols that stand in the block itself (as files converted from the
    // older layout hold them) are read as symbols: kept as elements too, every
    // save would write them a second time.
    static const QStringList known = [] {
      QStringList tags = {QStringLiteral("DisplayPreferences"), QStringLiteral("DIAGRAM"), QStringLiteral("CONTROLS")};
      for (const auto& group : SymbolGroups()) tags.append(group.second);
      return tags;
    }();
    // Unknown elements are kept word for word, each with a line break in front, and SaveToXML
    // writes them after the CONTROLS block, wherever they stood before.
    for (const TKORElementSpan& span : DirectChildElements(block))
      if (!known.contains(span.name)) staged->otherElements += QStringLiteral("\r\n") % block.mid(span.start, span.length);
    qsizetype controlsPosition = 0;
    const QStringView controls = XmlReadElementView(QStringLiteral("CONTROLS"), controlsPosition, block);
    QStringList groups;
    for (const auto& group : SymbolGroups()) groups.append(group.first);
    for (const TKORElementSpan& span : DirectChildElements(controls))
      if (!groups.contains(span.name)) staged->otherGroups += QStringLiteral("\r\n") % controls.mid(span.start, span.length);
  }
  return staged;
}

void TKORDiagrams::ApplyStaged(TStaged& staged) {
  // Has to come first: Clear also resets the preferences and the kept element text, which are
  // filled from the staged data right after.
  Clear();
  m_displayPreferences.Assign(staged.preferences);
  m_otherElements = staged.otherElements;
  m_otherGroups = staged.otherGroups;
  // Each diagram is made unique against those before it, as MakeUnique does,
  // on sets of the names and IDs taken so far: a project of many thousands of
  // diagrams is read in time linear in their number.
  QSet<QString> names;
  QSet<int> ids;
  // The last number tried for each folded name. For the names A, A, A1, A the results are A, A1,
  // A11, A2: the fourth continues from 1 instead of trying A1 again.
  QHash<QString, int> lastNumber;
  int maxID = 0;
  names.reserve(static_cast<qsizetype>(staged.diagrams.size()));
  ids.reserve(static_cast<qsizetype>(staged.diagrams.size()));
  for (std::unique_ptr<TKORDiagram>& diagram : staged.diagrams) {
    TKORDiagram* added = AppendDiagram(std::move(diagram));
    QString folded = FoldName(added->Name());
    if (names.contains(folded)) {
      // base1, base2, ...: numbers an earlier diagram of the same base took
      // stay taken, so the count goes on from there.
      const QString base = added->Name();
      // The reference stays valid while `folded` changes in the loop, because nothing is added to
      // `lastNumber` until the loop is done.
      int& number = lastNumber[folded];
      QString name;
      do {
        name = base + QString::number(++number);
        folded = FoldName(name);
      } while (names.contains(folded));
      added->SetName(name);
    }
    names.insert(folded);
    // The diagram's own ID is counted before the duplicate check, so a replacement lies above
    // every ID seen so far: 3, 5, 3 becomes 3, 5, 6. A later diagram stored with ID 6 would then
    // get 7.
    maxID = std::max(maxID, added->ID());
    if (ids.contains(added->ID())) {
      added->SetID(++maxID);
      m_idCounter = maxID;
    }
    ids.insert(added->ID());
  }
  // The last diagram is active and the one before it the previous, as when
  // each was made active in turn.
  if (m_diagrams.size() > 1) m_activeDiagram = m_diagrams[m_diagrams.size() - 2].get();
  if (!m_diagrams.empty()) SetActiveDiagram(m_diagrams.back().get());
  staged.diagrams.clear();
  // Comes after all IDs are settled, because without a given diagram the symbols find theirs by
  // ID.
  ApplyControls(staged.symbols, nullptr);
}

void TKORDiagrams::ApplyControls(QList<TStagedSymbol>& symbols, TKORDiagram* diagram) {
  // The diagrams by ID, the first of an ID as FindByID finds it.
  QHash<int, TKORDiagram*> byID;
  if (!diagram) {
    byID.reserve(Count());
    for (const auto& each : m_diagrams)
      if (!byID.contains(each->ID())) byID.insert(each->ID(), each.get());
  }
  for (TStagedSymbol& staged : symbols) {
    // Reported before the checks that skip a symbol, so the lengths add up to the same total
    // whether or not each symbol finds its object and diagram.
    if (m_onReadProgress) m_onReadProgress(*this, staged.length);
    if (staged.symbol.objectID == 0 || !m_dictionary) continue;
    TKORNamedObject* object = m_dictionary->FindByOldID(staged.symbol.objectID);
    if (!object) continue;
    TKORDiagram* target = diagram ? diagram : byID.value(staged.diagramID);
    if (!target) continue;
    // From here on the symbol carries the object's present ID; the ID from the text served only
    // for the lookup by old ID.
    staged.symbol.objectID = object->ID();
    target->AddSymbol(std::move(staged.symbol), object);
  }
  // The placed symbols were moved from, so the list is emptied rather than left with hollow
  // entries.
  symbols.clear();
}

// All symbols are staged before the first is placed, so an unreadable one leaves the diagrams as
// they were.
void TKORDiagrams::LoadControls(const QString& text, TKORDiagram* diagram) {
  QList<TStagedSymbol> symbols = StageControls(text);
  ApplyControls(symbols, diagram);
}

namespace {

// A connection is drawn anew only between two ends the diagram shows; one
// read from a file is kept as it was stored, also without an end.
bool ShowsBothEnds(const TKORNamedObject* object, const TKORDiagram* diagram) {
  // Objects that are not connections have no ends to check and pass at once.
  const TKORConnection* connection = const_cast<TKORNamedObject*>(object)->AsConnection();
  return !connection ||
         (diagram->HasObject(connection->ParentObjectID()) && diagram->HasObject(connection->ChildObjectID()));
}

}  // namespace

bool TKORDiagrams::CreateObjectControl(const TKORNamedObject* object, TKORDiagram* diagram, const QString& body) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
  if (!databaseObject || !diagram || !ShowsBothEnds(object, diagram)) return false;
  const QString tag = ObjectTypeControlCode(databaseObject->ObjectType());
  if (tag.isEmpty()) return false;
  return diagram->AddSymbol({tag, object->ID(), body, true}, const_cast<TKORNamedObject*>(object));
}

bool TKORDiagrams::CopyControlToMainDiagram(const TKORNamedObject* object, const TKORDiagram* from) {
  TKORDiagram* main = GetMainDiagram();
  if (!object || !main || main == from || !object->ShowOnMainDiagram()) return false;
  return CopyControl(object, from, main);
}

bool TKORDiagrams::CopyControl(const TKORNamedObject* object, const TKORDiagram* from, TKORDiagram* to) {
  if (!object || !from || !to || to == from || to->HasObject(object->ID()) || !ShowsBothEnds(object, to)) return false;
  // FindSymbol hands out a symbol of its own, which can be moved into the target while the one on
  // `from` stays.
  std::optional<TKORStoredSymbol> symbol = from->FindSymbol(object->ID());
  return symbol && to->AddSymbol(std::move(*symbol), const_cast<TKORNamedObject*>(object));
}

// The order of the list counts for connections: with A, B and their relationship on an empty
// target, all three are copied, but with the relationship first it is refused for lack of its ends
// and the result is 2.
int TKORDiagrams::CopyControlsToDiagram(const QList<TKORNamedObject*>& objects, const TKORDiagram* from,
                                        TKORDiagram* to) {
  int copied = 0;
  for (const TKORNamedObject* object : objects)
    if (CopyControl(object, from, to)) ++copied;
  return copied;
}

// Reaches only diagrams with a canvas; a symbol kept as text has nothing drawn that would have to
// follow.
void TKORDiagrams::ObjectChanged(TKORNamedObject* object) {
  for (const auto& diagram : m_diagrams)
    if (TKORDiagramCanvas* canvas = diagram->Canvas()) canvas->ObjectChanged(object);
}

void TKORDiagrams::ApplyDisplayPreferences() {
  for (const auto& diagram : m_diagrams)
    if (TKORDiagramCanvas* canvas = diagram->Canvas()) canvas->ApplyDisplayPreferences(m_displayPreferences);
}

void TKORDiagrams::DetachCanvases() {
  for (const auto& diagram : m_diagrams) diagram->DetachCanvas();
}

void TKORDiagrams::AttachCanvases() {
  for (const auto& diagram : m_diagrams) diagram->AttachCanvas();
}

// Works in three steps: fill the main diagram from the sub-diagrams, drop connectors without both
// ends from the sub-diagrams, then spread the remaining connections. The last step adds only where
// both ends are shown, so it does not bring back what the second removed.
void TKORDiagrams::SyncDiagrams() {
  if (!m_dictionary) return;
  // What a sub-diagram shows of entities, subcategories and connections the
  // main diagram shows too, copied from the first sub-diagram showing it; a
  // connection once its ends are there.
  if (TKORDiagram* main = GetMainDiagram()) {
    // The first round copies everything that is not a connection, the second the connections. In a
    // single round a connection met before its ends would be refused by CopyControl.
    for (bool connections : {false, true}) {
      for (TKORNamedObject* object : *m_dictionary) {
        if (!object->ShowOnMainDiagram() || (object->AsConnection() != nullptr) != connections ||
            main->HasObject(object->ID()))
          continue;
        // Goes on to the next sub-diagram when a copy fails, and stops at the first that succeeds.
        for (const auto& diagram : m_diagrams)
          if (diagram.get() != main && diagram->HasObject(object->ID()) &&
              CopyControlToMainDiagram(object, diagram.get()))
            break;
      }
    }
  }
  // A sub-diagram drops a connector whose ends it does not both show; the main
  // diagram keeps what it holds.
  for (const auto& diagram : m_diagrams) {
    if (diagram->IsMainDiagram()) continue;
    for (int objectID : diagram->SymbolObjectIDs()) {
      auto* connection = dynamic_cast<TKORConnection*>(m_dictionary->FindByID(objectID));
      if (connection && (!diagram->HasObject(connection->ParentObjectID()) ||
                         !diagram->HasObject(connection->ChildObjectID())))
        diagram->RemoveSymbolsOf(objectID);
    }
  }
  QList<TKORRelationshipBase*> connections;
  m_dictionary->GetRelationships(connections);
  for (TKORRelationshipBase* connection : connections) CopyConnectionToDiagrams(connection);
}

int TKORDiagrams::CopyConnectionToDiagrams(const TKORNamedObject* object) {
  const TKORConnection* connection = object ? const_cast<TKORNamedObject*>(object)->AsConnection() : nullptr;
  if (!connection) return 0;
  const int id = object->ID();
  std::optional<TKORStoredSymbol> symbol;
  if (TKORDiagram* main = GetMainDiagram()) symbol = main->FindSymbol(id);
  // Without a symbol on the main diagram, the first diagram in list order that has one serves as
  // the pattern; when none has, there is nothing to copy and the result is 0.
  for (auto it = m_diagrams.begin(); !symbol && it != m_diagrams.end(); ++it) symbol = (*it)->FindSymbol(id);
  if (!symbol) return 0;
  int made = 0;
  // The symbol is passed as a copy and not moved, since several diagrams may need it. The diagram
  // it came from already has the object and is passed over.
  for (const auto& diagram : m_diagrams)
    if (!diagram->HasObject(id) && diagram->HasObject(connection->ParentObjectID()) &&
        diagram->HasObject(connection->ChildObjectID()) &&
        diagram->AddSymbol(*symbol, const_cast<TKORNamedObject*>(object)))
      ++made;
  return made;
}

void TKORDiagrams::LoadFromXML(const QString& text, const std::function<void()>& readModel) {
  std::unique_ptr<TStaged> staged = StageXML(text);
  // Runs between the halves: the text is already known to be readable, and the objects must exist
  // before ApplyStaged can match symbols to them. An exception here drops the staged data and
  // leaves the list untouched.
  if (readModel) readModel();
  ApplyStaged(*staged);
}
