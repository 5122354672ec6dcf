#include "frmResizeBitmap.h"

#include "zImageExport.h"
#include "zRegistry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ResizeBitmap", text); }

QSpinBox* MakeSizeEdit(const QString& name, int value, QWidget* parent) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(name);
  edit->setRange(1, kMaxImageSide);
  edit->setValue(value);
  return edit;
}

// The largest size of the proportions width : height (ratio) that an image
// may have, no larger than asked: a side clamped alone would distort it.
QSize FitToLimits(double width, double height) {
  double scale = 1.0;
  if (width > kMaxImageSide) scale = std::min(scale, kMaxImageSide / width);
  if (height > kMaxImageSide) scale = std::min(scale, kMaxImageSide / height);
  if (width * height > static_cast<double>(kMaxImagePixels))
    scale = std::min(scale, std::sqrt(static_cast<double>(kMaxImagePixels) / (width * height)));
  const auto side = [scale](double value) {
    return static_cast<int>(std::clamp<double>(std::floor(value * scale + (scale < 1.0 ? 0.0 : 0.5)), 1, kMaxImageSide));
  };
  return {side(width), side(height)};
}

}  // namespace

TFormResizeBitmap::TFormResizeBitmap(QWidget* parent, bool reportMode, int currentWidth, int currentHeight)
    : TFormSimple(parent), m_ratio(currentHeight > 0 ? static_cast<double>(currentWidth) / currentHeight : 1.0) {
  setObjectName(QStringLiteral("FormResizeBitmap"));
  setWindowTitle(Tr("Resize image"));
  SetRegistryKey(RegistryRootKey);
  SetSizeable(false);
  HelpButton()->hide();
  PlaceButtons();

  m_info = new QLabel(
      Tr("Your report will contain an image of the selected diagram. Define the size of the diagram here."),
      ClientPanel());
  m_info->setObjectName(QStringLiteral("lInfo"));
  m_info->setWordWrap(true);
  m_info->setVisible(reportMode);

  m_currentSizeGroup = new QGroupBox(Tr("Current size: "), ClientPanel());
  m_currentSizeGroup->setObjectName(QStringLiteral("gpCurrentSize"));
  m_currentSize = new QLabel(QStringLiteral("%1 x %2 ").arg(currentWidth).arg(currentHeight) + Tr("pixels"),
                             m_currentSizeGroup);
  m_currentSize->setObjectName(QStringLiteral("lCurrentSize"));
  (new QVBoxLayout(m_currentSizeGroup))->addWidget(m_currentSize);

  m_newSizeGroup = new QGroupBox(Tr("Set new size: "), ClientPanel());
  m_newSizeGroup->setObjectName(QStringLiteral("gpNewSize"));
  // A drawing larger than an image may be starts at the largest image of its proportions.
  const QSize start = FitToLimits(std::max(currentWidth, 1), std::max(currentHeight, 1));
  m_width = MakeSizeEdit(QStringLiteral("eWidth"), start.width(), m_newSizeGroup);
  m_height = MakeSizeEdit(QStringLiteral("eHeight"), start.height(), m_newSizeGroup);
  m_keepRatio = new QCheckBox(Tr("Preserve aspect ratio"), m_newSizeGroup);
  m_keepRatio->setObjectName(QStringLiteral("chRatio"));
  m_keepRatio->setChecked(true);
  auto* sizeLayout = new QFormLayout(m_newSizeGroup);
  sizeLayout->addRow(Tr("Width:"), m_width);
  sizeLayout->addRow(Tr("Height:"), m_height);
  sizeLayout->addRow(m_keepRatio);

  auto* layout = new QVBoxLayout(ClientPanel());
  layout->addWidget(m_info);
  layout->addWidget(m_currentSizeGroup);
  layout->addWidget(m_newSizeGroup);
  layout->addStretch();
  resize(300, reportMode ? 290 : 229 + ButtonPanel()->height());

  connect(m_width, &QSpinBox::valueChanged, this, [this](int value) { WidthChanged(value); });
  connect(m_height, &QSpinBox::valueChanged, this, [this](int value) { HeightChanged(value); });
  m_width->setFocus();
}

int TFormResizeBitmap::NewWidth() const { return m_width->value(); }
int TFormResizeBitmap::NewHeight() const { return m_height->value(); }

// Each edit sets the other with the other's change held back, so the two
// never chase each other through rounding. A size the proportions take beyond
// the limits is brought back to the largest of the same proportions.
void TFormResizeBitmap::WidthChanged(int width) {
  if (!m_keepRatio->isChecked()) return;
  SetBoth(FitToLimits(width, width / m_ratio));
}

void TFormResizeBitmap::HeightChanged(int height) {
  if (!m_keepRatio->isChecked()) return;
  SetBoth(FitToLimits(height * m_ratio, height));
}

void TFormResizeBitmap::SetBoth(const QSize& size) {
  const QSignalBlocker blockWidth(m_width);
  const QSignalBlocker blockHeight(m_height);
  // The edit being typed in keeps its text (and the caret) unless its value must change.
  if (m_width->value() != size.width()) m_width->setValue(size.width());
  if (m_height->value() != size.height()) m_height->setValue(size.height());
}

void TFormResizeBitmap::accept() {
  CheckImageSize(NewWidth(), NewHeight());
  TFormSimple::accept();
}

bool AskImageSize(const TDiagramMetafile& metafile, bool reportMode, int& width, int& height, QWidget* parent) {
  TFormResizeBitmap dialog(parent, reportMode, metafile.width, metafile.height);
  if (dialog.exec() != QDialog::Accepted) return false;
  width = dialog.NewWidth();
  height = dialog.NewHeight();
  return true;
}
