#pragma once

#include "frmSimple.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TKORLabeledComboBox;
class TKORLabeledEdit;
class TKORLinkedAttributesPanel;
class TKORRelationship;
class TKORRelationshipExample;

// "Edit relationship": names (a name template with the name it gives), the
// foreign key constraint's name, phrases, cardinality, type, mandatory parent,
// referential actions, the linked key pairs, description and to-do of one
// relationship. Nothing is written before OK; OK checks everything first and
// then writes, so a refused value leaves the relationship exactly as it was.
class TFormRelationship : public TFormSimple {
  Q_OBJECT

public:
  // The pages by index, hidden ones included.
  enum Page : int { GeneralPage = 0, IntegrityPage = 1, LinkedAttributesPage = 2, DescriptionPage = 3, ToDoPage = 4 };

  TFormRelationship(TKORRelationship& relationship, int page, bool hideLinkedAttributes, QWidget* parent = nullptr);

  TKORRelationship& Relationship() const { return m_relationship; }
  QTabWidget* PageControl() const { return m_pages; }
  TKORLabeledComboBox* NameCombo() const { return m_nameCombo; }
  TKORLabeledEdit* NamePreview() const { return m_namePreview; }
  TKORLabeledComboBox* FKNameCombo() const { return m_fkCombo; }
  TKORLabeledEdit* FKNamePreview() const { return m_fkPreview; }
  TKORLabeledEdit* VerbPhrase() const { return m_fromPhrase; }
  TKORLabeledEdit* InversePhrase() const { return m_toPhrase; }
  QGroupBox* CardinalityGroup() const { return m_cardinalityBox; }
  QButtonGroup* Cardinality() const { return m_cardinality; }
  TKORLabeledComboBox* TypeCombo() const { return m_type; }
  QCheckBox* MandatoryParent() const { return m_mandatory; }
  TKORLabeledComboBox* OnDelete() const { return m_onDelete; }
  TKORLabeledComboBox* OnUpdate() const { return m_onUpdate; }
  QPlainTextEdit* DescriptionMemo() const { return m_description; }
  QPlainTextEdit* ToDoMemo() const { return m_toDo; }
  TKORRelationshipExample* Example() const { return m_example; }
  TKORLinkedAttributesPanel* LinkedAttributes() const { return m_linked; }
  QPushButton* ArrangeButton() const { return m_arrange; }

  // The name the template gives this relationship, and the foreign key
  // constraint's name from its template with the relationship's name taken
  // from the name preview: the names the model will build from them.
  void UpdateNamePreview();
  void UpdateFKNamePreview();
  // Identifying and subcategory relationships always have a mandatory parent;
  // then the example follows the controls.
  void UpdateMandatoryParent();
  void ArrangeLinkedAttributesOrder();

  // Checks the names, the self reference and the cycle, then writes; throws
  // EKORError with the message of the first refusal and writes nothing then.
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void LoadRelationship();
  void FocusPage(int page);
  bool IsSubCategory() const;
  // The type OK would store: non-identifying for a relationship of an entity
  // to itself, else the combo's; the stored type for a subcategory relationship.
  int ChosenType() const;
  void CheckNames();

  TKORRelationship& m_relationship;
  bool m_hideLinkedAttributes;
  int m_openedType = 0;
  bool m_openedMandatory = false;
  QTabWidget* m_pages;
  TKORLabeledComboBox* m_nameCombo;
  TKORLabeledEdit* m_namePreview;
  TKORLabeledComboBox* m_fkCombo;
  TKORLabeledEdit* m_fkPreview;
  TKORLabeledEdit* m_fromPhrase;
  TKORLabeledEdit* m_toPhrase;
  QGroupBox* m_cardinalityBox;
  QButtonGroup* m_cardinality;
  TKORLabeledComboBox* m_type;
  QCheckBox* m_mandatory;
  QGroupBox* m_integrityBox;
  TKORLabeledComboBox* m_onDelete;
  TKORLabeledComboBox* m_onUpdate;
  QPlainTextEdit* m_description;
  QPlainTextEdit* m_toDo;
  QWidget* m_examplePanel;
  TKORRelationshipExample* m_example;
  TKORLinkedAttributesPanel* m_linked;
  QPushButton* m_arrange;
};

// Shows the relationship dialog on the page; true on OK.
bool EditRelationship(TKORRelationship& relationship, int page, QWidget* owner);
