#pragma once

#include "frmSimple.h"

class QListWidget;
class TKOREntity;

// "Copy attributes": copies chosen attributes of one entity into any number
// of other entities of its model. The copies get new IDs, no package link and
// no link to an autonumber trigger (that trigger belongs to the source); a
// copy whose name the target entity has already is given the first free
// name with a number appended. Keys are propagated afterwards.
class TFormCopyAttributes : public TFormSimple {
  Q_OBJECT

public:
  explicit TFormCopyAttributes(TKOREntity& entity, QWidget* parent = nullptr);

  // "lbAttributes": the source's attributes, sorted, several may be selected.
  QListWidget* AttributeList() const { return m_attributes; }
  // "lbEntities": the other entities of the model, sorted, each checkable.
  QListWidget* EntityList() const { return m_entities; }

  // Copies the selected attributes into every checked entity. Throws
  // "No attributes selected." and copies nothing when none is selected; the
  // keys of the model are propagated in any other case, also after an error.
  void CopyAttributes();
  // "Copy": CopyAttributes, then the dialog closes; a refusal keeps it open.
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void LoadLists();

  TKOREntity& m_entity;
  QListWidget* m_attributes;
  QListWidget* m_entities;
};

// Shows the dialog for the entity; its answer is not needed.
void ShowCopyAttributes(TKOREntity& entity, QWidget* owner);
