/*
 * Edits one relationship of a data model in a tabbed dialog: names, phrases, cardinality, type,
 * referential actions, attribute pairs and texts. The constructor builds the widgets, and
 * LoadRelationship then fills them from the relationship and connects the handlers that keep the
 * name previews, the mandatory box and the example drawing in step. Edits to the fields stay in
 * the widgets until accept, which runs its checks first and then writes the values back. The
 * stored relationship type decides which fields are shown and how the type combo is read, because
 * a subcategory has its own single entry there.
 */
#include "frmRelationship.h"

#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagram.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zLinkedAttributesPanel.h"
#include "zMemoText.h"
#include "frmArrangeLinkedAttributesOrder.h"
#include "zNameTemplate.h"
#include "zProjects.h"
#include "zRegistry.h"
#include "zRelationship.h"
#include "zRelationshipExample.h"
#include "zSettingsList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {

constexpr int kCaptionWidth = 120;
constexpr int kExampleHeight = 85;
constexpr int kFormWidth = 582;

TKORLabeledEdit* MakeEdit(QWidget* parent, const char* name, const QString& caption) {
  auto* edit = new TKORLabeledEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->SetCaptionWidth(kCaptionWidth);
  edit->BoundLabel()->SetCaption(caption);
  return edit;
}

TKORLabeledComboBox* MakeCombo(QWidget* parent, const char* name, const QString& caption, bool editable,
                               int captionWidth = kCaptionWidth) {
  auto* combo = new TKORLabeledComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  combo->setEditable(editable);
  combo->SetCaptionWidth(captionWidth);
  combo->BoundLabel()->SetCaption(caption);
  return combo;
}

// Gives an empty string when the relationship has no dictionary settings, so callers need no null
// test.
QString Setting(const TKORRelationship& relationship, const char* name) {
  const TKORSettingsList* settings = relationship.GetDictionarySettings();
  return settings ? settings->GetValue(QLatin1String(name)) : QString();
}

// The offered actions' names, None always among them.
QStringList ActionNames(TKORReferentialActionSet actions) {
  QStringList names;
  // The bit 1 is None's, so it is added to whatever the target supports: a set of 0 becomes 1 and
  // the combo still has an entry.
  GetReferentialActionNames(actions | TKORReferentialActionSet(1), names);
  return names;
}

// A rule that is not among the offered names makes findText return -1, which leaves the combo with
// no selection. ChosenAction reads that state as None.
void SelectAction(TKORLabeledComboBox* combo, TKORReferentialAction action) {
  combo->setCurrentIndex(combo->findText(ReferentialActionName(int(action)), Qt::MatchExactly));
}

TKORReferentialAction ChosenAction(const TKORLabeledComboBox* combo) {
  return combo->currentIndex() < 0 ? TKORReferentialAction::None : ReferentialActionFromName(combo->currentText());
}

// %relname% and %relationshipname% given the relationship's name to be.
QString WithRelationshipName(QString text, const QString& name) {
  text.replace(QLatin1String("%relationshipname%"), name, Qt::CaseInsensitive);
  text.replace(QLatin1String("%relname%"), name, Qt::CaseInsensitive);
  return text;
}

}  // namespace

// The order matters here: the widgets must all exist before LoadRelationship fills and lays them
// out. The page handler is connected last, so choosing the opening tab does not move the focus
// while the dialog is still being built.
TFormRelationship::TFormRelationship(TKORRelationship& relationship, int page, bool hideLinkedAttributes,
                                     QWidget* parent)
    : TFormSimple(parent), m_relationship(relationship), m_hideLinkedAttributes(hideLinkedAttributes) {
  setObjectName(QStringLiteral("FormRelationship"));
  setWindowTitle(tr("Edit relationship : ") + relationship.GetName());
  SetRegistryKey(RegistryRootKey);
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Settingrelationshipproperties")); }));

  auto* layout = new QVBoxLayout(ClientPanel());
  layout->setContentsMargins(4, 4, 4, 4);
  m_pages = new QTabWidget(ClientPanel());
  m_pages->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(m_pages);

  // General: the fields above, the example at the bottom.
  auto* general = new QWidget;
  general->setObjectName(QStringLiteral("tsGeneral"));
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->setContentsMargins(0, 0, 0, 0);
  auto* fields = new QWidget(general);
  generalLayout->addWidget(fields, 1);
  m_examplePanel = new QWidget(general);
  m_examplePanel->setObjectName(QStringLiteral("pExample"));
  m_examplePanel->setFixedHeight(kExampleHeight);
  generalLayout->addWidget(m_examplePanel);
  auto* exampleLayout = new QHBoxLayout(m_examplePanel);
  exampleLayout->setContentsMargins(4, 2, 4, 2);
  m_example = new TKORRelationshipExample(m_examplePanel);
  exampleLayout->addWidget(m_example);
  m_pages->addTab(general, tr("&General"));

  m_nameCombo = MakeCombo(fields, "cbRelationshipName", tr("Relationship name:"), true);
  m_namePreview = new TKORLabeledEdit(fields);
  m_namePreview->setObjectName(QStringLiteral("eRelationshipName"));
  m_namePreview->SetReadOnlyEx(true);
  m_fkCombo = MakeCombo(fields, "cbFKConstraintName", tr("FK constraint name:"), true);
  m_fkPreview = new TKORLabeledEdit(fields);
  m_fkPreview->setObjectName(QStringLiteral("eFKConstraintName"));
  m_fkPreview->SetReadOnlyEx(true);
  m_fromPhrase = MakeEdit(fields, "eFromPhrase", tr("Verb phrase:"));
  m_toPhrase = MakeEdit(fields, "eToPhrase", tr("Inverse phrase"));
  m_cardinalityBox = new QGroupBox(tr("Cardinality: "), fields);
  m_cardinalityBox->setObjectName(QStringLiteral("rgCardinality"));
  m_cardinality = new QButtonGroup(this);
  auto* cardinalityLayout = new QHBoxLayout(m_cardinalityBox);
  cardinalityLayout->setContentsMargins(8, 2, 8, 2);
  const char* const cardinalities[] = {"Zero Or More", "One Or More", "Zero Or One", "Exactly One"};
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(tr(cardinalities[i]), m_cardinalityBox);
    // The button's ID doubles as the TKORCardinality value: LoadRelationship looks a button up by
    // the stored value and accept casts the ID back. The captions must therefore keep the order of
    // the enum, with "Zero Or More" as 0 and "Exactly One" as 3.
    m_cardinality->addButton(button, i);
    cardinalityLayout->addWidget(button);
  }
  m_type = MakeCombo(fields, "cbRelationshipType", tr("Relationship type:"), false);
  m_mandatory = new QCheckBox(tr("Mandatory parent"), fields);
  m_mandatory->setObjectName(QStringLiteral("chMandatoryParent"));

  auto* integrity = new QWidget;
  integrity->setObjectName(QStringLiteral("tsIntegrity"));
  m_integrityBox = new QGroupBox(integrity);
  m_integrityBox->setObjectName(QStringLiteral("gpIntegrity"));
  auto* integrityLayout = new QVBoxLayout(integrity);
  integrityLayout->setContentsMargins(8, 8, 8, 8);
  integrityLayout->addWidget(m_integrityBox);
  integrityLayout->addStretch(1);
  m_onDelete = MakeCombo(m_integrityBox, "cbOnDelete", tr("On delete:"), false, 150);
  m_onUpdate = MakeCombo(m_integrityBox, "cbOnUpdate", tr("On update:"), false, 150);
  m_pages->addTab(integrity, tr("&Integrity"));

  auto* linked = new QWidget;
  linked->setObjectName(QStringLiteral("tsLinkedAttributes"));
  auto* linkedLayout = new QVBoxLayout(linked);
  linkedLayout->setContentsMargins(8, 8, 8, 8);
  m_linked = new TKORLinkedAttributesPanel(relationship, linked);
  linkedLayout->addWidget(m_linked, 1);
  m_arrange = new QPushButton(tr("&Arrange linked attributes order..."), linked);
  m_arrange->setObjectName(QStringLiteral("bArrangeOrder"));
  linkedLayout->addWidget(m_arrange, 0, Qt::AlignLeft);
  connect(m_arrange, &QPushButton::clicked, this, Guarded(this, [this] { ArrangeLinkedAttributesOrder(); }));
  m_pages->addTab(linked, tr("&Linked attributes"));

  m_description = new QPlainTextEdit;
  m_description->setObjectName(QStringLiteral("memDescription"));
  m_pages->addTab(m_description, tr("De&scription"));
  m_toDo = new QPlainTextEdit;
  m_toDo->setObjectName(QStringLiteral("memToDo"));
  m_pages->addTab(m_toDo, tr("&To do"));

  LoadRelationship();
  m_linked->Initialize();
  // A page outside the range, such as -1, leaves the tab as it is. Later changes of tab go through
  // FocusPage, and the first focus is set by showEvent.
  if (page >= 0 && page < m_pages->count()) m_pages->setCurrentIndex(page);
  connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { FocusPage(index); });
  SetSizeable(false);
}

// Reads the type stored in the relationship and not the combo, whose index 0 means "Subcategory"
// here but "Identifying" for other relationships. Code that reads the combo's index has to ask
// this first.
bool TFormRelationship::IsSubCategory() const {
  return m_relationship.RelationshipType() == TKORRelationshipKind::SubCategory;
}

// Runs once, from the constructor. A second call would add the combo items again and connect each
// handler twice. Values are set before the signals are connected, so filling the fields triggers
// none of the handlers below; the previews and the example are brought up to date by direct calls
// instead.
void TFormRelationship::LoadRelationship() {
  const TKORDatabaseSettings* settings = m_relationship.GetDatabaseSettings();
  const TKORDatabaseSettings none;
  // Without database settings a default-constructed set stands in, so the code below can read the
  // target's options without null tests. The reference may point at the local object, which lives
  // until the method ends.
  const TKORDatabaseSettings& target = settings ? *settings : none;

  m_onDelete->addItems(ActionNames(target.refintondelete));
  m_onUpdate->addItems(ActionNames(target.refintonupdate));
  SelectAction(m_onDelete, m_relationship.DeleteRule());
  SelectAction(m_onUpdate, m_relationship.UpdateRule());

  m_pages->setTabVisible(LinkedAttributesPage, !m_hideLinkedAttributes);
  // The type and the mandatory flag at opening are kept so that accept can tell whether either
  // changed and run the matching follow-up only then.
  m_openedType = int(m_relationship.RelationshipType());
  m_openedMandatory = m_relationship.MandatoryParent();
  // Hiding the tab does not empty its combos: they are filled above in any case, and accept reads
  // them even when the tab was not shown.
  m_pages->setTabVisible(IntegrityPage, target.enablerefint);
  LayoutGroupBox(m_integrityBox, 468, 150);

  // The rows from the top; what is hidden leaves no gap.
  const bool fkNames = target.enablefkconstraintnames;
  const bool subCategory = IsSubCategory();
  m_fkCombo->setVisible(fkNames);
  m_fkPreview->setVisible(fkNames);
  m_fromPhrase->setVisible(!subCategory);
  m_toPhrase->setVisible(!subCategory);
  QWidget* fields = m_nameCombo->parentWidget();
  // A widget holds one layout at a time, and a new one is not installed while another is in place.
  // Deleting a null layout does nothing, and deleting a layout leaves the widgets it arranged
  // alive.
  delete fields->layout();
  auto* grid = new QGridLayout(fields);
  grid->setContentsMargins(8, 8, 8, 4);
  grid->setVerticalSpacing(3);
  // A template with the name it makes beside it.
  for (auto [row, combo, preview] : {std::tuple{0, m_nameCombo, m_namePreview}, std::tuple{1, m_fkCombo, m_fkPreview}}) {
    combo->setMinimumWidth(220);
    AddLabeledRow(grid, row, combo);
    preview->SetSiblingsLaidOut();
    grid->addWidget(preview, row, 2);
  }
  AddLabeledRow(grid, 2, m_fromPhrase, 0, 2);
  AddLabeledRow(grid, 3, m_toPhrase, 0, 2);
  grid->addItem(new QSpacerItem(0, 4), 4, 0);
  grid->addWidget(m_cardinalityBox, 5, 0, 1, 3);
  grid->addItem(new QSpacerItem(0, 6), 6, 0);
  AddLabeledRow(grid, 7, m_type);
  grid->addWidget(m_mandatory, 7, 2);
  grid->setColumnMinimumWidth(0, kCaptionWidth - 6);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(8, 1);
  KeepDesignWidth(grid, kFormWidth - 32);

  // A subcategory can change neither type nor cardinality here: the combo gets one read-only entry
  // and the radio buttons are disabled. In the other case the two entries stand in the order of
  // their type values, Identifying 0 and Non Identifying 1.
  if (subCategory) {
    m_type->addItem(tr("Subcategory"));
    m_type->setCurrentIndex(0);
    m_type->SetReadOnlyEx(true);
    m_cardinalityBox->setEnabled(false);
  } else {
    m_type->addItems({tr("Identifying"), tr("Non Identifying")});
  }

  // Adding the first item to an empty combo also selects it and puts it in the edit field. The
  // relationship's own template must therefore be set after the settings' template is added, or
  // the default would replace it on screen. The foreign key combo below follows the same order.
  m_nameCombo->addItem(Setting(m_relationship, "RELNAMETEMPLATE"));
  m_nameCombo->setEditText(m_relationship.NameTemplate());
  m_namePreview->setText(m_relationship.GetName());
  m_fkCombo->addItem(Setting(m_relationship, "FKCONNAMETEMPLATE"));
  m_fkCombo->setEditText(m_relationship.FKConstraint().NameTemplate());
  m_fkPreview->setText(m_relationship.FKConstraint().GetName());

  // A cardinality without a button gives null here, so no button is checked and checkedId stays
  // -1. UpdateMandatoryParent and accept both allow for that.
  if (QAbstractButton* button = m_cardinality->button(int(m_relationship.Cardinality()))) button->setChecked(true);
  m_mandatory->setChecked(m_relationship.MandatoryParent());
  if (!subCategory) m_type->setCurrentIndex(m_openedType == 1 ? 1 : 0);
  m_fromPhrase->setText(m_relationship.ParentPhrase());
  m_toPhrase->setText(m_relationship.ChildPhrase());
  ShowModelText(m_description, m_relationship.Description());
  ShowModelText(m_toDo, m_relationship.ToDo());

  UpdateFKNamePreview();
  UpdateNamePreview();

  connect(m_type, &QComboBox::currentIndexChanged, this, Guarded(this, [this] { UpdateMandatoryParent(); }));
  // idClicked and clicked come from the user's clicks and not from setChecked, so
  // UpdateMandatoryParent can set the check box itself without being called again.
  connect(m_cardinality, &QButtonGroup::idClicked, this, Guarded(this, [this] { UpdateMandatoryParent(); }));
  connect(m_mandatory, &QCheckBox::clicked, this, Guarded(this, [this] { UpdateMandatoryParent(); }));
  // The relationship name is expanded first because the foreign key preview takes its name from
  // that preview's text. In the reverse order the foreign key name would lag one edit behind.
  connect(m_nameCombo, &QComboBox::editTextChanged, this, Guarded(this, [this] {
            UpdateNamePreview();
            UpdateFKNamePreview();
          }));
  connect(m_fkCombo, &QComboBox::editTextChanged, this, Guarded(this, [this] { UpdateFKNamePreview(); }));

  // The tab bar and the button panel take the rest of the form's height.
  resize(kFormWidth, m_type->geometry().bottom() + kExampleHeight + 115);
  UpdateMandatoryParent();
}

// Only a non identifying relationship lets the user choose whether the parent is mandatory. For an
// identifying one or a subcategory the box is checked and disabled, so going from Non Identifying
// to Identifying and back leaves it checked even if it was clear before. The example is then
// redrawn from the widgets, not from the stored values.
void TFormRelationship::UpdateMandatoryParent() {
  if (!IsSubCategory() && m_type->currentIndex() == 1) {
    m_mandatory->setEnabled(true);
  } else {
    m_mandatory->setChecked(true);
    m_mandatory->setEnabled(false);
  }
  const TKOREntity* parent = m_relationship.GetParentEntity();
  const TKOREntity* child = m_relationship.GetChildEntity();
  m_example->parentName = parent ? parent->GetName() : QString();
  m_example->childName = child ? child->GetName() : QString();
  // With no button checked the ID is -1, which is raised to 0, so the example is drawn as "Zero Or
  // More".
  m_example->cardinality = std::max(m_cardinality->checkedId(), 0);
  // The example takes 0 for identifying, 1 for non identifying and 2 for a subcategory, whose
  // combo index would be 0.
  m_example->relationshipType = IsSubCategory() ? 2 : m_type->currentIndex();
  m_example->mandatoryParent = m_mandatory->isChecked();
  const TKORDiagram* diagram = ActiveDiagramControl();
  // The example follows the notation of the active diagram, or notation 0 when there is none.
  m_example->notation = diagram ? diagram->Notation() : 0;
  m_example->update();
}

void TFormRelationship::UpdateNamePreview() {
  m_namePreview->setText(ExpandNameTemplate(m_relationship, m_nameCombo->currentText().trimmed()));
}

// The new relationship name is not in the model until OK, so its placeholders are filled in from
// the preview before the constraint's template is expanded. With the preview at "places",
// "FK_%relname%" becomes "FK_places" whatever name is stored.
void TFormRelationship::UpdateFKNamePreview() {
  const QString text = WithRelationshipName(m_fkCombo->currentText().trimmed(), m_namePreview->text());
  m_fkPreview->setText(ExpandNameTemplate(m_relationship.FKConstraint(), text));
}

// Hands over the attribute lists held by the panel on this dialog, and repaints the panel when the
// call returns.
void TFormRelationship::ArrangeLinkedAttributesOrder() {
  ArrangeLinkedAttributes(m_relationship, m_linked->ParentAttributes(), m_linked->ChildAttributes(), this);
  m_linked->update();
}

void TFormRelationship::FocusPage(int page) {
  QWidget* target = nullptr;
  switch (page) {
    case GeneralPage: target = m_nameCombo; break;
    case IntegrityPage: target = m_onDelete; break;
    case DescriptionPage: target = m_description; break;
    case ToDoPage: target = m_toDo; break;
    default: break;
  }
  // The linked attributes page has no target here, so the focus stays where it was. A control that
  // is hidden or disabled is passed over too, which is why showEvent calls this again once the
  // dialog is visible.
  if (target && target->isVisible() && target->isEnabled()) target->setFocus();
}

void TFormRelationship::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  FocusPage(m_pages->currentIndex());
}

// Gives the type as a number that accept casts to the enum. A subcategory stays one, and a
// relationship whose parent and child are the same entity is non identifying whatever the combo
// says. Otherwise index 1 gives 1 and any other index, even -1, gives 0.
int TFormRelationship::ChosenType() const {
  if (IsSubCategory()) return int(TKORRelationshipKind::SubCategory);
  const TKOREntity* parent = m_relationship.GetParentEntity();
  if (parent && parent == m_relationship.GetChildEntity()) return int(TKORRelationshipKind::NonIdentifying);
  return m_type->currentIndex() == 1 ? 1 : 0;
}

// Checks the expanded names in the previews, not the templates typed by the user. When a name is
// refused, the dialog turns to the General page, focuses the field concerned and rethrows, so
// accept stops before it writes.
void TFormRelationship::CheckNames() {
  try {
    m_relationship.CheckName(m_namePreview->text(), tr("Relationship name"), m_relationship.OwningList(), -1, {});
  } catch (...) {
    m_pages->setCurrentIndex(GeneralPage);
    if (m_nameCombo->isEnabled()) m_nameCombo->setFocus();
    throw;
  }
  TKORConstraint& foreignKey = m_relationship.FKConstraint();
  // Where the constraint does not support a name, the checks below do not apply and the
  // relationship name alone decides.
  if (!foreignKey.IsNameSupported()) return;
  const QString name = m_fkPreview->text();
  const QString caption = tr("Foreign key constraint name");
  try {
    TKOREntity* child = m_relationship.GetChildEntity();
    // The name is compared with the child entity's constraints, since the foreign key belongs to
    // the child. The foreign key itself is passed along so that keeping its own name is not taken
    // for a duplicate. A blank name skips this test and goes on to CheckName.
    if (!name.trimmed().isEmpty() && child && !IsConstraintNameUnique(child->GetConstraints(), name, &foreignKey))
      throw EKORError(tr("%1 \"%2\" is not unique.").arg(caption, name));
    const TKORDatabaseSettings* settings = m_relationship.GetDatabaseSettings();
    foreignKey.CheckName(name, caption, nullptr, settings ? settings->maxconstraintnamelength : -1, {}, true, true);
  } catch (...) {
    m_pages->setCurrentIndex(GeneralPage);
    // The field is hidden when the target has no foreign key constraint names, and then there is
    // nothing to focus.
    if (m_fkCombo->isVisible() && m_fkCombo->isEnabled()) m_fkCombo->setFocus();
    throw;
  }
}

// All the checks in this method come before the first lasting write, so a refusal leaves the model
// unchanged and the dialog open. New checks belong above the SetDeleteRule call.
void TFormRelationship::accept() {
  CheckNames();
  const bool subCategory = IsSubCategory();
  const TKOREntity* parent = m_relationship.GetParentEntity();
  // ChosenType would turn a self reference into a non identifying one without a word, so the
  // combo's own index is tested here and the user is told.
  if (!subCategory && m_type->currentIndex() == 0 && parent && parent == m_relationship.GetChildEntity())
    throw EKORError(tr("A self referencing relationship may not be an identifying relationship."));
  // The cycle is tested on the type to be, which is put back at once: a
  // refusal leaves the relationship as it was, so Cancel still cancels all.
  const TKORRelationshipKind storedType = m_relationship.RelationshipType();
  m_relationship.SetRelationshipType(static_cast<TKORRelationshipKind>(ChosenType()));
  const bool circular = m_relationship.IsCircular();
  m_relationship.SetRelationshipType(storedType);
  if (circular)
    throw EKORError(tr("Recursive relationship. The relationship will not be recursive when you make it's type "
                       "\"non identifying\"."));

  m_relationship.SetDeleteRule(ChosenAction(m_onDelete));
  m_relationship.SetUpdateRule(ChosenAction(m_onUpdate));
  m_relationship.SetNameTemplate(m_nameCombo->currentText());
  if (!subCategory) {
    // A many-to-many cardinality has no button: it stays as it is.
    if (m_cardinality->checkedId() >= 0)
      m_relationship.SetCardinality(static_cast<TKORCardinality>(m_cardinality->checkedId()));
    m_relationship.SetRelationshipType(static_cast<TKORRelationshipKind>(ChosenType()));
    m_relationship.SetMandatoryParent(m_mandatory->isChecked());
  }
  m_relationship.SetParentPhrase(m_fromPhrase->text());
  m_relationship.SetChildPhrase(m_toPhrase->text());
  StoreModelText(m_description, [this](const QString& text) { m_relationship.SetDescription(text); });
  StoreModelText(m_toDo, [this](const QString& text) { m_relationship.SetToDo(text); });
  const TKORDatabaseSettings* settings = m_relationship.GetDatabaseSettings();
  // When these names are switched off, the combo is hidden and the constraint keeps the template
  // it has.
  if (settings && settings->enablefkconstraintnames)
    m_relationship.FKConstraint().SetNameTemplate(m_fkCombo->currentText());

  m_linked->ApplyPairs();
  // Both follow-ups run after the setters and ApplyPairs, so they work on the relationship with
  // its new type, flag and pairs. They compare with the values at opening: a type that went from 0
  // to 1 is applied, while one switched to 1 and back to 0 before OK is not.
  if (int(m_relationship.RelationshipType()) != m_openedType) m_relationship.ApplyRelationshipType();
  if (m_relationship.MandatoryParent() != m_openedMandatory) m_relationship.ApplyMandatoryParent();
  TFormSimple::accept();
}

// Runs the dialog modally with the linked attributes page shown, and returns true only when it was
// closed with OK.
bool EditRelationship(TKORRelationship& relationship, int page, QWidget* owner) {
  TFormRelationship form(relationship, page, false, owner);
  return form.exec() == QDialog::Accepted;
}
