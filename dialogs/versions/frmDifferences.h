#pragma once

#include "frmSimple.h"
#include "zDifferences.h"

#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QSplitter;
class TKORDataDictionary;
class TKORProject;
class TKORXMLGrid;

// "Differences between ... and ...": every table, domain, sequence, procedure
// and view of two models with its status, and for the focused one its
// creation script in the old and the new model side by side, equal lines
// facing each other. "Export to HTML file..." writes the same as a report.
class TFormDifferences : public TFormSimple {
  Q_OBJECT

public:
  // Neither model is owned; both must be marked (MarkDifferences of the new
  // one against the old) and outlive the window.
  TFormDifferences(TKORDataDictionary& newModel, TKORDataDictionary& oldModel, const QString& oldLabel,
                   const QString& newLabel, QWidget* parent = nullptr);
  ~TFormDifferences() override;

  TKORXMLGrid* MainGrid() const { return m_mainGrid; }
  TKORXMLGrid* DetailsGrid() const { return m_detailsGrid; }
  QPushButton* ExportButton() const { return m_export; }
  QSplitter* Splitter() const { return m_splitter; }
  const TKORDiffItems& MainItems() const { return m_mainItems; }
  const TKORDiffItems& DetailItems() const { return m_detailItems; }

  // The details of the main grid's focused row; none without one.
  void ShowDetails();
  // The export's questions and the report file; errors are thrown.
  void ExportToHtml();

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TKORModelDifferences m_differences;
  TKORDiffItems m_mainItems;
  TKORDiffItems m_detailItems;
  QSplitter* m_splitter = nullptr;
  TKORXMLGrid* m_mainGrid = nullptr;
  TKORXMLGrid* m_detailsGrid = nullptr;
  QPushButton* m_export = nullptr;
  bool m_shown = false;
};

// Shows the view modally; true only when it closes with OK, which it does
// not offer.
bool ShowDifferences(TKORDataDictionary& newModel, TKORDataDictionary& oldModel, const QString& oldLabel,
                     const QString& newLabel, QWidget* owner = nullptr);

// Two versions of a project made ready to be compared: each loaded, the
// global prefix set where the version has diagrams, the generation options
// fitted to the target, prepared for an alter, and the differences of the
// new one against the old one marked.
struct TKORComparedVersions {
  std::unique_ptr<TKORDataDictionary> newModel;
  std::unique_ptr<TKORDataDictionary> oldModel;
  QString oldLabel;
  QString newLabel;

  TKORComparedVersions();
  ~TKORComparedVersions();
  TKORComparedVersions(TKORComparedVersions&&) noexcept;
  TKORComparedVersions& operator=(TKORComparedVersions&&) noexcept;
};
// The two versions loaded and prepared as LoadComparedVersions does, their
// differences not marked yet. They are loaded side by side (RunSideBySide);
// an error of loading the new one is thrown before one of the old.
TKORComparedVersions LoadVersionsToCompare(TKORProject& project, const QString& oldNumber, const QString& newNumber,
                                           const QString& prefix);
// An empty number is the current model; errors of loading are thrown.
TKORComparedVersions LoadComparedVersions(TKORProject& project, const QString& oldNumber, const QString& newNumber,
                                          const QString& prefix);

// Compares two versions of the project (an empty number: the current model),
// the old one first, under the progress window, and shows the differences.
// The project is not changed.
void CompareVersions(TKORProject& project, const QString& oldNumber, const QString& newNumber, const QString& prefix,
                     QWidget* owner = nullptr);
