/*
 * Shows a diagram page by page as it will print, and sends it to a printer or a PDF file. The
 * option widgets, the page view and the print job share one TKORPrinter: a handler changes a
 * setting there, then ShowPage renders the current page and the view paints the resulting picture.
 * A change to the device's paper or printer has to reach that object through SetPage before the
 * next render or print.
 */
#include "frmPrintPreview.h"

#include "cvPanel.h"
#include "frmDialog.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zOptions.h"
#include "zPrompt.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("PrintPreview", text); }

constexpr int kPageMargin = 30;
constexpr int kShadow = 3;
constexpr int kScaleStep = 5;

}  // namespace

// ---------------------------------------------------------------- page view

TPrintPreviewPage::TPrintPreviewPage(TKORPrinter& printer, QWidget* parent) : QWidget(parent), m_printer(printer) {
  setObjectName(QStringLiteral("pPage"));
  setMinimumSize(200, 200);
}

// One side fills the area less the margin and the other follows from the aspect, width over
// height. Portrait example: a 630 x 830 widget with aspect 0.7 gives height 800 and width 560,
// placed at (35, 15). The lower bound of 1 keeps the rectangle from being empty in a tiny widget.
QRect TPrintPreviewPage::PageRect() const {
  const double aspect = m_printer.Aspect();
  int width = 0;
  int height = 0;
  if (m_printer.Landscape()) {
    width = std::max(1, this->width() - kPageMargin);
    height = std::max(1, static_cast<int>(std::lround(width / aspect)));
  } else {
    height = std::max(1, this->height() - kPageMargin);
    width = std::max(1, static_cast<int>(std::lround(height * aspect)));
  }
  return QRect((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void TPrintPreviewPage::SetPageShown(bool shown) {
  m_pageShown = shown;
  update();
}

void TPrintPreviewPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Mid));
  // While no page is shown only the background is painted. Testing the page size also keeps the
  // scale factors below from dividing by zero.
  if (!m_pageShown || m_printer.PageWidth() <= 0 || m_printer.PageHeight() <= 0) return;
  const QRect page = PageRect();
  // QRect::bottom() and right() are the last pixels inside the page, so + 1 starts the shadow
  // directly outside it. Both strips are shifted by kShadow and meet in the lower right corner.
  painter.fillRect(page.left() + kShadow, page.bottom() + 1, page.width(), kShadow, Qt::black);
  painter.fillRect(page.right() + 1, page.top() + kShadow, kShadow, page.height(), Qt::black);
  painter.fillRect(page, Qt::white);
  // The clip is set while coordinates are still widget pixels; after the translate and scale the
  // same rectangle would mean another area. The scale maps printer page units to the page on
  // screen: a page 2000 units wide shown 500 pixels wide is drawn at 0.25.
  painter.setClipRect(page);
  painter.translate(page.topLeft());
  painter.scale(static_cast<qreal>(page.width()) / m_printer.PageWidth(),
                static_cast<qreal>(page.height()) / m_printer.PageHeight());
  painter.drawPicture(0, 0, m_printer.PageMetafile());
}

// ---------------------------------------------------------------- dialog

TFormPrintPreview::TFormPrintPreview(QWidget* parent, TCVPanel& diagram)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_printer(diagram) {
  setObjectName(QStringLiteral("FormPrintPreview"));
  setWindowTitle(Tr("Print Preview"));
  // m_device is declared after m_printer and so is constructed later; the page can be handed over
  // only here in the body, not in the initializer list.
  m_printer.SetPage(m_device);

  m_page = new TPrintPreviewPage(m_printer, this);
  m_progress = new QLabel(Tr("One moment please. Creating preview pages...."), m_page);
  m_progress->setObjectName(QStringLiteral("pProgress"));
  m_progress->setFrameShape(QFrame::Panel);
  m_progress->setAutoFillBackground(true);
  m_progress->setMargin(12);
  m_progress->hide();

  auto* options = new QWidget(this);
  options->setObjectName(QStringLiteral("pOptions"));
  m_selectedOnly = new QCheckBox(Tr("Selected objects only"), options);
  m_selectedOnly->setObjectName(QStringLiteral("chSelectedOnly"));
  // Evaluated once, when the dialog is built: with nothing selected the option stays disabled for
  // the dialog's whole life.
  m_selectedOnly->setEnabled(diagram.Selection().GetControlCount() > 0);
  m_shadows = new QCheckBox(Tr("Shadows"), options);
  m_shadows->setObjectName(QStringLiteral("chShadows"));
  m_shadows->setChecked(true);
  m_printToFit = new QCheckBox(Tr("Print to fit"), options);
  m_printToFit->setObjectName(QStringLiteral("chPrintToFit"));
  auto* scaling = new QGroupBox(Tr("Scaling:"), options);
  m_scale = new QSpinBox(scaling);
  m_scale->setObjectName(QStringLiteral("eScale"));
  m_scale->setRange(1, TKORPrinter::kMaxScale);
  m_scale->setSingleStep(kScaleStep);
  m_scale->setSuffix(QStringLiteral(" %"));
  m_scale->setValue(100);
  (new QVBoxLayout(scaling))->addWidget(m_scale);
  m_previous = new QToolButton(options);
  m_previous->setObjectName(QStringLiteral("sbPrev"));
  m_previous->setArrowType(Qt::LeftArrow);
  m_previous->setToolTip(Tr("Previous Page"));
  m_next = new QToolButton(options);
  m_next->setObjectName(QStringLiteral("sbNext"));
  m_next->setArrowType(Qt::RightArrow);
  m_next->setToolTip(Tr("Next Page"));
  m_printerSetup = new QPushButton(Tr("Printer setup..."), options);
  m_printerSetup->setObjectName(QStringLiteral("sbPrinterSetup"));
  m_printerSetup->setToolTip(Tr("Set Up the Printer"));
  m_print = new QPushButton(Tr("Start printing"), options);
  m_print->setObjectName(QStringLiteral("sbPrint"));
  m_print->setToolTip(Tr("Print"));

  auto* pages = new QHBoxLayout;
  pages->addWidget(m_previous);
  pages->addStretch();
  pages->addWidget(m_next);
  auto* optionsLayout = new QVBoxLayout(options);
  optionsLayout->addWidget(m_selectedOnly);
  optionsLayout->addWidget(m_shadows);
  optionsLayout->addWidget(m_printToFit);
  optionsLayout->addWidget(scaling);
  optionsLayout->addLayout(pages);
  optionsLayout->addWidget(m_printerSetup);
  optionsLayout->addWidget(m_print);
  optionsLayout->addStretch();
  // The design's width, or what the captions need.
  options->setMinimumWidth(std::max(180, options->sizeHint().width()));
  // Equal minimum and maximum fix the width of the option column, so resizing the dialog changes
  // only the page view. A size hint of 150 gives 180, one of 210 gives 210.
  options->setMaximumWidth(options->minimumWidth());

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_page, 1);
  layout->addWidget(options);
  resize(800, 600);

  // The signals are connected after the starting values are set; otherwise setting those values
  // would already render pages during construction.
  connect(m_selectedOnly, &QCheckBox::toggled, this, Guarded(this, [this](bool on) {
            m_printer.SetSelectedOnly(on);
            ShowPage();
          }));
  connect(m_shadows, &QCheckBox::toggled, this, Guarded(this, [this](bool on) {
            m_printer.SetShadows(on);
            ShowPage();
          }));
  connect(m_printToFit, &QCheckBox::toggled, this, Guarded(this, [this](bool on) {
            m_scale->setEnabled(!on);
            m_printer.SetPrintToFit(on);
            ShowPage();
          }));
  connect(m_scale, &QSpinBox::valueChanged, this, Guarded(this, [this](int value) { ScaleChanged(value); }));
  connect(m_previous, &QToolButton::clicked, this, Guarded(this, [this] { PreviousPage(); }));
  connect(m_next, &QToolButton::clicked, this, Guarded(this, [this] { NextPage(); }));
  connect(m_printerSetup, &QPushButton::clicked, this, Guarded(this, [this] { PrinterSetup(); }));
  connect(m_print, &QPushButton::clicked, this, Guarded(this, [this] { StartPrinting(); }));
}

void TFormPrintPreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can receive more than one show event, for instance when it is hidden and shown again;
  // the flag limits the initial render to the first.
  if (!m_firstShow) return;
  m_firstShow = false;
  // The first page once the window is up, so the progress note can show.
  QTimer::singleShot(0, this, Guarded(this, [this] { ShowPage(); }));
}

void TFormPrintPreview::ShowPage() {
  setWindowTitle(Tr("Print preview of page [%1]").arg(m_pageIndex + 1));
  m_page->SetPageShown(false);
  m_progress->adjustSize();
  m_progress->move((m_page->width() - m_progress->width()) / 2, (m_page->height() - m_progress->height()) / 2);
  m_progress->show();
  // Rendering below runs without returning to the event loop, so a normal update would come too
  // late; repaint draws the note at once.
  if (isVisible()) m_progress->repaint();
  const bool fitted = m_printer.RenderPreviewPage(m_pageIndex);
  m_progress->hide();
  // A false result means print to fit was given up, so the widgets are brought back in line with
  // the printer's scale. Their signals are blocked because the handlers would call ShowPage again
  // from inside itself; for the same reason the scale box, normally enabled by the check box's
  // handler, is enabled by hand.
  if (!fitted) {
    {
      const QSignalBlocker blockFit(m_printToFit);
      const QSignalBlocker blockScale(m_scale);
      m_printToFit->setChecked(false);
      m_scale->setEnabled(true);
      m_scale->setValue(m_printer.Scale());
    }
    ShowInfoMessage(Tr("Image too small. Will restore to original scale."));
  }
  setWindowTitle(Tr("Print preview of page [%1]").arg(m_pageIndex + 1));
  m_page->SetPageShown(true);
  m_previous->setVisible(m_pageIndex > 0);
  // The index counts from 0: with 3 pages, index 2 is the last and hides the Next button. The page
  // count is read after the render, under the settings just used.
  m_next->setVisible(m_pageIndex < m_printer.PageCount() - 1);
}

void TFormPrintPreview::NextPage() {
  ++m_pageIndex;
  ShowPage();
}

void TFormPrintPreview::PreviousPage() {
  if (m_pageIndex > 0) --m_pageIndex;
  ShowPage();
}

void TFormPrintPreview::ScaleChanged(int value) {
  // The spin box accepts values from 1, so a value below kMinScale is raised here. Blocking the
  // signal avoids a nested call and a second render; the scale is then read back from the box
  // because the argument still holds the old value.
  if (value < TKORPrinter::kMinScale) {
    const QSignalBlocker block(m_scale);
    m_scale->setValue(TKORPrinter::kMinScale);
  }
  m_printer.SetScale(m_scale->value());
  ShowPage();
}

void TFormPrintPreview::PrinterSetup() {
  QPageSetupDialog dialog(&m_device, this);
  // Cancel leaves both the printer object and the shown page as they were.
  if (dialog.exec() != QDialog::Accepted) return;
  m_printer.SetPage(m_device);
  ShowPage();
}

void TFormPrintPreview::StartPrinting() {
  // The printer to print on (or a PDF file), as every program asks first.
  QPrintDialog dialog(&m_device, this);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  // The pages are those of the preview, all of them.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                    QAbstractPrintDialog::PrintCollateCopies);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!ChoosePdfFileWithoutPrinter(m_device)) return;
  // The print dialog may have changed the printer or its paper, so the page is taken over again
  // before the job starts.
  m_printer.SetPage(m_device);
  const bool toFile = m_device.outputFormat() == QPrinter::PdfFormat;
  // Checked before printing, since the job itself may create the file. A file that was there
  // before is never removed on failure, and the exception still goes on to the caller.
  const bool fileExisted = toFile && QFile::exists(m_device.outputFileName());
  try {
    m_printer.Print(m_device);
  } catch (...) {
    // A failed job leaves no half-written file behind.
    if (toFile && !fileExisted) QFile::remove(m_device.outputFileName());
    throw;
  }
  m_printer.SetPage(m_device);
  ShowPage();
}

bool ChoosePdfFileWithoutPrinter(QPrinter& printer) {
  if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) return true;
  const QString fileName = AskSaveFileName(GetLastDirectory(), Tr("PDF file (*.pdf)|*.pdf"), QStringLiteral("pdf"));
  // Giving no name returns before the printer is touched, so it still has no output file and the
  // question comes again next time.
  if (fileName.isEmpty()) return false;
  printer.setOutputFileName(fileName);
  return true;
}

void ShowPrintPreview(TCVPanel& diagram, QWidget* parent) {
  // Tested before the dialog is built, so an empty diagram opens no window.
  if (diagram.Controls().isEmpty()) throw EKORError(Tr("Cannot print because the diagram window is empty."));
  TFormPrintPreview dialog(parent, diagram);
  dialog.exec();
}
