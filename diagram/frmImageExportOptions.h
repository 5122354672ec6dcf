#pragma once

#include "frmSimple.h"

class QCheckBox;

// "Image export options": what an image export draws. Shadows and a white
// background are on, selected objects only is off.
class TFormImageExportOptions : public TFormSimple {
  Q_OBJECT

public:
  explicit TFormImageExportOptions(QWidget* parent = nullptr);

  bool Shadows() const;
  bool WhiteBackground() const;
  bool SelectedOnly() const;

private:
  QCheckBox* m_shadows;
  QCheckBox* m_whiteBackground;
  QCheckBox* m_selectedOnly;
};
