#pragma once

#include "frmSimple.h"

#include <QList>

class QListWidget;
class QPushButton;
class QToolButton;
class TKORAttribute;
class TKORRelationship;

// "Arrange linked attributes": the order of a relationship's linked pairs, one
// line "parent <-> child" each, moved up and down. OK writes the order into the
// two working lists; Cancel leaves the moves unapplied. Auto-arrange sorts
// the working lists by the parent's column order at once, whatever the
// answer.
class TFormArrangeLinkedAttributesOrder : public TFormSimple {
  Q_OBJECT

public:
  TFormArrangeLinkedAttributesOrder(TKORRelationship& relationship, QList<TKORAttribute*>& parents,
                                    QList<TKORAttribute*>& children, QWidget* parent = nullptr);

  QListWidget* List() const { return m_list; }
  QToolButton* UpButton() const { return m_up; }
  QToolButton* DownButton() const { return m_down; }
  QPushButton* AutoArrangeButton() const { return m_autoArrange; }

  void MoveUp();
  void MoveDown();
  // Reorders both working lists by the parent entity's column order and lists them again.
  void AutoArrange();
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void Fill();
  void Swap(int row, int other);

  TKORRelationship& m_relationship;
  QList<TKORAttribute*>& m_parents;
  QList<TKORAttribute*>& m_children;
  QListWidget* m_list;
  QToolButton* m_up;
  QToolButton* m_down;
  QPushButton* m_autoArrange;
};

// Shows the arrange dialog modally over the working lists.
void ArrangeLinkedAttributes(TKORRelationship& relationship, QList<TKORAttribute*>& parents,
                             QList<TKORAttribute*>& children, QWidget* owner);
