#pragma once

#include "frmSimple.h"

class TKORRadioGroup;

// "Align": how the selected symbols are to be lined up, across and down. It
// always opens on "No Change" in both groups.
class TFormAlign : public TFormSimple {
  Q_OBJECT

public:
  explicit TFormAlign(QWidget* parent = nullptr);

  // The align modes of the selection: 0 no change, 1 left (top) sides, 2 right
  // (bottom) sides, 3 centres.
  int GetHorizontal() const;
  int GetVertical() const;
  TKORRadioGroup* HorizontalGroup() const { return m_horizontal; }
  TKORRadioGroup* VerticalGroup() const { return m_vertical; }

private:
  TKORRadioGroup* m_horizontal;
  TKORRadioGroup* m_vertical;
};

// "Align": the dialog, then on OK the active diagram's selection aligned as
// chosen (nothing unless two or more symbols are selected).
void AlignSelection();
