#pragma once

#include "frmSimple.h"

class TCVPanel;
class TKORLabeledComboBox;

// "New relationship": the parent and the child entity of a new relationship,
// chosen among the entities the diagram shows. Both may be the same entity:
// whether a relationship may join an entity to itself is decided where it is made.
class TFormNewRelationship : public TFormSimple {
  Q_OBJECT

public:
  explicit TFormNewRelationship(const TCVPanel& diagram, QWidget* parent = nullptr);

  QString GetParentName() const;
  QString GetChildName() const;
  TKORLabeledComboBox* ParentList() const { return m_parent; }
  TKORLabeledComboBox* ChildList() const { return m_child; }

  // Refuses an empty parent or child with its message and stays open.
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TKORLabeledComboBox* m_parent;
  TKORLabeledComboBox* m_child;
};
