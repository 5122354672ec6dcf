/*
 * Edits the display preferences of a project's diagrams on a working copy and writes them back on
 * OK. The constructor makes a sample entity in a panel of its own, then builds the pages, whose
 * Add helpers tie the controls they make to preference keys, and last fills the controls through
 * LoadSettings. Font, colour and indicator changes lead to UpdatePreview, which collects what the
 * controls hold and repaints the sample. OK collects the same way and hands the result to
 * StoreDisplayPreferences, which must read the old default colours before it overwrites them,
 * since they tell which symbols to recolour.
 */
#include "frmDisplayPreferences.h"

#include "cvConnectorBase.h"
#include "cvDiagramCanvas.h"
#include "cvEntity.h"
#include "cvPanel.h"
#include "cvSymbols.h"
#include "zAttribute.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zLayoutGroupBox.h"
#include "zProject.h"
#include "zRadioGroup.h"
#include "zRegistry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The preview label and the image painted for it share this size, so the pixmap is shown unscaled.
constexpr int kPreviewWidth = 218;
constexpr int kPreviewHeight = 190;
constexpr int kEntityGroupWidth = 230;
constexpr int kOtherGroupWidth = 220;
constexpr int kCaptionWidth = 120;
constexpr int kGap = 10;

// Must stay equal to the last attribute name the constructor gives the sample entity: the text
// handler there finds its line by this string.
const QString kSampleForeignKey = QStringLiteral("FK_ContactID");

// Reads the decimal text of a colour entry; empty or unreadable text gives 0.
TColor ColorValue(const TKORSettings& settings, const QString& key) {
  return settings.GetValue(key).trimmed().toInt();
}

// Gives -1 for empty or unreadable text, but passes a number through unchecked, so a caller with a
// list has to test the upper bound itself.
int IndexValue(const TKORSettings& settings, const QString& key) {
  bool ok = false;
  const int value = settings.GetValue(key).trimmed().toInt(&ok);
  return ok ? value : -1;
}

QString BoolText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// A symbol's fill and pen colour: the one given when it was the old default.
struct TDefaultColors {
  // Both fill values mean something only while hasFill is set; without it they stay 0 and are not
  // compared.
  TColor oldFill = 0;
  TColor newFill = 0;
  TColor oldLine = 0;
  TColor newLine = 0;
  bool hasFill = false;
  // The fill of a transparent symbol of the kind is not shown and stays as it is.
  bool transparentKeepsFill = false;
};

// Swaps an old default colour for the new one, testing fill and line apart: with an old fill of 10
// and a new one of 20, a symbol filled with 10 gets 20, one filled with 15 keeps it, and either
// may still have its line changed. Brush and pen are copied, altered and set back whole, so their
// other properties survive.
void Recolor(TCVControl& control, const TDefaultColors& colors) {
  if (colors.hasFill && !(colors.transparentKeepsFill && control.GetTransparent()) &&
      control.Brush().color == colors.oldFill) {
    TStoredBrush brush = control.Brush();
    brush.color = colors.newFill;
    control.SetBrush(brush);
  }
  if (control.Pen().color == colors.oldLine) {
    TStoredPen pen = control.Pen();
    pen.color = colors.newLine;
    control.SetPen(pen);
  }
}

}  // namespace

// StoreDisplayPreferences copies just these keys. A control added to the dialog under a key not
// listed here would be collected and then not stored. The list is built on the first call and
// shared by later ones.
const QStringList& EditedDisplayPreferences() {
  static const QStringList keys = {
      QStringLiteral("EntNameFont"),          QStringLiteral("EntAttrFont"),          QStringLiteral("EntPKFont"),
      QStringLiteral("EntFKFont"),            QStringLiteral("DefEntColor"),          QStringLiteral("DefEntLineColor"),
      QStringLiteral("IndicatorBitmaps"),     QStringLiteral("PKIndicator"),          QStringLiteral("FKIndicator"),
      QStringLiteral("PFIndicator"),          QStringLiteral("IndicatorPosition"),    QStringLiteral("UseIndicatorLine"),
      QStringLiteral("StampFont"),            QStringLiteral("DefStampLineColor"),    QStringLiteral("DefStampColor"),
      QStringLiteral("DefStampLineWidth"),    QStringLiteral("DefStampLineStyle"),    QStringLiteral("DefStampTransparent"),
      QStringLiteral("TextAreaFont"),         QStringLiteral("DefTextAreaLineColor"), QStringLiteral("DefTextAreaColor"),
      QStringLiteral("DefTextAreaLineWidth"), QStringLiteral("DefTextAreaLineStyle"), QStringLiteral("DefTextAreaTransParent"),
      QStringLiteral("GroupBoxFont"),         QStringLiteral("DefGroupBoxLineColor"), QStringLiteral("DefGroupBoxColor"),
      QStringLiteral("DefGroupBoxLineWidth"), QStringLiteral("DefGroupBoxLineStyle"), QStringLiteral("CaptionFont"),
      QStringLiteral("DefConLineColor"),      QStringLiteral("DefSubCatLineColor")};
  return keys;
}

void StoreDisplayPreferences(TKORDiagrams& diagrams, const TKORDisplayPreferences& values) {
  // A reference to the live preferences, not a copy: the loop that writes the new values below
  // changes what it reads.
  TKORDisplayPreferences& preferences = diagrams.DisplayPreferences();
  // Pairs the stored colour of a key with the incoming one. It has to run for each kind before the
  // new values are written, or old and new would be equal and no symbol would change colour.
  auto colors = [&](const char* fill, const char* line, bool transparentKeepsFill = false) {
    TDefaultColors result;
    result.transparentKeepsFill = transparentKeepsFill;
    if (fill) {
      result.hasFill = true;
      result.oldFill = ColorValue(preferences, QLatin1String(fill));
      result.newFill = ColorValue(values, QLatin1String(fill));
    }
    result.oldLine = ColorValue(preferences, QLatin1String(line));
    result.newLine = ColorValue(values, QLatin1String(line));
    return result;
  };
  const TDefaultColors entity = colors("DefEntColor", "DefEntLineColor");
  const TDefaultColors textArea = colors("DefTextAreaColor", "DefTextAreaLineColor", true);
  const TDefaultColors groupBox = colors("DefGroupBoxColor", "DefGroupBoxLineColor", true);
  const TDefaultColors stamp = colors("DefStampColor", "DefStampLineColor");
  // Connectors have no fill entry, so hasFill stays false and only the line colour is filled in.
  const TDefaultColors connector = colors(nullptr, "DefConLineColor");
  // From here on the old defaults survive only in the TDefaultColors values above.
  for (const QString& key : EditedDisplayPreferences()) preferences.SetValue(key, values.GetValue(key));

  // The colours change with updates held back: applying the preferences
  // below re-measures and repaints every symbol once.
  for (int i = 0; i < diagrams.Count(); ++i) {
    // A diagram may have no panel; it is passed over and the stored preferences still change.
    TCVPanel* panel = DiagramPanel(diagrams.GetItem(i));
    if (!panel) continue;
    for (TCVControl* control : panel->Controls()) {
      // The first cast that succeeds picks the colours; a symbol of another class gets a null
      // pointer and is left alone.
      const TDefaultColors* kind = dynamic_cast<TCVEntityControl*>(control)     ? &entity
                                   : dynamic_cast<TCVTextAreaControl*>(control) ? &textArea
                                   : dynamic_cast<TCVGroupBoxControl*>(control) ? &groupBox
                                   : dynamic_cast<TCVStampControl*>(control)    ? &stamp
                                                                                : nullptr;
      if (!kind) continue;
      TCVUpdatesOff off(control);
      Recolor(*control, *kind);
    }
    for (TCVConnectorBase* line : panel->Connectors()) {
      // Tested before updates are held back, so a line in a colour of its own is not touched at
      // all.
      if (line->Pen().color != connector.oldLine) continue;
      TCVUpdatesOff off(line);
      TStoredPen pen = line->Pen();
      pen.color = connector.newLine;
      line->SetPen(pen);
    }
  }
  // Takes no values, so it has to come after the new ones are in the diagram list's preferences.
  diagrams.ApplyDisplayPreferences();
}

// ---- The dialog -------------------------------------------------------------------------

TFormDisplayPreferences::TFormDisplayPreferences(TKORProject& project, QWidget* parent)
    : TFormSimple(parent), m_project(project) {
  setObjectName(QStringLiteral("FormDisplayPreferences"));
  setWindowTitle(tr("Display preferences"));
  SetRegistryKey(RegistryRootKey);
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Settingprojectdisplayprefer")); }));

  // Made before the pages and before LoadSettings, because UpdatePreview draws through this
  // entity's symbol.
  m_sampleEntity = std::make_unique<TKOREntity>(nullptr);
  m_sampleEntity->SetName(QStringLiteral("Customer"));
  for (const char* name : {"Customer_id", "Name", "Company", "FK_ContactID"}) {
    auto* attribute = m_sampleEntity->AddChild<TKORAttribute>();
    attribute->SetName(QLatin1String(name));
    // The count is 1 only right after the first attribute is added, so Customer_id alone becomes
    // the primary key.
    if (m_sampleEntity->Attributes().Count() == 1) m_sampleEntity->AddToPrimaryKey(*attribute);
  }
  m_samplePanel = std::make_unique<TCVPanel>();
  m_samplePanel->SetBackgroundColor(FromQColor(palette().color(QPalette::Window)));
  // The panel holds the symbol; m_sample is a plain pointer that must not be deleted separately.
  m_sample = m_samplePanel->CreateObject<TCVEntityControl>();
  m_sample->SetModelObject(m_sampleEntity.get());
  m_sample->SetBounds(30, 30, m_sample->Width(), m_sample->Height());
  // The last attribute stands for a foreign key, which a lone entity cannot have.
  m_sample->SetOnGetAttributeText([](TCVEntityControl*, QString& line) {
    // The name starts after a three-character indicator column: a line of three blanks and
    // FK_ContactID matches and becomes " F FK_ContactID", while the bare name would not match, as
    // its first three letters are cut off.
    if (line.mid(3) == kSampleForeignKey) line = QStringLiteral(" F ") + kSampleForeignKey;
  });

  m_pages = new QTabWidget(ClientPanel());
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  // Both pages must be built before LoadSettings: it walks the field lists they fill and uses the
  // indicator controls directly.
  BuildEntitiesPage();
  BuildOtherObjectsPage();
  auto* clientLayout = new QVBoxLayout(ClientPanel());
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->addWidget(m_pages);
  LoadSettings(project.Diagrams().DisplayPreferences());
  // Fixed at the size its controls need, no less than the design's.
  resize(kEntityGroupWidth + kPreviewWidth + 4 * kGap + 82, 540);
  // The width set just before comes to 230 + 218 + 40 + 82 = 570.
  SetSizeable(false);
}

// Defined here and not in the header, where TKOREntity and TCVPanel are only declared: the
// unique_ptr members need the full types to delete them.
TFormDisplayPreferences::~TFormDisplayPreferences() = default;

// Makes a font picker and records it under its key in m_fonts, through which LoadSettings and
// CollectValues reach it.
TKORLabeledFontPicker* TFormDisplayPreferences::AddFont(QWidget* parent, const QString& name, const QString& caption,
                                                       const QString& key) {
  auto* picker = new TKORLabeledFontPicker(parent);
  picker->setObjectName(name);
  picker->BoundLabel()->SetCaption(caption);
  // The number is the parent's child count once the control exists, so it grows with each control
  // added and the order of the Add calls sets the tab order.
  SetTabOrderNumber(picker, static_cast<int>(parent->children().size()));
  m_fonts.append({key, picker, TStoredFont()});
  // The handler searches m_fonts for its picker instead of holding a reference to the entry,
  // because a later append may move the entries in memory.
  connect(picker, &TKORLabeledFontPicker::Changed, this, Guarded(this, [this, picker] {
            for (TFontField& field : m_fonts) {
              // When the picker shows just what the stored font converts to, the stored font is
              // left as it is. Otherwise only name, size and the style flags are copied over it.
              if (field.picker != picker || picker->font() == field.font.ToQFont()) continue;
              const QFont chosen = picker->font();
              field.font.name = chosen.family();
              // QFont reports a point size of -1 for a font set in pixels; such a size is kept as
              // a negative number. A 10 point font gives 10, a 16 pixel font gives -16.
              field.font.size = chosen.pointSize() > 0 ? chosen.pointSize() : -chosen.pixelSize();
              field.font.bold = chosen.bold();
              field.font.italic = chosen.italic();
              field.font.underline = chosen.underline();
              field.font.strikeOut = chosen.strikeOut();
            }
            SettingChanged();
          }));
  return picker;
}

TKORLabeledColorPicker* TFormDisplayPreferences::AddColor(QWidget* parent, const QString& name, const QString& caption,
                                                         const QString& key) {
  auto* picker = new TKORLabeledColorPicker(parent);
  picker->setObjectName(name);
  picker->BoundLabel()->SetCaption(caption);
  SetTabOrderNumber(picker, static_cast<int>(parent->children().size()));
  // The 0 is a placeholder until LoadSettings records the value read.
  m_colors.append({key, picker, 0});
  connect(picker, &TKORLabeledColorPicker::Changed, this, Guarded(this, [this] { SettingChanged(); }));
  return picker;
}

// No change signal is connected: the lists hold line widths and styles of other objects, which the
// sample entity does not show. The choice is read when values are collected.
QComboBox* TFormDisplayPreferences::AddList(QWidget* parent, const QString& name, const QString& caption,
                                            const QStringList& items, const QString& key) {
  auto* list = new TKORLabeledComboBox(parent);
  list->setObjectName(name);
  list->BoundLabel()->SetCaption(caption);
  list->addItems(items);
  SetTabOrderNumber(list, static_cast<int>(parent->children().size()));
  m_indexes.append({key, list, -1});
  return list;
}

QCheckBox* TFormDisplayPreferences::AddCheck(QWidget* parent, const QString& name, const QString& caption,
                                             const QString& key) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  SetTabOrderNumber(box, static_cast<int>(parent->children().size()));
  // Like the lists, these boxes do not redraw the sample, so no signal is connected.
  m_checks.append({key, box});
  return box;
}

void TFormDisplayPreferences::BuildEntitiesPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsEntities"));
  m_pages->addTab(page, tr("Entities"));
  m_entityPages = new QTabWidget(page);
  m_entityPages->setObjectName(QStringLiteral("PageControl2"));
  // Returns the group box inside the new tab, not the tab, as that is the parent the pickers need.
  // The stretch below it keeps the group at the top.
  auto addTab = [this](const char* name, const QString& caption) {
    auto* tab = new QWidget;
    tab->setObjectName(QLatin1String(name));
    m_entityPages->addTab(tab, caption);
    auto* group = new QGroupBox(tab);
    group->setObjectName(QLatin1String(name) + QLatin1String("Group"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(group);
    layout->addStretch(1);
    return group;
  };
  QGroupBox* fonts = addTab("tsEntityFonts", tr("Entity fonts"));
  AddFont(fonts, QStringLiteral("eEntNameFont"), tr("Entity name font:"), QStringLiteral("EntNameFont"));
  AddFont(fonts, QStringLiteral("eAttrFont"), tr("Attributes font:"), QStringLiteral("EntAttrFont"));
  AddFont(fonts, QStringLiteral("ePKFont"), tr("Primary key font:"), QStringLiteral("EntPKFont"));
  AddFont(fonts, QStringLiteral("eFKFont"), tr("Foreign key font:"), QStringLiteral("EntFKFont"));
  LayoutGroupBox(fonts, kEntityGroupWidth, FittingCaptionWidth(fonts, kCaptionWidth));
  QGroupBox* colors = addTab("tsEntityColors", tr("Entity colors"));
  AddColor(colors, QStringLiteral("eEntColor"), tr("Default color:"), QStringLiteral("DefEntColor"));
  AddColor(colors, QStringLiteral("eEntLineColor"), tr("Default line color:"), QStringLiteral("DefEntLineColor"));
  LayoutGroupBox(colors, kEntityGroupWidth, FittingCaptionWidth(colors, kCaptionWidth));

  auto* indicators = new QWidget;
  indicators->setObjectName(QStringLiteral("tsIndicators"));
  m_entityPages->addTab(indicators, tr("Indicators"));
  // The item index is the number stored under IndicatorBitmaps, and UpdateIndicatorEdits counts on
  // item 0 being the text style, so the order of the items must stay.
  m_indicatorStyle = new TKORRadioGroup(
      tr("Indicator style: "), {tr("Text indicators"), tr("Version 2 style bitmaps"), tr("Version 3 style bitmaps")},
      indicators);
  m_indicatorStyle->setObjectName(QStringLiteral("rgIndicatorStyle"));
  auto* indicatorLayout = new QGridLayout(indicators);
  indicatorLayout->setContentsMargins(4, 4, 4, 4);
  indicatorLayout->addWidget(m_indicatorStyle, 0, 0, 1, 3);
  // Row 0 holds the style group. The lambda shares this counter and moves it past each edit, so
  // the controls after the edits continue on the next free row.
  int row = 1;
  auto addIndicator = [&](const char* name, const QString& caption) {
    auto* edit = new TKORLabeledEdit(indicators);
    edit->setObjectName(QLatin1String(name));
    edit->BoundLabel()->SetCaption(caption);
    edit->setFixedWidth(80);
    row = AddLabeledRow(indicatorLayout, row, edit);
    connect(edit, &QLineEdit::textChanged, this, Guarded(this, [this] { SettingChanged(); }));
    return edit;
  };
  m_pkIndicator = addIndicator("ePKIndicator", tr("PK:"));
  m_fkIndicator = addIndicator("eFKIndicator", tr("FK:"));
  m_pfIndicator = addIndicator("ePFIndicator", tr("PK/FK:"));
  // The stored IndicatorPosition is the item index: 0 for left, 1 for right.
  m_indicatorPosition = new TKORRadioGroup(tr("Indicator position"), {tr("Left"), tr("Right")}, indicators);
  m_indicatorPosition->setObjectName(QStringLiteral("rgIndicatorPos"));
  m_indicatorLine = new QCheckBox(tr("Line next to the indicator"), indicators);
  m_indicatorLine->setObjectName(QStringLiteral("chIndicatorLine"));
  indicatorLayout->addWidget(m_indicatorPosition, row++, 0, 1, 3);
  indicatorLayout->addWidget(m_indicatorLine, row++, 0, 1, 3);
  indicatorLayout->setColumnMinimumWidth(0, 54);
  indicatorLayout->setColumnStretch(2, 1);
  // By now row is the first unused one; it takes the spare height.
  indicatorLayout->setRowStretch(row, 1);
  KeepDesignWidth(indicatorLayout, kEntityGroupWidth);
  // The style also decides whether the three indicator texts can be edited, so this handler does
  // more than redraw.
  connect(m_indicatorStyle, &TKORRadioGroup::ItemIndexChanged, this, Guarded(this, [this] {
            UpdatePreview();
            UpdateIndicatorEdits();
          }));
  connect(m_indicatorPosition, &TKORRadioGroup::ItemIndexChanged, this, Guarded(this, [this] { SettingChanged(); }));
  connect(m_indicatorLine, &QCheckBox::toggled, this, Guarded(this, [this] { SettingChanged(); }));

  auto* example = new QGroupBox(tr("Entity example:"), page);
  example->setObjectName(QStringLiteral("pExample"));
  m_previewLabel = new QLabel(example);
  m_previewLabel->setObjectName(QStringLiteral("imgExample"));
  m_previewLabel->setFixedSize(kPreviewWidth, kPreviewHeight);
  (new QVBoxLayout(example))->addWidget(m_previewLabel);
  auto* pageLayout = new QHBoxLayout(page);
  pageLayout->setContentsMargins(4, 4, 4, 4);
  pageLayout->setSpacing(kGap);
  pageLayout->addWidget(m_entityPages, 1);
  pageLayout->addWidget(example, 0, Qt::AlignTop);
}

void TFormDisplayPreferences::BuildOtherObjectsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsOtherObjects"));
  m_pages->addTab(page, tr("Other objects"));
  // Each text equals its own index, and the index is what gets stored: choosing "2" writes 2. A
  // width inserted out of sequence would break that.
  const QStringList widths = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4")};
  // Stored by position, 0 for Solid up to 3 for Dash Dot, so reordering the items would change
  // what saved projects mean.
  const QStringList styles = {tr("Solid"), tr("Dash"), tr("Dot"), tr("Dash Dot")};
  // One group per kind; an entry without a key has no control.
  const struct {
    // Also the stem of the object names: Stamp gives the group gpStamps and the controls
    // eStampFont and cbStampLineWidth.
    const char* kind;
    const char* caption;
    const char* font;
    const char* lineColor;
    const char* color;
    const char* lineWidth;
    const char* lineStyle;
    const char* transparent;
  } kinds[] = {
      {"Stamp", "Stamps: ", "StampFont", "DefStampLineColor", "DefStampColor", "DefStampLineWidth",
       "DefStampLineStyle", "DefStampTransparent"},
      {"TextArea", "Text areas:", "TextAreaFont", "DefTextAreaLineColor", "DefTextAreaColor", "DefTextAreaLineWidth",
       "DefTextAreaLineStyle", "DefTextAreaTransParent"},
      {"GroupBox", "Group boxes:", "GroupBoxFont", "DefGroupBoxLineColor", "DefGroupBoxColor", "DefGroupBoxLineWidth",
       "DefGroupBoxLineStyle", nullptr},
      {"Connector", "Connectors: ", "CaptionFont", "DefConLineColor", nullptr, nullptr, nullptr, nullptr},
      {"SubCategory", "SubCategories: ", nullptr, "DefSubCatLineColor", nullptr, nullptr, nullptr, nullptr},
  };
  QList<QGroupBox*> groups;
  for (const auto& kind : kinds) {
    const QString name = QLatin1String(kind.kind);
    auto* group = new QGroupBox(tr(kind.caption), page);
    group->setObjectName(QString(QLatin1String("gp") + name + u's'));
    auto named = [&name](const char* prefix, const char* suffix) {
      return QString(QLatin1String(prefix) + name + QLatin1String(suffix));
    };
    // A kind with a font but no fill colour, here the connectors, gets the label for a caption
    // font.
    if (kind.font)
      AddFont(group, named("e", "Font"),
              kind.color ? tr("Font:") : tr("Caption font:"), QLatin1String(kind.font));
    // Not tested for null, unlike the other entries: each row of the table must name a line
    // colour.
    AddColor(group, named("e", "LineColor"), tr("Line color:"), QLatin1String(kind.lineColor));
    if (kind.color) AddColor(group, named("e", "Color"), tr("Color:"), QLatin1String(kind.color));
    if (kind.lineWidth)
      AddList(group, named("cb", "LineWidth"), tr("Line width:"), widths, QLatin1String(kind.lineWidth));
    if (kind.lineStyle)
      AddList(group, named("cb", "LineStyle"), tr("Line style:"), styles, QLatin1String(kind.lineStyle));
    if (kind.transparent)
      AddCheck(group, named("ch", "Transparent"), tr("Default transparent"), QLatin1String(kind.transparent));
    groups.append(group);
  }
  // The indexes follow the row order of the table above; a row inserted there shifts them, and a
  // new group also needs its own place in the layout.
  QGroupBox* stamps = groups[0];
  QGroupBox* textAreas = groups[1];
  QGroupBox* groupBoxes = groups[2];
  QGroupBox* connectors = groups[3];
  QGroupBox* subCategories = groups[4];
  for (QGroupBox* group : {stamps, textAreas, groupBoxes, connectors, subCategories})
    LayoutGroupBox(group, kOtherGroupWidth, FittingCaptionWidth(group, kCaptionWidth));
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(kGap);
  grid->addWidget(stamps, 0, 0, Qt::AlignTop);
  grid->addWidget(textAreas, 0, 1, Qt::AlignTop);
  grid->addWidget(connectors, 1, 0, Qt::AlignTop);
  grid->addWidget(subCategories, 1, 1, Qt::AlignTop);
  grid->addWidget(groupBoxes, 2, 0, Qt::AlignTop);
  // Row 3 and column 2 stay empty and take the spare room, keeping the groups together at the top
  // left.
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(2, 1);
}

namespace {

// The control of the field of that entry (names compare ignoring case); none for another.
template <typename Field, typename Control>
Control* FieldControl(const QList<Field>& fields, Control* Field::*control, const QString& key) {
  // The member pointer says which control to return, so one search serves all four field types.
  for (const Field& field : fields)
    if (field.key.compare(key, Qt::CaseInsensitive) == 0) return field.*control;
  return nullptr;
}

}  // namespace

TKORLabeledColorPicker* TFormDisplayPreferences::ColorPicker(const QString& key) const {
  return FieldControl(m_colors, &TColorField::picker, key);
}

TKORLabeledFontPicker* TFormDisplayPreferences::FontPicker(const QString& key) const {
  return FieldControl(m_fonts, &TFontField::picker, key);
}

// Knows only the lists in m_indexes. The indicator style and position are radio groups kept
// outside it, so their keys give null here.
QComboBox* TFormDisplayPreferences::IndexList(const QString& key) const {
  return FieldControl(m_indexes, &TIndexField::list, key);
}

// Null for UseIndicatorLine too, whose box is held in m_indicatorLine and not in m_checks.
QCheckBox* TFormDisplayPreferences::CheckBox(const QString& key) const {
  return FieldControl(m_checks, &TCheckField::box, key);
}

void TFormDisplayPreferences::SetPickerFont(const QString& key, const TStoredFont& font) {
  for (TFontField& field : m_fonts)
    if (field.key.compare(key, Qt::CaseInsensitive) == 0) {
      // Stored before the picker is set, so that a Changed signal raised by setFont finds the two
      // equal and does not write the picker's version back over this font. An unknown key changes
      // nothing and only redraws.
      field.font = font;
      field.picker->setFont(font.ToQFont());
    }
  SettingChanged();
}

void TFormDisplayPreferences::LoadSettings(const TKORDisplayPreferences& values) {
  // While set, SettingChanged skips the redraw, so filling the controls one by one does not
  // repaint the sample for each.
  m_loading = true;
  for (TFontField& field : m_fonts) {
    TextToFont(values.GetValue(field.key), field.font);
    field.picker->setFont(field.font.ToQFont());
  }
  for (TColorField& field : m_colors) {
    // The value as read is kept beside the picker, because CollectValues needs it to tell an
    // untouched colour from a chosen one.
    field.loaded = ColorValue(values, field.key);
    field.picker->SetColor(ToQColor(field.loaded));
  }
  for (TIndexField& field : m_indexes) {
    field.loaded = IndexValue(values, field.key);
    // A value outside the list selects nothing: a stored width of 7 against the five items leaves
    // the index at -1, and CollectValues then keeps the 7.
    field.list->setCurrentIndex(field.loaded >= 0 && field.loaded < field.list->count() ? field.loaded : -1);
  }
  // Only "1", apart from surrounding blanks, counts as checked.
  for (const TCheckField& field : m_checks) field.box->setChecked(values.GetValue(field.key).trimmed() == QLatin1String("1"));
  m_indicatorStyle->SetItemIndex(IndexValue(values, QStringLiteral("IndicatorBitmaps")));
  m_indicatorPosition->SetItemIndex(IndexValue(values, QStringLiteral("IndicatorPosition")));
  m_indicatorLine->setChecked(values.GetValue(QStringLiteral("UseIndicatorLine")).trimmed() == QLatin1String("1"));
  m_pkIndicator->setText(values.GetValue(QStringLiteral("PKIndicator")));
  m_fkIndicator->setText(values.GetValue(QStringLiteral("FKIndicator")));
  m_pfIndicator->setText(values.GetValue(QStringLiteral("PFIndicator")));
  m_loading = false;
  // Needed here as well as in the style handler, so that the edits match the style just loaded.
  UpdateIndicatorEdits();
  UpdatePreview();
}

void TFormDisplayPreferences::CollectValues(TKORDisplayPreferences& values) const {
  const TKORDisplayPreferences& current = m_project.Diagrams().DisplayPreferences();
  // Starting from the project's own values carries over the entries without a control, and those
  // whose list or radio group has nothing selected. These fall back on the project, not on what
  // LoadSettings was last given.
  values.Assign(current);
  for (const TFontField& field : m_fonts) values.SetValue(field.key, FontToText(field.font));
  // A colour, list or choice the user left alone is written as it was read:
  // a system colour stays one, a value no item stands for stays as it was.
  for (const TColorField& field : m_colors) {
    const QColor shown = field.picker->Color();
    // The comparison is made on the shown colour. Choosing by hand the very colour a system colour
    // appears as therefore still writes the system colour.
    const TColor color = shown == ToQColor(field.loaded) ? field.loaded : FromQColor(shown);
    values.SetValue(field.key, QString::number(color));
  }
  for (const TIndexField& field : m_indexes)
    if (field.list->currentIndex() >= 0) values.SetValue(field.key, QString::number(field.list->currentIndex()));
  for (const TCheckField& field : m_checks) values.SetValue(field.key, BoolText(field.box->isChecked()));
  if (m_indicatorStyle->ItemIndex() >= 0)
    values.SetValue(QStringLiteral("IndicatorBitmaps"), QString::number(m_indicatorStyle->ItemIndex()));
  if (m_indicatorPosition->ItemIndex() >= 0)
    values.SetValue(QStringLiteral("IndicatorPosition"), QString::number(m_indicatorPosition->ItemIndex()));
  values.SetValue(QStringLiteral("UseIndicatorLine"), BoolText(m_indicatorLine->isChecked()));
  values.SetValue(QStringLiteral("PKIndicator"), m_pkIndicator->text());
  values.SetValue(QStringLiteral("FKIndicator"), m_fkIndicator->text());
  values.SetValue(QStringLiteral("PFIndicator"), m_pfIndicator->text());
}

void TFormDisplayPreferences::SettingChanged() {
  if (!m_loading) UpdatePreview();
}

void TFormDisplayPreferences::UpdateIndicatorEdits() {
  // With no style selected the index is -1 and the edits are read-only too. Their texts stay and
  // are still collected.
  const bool texts = m_indicatorStyle->ItemIndex() == 0;
  for (TKORLabeledEdit* edit : {m_pkIndicator, m_fkIndicator, m_pfIndicator}) edit->SetReadOnlyEx(!texts);
}

// Works on a collected copy, so the project is not changed by a redraw.
void TFormDisplayPreferences::UpdatePreview() {
  TKORDisplayPreferences values;
  CollectValues(values);
  {
    TCVUpdatesOff off(m_sample);
    // Colours are set separately below, just as StoreDisplayPreferences handles them apart from
    // fonts and indicators.
    ApplyEntityPreferences(*m_sample, values);
    TStoredBrush brush = m_sample->Brush();
    brush.color = ColorValue(values, QStringLiteral("DefEntColor"));
    m_sample->SetBrush(brush);
    TStoredPen pen = m_sample->Pen();
    pen.color = ColorValue(values, QStringLiteral("DefEntLineColor"));
    m_sample->SetPen(pen);
  }
  // Called after the block has closed, when updates are no longer held back.
  m_sample->Changed();
  m_preview = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_ARGB32_Premultiplied);
  m_preview.fill(Qt::white);
  QPainter painter(&m_preview);
  m_samplePanel->PaintObjects(painter, TRect{0, 0, kPreviewWidth, kPreviewHeight}, 0, 0, 100, false, false, false);
  // The painter would otherwise stay active on the image until the function returns, while the
  // next line already copies it.
  painter.end();
  // The label is created after the indicator handlers are connected, so it may still be null when
  // a redraw is asked for.
  if (m_previewLabel) m_previewLabel->setPixmap(QPixmap::fromImage(m_preview));
}

void TFormDisplayPreferences::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  // Runs on each show, so a dialog shown again returns to its first tabs.
  m_pages->setCurrentIndex(0);
  m_entityPages->setCurrentIndex(0);
}

void TFormDisplayPreferences::SaveSettings() {
  // A separate object, so that the project's old defaults are still there for
  // StoreDisplayPreferences to compare with.
  TKORDisplayPreferences values;
  CollectValues(values);
  StoreDisplayPreferences(m_project.Diagrams(), values);
}

void TFormDisplayPreferences::accept() {
  // The dialog closes only if RunGuarded reports success; otherwise it stays open with the user's
  // entries.
  if (RunGuarded(this, [this] { SaveSettings(); })) TFormSimple::accept();
}
