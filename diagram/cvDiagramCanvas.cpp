/*
 * Keeps the symbols drawn for one diagram in step with the model, turning stored bodies into
 * controls and connectors on a panel and writing them back as XML. AddSymbol is the way in: it
 * creates a symbol by its tag, ties it to its model object, applies preferences and diagram
 * settings, and reads the body last. Symbols are found again through their object's control list,
 * filtered by this panel. Elements a symbol does not write itself are kept as text under the
 * object's ID and go out with it. Controls must be added before the connectors that join them.
 */
#include "cvDiagramCanvas.h"

#include "cvConnectors.h"
#include "cvEntity.h"
#include "cvSymbols.h"
#include "zConnection.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zExceptions.h"
#include "zOptions.h"
#include "zPrinter.h"
#include "zProjectSettings.h"
#include "zChildElements.h"
#include "zXml.h"

#include <QSet>

#include <algorithm>

// PlaceNewSymbol limits positions to kMaxExtent, so in a diagram allowed to be larger a symbol
// beyond that limit would be pulled back.
static_assert(TKORDiagram::kMaxSize == TCVControl::kMaxExtent, "a diagram holds what its canvas can draw");

namespace {

// Symbols with these tags stand in the panel's connector list, all others in its control list.
// Creation, saving, defaults and the body check branch on this, so a new connector kind has to be
// added here too.
bool IsConnectorTag(const QString& tag) {
  return tag == QLatin1String("RELC") || tag == QLatin1String("SUBCATEGORYCONNECTOR");
}

// The direct child elements a symbol of the kind writes, learnt from the
// first one written: any other element of a read body is kept as read.
QSet<QString> WrittenElements(const TCVObject* symbol) {
  // One cache for all canvases, kept until the program ends. It relies on a kind writing the same
  // element names whatever the state of the symbol, because the first symbol of a tag settles the
  // set for all later ones.
  static QHash<QString, QSet<QString>> byTag;
  auto it = byTag.find(symbol->XMLTag());
  if (it == byTag.end()) {
    QSet<QString> names;
    const QString body = symbol->SaveToXML();
    for (const TKORElementSpan& span : DirectChildElements(body)) names.insert(span.name);
    it = byTag.insert(symbol->XMLTag(), names);
  }
  return *it;
}

// Text that is not a whole number, empty text included, gives defaultValue: " 12 " reads as 12,
// while "12px" gives the default.
int PreferenceInt(const TKORDisplayPreferences& preferences, const char* name, int defaultValue) {
  bool ok = false;
  const int value = preferences.GetValue(QString::fromLatin1(name)).trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}

void PreferenceFont(const TKORDisplayPreferences& preferences, const char* name, TStoredFont& font) {
  TextToFont(preferences.GetValue(QString::fromLatin1(name)), font);
}

}  // namespace

// The key indicators of the preferences: how they are drawn and their texts.
struct TIndicatorPreferences {
  // Reads and converts the texts once, so that ApplyTo can run over many entities without another
  // lookup. Only "1" turns the indicator line on, and a style or position that is no number
  // becomes 0.
  explicit TIndicatorPreferences(const TKORDisplayPreferences& preferences)
      : line(preferences.GetValue(QStringLiteral("UseIndicatorLine")).trimmed() == QLatin1String("1")),
        style(PreferenceInt(preferences, "IndicatorBitmaps", 0)),
        position(PreferenceInt(preferences, "IndicatorPosition", 0)),
        pk(preferences.GetValue(QStringLiteral("PKIndicator"))),
        fk(preferences.GetValue(QStringLiteral("FKIndicator"))),
        pf(preferences.GetValue(QStringLiteral("PFIndicator"))),
        notNull(preferences.GetValue(QStringLiteral("NotNullIndicator"))) {}
  void ApplyTo(TCVEntityControl& entity) const {
    entity.SetIndicatorLine(line);
    entity.SetIndicatorStyle(style);
    entity.SetIndicatorPosition(position);
    entity.SetPKText(pk);
    entity.SetFKText(fk);
    entity.SetPFText(pf);
    entity.SetNotNullText(notNull);
  }

  bool line;
  int style;
  int position;
  QString pk, fk, pf, notNull;
};

TCVDiagramCanvas::TCVDiagramCanvas(TKORDiagram& diagram) : m_diagram(diagram) {
  if (TKORDiagrams* list = diagram.OwnerList()) m_panel.SetDisplayPreferences(&list->DisplayPreferences());
  ApplyProgramOptions();
  // The page dividers show the pages of the printer the program prints on.
  ApplyPrinterPage(m_panel, ProgramPrinterPage());
  // The panel holds no symbols yet, so this sets only the panel's own values and remembers the
  // symbol settings that later calls compare with.
  DiagramChanged();
}

// Covers the options of the panel itself. autoSizeEntities and displayShadows are not passed on
// here, they are read while a symbol is being added.
void TCVDiagramCanvas::ApplyProgramOptions() {
  const TKOROptions& options = Options();
  m_panel.SetShowGrid(options.displayGrid);
  m_panel.SetShowPageDividers(options.displayPageDividers);
  m_panel.SetGridSize(options.gridSize);
  m_panel.SetGridColor(options.gridPointColor);
  m_panel.SetSnapToGrid(options.snapToGrid);
}

TCVDiagramCanvas::~TCVDiagramCanvas() { m_panel.Release(); }

// Null for a diagram without an owner list. Lookups by ID then find no symbol, and removal by ID
// returns 0.
TKORDataDictionary* TCVDiagramCanvas::Dictionary() const {
  return m_diagram.OwnerList() ? m_diagram.OwnerList()->DataDictionary() : nullptr;
}

// An object can be drawn on several diagrams and its list holds the controls of them all, so the
// panel decides which one is meant. Null is accepted, which lets callers pass on the result of a
// failed search.
TCVObject* TCVDiagramCanvas::SymbolOf(const TKORNamedObject* object) const {
  if (object == nullptr) return nullptr;
  for (TKORObjectControl* control : object->Controls()) {
    auto* symbol = dynamic_cast<TCVObject*>(control);
    if (symbol != nullptr && symbol->Diagram() == &m_panel) return symbol;
  }
  return nullptr;
}

TCVObject* TCVDiagramCanvas::SymbolOf(int objectID) const {
  TKORDataDictionary* dictionary = Dictionary();
  return dictionary ? SymbolOf(dictionary->FindByID(objectID)) : nullptr;
}

// Returns null for an unknown tag and for a connector tag whose object is no connection. A
// connector looks up its two ends at this moment, so entities added later are not joined to it
// here.
TCVObject* TCVDiagramCanvas::CreateSymbol(const QString& tag, TKORNamedObject* object) {
  if (tag == QLatin1String("ENTC")) return m_panel.CreateObject<TCVEntityControl>();
  if (tag == QLatin1String("TEXTC")) return m_panel.CreateObject<TCVTextAreaControl>();
  if (tag == QLatin1String("SUBCATC")) return m_panel.CreateObject<TCVSubCategoryControl>();
  if (tag == QLatin1String("GROUPBOXC")) return m_panel.CreateObject<TCVGroupBoxControl>();
  if (tag == QLatin1String("STAMPC")) return m_panel.CreateObject<TCVStampControl>();
  if (!IsConnectorTag(tag)) return nullptr;
  TKORConnection* connection = object->AsConnection();
  if (connection == nullptr) return nullptr;
  TCVObject* parent = SymbolOf(connection->ParentObjectID());
  TCVObject* child = SymbolOf(connection->ChildObjectID());
  // An end this diagram does not show stays unset: the connector keeps its
  // stored route, unrouted, and is written back as it was read.
  TCVConnector* connector = tag == QLatin1String("RELC")
                                ? static_cast<TCVConnector*>(m_panel.CreateObject<TCVRelationshipConnector>())
                                : m_panel.CreateObject<TCVSubCategoryConnector>();
  connector->SetEnds(parent ? parent->AsControl() : nullptr, child ? child->AsControl() : nullptr);
  return connector;
}

// Returns false, with nothing added, when the object is null, already has a symbol on this panel,
// or no symbol can be made for the tag. Defaults and settings are applied before the body, so that
// what the body holds is read over them and what it lacks keeps the default.
bool TCVDiagramCanvas::AddSymbol(const TKORStoredSymbol& symbol, TKORNamedObject* object) {
  if (object == nullptr || SymbolOf(object) != nullptr) return false;
  TCVObject* created = CreateSymbol(symbol.tag, object);
  if (created == nullptr) return false;
  // Must come before ApplyDefaults, which chooses the preference names by this tag.
  created->SetXMLTag(symbol.tag);
  created->SetModelObject(object);
  if (m_diagram.IsMainDiagram()) {
    // An object's main-diagram symbol leads its list, however the diagrams
    // are ordered and whichever was drawn on first.
    TKORControlList& controls = object->Controls();
    // SetModelObject must have entered the symbol in this list already. The move keeps the order
    // of the others: a, b, created becomes created, a, b.
    controls.move(controls.lastIndexOf(created), 0);
  }
  ApplyDefaults(created);
  ApplyDiagramSettings(created);
  try {
    // Declared inside the try block so that the guard has ended before the handler deletes the
    // symbol it refers to. On success the single Changed at the end does the work held back here.
    TCVUpdatesOff off(created);
    if (symbol.isNew)
      PlaceNewSymbol(created, symbol.body);
    else
      created->LoadFromXML(symbol.body);
  } catch (const EKORError&) {
    // A body that cannot be read makes no symbol, and the reader hears of it:
    // a symbol dropped quietly would be gone from the file at the next save.
    created->Delete();
    throw;
  }
  // Compares the names in the read body with those the symbol writes. If a body holds W, H and an
  // unknown FOO, the first two are written by the symbol and only the text of FOO is kept, copied
  // unaltered.
  const QSet<QString> written = WrittenElements(created);
  QString others;
  for (const TKORElementSpan& span : DirectChildElements(symbol.body))
    if (!written.contains(span.name)) others += QStringLiteral("\r\n") % symbol.body.mid(span.start, span.length);
  if (others.isEmpty())
    m_otherElements.remove(object->ID());
  else
    m_otherElements.insert(object->ID(), others);
  // Measures an entity, gives a connector its texts and end symbols (a
  // stored route keeps its bends).
  created->Changed();
  return true;
}

// The kept elements go inside the symbol's block, after its own. An object with none adds an empty
// string.
void TCVDiagramCanvas::AppendElement(QString& out, const TCVObject* symbol) const {
  XmlAppendBlockOpen(out, symbol->XMLTag());
  out += symbol->SaveToXML();
  out += m_otherElements.value(symbol->GetObjectID());
  XmlAppendBlockClose(out, symbol->XMLTag());
}

// Gives the symbol in the form AddSymbol takes, kept elements included, so that it can be removed
// and added again. The object ID travels in its own field, so the body comes without it. An object
// not drawn here gives nullopt.
std::optional<TKORStoredSymbol> TCVDiagramCanvas::FindSymbol(int objectID) const {
  const TCVObject* symbol = SymbolOf(objectID);
  if (symbol == nullptr) return std::nullopt;
  QString body = symbol->SaveToXML() + m_otherElements.value(objectID);
  TakeDirectChild(body, QStringLiteral("ID"));
  TakeDirectChild(body, QStringLiteral("DIAGRAMID"));
  return TKORStoredSymbol{symbol->XMLTag(), objectID, XmlTrimText(body)};
}

int TCVDiagramCanvas::RemoveSymbolsOf(int objectID) {
  TKORDataDictionary* dictionary = Dictionary();
  return dictionary ? RemoveSymbolsOf(dictionary->FindByID(objectID)) : 0;
}

// Returns how many symbols disappear: the object's own and, for a control, each distinct connector
// attached to it. An entity with two connectors gives 1 + 2 = 3. The count is taken before Delete,
// as the symbol must not be used afterwards.
int TCVDiagramCanvas::RemoveSymbolsOf(TKORNamedObject* object) {
  TCVObject* symbol = SymbolOf(object);
  if (symbol == nullptr) return 0;
  int removed = 1;
  if (TCVControl* control = symbol->AsControl()) {
    // A self-reference is attached once and goes once.
    QList<TCVConnectorBase*> connectors = control->AttachedConnectors();
    // The order by address has no meaning of its own. It only brings equal pointers together,
    // which std::unique needs to drop repeats.
    std::sort(connectors.begin(), connectors.end());
    removed += static_cast<int>(std::unique(connectors.begin(), connectors.end()) - connectors.begin());
  }
  m_otherElements.remove(object->ID());
  symbol->Delete();
  return removed;
}

QList<int> TCVDiagramCanvas::ObjectIDs() const {
  // Controls first: a connector is made only once its ends are there.
  QList<int> ids;
  ids.reserve(m_panel.Controls().size() + m_panel.Connectors().size());
  for (const TCVControl* control : m_panel.Controls())
    if (control->ModelObject() != nullptr) ids.append(control->GetObjectID());
  for (const TCVConnectorBase* connector : m_panel.Connectors())
    if (connector->ModelObject() != nullptr) ids.append(connector->GetObjectID());
  return ids;
}

// Writes the symbols of one tag in panel order, so the order of the kinds is set by the caller's
// sequence of calls. Symbols without a model object are skipped. When given, between is called
// after each element written, the last one included.
void TCVDiagramCanvas::AppendSymbolElements(QString& out, const QString& tag,
                                            const std::function<void()>& between) const {
  // The bodies carry a DIAGRAMID, so the panel takes the diagram's current ID before any of them
  // is written.
  m_panel.SetDiagramID(m_diagram.ID());
  auto append = [&](const TCVObject* symbol) {
    if (symbol->ModelObject() == nullptr || symbol->XMLTag() != tag) return;
    AppendElement(out, symbol);
    if (between) between();
  };
  if (IsConnectorTag(tag)) {
    for (const TCVConnectorBase* connector : m_panel.Connectors()) append(connector);
    return;
  }
  for (const TCVControl* control : m_panel.Controls()) append(control);
}

void TCVDiagramCanvas::ObjectChanged(TKORNamedObject* object) {
  // A change inside an entity (an attribute, a key) shows on the entity's symbol.
  TKORNamedObject* shown = object;
  TCVObject* symbol = SymbolOf(shown);
  // Climbs from owner to owner until one has a symbol here. At the top, or at an owner that is no
  // named object, shown becomes null and the loop ends without a symbol.
  while (symbol == nullptr && shown != nullptr) {
    const TKOROwner* owner = shown->Owner();
    shown = owner ? const_cast<TKORNamedObject*>(owner->AsNamedObject()) : nullptr;
    symbol = SymbolOf(shown);
  }
  if (symbol == nullptr) return;
  if (TKORConnection* connection = shown->AsConnection()) {
    // Its ends show its keys (the foreign-key marks).
    for (int end : {connection->ParentObjectID(), connection->ChildObjectID()})
      if (TCVObject* endSymbol = SymbolOf(end)) endSymbol->Changed();
  }
  symbol->Changed();
  symbol->Invalidate();
}

void TCVDiagramCanvas::ApplyDisplayPreferences(const TKORDisplayPreferences& preferences) {
  // Entities take the fonts and indicators, relationships the caption font.
  // Text areas, group boxes and stamps keep the fonts the user gave them: the
  // preferences are only the defaults of new ones. Each font is read once for
  // all the symbols that take it.
  const TEntityPreferences entities(preferences);
  TStoredFont captionFont;
  PreferenceFont(preferences, "CaptionFont", captionFont);
  for (TCVControl* control : m_panel.Controls()) {
    auto* entity = dynamic_cast<TCVEntityControl*>(control);
    if (entity == nullptr) continue;
    // The guard ends with each pass of the loop, so updates are on again by the time ChangedAll
    // runs.
    TCVUpdatesOff off(entity);
    entities.ApplyTo(*entity);
  }
  for (TCVConnectorBase* connector : m_panel.Connectors()) {
    if (dynamic_cast<TCVRelationshipConnector*>(connector) == nullptr) continue;
    TCVUpdatesOff off(connector);
    connector->SetFont(captionFont);
  }
  // Repaint held back until every symbol took the preferences.
  ChangedAll();
  m_panel.InvalidateAll();
}

// Takes only L and T from the body of a new symbol; the size stays as created. A connector has no
// position of its own and is left alone. A value that is no strict integer throws, and AddSymbol
// then deletes the symbol.
void TCVDiagramCanvas::PlaceNewSymbol(TCVObject* symbol, const QString& body) const {
  TCVControl* control = symbol->AsControl();
  if (control == nullptr) return;
  const auto read = [&body](const char* name, int current) {
    qsizetype position = 0;
    const QString text = XmlReadValue(QLatin1String(name), position, body);
    // A position still at 0 means the element was not found, and the control keeps its current
    // value. An element that is present but empty goes to the strict conversion instead.
    return position == 0 ? current : StrToIntStrict(text.trimmed());
  };
  // Out-of-range positions are moved to the nearest limit: -20 becomes 0 and 1500000 becomes
  // 1000000.
  const int left = std::clamp(read("L", control->Left()), 0, TCVControl::kMaxExtent);
  const int top = std::clamp(read("T", control->Top()), 0, TCVControl::kMaxExtent);
  control->SetBounds(left, top, control->Width(), control->Height());
  // Applies to new entities only, since one read from a file takes its AS value from the body. A
  // change also sets both resize permissions to the opposite.
  if (auto* entity = dynamic_cast<TCVEntityControl*>(control)) entity->SetAutoSize(Options().autoSizeEntities);
}


void TCVDiagramCanvas::ChangedAll() {
  // A connector re-routes once, after every control has its new size, not
  // once for each end that changed on the way.
  for (TCVConnectorBase* connector : m_panel.Connectors()) connector->SetUpdatesOn(false);
  try {
    for (TCVControl* control : m_panel.Controls()) control->Changed();
  } catch (...) {
    // Switches updates on again before the error travels on. Otherwise the connectors would stay
    // switched off after a failed pass and miss later changes.
    for (TCVConnectorBase* connector : m_panel.Connectors()) connector->SetUpdatesOn(true);
    throw;
  }
  for (TCVConnectorBase* connector : m_panel.Connectors()) {
    connector->SetUpdatesOn(true);
    connector->Changed();
  }
}

// First chooses the preference names for the symbol's kind, then applies them in one path common
// to all kinds. A null name means the kind has no such preference and the symbol keeps its own
// value. Without preferences nothing is altered.
void TCVDiagramCanvas::ApplyDefaults(TCVObject* symbol) const {
  const TKORDisplayPreferences* preferences = m_panel.DisplayPreferences();
  if (preferences == nullptr) return;
  struct TKindDefaults {
    const char* color;
    const char* lineColor;
    const char* lineWidth;
    const char* lineStyle;
    const char* transparent;
    const char* font;
  };
  // Starts with every name null, so a tag that matches no branch takes no colour, line or font
  // from the preferences.
  TKindDefaults kind{};
  const QString& tag = symbol->XMLTag();
  if (tag == QLatin1String("ENTC"))
    kind = {"DefEntColor", "DefEntLineColor", nullptr, nullptr, nullptr, nullptr};
  else if (tag == QLatin1String("TEXTC"))
    kind = {"DefTextAreaColor", "DefTextAreaLineColor", "DefTextAreaLineWidth", "DefTextAreaLineStyle",
            "DefTextAreaTransParent", "TextAreaFont"};
  else if (tag == QLatin1String("STAMPC"))
    kind = {"DefStampColor", "DefStampLineColor", "DefStampLineWidth", "DefStampLineStyle", "DefStampTransparent",
            "StampFont"};
  else if (tag == QLatin1String("GROUPBOXC"))
    kind = {"DefGroupBoxColor", "DefGroupBoxLineColor", "DefGroupBoxLineWidth", "DefGroupBoxLineStyle",
            "DefGroupBoxTransparent", "GroupBoxFont"};
  else if (tag == QLatin1String("SUBCATC"))
    kind = {nullptr, "DefSubCatLineColor", nullptr, nullptr, nullptr, nullptr};
  else if (IsConnectorTag(tag))
    kind = {nullptr, "DefConLineColor", nullptr, nullptr, nullptr, "CaptionFont"};
  TCVUpdatesOff off(symbol);
  TStoredPen pen = symbol->Pen();
  if (kind.lineColor) pen.color = PreferenceInt(*preferences, kind.lineColor, pen.color);
  if (kind.lineWidth) pen.width = PreferenceInt(*preferences, kind.lineWidth, pen.width);
  if (kind.lineStyle) {
    // Unlike colour and width, text that is no number counts as style 0 here, not as the style the
    // pen already has. The range test then keeps numbers outside the enumeration, such as -1, from
    // being cast.
    const int style = PreferenceInt(*preferences, kind.lineStyle, 0);
    if (style >= 0 && style <= static_cast<int>(TPenStyle::InsideFrame)) pen.style = static_cast<TPenStyle>(style);
  }
  symbol->SetPen(pen);
  if (kind.font) {
    TStoredFont font = symbol->Font();
    PreferenceFont(*preferences, kind.font, font);
    symbol->SetFont(font);
  }
  // A symbol read from a project file takes the project's fonts and draws its
  // indicators as the preferences say, like one made new.
  if (auto* entity = dynamic_cast<TCVEntityControl*>(symbol)) {
    ApplyEntityPreferences(*entity, *preferences);
    // Only entities draw a shadow; the other kinds are made without one.
    entity->SetShadow(Options().displayShadows);
  }
  TCVControl* control = symbol->AsControl();
  if (control == nullptr) return;
  if (kind.color) {
    TStoredBrush brush = control->Brush();
    brush.color = PreferenceInt(*preferences, kind.color, brush.color);
    control->SetBrush(brush);
  }
  // Any text other than "1" switches transparency off for the kinds that have this preference.
  if (kind.transparent)
    control->SetTransparent(preferences->GetValue(QString::fromLatin1(kind.transparent)).trimmed() == QLatin1String("1"));
}

// The values are given by position, so their order must follow the fields of TSymbolSettings. A
// new setting belongs here and in ApplyDiagramSettings.
TCVDiagramCanvas::TSymbolSettings TCVDiagramCanvas::SymbolSettings() const {
  return {m_diagram.Notation(),        m_diagram.DisplayLevel(),    m_diagram.VisibleAttributeInfo(),
          m_diagram.CaptionStyle(),    m_diagram.ShowPKIndicator(), m_diagram.ShowFKIndicator(),
          m_diagram.ShowNotNullIndicator()};
}

// Does not call Changed, which is left to the callers: AddSymbol does so at its end, and
// DiagramChanged through ChangedAll once all symbols have the new settings.
void TCVDiagramCanvas::ApplyDiagramSettings(TCVObject* symbol) const {
  const TSymbolSettings settings = SymbolSettings();
  TCVUpdatesOff off(symbol);
  symbol->SetNotation(settings.notation);
  if (auto* entity = dynamic_cast<TCVEntityControl*>(symbol)) {
    entity->SetDisplayLevel(settings.displayLevel);
    entity->SetVisibleAttributeInfo(settings.visibleAttributeInfo);
    entity->SetShowPKIndicator(settings.showPKIndicator);
    entity->SetShowFKIndicator(settings.showFKIndicator);
    entity->SetShowNotNullIndicator(settings.showNotNullIndicator);
  } else if (auto* connector = dynamic_cast<TCVConnector*>(symbol)) {
    connector->SetCaptionStyle(settings.captionStyle);
  }
}

void TCVDiagramCanvas::DiagramChanged() {
  m_panel.SetDiagramID(m_diagram.ID());
  m_panel.SetDiagramName(m_diagram.Name());
  m_panel.SetBackgroundColor(m_diagram.BackgroundColor());
  // Refused below the extent of the symbols already there.
  m_panel.SetDiagramWidth(m_diagram.Width());
  m_panel.SetDiagramHeight(m_diagram.Height());
  const TSymbolSettings settings = SymbolSettings();
  // A new name, colour or size ends here. Only a difference in what the symbols themselves take
  // leads to a pass over all of them.
  if (m_symbolSettings == settings) return;
  m_symbolSettings = settings;
  for (TCVControl* control : m_panel.Controls()) ApplyDiagramSettings(control);
  for (TCVConnectorBase* connector : m_panel.Connectors()) ApplyDiagramSettings(connector);
  ChangedAll();
}

TEntityPreferences::TEntityPreferences(const TKORDisplayPreferences& preferences)
    : m_indicators(std::make_unique<TIndicatorPreferences>(preferences)) {
  PreferenceFont(preferences, "EntAttrFont", m_attributeFont);
  PreferenceFont(preferences, "EntNameFont", m_nameFont);
  PreferenceFont(preferences, "EntPKFont", m_pkFont);
  PreferenceFont(preferences, "EntFKFont", m_fkFont);
}

void TEntityPreferences::ApplyTo(TCVEntityControl& entity) const {
  entity.SetFont(m_attributeFont);
  entity.SetNameFont(m_nameFont);
  entity.SetPKFont(m_pkFont);
  entity.SetFKFont(m_fkFont);
  m_indicators->ApplyTo(entity);
}

// Defaulted here, where TIndicatorPreferences is a complete type, because unique_ptr needs its
// definition to delete it.
TEntityPreferences::~TEntityPreferences() = default;

// Reads all the preferences anew for a single entity. For many entities build one
// TEntityPreferences and reuse it, as ApplyDisplayPreferences does.
void ApplyEntityPreferences(TCVEntityControl& entity, const TKORDisplayPreferences& preferences) {
  TEntityPreferences(preferences).ApplyTo(entity);
}

// Checks a body by its kind without making a symbol; a bad one throws as reading it would. Tags
// not named here, those of entities, subcategories and stamps among them, get the common control
// check.
void CheckSymbolBody(const QString& tag, const QString& body) {
  if (tag == QLatin1String("TEXTC"))
    TCVTextAreaControl::CheckXML(body);
  else if (tag == QLatin1String("GROUPBOXC"))
    TCVGroupBoxControl::CheckXML(body);
  else if (IsConnectorTag(tag))
    TCVConnectorBase::CheckXML(body);
  else
    TCVControl::CheckXML(body);
}

// Connects the diagram model to this canvas through two hooks, one that creates canvases and one
// that checks bodies. It has to run before a diagram needs its canvas.
void RegisterDiagramCanvas() {
  SetDiagramCanvasFactory(
      [](TKORDiagram& diagram) -> std::unique_ptr<TKORDiagramCanvas> { return std::make_unique<TCVDiagramCanvas>(diagram); });
  SetSymbolBodyCheck(CheckSymbolBody);
}

// Null for a null diagram, one without a canvas, or one whose canvas is of another class. The
// panel belongs to the canvas, so the pointer must not be kept beyond the canvas's life.
TCVPanel* DiagramPanel(const TKORDiagram* diagram) {
  auto* canvas = diagram ? dynamic_cast<TCVDiagramCanvas*>(diagram->Canvas()) : nullptr;
  return canvas ? &canvas->Panel() : nullptr;
}
