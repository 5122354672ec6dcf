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
#include "zQuintorXMLUtils.h"
#include "zXml.h"

#include <QSet>

#include <algorithm>

namespace {

bool IsConnectorTag(const QString& tag) {
  return tag == QLatin1String("RELC") || tag == QLatin1String("SUBCATEGORYCONNECTOR");
}

// The direct child elements a symbol of the kind writes, learnt from the
// first one written: any other element of a read body is kept as read.
QSet<QString> WrittenElements(const TCVObject* symbol) {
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

int PreferenceInt(const TKORDisplayPreferences& preferences, const char* name, int defaultValue) {
  bool ok = false;
  const int value = preferences.GetValue(QString::fromLatin1(name)).trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}

void PreferenceFont(const TKORDisplayPreferences& preferences, const char* name, TStoredFont& font) {
  TextToFont(preferences.GetValue(QString::fromLatin1(name)), font);
}

}  // namespace

TCVDiagramCanvas::TCVDiagramCanvas(TKORDiagram& diagram) : m_diagram(diagram) {
  if (TKORDiagrams* list = diagram.OwnerList()) m_panel.SetDisplayPreferences(&list->DisplayPreferences());
  // The grid and the page dividers are the program's options, not the diagram's.
  const TKOROptions& options = Options();
  m_panel.SetShowGrid(options.displayGrid);
  m_panel.SetShowPageDividers(options.displayPageDividers);
  m_panel.SetGridSize(options.gridSize);
  m_panel.SetGridColor(options.gridPointColor);
  m_panel.SetSnapToGrid(options.snapToGrid);
  // The page dividers show the pages of the printer the program prints on.
  ApplyPrinterPage(m_panel, ProgramPrinterPage());
  DiagramChanged();
}

TCVDiagramCanvas::~TCVDiagramCanvas() { m_panel.Release(); }

TKORDataDictionary* TCVDiagramCanvas::Dictionary() const {
  return m_diagram.OwnerList() ? m_diagram.OwnerList()->DataDictionary() : nullptr;
}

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
  // A connector needs both of its ends on this diagram.
  if (parent == nullptr || child == nullptr || parent->AsControl() == nullptr || child->AsControl() == nullptr)
    return nullptr;
  TCVConnector* connector = tag == QLatin1String("RELC")
                                ? static_cast<TCVConnector*>(m_panel.CreateObject<TCVRelationshipConnector>())
                                : m_panel.CreateObject<TCVSubCategoryConnector>();
  connector->SetEnds(parent->AsControl(), child->AsControl());
  return connector;
}

bool TCVDiagramCanvas::AddSymbol(const TKORStoredSymbol& symbol, TKORNamedObject* object) {
  if (object == nullptr || SymbolOf(object) != nullptr) return false;
  TCVObject* created = CreateSymbol(symbol.tag, object);
  if (created == nullptr) return false;
  created->SetXMLTag(symbol.tag);
  created->SetModelObject(object);
  if (m_diagram.IsMainDiagram()) {
    // An object's main-diagram symbol leads its list, however the diagrams
    // are ordered and whichever was drawn on first.
    TKORControlList& controls = object->Controls();
    controls.move(controls.lastIndexOf(created), 0);
  }
  ApplyDefaults(created);
  ApplyDiagramSettings(created);
  try {
    TCVUpdatesOff off(created);
    created->LoadFromXML(symbol.body);
  } catch (const EKORError&) {
    // A body that cannot be read makes no symbol; the object stays in the model.
    created->Delete();
    return false;
  }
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

void TCVDiagramCanvas::AppendElement(QString& out, const TCVObject* symbol) const {
  XmlAppendBlockOpen(out, symbol->XMLTag());
  out += symbol->SaveToXML();
  out += m_otherElements.value(symbol->GetObjectID());
  XmlAppendBlockClose(out, symbol->XMLTag());
}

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

int TCVDiagramCanvas::RemoveSymbolsOf(TKORNamedObject* object) {
  TCVObject* symbol = SymbolOf(object);
  if (symbol == nullptr) return 0;
  int removed = 1;
  if (TCVControl* control = symbol->AsControl()) {
    // A self-reference is attached once and goes once.
    QList<TCVConnectorBase*> connectors = control->AttachedConnectors();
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

void TCVDiagramCanvas::AppendSymbolElements(QString& out, const QString& tag,
                                            const std::function<void()>& between) const {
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
  for (TCVControl* control : m_panel.Controls()) {
    TCVUpdatesOff off(control);
    if (auto* entity = dynamic_cast<TCVEntityControl*>(control)) {
      TStoredFont font = entity->Font();
      PreferenceFont(preferences, "EntAttrFont", font);
      entity->SetFont(font);
      font = entity->NameFont();
      PreferenceFont(preferences, "EntNameFont", font);
      entity->SetNameFont(font);
      font = entity->PKFont();
      PreferenceFont(preferences, "EntPKFont", font);
      entity->SetPKFont(font);
      font = entity->FKFont();
      PreferenceFont(preferences, "EntFKFont", font);
      entity->SetFKFont(font);
      entity->SetIndicatorLine(preferences.GetValue(QStringLiteral("UseIndicatorLine")).trimmed() == QLatin1String("1"));
      entity->SetIndicatorStyle(PreferenceInt(preferences, "IndicatorBitmaps", 0));
      entity->SetIndicatorPosition(PreferenceInt(preferences, "IndicatorPosition", 0));
      entity->SetPKText(preferences.GetValue(QStringLiteral("PKIndicator")));
      entity->SetFKText(preferences.GetValue(QStringLiteral("FKIndicator")));
      entity->SetPFText(preferences.GetValue(QStringLiteral("PFIndicator")));
      entity->SetNotNullText(preferences.GetValue(QStringLiteral("NotNullIndicator")));
    } else {
      const char* fontName = dynamic_cast<TCVTextAreaControl*>(control)   ? "TextAreaFont"
                             : dynamic_cast<TCVGroupBoxControl*>(control) ? "GroupBoxFont"
                             : dynamic_cast<TCVStampControl*>(control)    ? "StampFont"
                                                                          : nullptr;
      if (fontName != nullptr) {
        TStoredFont font = control->Font();
        PreferenceFont(preferences, fontName, font);
        control->SetFont(font);
      }
    }
  }
  for (TCVConnectorBase* connector : m_panel.Connectors()) {
    TCVUpdatesOff off(connector);
    TStoredFont font = connector->Font();
    PreferenceFont(preferences, "CaptionFont", font);
    connector->SetFont(font);
  }
  // Repaint held back until every symbol took the preferences.
  for (TCVControl* control : m_panel.Controls()) control->Changed();
  for (TCVConnectorBase* connector : m_panel.Connectors()) connector->Changed();
  m_panel.InvalidateAll();
}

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
  TKindDefaults kind{};
  const QString& tag = symbol->XMLTag();
  if (tag == QLatin1String("ENTC"))
    kind = {"DefEntColor", "DefEntLineColor", nullptr, nullptr, nullptr, "EntAttrFont"};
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
    const int style = PreferenceInt(*preferences, kind.lineStyle, 0);
    if (style >= 0 && style <= static_cast<int>(TPenStyle::InsideFrame)) pen.style = static_cast<TPenStyle>(style);
  }
  symbol->SetPen(pen);
  if (kind.font) {
    TStoredFont font = symbol->Font();
    PreferenceFont(*preferences, kind.font, font);
    symbol->SetFont(font);
  }
  TCVControl* control = symbol->AsControl();
  if (control == nullptr) return;
  control->SetShadow(Options().displayShadows);
  if (kind.color) {
    TStoredBrush brush = control->Brush();
    brush.color = PreferenceInt(*preferences, kind.color, brush.color);
    control->SetBrush(brush);
  }
  if (kind.transparent)
    control->SetTransparent(preferences->GetValue(QString::fromLatin1(kind.transparent)).trimmed() == QLatin1String("1"));
}

void TCVDiagramCanvas::ApplyDiagramSettings(TCVObject* symbol) const {
  TCVUpdatesOff off(symbol);
  symbol->SetNotation(m_diagram.Notation());
  if (auto* entity = dynamic_cast<TCVEntityControl*>(symbol)) {
    entity->SetDisplayLevel(m_diagram.DisplayLevel());
    entity->SetVisibleAttributeInfo(m_diagram.VisibleAttributeInfo());
    entity->SetShowPKIndicator(m_diagram.ShowPKIndicator());
    entity->SetShowFKIndicator(m_diagram.ShowFKIndicator());
    entity->SetShowNotNullIndicator(m_diagram.ShowNotNullIndicator());
  } else if (auto* connector = dynamic_cast<TCVConnector*>(symbol)) {
    connector->SetCaptionStyle(m_diagram.CaptionStyle());
  }
}

void TCVDiagramCanvas::DiagramChanged() {
  m_panel.SetDiagramID(m_diagram.ID());
  m_panel.SetDiagramName(m_diagram.Name());
  m_panel.SetBackgroundColor(m_diagram.BackgroundColor());
  // Refused below the extent of the symbols already there.
  m_panel.SetDiagramWidth(m_diagram.Width());
  m_panel.SetDiagramHeight(m_diagram.Height());
  for (TCVControl* control : m_panel.Controls()) ApplyDiagramSettings(control);
  for (TCVConnectorBase* connector : m_panel.Connectors()) ApplyDiagramSettings(connector);
  for (TCVControl* control : m_panel.Controls()) control->Changed();
  for (TCVConnectorBase* connector : m_panel.Connectors()) connector->Changed();
}

void RegisterDiagramCanvas() {
  SetDiagramCanvasFactory(
      [](TKORDiagram& diagram) -> std::unique_ptr<TKORDiagramCanvas> { return std::make_unique<TCVDiagramCanvas>(diagram); });
}
