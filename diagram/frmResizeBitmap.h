#pragma once

#include "frmSimple.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;
struct TDiagramMetafile;

// "Resize image": the size a diagram image is rendered at, starting at the
// drawing's own size (a drawing larger than an image may be: the largest image
// of its proportions). With "Preserve aspect ratio" a new width sets the height
// and a new height the width, in the drawing's proportions. In report mode a
// line above says what the size is for. OK refuses a size beyond the image
// limits and keeps the dialog open.
class TFormResizeBitmap : public TFormSimple {
  Q_OBJECT

public:
  TFormResizeBitmap(QWidget* parent, bool reportMode, int currentWidth, int currentHeight);

  int NewWidth() const;
  int NewHeight() const;

  void accept() override;

private:
  void WidthChanged(int width);
  void HeightChanged(int height);
  void SetBoth(const QSize& size);

  double m_ratio;
  QLabel* m_info;
  QGroupBox* m_currentSizeGroup;
  QLabel* m_currentSize;
  QGroupBox* m_newSizeGroup;
  QSpinBox* m_width;
  QSpinBox* m_height;
  QCheckBox* m_keepRatio;
};

// Shows the dialog for the drawing; true with the size chosen on OK, false on Cancel.
bool AskImageSize(const TDiagramMetafile& metafile, bool reportMode, int& width, int& height,
                  QWidget* parent = nullptr);
