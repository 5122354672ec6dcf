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

int RoundToSize(double value) { return static_cast<int>(std::clamp<double>(std::lround(value), 1, kMaxImageSide)); }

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
  m_width = MakeSizeEdit(QStringLiteral("eWidth"), currentWidth, m_newSizeGroup);
  m_height = MakeSizeEdit(QStringLiteral("eHeight"), currentHeight, m_newSizeGroup);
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
// never chase each other through rounding.
void TFormResizeBitmap::WidthChanged(int width) {
  if (!m_keepRatio->isChecked()) return;
  const QSignalBlocker block(m_height);
  m_height->setValue(RoundToSize(width / m_ratio));
}

void TFormResizeBitmap::HeightChanged(int height) {
  if (!m_keepRatio->isChecked()) return;
  const QSignalBlocker block(m_width);
  m_width->setValue(RoundToSize(height * m_ratio));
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
