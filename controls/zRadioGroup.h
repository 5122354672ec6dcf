#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons, one per item, stacked in one column;
// the chosen item is known by its index.
class TKORRadioGroup : public QGroupBox {
  Q_OBJECT

public:
  TKORRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  // -1 while no item is chosen.
  int ItemIndex() const;
  // An index outside the items chooses none.
  void SetItemIndex(int index);
  QRadioButton* Button(int index) const { return m_buttons.value(index); }
  int Count() const { return static_cast<int>(m_buttons.size()); }

Q_SIGNALS:
  // The user or SetItemIndex chose another item.
  void ItemIndexChanged(int index);

private:
  QButtonGroup* m_group;
  QList<QRadioButton*> m_buttons;
};
