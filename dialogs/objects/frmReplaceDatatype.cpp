/*
 * Fills two groups of controls from the model's list of data types and, on OK, walks the
 * dictionary to rewrite each type that matches the search side. The capabilities of the two chosen
 * types steer both halves: UpdateControls opens edits by them, and ReplaceInType uses them to
 * decide which conditions count and which values are written. The controls are the only store of
 * the search, read again for each type tested. ReplaceAll first treats the entities' own columns
 * and the domains, then passes the new types on to the columns that follow a replaced domain.
 */
#include "frmReplaceDatatype.h"

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zGuarded.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zPrompt.h"
#include "zStrings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QPushButton>
#include <QSet>

namespace {

constexpr int kCaptionWidth = 70;

// The list can't be typed into, so the current text is one of the given names, or empty when there
// are none. ReplaceInType relies on this when it compares and assigns names.
TKORLabeledComboBox* AddTypeCombo(QGroupBox* box, const char* name, const QStringList& types) {
  auto* combo = new TKORLabeledComboBox(box);
  combo->setObjectName(QLatin1String(name));
  combo->setEditable(false);
  combo->SetCaptionWidth(kCaptionWidth);
  combo->BoundLabel()->SetCaption(QCoreApplication::translate("TFormReplaceDataType", "Data type:"));
  combo->addItems(types);
  combo->setMinimumWidth(220);
  if (combo->count() > 0) combo->setCurrentIndex(0);
  return combo;
}

TKORLabeledIntegerEdit* AddNumber(QGroupBox* box, const char* name, const QString& caption) {
  auto* edit = new TKORLabeledIntegerEdit(box);
  edit->setObjectName(QLatin1String(name));
  // Zero is a usable search value: LengthNumber gives 0 for a length that isn't all digits, so
  // searching for length 0 finds those types too.
  edit->setRange(0, 9999);
  edit->SetCaptionWidth(kCaptionWidth);
  edit->BoundLabel()->SetCaption(caption);
  edit->setMinimumWidth(70);
  return edit;
}

QCheckBox* AddBox(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

// The type over the whole group; length and precision below it, each with its
// check box beside it.
void LayOutTypeGroup(QGroupBox* group, QWidget* type, QWidget* length, QWidget* lengthBox, QWidget* precision,
                     QWidget* precisionBox) {
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(8, 4, 8, 8);
  AddLabeledRow(grid, 0, type, 0, 2);
  AddLabeledRow(grid, 1, length);
  grid->addWidget(lengthBox, 1, 2);
  AddLabeledRow(grid, 2, precision);
  grid->addWidget(precisionBox, 2, 2);
  grid->setColumnMinimumWidth(0, kCaptionWidth - 6);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(3, 1);
  KeepDesignWidth(grid, 300);
}

// A length of digits only counts as its number, any other as 0.
int LengthNumber(const QString& length) { return IsDigitsOnly(length) ? length.toInt() : 0; }

}  // namespace

TFormReplaceDataType::TFormReplaceDataType(TKORDataDictionary& dictionary, QWidget* parent)
    : TFormSimple(parent), m_dictionary(dictionary) {
  setObjectName(QStringLiteral("FormReplaceDataType"));
  setWindowTitle(tr("Search & replace data types"));
  HelpButton()->hide();
  OkButton()->setText(tr("Search and replace data types"));
  PlaceButtons();
  QWidget* client = ClientPanel();
  const QStringList types = dictionary.DataTypes().GetListNames();

  auto* search = new QGroupBox(tr("Search for data type: "), client);
  m_searchType = AddTypeCombo(search, "cbSearchDataType", types);
  m_searchLength = AddNumber(search, "eSearchLength", tr("Length:"));
  m_ignoreLength = AddBox(search, "chIgnoreLength", tr("Ignore length"));
  m_searchPrecision = AddNumber(search, "eSearchPrecision", tr("Precision:"));
  m_ignorePrecision = AddBox(search, "chIgnorePrecision", tr("Ignore precision"));
  LayOutTypeGroup(search, m_searchType, m_searchLength, m_ignoreLength, m_searchPrecision, m_ignorePrecision);

  auto* replace = new QGroupBox(tr("Replace by data type: "), client);
  m_replaceType = AddTypeCombo(replace, "cbReplaceDataType", types);
  m_replaceLength = AddNumber(replace, "eReplaceLength", tr("Length:"));
  m_preserveLength = AddBox(replace, "chPreserveLength", tr("Preserve length"));
  m_replacePrecision = AddNumber(replace, "eReplacePrecision", tr("Precision:"));
  m_preservePrecision = AddBox(replace, "chPreservePrecision", tr("Preserve precision"));
  LayOutTypeGroup(replace, m_replaceType, m_replaceLength, m_preserveLength, m_replacePrecision, m_preservePrecision);

  auto* options = new QGroupBox(tr("Additional options: "), client);
  m_inDomains = AddBox(options, "chReplaceInDomains", tr("Search and replace data type in domains also"));
  (new QVBoxLayout(options))->addWidget(m_inDomains);
  auto* groups = new QGridLayout(client);
  groups->setContentsMargins(8, 4, 8, 4);
  groups->setSpacing(8);
  groups->addWidget(search, 0, 0);
  groups->addWidget(replace, 0, 1);
  groups->addWidget(options, 1, 0, 1, 2);
  groups->setRowStretch(2, 1);

  // Run once by hand because the combos got their first entry before any signal was connected;
  // without it the edits would not yet reflect the first type.
  UpdateControls();
  for (TKORLabeledComboBox* combo : {m_searchType, m_replaceType})
    connect(combo, &QComboBox::currentIndexChanged, this, Guarded(this, [this] { UpdateControls(); }));
  // The clicked signal comes from the user's action and not from setChecked, so code that sets one
  // of these boxes itself has to call UpdateControls afterwards.
  for (QCheckBox* box : {m_ignoreLength, m_ignorePrecision, m_preserveLength, m_preservePrecision})
    connect(box, &QCheckBox::clicked, this, Guarded(this, [this] { UpdateControls(); }));
  // Fixed at the size its controls need, no less than the design's.
  resize(660, 241);
  SetSizeable(false);
}

void TFormReplaceDataType::UpdateControls() {
  const TSLDatatypes& types = m_dictionary.DataTypes();
  const TKORTypeCapabilities searched = types.GetCapabilities(m_searchType->currentText());
  const TKORTypeCapabilities replacement = types.GetCapabilities(m_replaceType->currentText());
  // One row for each value the user can give: whether the type has it at all, the box that
  // switches it off and the edit that holds it. The first two rows follow the searched type, the
  // last two the replacement.
  const struct {
    bool capable;
    QCheckBox* box;
    TKORLabeledIntegerEdit* edit;
  } rules[] = {{bool(searched & KORTypeCapability::Length), m_ignoreLength, m_searchLength},
               {bool(searched & KORTypeCapability::Precision), m_ignorePrecision, m_searchPrecision},
               {bool(replacement & KORTypeCapability::Length), m_preserveLength, m_replaceLength},
               {bool(replacement & KORTypeCapability::Precision), m_preservePrecision, m_replacePrecision}};
  for (const auto& rule : rules) {
    // A disabled box keeps its check mark, and a read-only edit its number. That is why
    // ReplaceInType asks for the capability before it looks at either.
    rule.box->setEnabled(rule.capable);
    // For a type with a length but no precision, the length edit is open until its box is checked,
    // while the precision edit stays read-only whatever its box says.
    rule.edit->SetReadOnlyEx(!rule.capable || rule.box->isChecked());
  }
}

// Every test comes before the first write, so a type that doesn't match is returned exactly as it
// was.
bool TFormReplaceDataType::ReplaceInType(TKORDataType& type) {
  const TSLDatatypes& types = m_dictionary.DataTypes();
  const TKORTypeCapabilities searched = types.GetCapabilities(m_searchType->currentText());
  if (type.ListName() != m_searchType->currentText()) return false;
  // A length counts only if the searched type has one and it isn't ignored. With 20 in the edit,
  // "20" passes and "30" is refused; "MAX" counts as 0 and is refused as well.
  if ((searched & KORTypeCapability::Length) && !m_ignoreLength->isChecked() &&
      LengthNumber(type.Length()) != m_searchLength->Value())
    return false;
  if ((searched & KORTypeCapability::Precision) && !m_ignorePrecision->isChecked() &&
      type.Precision() != m_searchPrecision->Value())
    return false;

  // A length kept is kept as written: "MAX" stays "MAX".
  const QString length = type.Length();
  // Whatever may carry over is read before the type gets its new name and defaults, so the setters
  // below write the old values and not what those two calls left behind.
  const int precision = type.Precision();
  const int seed = type.Seed();
  const int increment = type.Increment();
  const bool zeroFill = type.ZeroFill();
  const bool isUnsigned = type.Unsigned();
  const bool autoNumber = type.AutoNumber();
  const QString items = type.Items();
  const bool allowZeroLength = type.AllowZeroLength();
  // The name goes first because the defaults are those of the new type, and the chosen or kept
  // values go last so that the defaults can't overwrite them.
  type.SetTypeName(m_replaceType->currentText());
  type.ApplyTypeDefaults();
  const TKORTypeCapabilities replacement = types.GetCapabilities(m_replaceType->currentText());
  if (replacement & KORTypeCapability::Length)
    type.SetLength(m_preserveLength->isChecked() ? length : QString::number(m_replaceLength->Value()));
  if (replacement & KORTypeCapability::Precision)
    type.SetPrecision(m_preservePrecision->isChecked() ? precision : m_replacePrecision->Value());
  // These settings have no control in the dialog. Each keeps its old value where the replacement
  // type supports it; otherwise what ApplyTypeDefaults left stands.
  if (replacement & KORTypeCapability::ZeroFill) type.SetZeroFill(zeroFill);
  if (replacement & KORTypeCapability::Unsigned) type.SetUnsigned(isUnsigned);
  if (replacement & KORTypeCapability::Seed) type.SetSeed(seed);
  if (replacement & KORTypeCapability::Increment) type.SetIncrement(increment);
  if (replacement & KORTypeCapability::Items) type.SetItems(items);
  if (replacement & KORTypeCapability::AllowZeroLength) type.SetAllowZeroLength(allowZeroLength);
  if (replacement & KORTypeCapability::AutoNumber) type.SetAutoNumber(autoNumber);
  return true;
}

void TFormReplaceDataType::ReplaceAll() {
  QList<const TKORDomain*> domains;
  for (TKORNamedObject* object : m_dictionary) {
    if (auto* entity = dynamic_cast<TKOREntity*>(object)) {
      // Gathered over all columns so that an entity is notified once, after its last column,
      // however many of them matched.
      bool changed = false;
      for (TKORNamedObject* child : entity->Attributes()) {
        // The unchecked cast relies on the attribute list of an entity holding nothing but
        // TKORAttribute objects.
        auto* attribute = static_cast<TKORAttribute*>(child);
        // A column of a domain or a package takes its type from there again.
        if (attribute->GetDomainID() > 0 || !attribute->PackageName().isEmpty()) continue;
        if (!ReplaceInType(attribute->GetDataType())) continue;
        ++m_attributes;
        changed = true;
      }
      // The symbols of the entity show its new types.
      if (changed) entity->Changed();
    } else if (auto* domain = dynamic_cast<TKORDomain*>(object)) {
      // The order of the two tests matters: ReplaceInType writes on a match, so it must not be
      // reached while domains are excluded.
      if (!m_inDomains->isChecked() || !ReplaceInType(domain->DataType())) continue;
      ++m_domains;
      domains.append(domain);
      domain->Changed();
    }
  }
  // The columns of a replaced domain take its new type now, as they would at
  // the next model check.
  QSet<int> replaced;
  // Columns refer to their domain by ID, so the IDs of the replaced domains are all that the
  // second walk needs.
  for (const TKORDomain* domain : std::as_const(domains)) replaced.insert(domain->ID());
  // A set, so an entity with three columns of replaced domains is still notified once. A column
  // whose owner isn't a TKOREntity takes the new type too, but adds nothing here.
  QSet<TKOREntity*> entities;
  if (!replaced.isEmpty())
    m_dictionary.VisitAllAttributes([&](TKORAttribute* attribute) {
      if (!replaced.contains(attribute->GetDomainID())) return;
      attribute->ApplyDomain();
      if (auto* entity = dynamic_cast<TKOREntity*>(attribute->GetEntity())) entities.insert(entity);
    });
  for (TKOREntity* entity : std::as_const(entities)) entity->Changed();
  // Columns changed through their domain are not in the first count: one replaced domain with five
  // columns, and no other match, reports 0 attributes and 1 domain.
  ShowInfoMessage(tr("Found and replaced %1 data types of attributes. Found and replaced %2 data types of domains.")
                      .arg(m_attributes)
                      .arg(m_domains));
}

// The message with the counts appears while the dialog is still open. An exception on the way
// skips the base call, so the dialog isn't accepted.
void TFormReplaceDataType::accept() {
  ReplaceAll();
  TFormSimple::accept();
}
