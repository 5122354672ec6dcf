#pragma once

#include <QPicture>
#include <QPoint>

#include <vector>

class QPainter;
class QPrinter;
class TCVPanel;

// The printable page of a printer in its device pixels, with its orientation:
// what a new diagram takes for the proportions of its page dividers.
struct TPrinterPage {
  static constexpr int kFallbackWidth = 2400;
  static constexpr int kFallbackHeight = 3357;
  int width = kFallbackWidth;
  int height = kFallbackHeight;
  bool landscape = false;
  bool operator==(const TPrinterPage&) const = default;
};
// The page of the printer; the fallback page (2400 x 3357, portrait) when it has none.
TPrinterPage PrinterPageOf(const QPrinter& printer);
// The program's printer page: the system's default printer's, read on first
// use, or the fallback page when there is no printer. Printer setup sets it.
const TPrinterPage& ProgramPrinterPage();
void SetProgramPrinterPage(const TPrinterPage& page);
// The page and orientation onto the diagram's page dividers.
void ApplyPrinterPage(TCVPanel& diagram, const TPrinterPage& page);

// Prints a diagram: divides it into pages of the printer page's proportions,
// renders one page at a time for the preview, and prints every page that
// holds something, once each, row by row and left to right, as vectors scaled
// over the printable page. Nothing goes through files.
class TKORPrinter {
public:
  static constexpr int kDefaultPageSize = 900;
  static constexpr int kMinScale = 5;
  static constexpr int kMaxScale = 400;
  // Print to fit needs an extent at least this large each way (units).
  static constexpr int kMinFitExtent = 100;

  explicit TKORPrinter(TCVPanel& diagram);
  TKORPrinter(const TKORPrinter&) = delete;
  TKORPrinter& operator=(const TKORPrinter&) = delete;

  TCVPanel& Diagram() const { return m_diagram; }

  // The printer page's width / height (positive) and its orientation.
  double Aspect() const { return m_aspect; }
  bool Landscape() const { return m_landscape; }
  void SetPage(double aspect, bool landscape);
  // Takes the proportions and orientation of the printer's printable page;
  // the diagram's page dividers follow them.
  void SetPage(const QPrinter& printer);

  bool PrintToFit() const { return m_printToFit; }
  void SetPrintToFit(bool on) { m_printToFit = on; }
  bool Shadows() const { return m_shadows; }
  void SetShadows(bool on) { m_shadows = on; }
  bool SelectedOnly() const { return m_selectedOnly; }
  void SetSelectedOnly(bool on) { m_selectedOnly = on; }
  int Scale() const { return m_scale; }
  // Kept within 5..400; the page edge becomes 900 x 100 / scale units.
  void SetScale(int percent);
  int PageSize() const { return m_pageSize; }

  // From the last Paginate.
  int PageWidth() const { return m_pageWidth; }
  int PageHeight() const { return m_pageHeight; }
  int PageCount() const { return static_cast<int>(m_cells.size()); }
  // Column and row of each page, in print order.
  const std::vector<QPoint>& PageCells() const { return m_cells; }

  // Computes the page size and the pages. Print to fit makes one page around
  // the extent of the objects; when that extent is under 100 units either
  // way, print to fit is switched off, the scale goes back to 100 and false
  // is returned (the caller tells the user), the pages being those at 100 %.
  bool Paginate();

  // Paints the page (its area in units from 0,0 to page width, page height)
  // on the painter at zoom 100; an index beyond the pages becomes 0. Paints
  // only the objects near the page.
  void PaintPage(QPainter& painter, int& pageIndex);
  // Paginates, then records the page on white into the picture. Returns Paginate's result.
  bool RenderPage(QPicture& picture, int& pageIndex);
  bool RenderPreviewPage(int& pageIndex) { return RenderPage(m_pageMetafile, pageIndex); }
  const QPicture& PageMetafile() const { return m_pageMetafile; }

  // Takes the printer's page, paginates and prints every page, each stretched
  // over the printable page, starting a new printer page between two pages.
  // Throws EKORError when there is no page or the printer refuses the job.
  void Print(QPrinter& printer);

private:
  TCVPanel& m_diagram;
  QPicture m_pageMetafile;
  bool m_printToFit = false;
  int m_pageSize = kDefaultPageSize;
  double m_aspect = 210.0 / 297.0;
  bool m_landscape = false;
  int m_scale = 100;
  int m_pageWidth = 0;
  int m_pageHeight = 0;
  bool m_shadows = true;
  bool m_selectedOnly = false;
  std::vector<QPoint> m_cells{QPoint(0, 0)};
  QPoint m_fitOrigin;
};
