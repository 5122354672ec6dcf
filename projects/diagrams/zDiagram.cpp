/*
 * Keeps a diagram's settings and symbols and turns both into and out of project-file text. Symbols
 * live in one of two places: in a list of stored elements, or on a canvas made by a registered
 * factory. The symbol methods ask the canvas first and fall back to the list, so callers need not
 * know which holds them. AttachCanvas and DetachCanvas move the symbols between the two, both
 * through AddSymbol. Loading parses and checks the numbers before it changes the diagram, then
 * lets the owning list settle clashes of name and ID.
 */
#include "zDiagram.h"

#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zExceptions.h"
#include "zChildElements.h"
#include "zStrings.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QSet>

#include <utility>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Diagram", text); }

// Has to hold every tag SaveToXML writes itself. A tag missing here would be kept as unknown on
// loading and then written a second time on saving.
const QSet<QString>& KnownElements() {
  static const QSet<QString> names = {
      QStringLiteral("ID"),           QStringLiteral("NAME"),         QStringLiteral("DESC"),
      QStringLiteral("TODO"),         QStringLiteral("ISMAINDIAGRAM"), QStringLiteral("BGCOLOR"),
      QStringLiteral("DISPLAYLEVEL"), QStringLiteral("VISIBLEATTR"),   QStringLiteral("CAPTIONSTYLE"),
      QStringLiteral("SHOWPKINDICATOR"), QStringLiteral("SHOWFKINDICATOR"), QStringLiteral("SHOWNOTNULLINDICATOR"),
      QStringLiteral("NOTATION"),     QStringLiteral("W"),             QStringLiteral("H")};
  return names;
}

// The element's value as an integer; the default when it is missing. A value
// that is not an integer is damage, named with the diagram.
int ReadNumber(const QString& content, const QString& tag, int defaultValue, const QString& diagramName) {
  qsizetype position = 0;
  const QString raw = XmlReadElement(tag, position, content, QString());
  // The position still at 0 means the element was not found. An element that is there but empty
  // goes on to the conversion and throws, since empty text is no integer.
  if (position == 0) return defaultValue;
  bool ok = false;
  const int value = raw.trimmed().toInt(&ok);
  // The text is unescaped only for the message. The three arguments go into one arg call, so a
  // diagram name that itself contains "%2" is not filled in again.
  if (!ok)
    throw EKORFormatError(Tr("Diagram \"%1\": element \"%2\" must be a whole number, not \"%3\".")
                              .arg(diagramName, tag, XmlUnescape(raw)));
  return value;
}

QString ReadText(const QString& content, const QString& tag, const QString& defaultValue = QString()) {
  qsizetype position = 0;
  return XmlReadValue(tag, position, content, defaultValue);
}

}  // namespace

TKORDiagramCanvas::~TKORDiagramCanvas() = default;

namespace {

// A local static is made at first use, so a factory can be registered even while other static
// objects are still being set up. It is empty until then, which AttachCanvas tests for.
TKORDiagramCanvasFactory& CanvasFactory() {
  static TKORDiagramCanvasFactory factory;
  return factory;
}

}  // namespace

void SetDiagramCanvasFactory(TKORDiagramCanvasFactory factory) { CanvasFactory() = std::move(factory); }
const TKORDiagramCanvasFactory& DiagramCanvasFactory() { return CanvasFactory(); }

namespace {

// Empty until a check is set; calling an empty std::function throws, so test it before use.
TKORSymbolBodyCheck& BodyCheck() {
  static TKORSymbolBodyCheck check;
  return check;
}

}  // namespace

void SetSymbolBodyCheck(TKORSymbolBodyCheck check) { BodyCheck() = std::move(check); }
const TKORSymbolBodyCheck& SymbolBodyCheck() { return BodyCheck(); }

// reset() clears the pointer before it deletes the canvas, so a call back into the diagram during
// the teardown finds no canvas, with all other members still alive.
TKORDiagram::~TKORDiagram() { m_canvas.reset(); }

// The canvas hears of the change before the listener does, and an equal name triggers neither.
void TKORDiagram::SetName(const QString& value) {
  if (value == m_name) return;
  m_name = value;
  SettingsChanged();
  if (m_onNameChanged) m_onNameChanged(this);
}

void TKORDiagram::SettingsChanged() {
  if (m_canvas) m_canvas->DiagramChanged();
}

// Gives -1 when the object has no symbol. Up to kScannedSymbols entries the hash is empty, so the
// list itself must be scanned; beyond that the hash has to match the list exactly.
qsizetype TKORDiagram::SymbolIndexOf(int objectID) const {
  if (m_symbols.size() <= kScannedSymbols) {
    for (qsizetype i = 0; i < m_symbols.size(); ++i)
      if (m_symbols[i].objectID == objectID) return i;
    return -1;
  }
  return m_symbolIndex.value(objectID, -1);
}

bool TKORDiagram::HasObject(int objectID) const {
  return m_canvas ? m_canvas->HasObject(objectID) : SymbolIndexOf(objectID) >= 0;
}

bool TKORDiagram::AddSymbol(TKORStoredSymbol symbol, TKORNamedObject* object) {
  if (m_canvas) {
    if (!object && m_ownerList && m_ownerList->DataDictionary())
      object = m_ownerList->DataDictionary()->FindByID(symbol.objectID);
    // With no object given and none found in the dictionary, the symbol is refused without asking
    // the canvas.
    return object && m_canvas->AddSymbol(symbol, object);
  }
  // One symbol per object is what lets the hash map an ID to a single index and lets removal stop
  // after one entry.
  if (HasObject(symbol.objectID)) return false;
  m_symbols.append(std::move(symbol));
  // The 17th symbol crosses the limit of 16, so all 17 are entered at once; from the 18th on only
  // the new one is added.
  if (m_symbols.size() == kScannedSymbols + 1) {
    for (qsizetype i = 0; i < m_symbols.size(); ++i) m_symbolIndex.insert(m_symbols[i].objectID, i);
  } else if (m_symbols.size() > kScannedSymbols) {
    m_symbolIndex.insert(m_symbols.last().objectID, m_symbols.size() - 1);
  }
  return true;
}

std::optional<TKORStoredSymbol> TKORDiagram::FindSymbol(int objectID) const {
  if (m_canvas) return m_canvas->FindSymbol(objectID);
  const qsizetype index = SymbolIndexOf(objectID);
  if (index < 0) return std::nullopt;
  return m_symbols[index];
}

int TKORDiagram::RemoveSymbolsOf(int objectID) {
  if (m_canvas) return m_canvas->RemoveSymbolsOf(objectID);
  const qsizetype index = SymbolIndexOf(objectID);
  if (index < 0) return 0;
  m_symbols.removeAt(index);
  // Back at 16 or fewer the hash is emptied, and AddSymbol fills it afresh at the next crossing.
  if (m_symbols.size() <= kScannedSymbols) {
    m_symbolIndex.clear();
  } else {
    m_symbolIndex.remove(objectID);
    // Every symbol behind the gap has moved down by one. Removing index 3 of 18 leaves 17, and
    // entries 3 to 16 are rewritten.
    for (qsizetype i = index; i < m_symbols.size(); ++i) m_symbolIndex[m_symbols[i].objectID] = i;
  }
  return 1;
}

QList<int> TKORDiagram::SymbolObjectIDs() const {
  if (m_canvas) return m_canvas->ObjectIDs();
  QList<int> ids;
  ids.reserve(m_symbols.size());
  for (const TKORStoredSymbol& symbol : m_symbols) ids.append(symbol.objectID);
  return ids;
}

void TKORDiagram::AppendSymbolElements(QString& out, const QString& tag, const std::function<void()>& between) const {
  if (m_canvas) {
    m_canvas->AppendSymbolElements(out, tag, between);
    return;
  }
  for (const TKORStoredSymbol& symbol : m_symbols) {
    if (symbol.tag != tag) continue;
    // Written with the diagram's present ID, so symbols follow when the ID has been changed.
    SymbolElement(out, symbol, m_id);
    if (between) between();
  }
}

// The symbols are copied out while the canvas still exists. It must be gone before AddSymbol runs,
// or they would go back onto it instead of into the list.
void TKORDiagram::DetachCanvas() {
  if (!m_canvas) return;
  QList<TKORStoredSymbol> symbols;
  for (int objectID : m_canvas->ObjectIDs())
    if (std::optional<TKORStoredSymbol> symbol = m_canvas->FindSymbol(objectID)) symbols.append(std::move(*symbol));
  m_canvas.reset();
  m_symbols.clear();
  m_symbolIndex.clear();
  for (TKORStoredSymbol& symbol : symbols) AddSymbol(std::move(symbol));
}

void TKORDiagram::AttachCanvas() {
  if (m_canvas || !DiagramCanvasFactory() || !m_ownerList) return;
  m_canvas = DiagramCanvasFactory()(*this);
  // When the factory yields nothing, the symbols stay in the list untouched.
  if (!m_canvas) return;
  // The list is emptied first because AddSymbol now leads to the canvas. No object is passed, so
  // each is looked up by ID in the owner list's dictionary.
  QList<TKORStoredSymbol> symbols = std::move(m_symbols);
  m_symbols.clear();
  m_symbolIndex.clear();
  for (TKORStoredSymbol& symbol : symbols) AddSymbol(std::move(symbol));
}

QString TKORDiagram::SaveToXML() const {
  QString text;
  SaveToXML(text);
  return text;
}

void TKORDiagram::SaveToXML(QString& out) const {
  XmlAppendBlockOpen(out, u"DIAGRAM");
  XmlAppendElement(out, u"ID", m_id);
  XmlAppendElement(out, u"NAME", m_name);
  XmlAppendElement(out, u"DESC", m_description);
  XmlAppendElement(out, u"TODO", m_toDo);
  XmlAppendElement(out, u"ISMAINDIAGRAM", BoolToOneZero(m_isMainDiagram));
  XmlAppendElement(out, u"BGCOLOR", m_backgroundColor);
  XmlAppendElement(out, u"DISPLAYLEVEL", m_displayLevel);
  XmlAppendElement(out, u"VISIBLEATTR", m_visibleAttributeInfo);
  XmlAppendElement(out, u"CAPTIONSTYLE", m_captionStyle);
  XmlAppendElement(out, u"SHOWPKINDICATOR", BoolToOneZero(m_showPKIndicator));
  XmlAppendElement(out, u"SHOWFKINDICATOR", BoolToOneZero(m_showFKIndicator));
  XmlAppendElement(out, u"SHOWNOTNULLINDICATOR", BoolToOneZero(m_showNotNullIndicator));
  XmlAppendElement(out, u"NOTATION", m_notation);
  // The canvas has grown where symbols were placed beyond the size: stored
  // smaller, they would be pushed back onto the edge on the next read.
  const QSize size = m_canvas ? m_canvas->DiagramSize() : QSize(m_width, m_height);
  XmlAppendElement(out, u"W", size.width());
  XmlAppendElement(out, u"H", size.height());
  // Each kept element carries its own leading line break from LoadFromXML, so the text is appended
  // as it stands.
  out += m_unknownElements;
  XmlAppendBlockClose(out, u"DIAGRAM");
}

void TKORDiagram::LoadFromXML(const QString& content) {
  // Read first because the error messages below name the diagram.
  QString name = ReadText(content, QStringLiteral("NAME"));
  // Everything is read before anything is stored: a damaged element leaves
  // the diagram as it was.
  qsizetype position = 0;
  const QString rawID = XmlReadElement(QStringLiteral("ID"), position, content, QString());
  bool idOk = false;
  int id = rawID.trimmed().toInt(&idOk);
  // A missing ID also ends up as 1, since empty text does not convert.
  if (!idOk) id = 1;
  const int background = ReadNumber(content, QStringLiteral("BGCOLOR"), kDefaultBackground, name);
  const int displayLevel = ReadNumber(content, QStringLiteral("DISPLAYLEVEL"), 0, name);
  const int visibleAttr = ReadNumber(content, QStringLiteral("VISIBLEATTR"), 0, name);
  const int captionStyle = ReadNumber(content, QStringLiteral("CAPTIONSTYLE"), 0, name);
  const int notation = ReadNumber(content, QStringLiteral("NOTATION"), 0, name);
  const int width = ReadNumber(content, QStringLiteral("W"), kDefaultWidth, name);
  const int height = ReadNumber(content, QStringLiteral("H"), kDefaultHeight, name);
  // Beyond that no canvas can draw the diagram (its pixels overflow at the
  // larger zooms): refused rather than drawn wrong.
  for (const auto& [tag, value] : {std::pair{"W", width}, std::pair{"H", height}})
    if (value < 1 || value > kMaxSize)
      throw EKORFormatError(Tr("Diagram \"%1\": element \"%2\" is %3; a diagram is 1 to %4 units wide and high.")
                                .arg(name, QLatin1String(tag), QString::number(value), QString::number(kMaxSize)));

  QString unknown;
  for (const TKORElementSpan& span : DirectChildElements(content))
    if (!KnownElements().contains(span.name)) unknown += QStringLiteral("\r\n") % content.mid(span.start, span.length);

  SetName(name);
  m_id = id;
  // Name and ID must both be stored by now, as the list compares them with those of its other
  // diagrams and may replace either.
  if (m_ownerList) m_ownerList->MakeUnique(this);
  m_description = ReadText(content, QStringLiteral("DESC"));
  m_toDo = ReadText(content, QStringLiteral("TODO"));
  m_isMainDiagram = OneZeroToBool(ReadText(content, QStringLiteral("ISMAINDIAGRAM"), QStringLiteral("0")).trimmed());
  m_backgroundColor = background;
  m_displayLevel = displayLevel;
  m_visibleAttributeInfo = visibleAttr;
  m_captionStyle = captionStyle;
  // The three indicators count as shown when their element is missing, unlike the main-diagram
  // flag, which is then off.
  m_showPKIndicator = OneZeroToBool(ReadText(content, QStringLiteral("SHOWPKINDICATOR"), QStringLiteral("1")).trimmed());
  m_showFKIndicator = OneZeroToBool(ReadText(content, QStringLiteral("SHOWFKINDICATOR"), QStringLiteral("1")).trimmed());
  m_showNotNullIndicator =
      OneZeroToBool(ReadText(content, QStringLiteral("SHOWNOTNULLINDICATOR"), QStringLiteral("1")).trimmed());
  m_notation = notation;
  m_width = width;
  m_height = height;
  m_unknownElements = unknown;
}
