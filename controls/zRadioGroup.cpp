/*
 * Makes one radio button per item and gives it the item's position as its id in a QButtonGroup, so
 * the checked id is the chosen index.
 */
#include "zRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TKORRadioGroup::TKORRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  for (qsizetype i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    m_group->addButton(button, static_cast<int>(i));
    m_buttons.append(button);
    layout->addWidget(button);
  }
  layout->addStretch();
  // The signal also comes for the button that is let go; only the newly checked one is reported,
  // so clearing the choice emits nothing.
  connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) Q_EMIT ItemIndexChanged(id);
  });
}

int TKORRadioGroup::ItemIndex() const { return m_group->checkedId(); }

void TKORRadioGroup::SetItemIndex(int index) {
  // value gives null for an index out of range.
  if (QRadioButton* button = m_buttons.value(index)) {
    button->setChecked(true);
    return;
  }
  // No item chosen: the group must let go of its checked button first.
  m_group->setExclusive(false);
  for (QRadioButton* button : std::as_const(m_buttons)) button->setChecked(false);
  m_group->setExclusive(true);
}
