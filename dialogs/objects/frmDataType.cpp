/*
 * Shows one data-type definition in a modal form and hands the edited fields back to the caller.
 * The constructor fills the controls from the record and connects the signals afterwards; from
 * then on UpdateAutoNumberControls and UpdatePreview keep the dependent controls in step with what
 * the user enters. OK runs CheckValues on the record that Record() builds from the controls, and
 * the form closes only when nothing is thrown. EditDataType wraps this and overwrites the caller's
 * record after an accepted dialog.
 */
#include "frmDataType.h"

#include "zExceptions.h"
#include "zGuarded.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zObjectTypes.h"
#include "zRegistry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// The least width of the caption column. The constructor takes a larger one when the longest
// template caption, measured in the current font plus 22 pixels, needs it.
constexpr int kCaptionWidth = 180;

// The box owns the edit as its Qt parent. The order number counts within one box; the constructor
// starts again at 1 in the next group.
TKORLabeledEdit* AddEdit(QGroupBox* box, const char* name, const QString& caption, int order) {
  auto* edit = new TKORLabeledEdit(box);
  edit->setObjectName(QLatin1String(name));
  edit->BoundLabel()->SetCaption(caption);
  SetTabOrderNumber(edit, order);
  return edit;
}

TKORLabeledIntegerEdit* AddInteger(QGroupBox* box, const char* name, const QString& caption, int order) {
  auto* edit = new TKORLabeledIntegerEdit(box);
  edit->setObjectName(QLatin1String(name));
  edit->BoundLabel()->SetCaption(caption);
  SetTabOrderNumber(edit, order);
  return edit;
}

// The groups stand one below the other in the client panel.
QGroupBox* AddGroup(QWidget* parent, const QString& caption) {
  // The parent must have a layout already, which is why the constructor creates the QVBoxLayout
  // before it adds the first group.
  auto* box = new QGroupBox(caption, parent);
  parent->layout()->addWidget(box);
  return box;
}

// The values a preview shows: every placeholder has one.
TKORTypeValues SampleValues() {
  // These values feed the preview alone; Record() reads none of them, so they cannot end up in the
  // definition.
  TKORTypeValues values;
  values.length = QStringLiteral("6");
  values.precision = 2;
  values.seed = 1;
  values.increment = 1;
  values.isUnsigned = true;
  values.zeroFill = true;
  values.allowZeroLength = true;
  values.items = QStringLiteral("Item1,Item2");
  values.expression = QStringLiteral("MyExpression");
  values.characterSet = QStringLiteral("MyCharacterSet");
  values.subType = QStringLiteral("MySubSet");
  values.segmentSize = QStringLiteral("MySegmentSize");
  return values;
}

// Error messages name a control by the text of its label. The synonyms edit has an empty caption,
// so CheckValues supplies that name itself.
QString Caption(const TKORLabeledControl* control) { return control->BoundLabel()->text(); }

}  // namespace

// The record is copied but the list is held by reference, so the list must live as long as the
// form. The copy keeps the original list name for the uniqueness check and the fields that have no
// control here.
TFormDataType::TFormDataType(const TDefRec& record, const TSLDatatypes& types, QWidget* parent)
    : TFormSimple(parent), m_record(record), m_types(types) {
  setObjectName(QStringLiteral("FormDataType"));
  setWindowTitle(tr("Edit Data Type : ") + record.ListName);
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();
  auto* groups = new QVBoxLayout(client);
  groups->setContentsMargins(8, 4, 8, 4);
  groups->setSpacing(6);

  QGroupBox* general = AddGroup(client, QString());
  m_listName = AddEdit(general, "eListName", tr("List name:"), 1);
  m_typeGroup = new TKORLabeledComboBox(general);
  m_typeGroup->setObjectName(QStringLiteral("cbTypeGroup"));
  m_typeGroup->BoundLabel()->SetCaption(tr("Type group:"));
  SetTabOrderNumber(m_typeGroup, 2);
  for (const QLatin1String& name : TypeGroupNames) m_typeGroup->addItem(name);
  // One caption column for every group: the longest caption is a template's.
  const int captionWidth =
      std::max(kCaptionWidth, fontMetrics().horizontalAdvance(tr("Autonumber properties template:")) + 22);
  LayoutGroupBox(general, 460, captionWidth);

  QGroupBox* templates = AddGroup(client, tr("Template: "));
  m_baseTemplate = AddEdit(templates, "eBaseTemplate", tr("Base template:"), 1);
  m_addProps = AddEdit(templates, "eAddProps", tr("Additional properties template:"), 3);
  m_autoNumberProps = AddEdit(templates, "eAutoNumberProps", tr("Autonumber properties template:"), 5);
  m_preview = AddEdit(templates, "ePreview", tr("Preview:"), 7);
  m_preview->SetReadOnlyEx(true);
  QPalette palette = m_preview->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  m_preview->setPalette(palette);
  // Each template with its example below it, then the preview.
  const struct {
    TKORLabeledEdit* edit;
    const char* example;
  } rows[] = {{m_baseTemplate, "For example: VARCHAR(%L)"},
              {m_addProps, "For example: [ %UNSIGNED]"},
              {m_autoNumberProps, "For example: [IDENTITY(%S,%I)"},
              {m_preview, nullptr}};
  // This group gets its grid by hand because a line with an example stands between one edit and
  // the next.
  auto* grid = new QGridLayout(templates);
  grid->setContentsMargins(8, 4, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(1);
  int line = 0;
  for (const auto& row : rows) {
    // AddLabeledRow returns the next free grid line. The example goes there, in the column of the
    // edits, and the increment leaves the line after it for the next edit.
    line = AddLabeledRow(grid, line, row.edit);
    if (!row.example) continue;
    auto* label = new QLabel(tr(row.example), templates);
    label->setEnabled(false);
    grid->addWidget(label, line++, 1);
  }
  // The left margin of 8 and the column spacing of 6 count towards the caption width: with 180 the
  // column gets 166, and 8 + 166 + 6 puts the edits at 180 again.
  grid->setColumnMinimumWidth(0, captionWidth - 14);
  grid->setColumnStretch(1, 1);
  // The group is 460 wide including its margins of 8 on either side, which leaves 444 for the
  // grid.
  KeepDesignWidth(grid, 460 - 16);

  QGroupBox* value = AddGroup(client, tr("Value: "));
  m_defaultLength = AddInteger(value, "eDefaultLength", tr("Default length:"), 1);
  m_defaultPrecision = AddInteger(value, "eDefaultPrecision", tr("Default precision:"), 2);
  m_maxLength = AddInteger(value, "eMaxLength", tr("Max. length:"), 3);
  LayoutGroupBox(value, 460, captionWidth);

  QGroupBox* autoNumbering = AddGroup(client, tr("Auto Numbering: "));
  m_enableAutoNumbering = new QCheckBox(tr("Enable auto numbering"), autoNumbering);
  m_enableAutoNumbering->setObjectName(QStringLiteral("chEnableAutonumbering"));
  SetTabOrderNumber(m_enableAutoNumbering, 1);
  m_isAutoNumber = new QCheckBox(tr("Is auto number data type"), autoNumbering);
  m_isAutoNumber->setObjectName(QStringLiteral("chIsAutoNumber"));
  SetTabOrderNumber(m_isAutoNumber, 2);
  m_fkName = AddEdit(autoNumbering, "eFKName", tr("Data type for FK column:"), 3);
  LayoutGroupBox(autoNumbering, 460, captionWidth);

  QGroupBox* synonyms = AddGroup(client, tr("Synonyms (separate synonyms with , ): "));
  m_synonyms = new TKORLabeledEdit(synonyms);
  m_synonyms->setObjectName(QStringLiteral("eSynonyms"));
  // The title of the group serves as the caption, so the edit has none and the caption column
  // below gets width 0.
  m_synonyms->BoundLabel()->SetCaption(QString());
  LayoutGroupBox(synonyms, 460, 0);

  QGroupBox* portability = AddGroup(client, tr("Conversion/portability: "));
  m_definitionID = AddInteger(portability, "eDefinitionID", tr("Definition ID:"), 1);
  LayoutGroupBox(portability, 460, captionWidth);

  m_listName->setText(record.ListName);
  m_baseTemplate->setText(record.PhysName);
  m_addProps->setText(record.PhysExtra);
  m_autoNumberProps->setText(record.PhysAutoNumber);
  // A type group that is not in the list gives index -1, so nothing is selected. Record() then
  // returns an empty group and CheckValues refuses OK until one is chosen.
  m_typeGroup->setCurrentIndex(m_typeGroup->findText(record.TypeGroup, Qt::MatchExactly));
  m_defaultLength->SetValue(record.DefLength);
  m_defaultPrecision->SetValue(record.DefPrecision);
  m_maxLength->SetValue(record.MaxLength);
  m_enableAutoNumbering->setChecked(record.EnableAutoNumber);
  m_isAutoNumber->setChecked(record.IsAutoNumber);
  m_fkName->setText(record.FKPhysName);
  m_synonyms->setText(record.Synonyms);
  m_definitionID->SetValue(record.DefinitionID);
  // No signal is connected yet, so both updates are called by hand. The autonumber controls come
  // first because that call may clear a template the preview shows. A definition that is not
  // autonumber-capable therefore loses any autonumber template it had once OK is pressed.
  UpdateAutoNumberControls();
  UpdatePreview();

  // clicked comes from the user's action and not from setChecked, so the update can uncheck a box
  // without calling itself again.
  for (QCheckBox* box : {m_enableAutoNumbering, m_isAutoNumber})
    connect(box, &QCheckBox::clicked, this, Guarded(this, [this] { UpdateAutoNumberControls(); }));
  // textChanged also fires for changes made by code, so the preview follows when
  // UpdateAutoNumberControls clears the autonumber template.
  for (TKORLabeledEdit* edit : {m_baseTemplate, m_addProps, m_autoNumberProps})
    connect(edit, &QLineEdit::textChanged, this, Guarded(this, [this] { UpdatePreview(); }));
  groups->addStretch(1);
  // 476 is the group width of 460 plus the margins of 8 at both sides. The height is left to what
  // the layout needs.
  resize(476, 0);
  SetSizeable(false);
}

// Enables everything first and then restricts, so the result depends on the two check boxes and
// not on the previous state. The capable box is looked at first because it can uncheck the other
// one: with both checked, "Is auto number" is cleared and disabled, and the second test then also
// empties the foreign-key type.
void TFormDataType::UpdateAutoNumberControls() {
  m_fkName->SetReadOnlyEx(false);
  m_isAutoNumber->setEnabled(true);
  if (m_enableAutoNumbering->isChecked()) {
    m_isAutoNumber->setChecked(false);
    m_isAutoNumber->setEnabled(false);
    m_autoNumberProps->SetReadOnlyEx(false);
  } else {
    m_autoNumberProps->clear();
    m_autoNumberProps->SetReadOnlyEx(true);
  }
  if (!m_isAutoNumber->isChecked()) {
    m_fkName->clear();
    m_fkName->SetReadOnlyEx(true);
  }
}

// The base template is expanded in any case, the other two only when they hold more than blanks.
// The parts are joined without a separator, so a space between them has to come from the
// templates.
void TFormDataType::UpdatePreview() {
  const TKORTypeValues values = SampleValues();
  QString text = ExpandTypeTemplate(m_baseTemplate->text(), values);
  for (const TKORLabeledEdit* edit : {m_addProps, m_autoNumberProps})
    if (!edit->text().trimmed().isEmpty()) text += ExpandTypeTemplate(edit->text(), values);
  m_preview->setText(text);
}

// Starts from the original record so that fields without a control, such as IsDefault, keep their
// values. Names are cut to the file's widths: of a name of 35 characters the first 30 are stored.
TDefRec TFormDataType::Record() const {
  TDefRec record = m_record;
  record.ListName = m_listName->text().left(kNameWidth);
  record.PhysName = m_baseTemplate->text().left(kNameWidth);
  record.PhysExtra = m_addProps->text().left(kNameWidth);
  record.PhysAutoNumber = m_autoNumberProps->text().left(kNameWidth);
  record.TypeGroup = m_typeGroup->currentIndex() < 0 ? QString() : m_typeGroup->currentText().left(kGroupWidth);
  record.DefLength = m_defaultLength->Value();
  record.DefPrecision = m_defaultPrecision->Value();
  record.EnableAutoNumber = m_enableAutoNumbering->isChecked();
  record.IsAutoNumber = m_isAutoNumber->isChecked();
  record.FKPhysName = m_fkName->text().left(kNameWidth);
  record.MaxLength = m_maxLength->Value();
  // The synonyms are the one text that is not cut.
  record.Synonyms = m_synonyms->text();
  record.DefinitionID = m_definitionID->Value();
  return record;
}

// Checks the record as Record() cuts it, not the raw texts: two names that differ only after the
// 30th character count as the same. The checks stop at the first refusal.
void TFormDataType::CheckValues() const {
  // The name as it will be stored is the one that must be unique.
  const TDefRec record = Record();
  // An unchanged name is skipped, since the definition being edited is in the list itself and
  // would be found as its own duplicate.
  if (record.ListName != m_record.ListName && m_types.IndexOfName(record.ListName) >= 0)
    throw EKORError(tr("%1 is not unique.").arg(Caption(m_listName)));
  if (record.TypeGroup.isEmpty()) throw EKORError(tr("%1 is required.").arg(Caption(m_typeGroup)));
  if (record.ListName.trimmed().isEmpty()) throw EKORError(tr("%1 is required.").arg(Caption(m_listName)));
  if (record.PhysName.trimmed().isEmpty()) throw EKORError(tr("%1 is required.").arg(Caption(m_baseTemplate)));
  for (const TKORLabeledIntegerEdit* edit : {m_defaultLength, m_defaultPrecision, m_maxLength})
    if (edit->Value() < 0) throw EKORError(tr("%1 may not be less than zero.").arg(Caption(edit)));
  // The file separates its fields by ";" and its types by line breaks: a
  // field holding either would shift every field after it.
  const std::pair<const TKORLabeledEdit*, const QString*> texts[] = {
      {m_listName, &record.ListName},   {m_baseTemplate, &record.PhysName}, {m_addProps, &record.PhysExtra},
      {m_autoNumberProps, &record.PhysAutoNumber}, {m_fkName, &record.FKPhysName}, {m_synonyms, &record.Synonyms}};
  for (const auto& [edit, text] : texts)
    if (text->contains(u';') || text->contains(u'\n') || text->contains(u'\r'))
      throw EKORError(tr("%1 may not contain \";\" or a line break.")
                          .arg(edit == m_synonyms ? tr("Synonyms") : Caption(edit)));
}

// An exception from CheckValues skips the base class's accept, so the dialog stays open with what
// was entered.
void TFormDataType::accept() {
  CheckValues();
  TFormSimple::accept();
}

void TFormDataType::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_listName->setFocus();
}

bool EditDataType(TDefRec& record, const TSLDatatypes& types, QWidget* owner) {
  TFormDataType form(record, types, owner);
  if (form.exec() != QDialog::Accepted) return false;
  record = form.Record();
  return true;
}
