/*
 * Turns a diagram into printer pages, for the preview or for paper. SetPage, SetScale and the
 * option flags set the inputs, Paginate derives page size, cells and fit origin from them, and
 * PaintPage draws one cell with those results. RenderPage and Print both paginate first and then
 * go through PaintPage, so preview and paper share one layout. PaintPage called directly draws
 * whatever the last Paginate left. The program-wide printer page is separate state, kept for the
 * life of the process.
 */
#include "zPrinter.h"

#include "cvPanel.h"
#include "zExceptions.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Printer", text); }

constexpr int kScreenDpi = 96;

int RoundToInt(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// An empty paint rectangle yields a default TPrinterPage, so callers can divide by its sides
// without a check.
TPrinterPage PrinterPageOf(const QPrinter& printer) {
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  if (page.width() <= 0 || page.height() <= 0) return {};
  return {page.width(), page.height(), printer.pageLayout().orientation() == QPageLayout::Landscape};
}

namespace {

// Built on the first call from either function below, so the default printer is queried once at
// most. The reference is writable, which is how SetProgramPrinterPage replaces the value.
TPrinterPage& ProgramPage() {
  static TPrinterPage page = [] {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return TPrinterPage{};
    const QPrinter printer(info, QPrinter::HighResolution);
    return PrinterPageOf(printer);
  }();
  return page;
}

}  // namespace

const TPrinterPage& ProgramPrinterPage() { return ProgramPage(); }

// A page with a side of zero or less is ignored and the former page stays.
void SetProgramPrinterPage(const TPrinterPage& page) {
  if (page.width > 0 && page.height > 0) ProgramPage() = page;
}

void ApplyPrinterPage(TCVPanel& diagram, const TPrinterPage& page) {
  diagram.SetPageWidth(page.width);
  diagram.SetPageHeight(page.height);
  diagram.SetPageLandscape(page.landscape);
}

TKORPrinter::TKORPrinter(TCVPanel& diagram) : m_diagram(diagram) {}

// A zero, negative or non-finite aspect keeps the former one, because Paginate divides by it and
// its fitting loops end only if the page grows with it. The orientation is taken either way.
void TKORPrinter::SetPage(double aspect, bool landscape) {
  if (aspect > 0 && std::isfinite(aspect)) m_aspect = aspect;
  m_landscape = landscape;
}

void TKORPrinter::SetPage(const QPrinter& printer) {
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  if (page.height() <= 0) return;
  SetPage(page.width() / page.height(), printer.pageLayout().orientation() == QPageLayout::Landscape);
  ApplyPrinterPage(m_diagram, PrinterPageOf(printer));
}

// A larger scale means a smaller page in diagram units, hence more pages: 200 gives 450 units, 50
// gives 1800. Clamping first keeps the divisor at 5 or more.
void TKORPrinter::SetScale(int percent) {
  m_scale = std::clamp(percent, kMinScale, kMaxScale);
  m_pageSize = MulDiv(kDefaultPageSize, 100, m_scale);
}

bool TKORPrinter::Paginate() {
  bool fitted = true;
  if (m_printToFit) {
    const int left = m_diagram.GetExtentLeft(m_selectedOnly);
    const int top = m_diagram.GetExtentTop(m_selectedOnly);
    const int width = m_diagram.GetExtentRight(m_selectedOnly, m_shadows) - left;
    const int height = m_diagram.GetExtentBottom(m_selectedOnly, m_shadows) - top;
    if (width < kMinFitExtent || height < kMinFitExtent) {
      // Print to fit goes off with the scale: left on, it would fail again at
      // every page shown and printed.
      m_printToFit = false;
      // Restores the 900 unit page edge, then control falls through to the tiling below, so the
      // caller still gets usable pages along with false.
      SetScale(100);
      fitted = false;
    } else {
      // The aspect is width over height, so landscape starts from the height and portrait from the
      // width, each with 40 units to spare. The other side is derived and need only reach the
      // extent.
      if (m_landscape) {
        m_pageHeight = height + 40;
        m_pageWidth = RoundToInt(m_pageHeight * m_aspect);
        while (m_pageWidth < width) {
          m_pageHeight += 10;
          m_pageWidth = RoundToInt(m_pageHeight * m_aspect);
        }
      } else {
        m_pageWidth = width + 40;
        m_pageHeight = RoundToInt(m_pageWidth / m_aspect);
        // Example at aspect 210/297 with an extent of 500 x 1000: 540 x 764 is too low, and steps
        // of 10 end at 710 x 1004.
        while (m_pageHeight < height) {
          m_pageWidth += 10;
          m_pageHeight = RoundToInt(m_pageWidth / m_aspect);
        }
      }
      // One page, drawn from the extent's corner wherever the objects lie.
      m_fitOrigin = QPoint(left, top);
      m_cells.assign(1, QPoint(0, 0));
      return true;
    }
  }
  // Tiling: the page edge is the height in landscape and the width in portrait. At scale 100 and
  // aspect 210/297 a portrait page is 900 x 1273 units.
  if (m_landscape) {
    m_pageHeight = m_pageSize;
    m_pageWidth = RoundToInt(m_pageSize * m_aspect);
  } else {
    m_pageWidth = m_pageSize;
    m_pageHeight = RoundToInt(m_pageSize / m_aspect);
  }
  TPageCells cells;
  m_diagram.GetPageCells(cells, m_pageWidth, m_pageHeight, m_selectedOnly);
  m_cells.clear();
  m_cells.reserve(cells.size());
  for (const QString& cell : cells) {
    // A cell text is "column,row", so "10,0" becomes the point (10, 0).
    const qsizetype comma = cell.indexOf(QLatin1Char(','));
    m_cells.emplace_back(cell.left(comma).toInt(), cell.mid(comma + 1).toInt());
  }
  // The cells come sorted as texts ("10,0" before "2,0"); pages go by number.
  std::sort(m_cells.begin(), m_cells.end(),
            [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
  return fitted;
}

void TKORPrinter::PaintPage(QPainter& painter, int& pageIndex) {
  // The corrected index goes back to the caller through the reference, also when there are no
  // pages.
  if (pageIndex < 0 || pageIndex >= PageCount()) pageIndex = 0;
  if (m_cells.empty()) return;
  // On 900 x 1273 pages, cell (2, 1) starts at 1800, 1273 in the diagram.
  const QPoint origin = m_printToFit ? m_fitOrigin
                                     : QPoint(m_cells[pageIndex].x() * m_pageWidth, m_cells[pageIndex].y() * m_pageHeight);
  painter.save();
  // Objects that cross a page border would otherwise draw beyond this page.
  painter.setClipRect(QRect(0, 0, m_pageWidth, m_pageHeight));
  m_diagram.PaintObjects(painter, TRect{0, 0, m_pageWidth, m_pageHeight}, origin.x(), origin.y(), 100, m_selectedOnly,
                         m_shadows, true);
  painter.restore();
}

bool TKORPrinter::RenderPage(QPicture& picture, int& pageIndex) {
  const bool fitted = Paginate();
  picture = QPicture();
  QPainter painter(&picture);
  painter.fillRect(QRect(0, 0, m_pageWidth, m_pageHeight), Qt::white);
  PaintPage(painter, pageIndex);
  painter.end();
  // Makes the picture as large as the page, whatever the objects on it cover.
  picture.setBoundingRect(QRect(0, 0, m_pageWidth, m_pageHeight));
  return fitted;
}

void TKORPrinter::Print(QPrinter& printer) {
  // Has to come before the resolution changes: the diagram's page dividers take the page in pixels
  // of the printer's own resolution.
  SetPage(printer);
  Paginate();
  if (m_cells.empty() || m_pageWidth <= 0 || m_pageHeight <= 0) throw EKORError(Tr("No objects selected."));
  // Font sizes are points at the screen's resolution, where a unit is a
  // pixel: at the printer's own resolution text would come out as many times
  // too large as the page is scaled. The output stays vector either way.
  printer.setResolution(kScreenDpi);
  QPainter painter;
  if (!painter.begin(&printer)) throw EKORError(Tr("The printer refused the print job."));
  const QRectF target = printer.pageRect(QPrinter::DevicePixel);
  for (int n = 0; n < PageCount(); ++n) {
    // begin has already opened the first page, so a new one is requested only from the second on.
    if (n > 0 && !printer.newPage()) {
      painter.end();
      throw EKORError(Tr("The printer refused a new page."));
    }
    painter.save();
    // The axes scale separately, so rounding in the page size leaves no strip uncovered.
    painter.scale(target.width() / m_pageWidth, target.height() / m_pageHeight);
    // PaintPage may write to its index, so it gets a copy and not the loop counter.
    int page = n;
    PaintPage(painter, page);
    painter.restore();
  }
  if (!painter.end()) throw EKORError(Tr("The print job failed."));
}
