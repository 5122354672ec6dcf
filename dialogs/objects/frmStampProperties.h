#pragma once

#include "frmSimple.h"

#include <QStringList>

class TKORDualListBox;
class TKORLabeledEdit;
class TKORStamp;

// "Edit Stamp": the stamp's name and which of the stamp items it shows, in
// which order. The items are the fixed names the main window lists (the
// option stampFieldNames); the visible list is the stamp's own list in display
// order, the available list the other items in their fixed order. Written on
// OK only.
class TFormStampProperties : public TFormSimple {
  Q_OBJECT

public:
  // `items`: every item a stamp can show, in the order they are offered.
  TFormStampProperties(TKORStamp& stamp, const QStringList& items, QWidget* parent = nullptr);

  TKORLabeledEdit* NameEdit() const { return m_name; }
  TKORDualListBox* Items() const { return m_items; }

  // Throws EKORError "Stamp name may not be empty." or "At least one item
  // should be visible."; the name edit takes the focus and the dialog stays open.
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TKORStamp& m_stamp;
  TKORLabeledEdit* m_name;
  TKORDualListBox* m_items;
};
