#pragma once

#include "frmSimple.h"

#include <QStringList>

class QListWidget;
class QToolButton;

// "Sort attributes": the order of the three criteria (primary key, unique,
// required) that every entity's attributes are sorted by. OK ("Sort") stores
// it in the option "sortattributes" as their first letters; the caller sorts.
class TFormSortAttributes : public TFormSimple {
  Q_OBJECT

public:
  explicit TFormSortAttributes(QWidget* parent = nullptr);

  // The captions in list order.
  QStringList Items() const;
  // The selected item one place up or down; nothing at the end of the list.
  void MoveUp() { Move(-1); }
  void MoveDown() { Move(1); }

  void accept() override;

private:
  void Move(int step);

  QListWidget* m_list;
  QToolButton* m_up;
  QToolButton* m_down;
};
