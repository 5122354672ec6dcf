#pragma once

#include "zPrinter.h"

#include <QDialog>
#include <QPrinter>
#include <QRect>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class TCVPanel;

// The area of the preview that shows the page: the printer page's proportions
// fitted into the area less 30 pixels, centred, with a 3-pixel shadow below and
// to the right; the page drawn over it as vectors.
class TPrintPreviewPage : public QWidget {
public:
  TPrintPreviewPage(TKORPrinter& printer, QWidget* parent);

  // The page's place in the widget.
  QRect PageRect() const;
  void SetPageShown(bool shown);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TKORPrinter& m_printer;
  bool m_pageShown = false;
};

// "Print Preview": one page at a time with the options that change the pages
// (selected objects only, shadows, print to fit, scale), previous and next,
// the printer set-up and printing.
class TFormPrintPreview : public QDialog {
  Q_OBJECT

public:
  TFormPrintPreview(QWidget* parent, TCVPanel& diagram);

  TKORPrinter& Printer() { return m_printer; }
  // The printer the pages go to; without a printer installed, a PDF file.
  QPrinter& Device() { return m_device; }
  int PageIndex() const { return m_pageIndex; }
  TPrintPreviewPage* PageView() const { return m_page; }

  // Renders the current page and shows it with its buttons.
  void ShowPage();
  void NextPage();
  void PreviousPage();
  // Asks where to print (the print dialog: a printer or a PDF file), then
  // prints every page; a PDF without a file name asks for one first. Cancel
  // at either step prints nothing.
  void StartPrinting();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void ScaleChanged(int value);
  void PrinterSetup();

  TKORPrinter m_printer;
  QPrinter m_device{QPrinter::HighResolution};
  int m_pageIndex = 0;
  bool m_firstShow = true;
  TPrintPreviewPage* m_page;
  QLabel* m_progress;
  QCheckBox* m_selectedOnly;
  QCheckBox* m_shadows;
  QCheckBox* m_printToFit;
  QSpinBox* m_scale;
  QToolButton* m_previous;
  QToolButton* m_next;
  QPushButton* m_printerSetup;
  QPushButton* m_print;
};

// The preview of the diagram, modal; throws EKORError when the diagram has no symbol.
void ShowPrintPreview(TCVPanel& diagram, QWidget* parent = nullptr);

// A printer that has nowhere to print (no printer installed: PDF output
// without a file) prints into a PDF file the user names; false when the user
// names none. True at once for a printer or a named file.
bool ChoosePdfFileWithoutPrinter(QPrinter& printer);
