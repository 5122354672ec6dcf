#pragma once

#include "frmSimple.h"

class QPlainTextEdit;
class QTabWidget;
class TKORDiagram;
class TKORLabeledEdit;
class TKORLabeledMemo;
class TSelectObjectsPanel;

// "Diagram : <name>": a diagram's name and description and, for a
// sub-diagram, the entities and subcategories it shows. OK checks the name
// (not empty, unique among the project's diagrams ignoring case), stores it as
// typed with the description, then removes the symbols of the objects left
// unchecked and copies those of the newly checked ones from the main diagram.
// The main diagram always shows everything: it has no page of objects.
class TFormDiagramProperties : public TFormSimple {
  Q_OBJECT

public:
  // `page` 0 opens on the name, 1 on the objects (a page the dialog does not
  // have is not opened).
  TFormDiagramProperties(TKORDiagram& diagram, int page, QWidget* parent = nullptr);

  QTabWidget* PageControl() const { return m_pages; }
  // None for the main diagram.
  QWidget* ObjectsPage() const { return m_objectsPage; }
  TKORLabeledEdit* DiagramName() const { return m_name; }
  TKORLabeledMemo* Description() const { return m_description; }
  TSelectObjectsPanel* Objects() const { return m_objects; }

  // Throws the first check's message (the name focused on its page) and then
  // changes nothing.
  void SaveDiagram();
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void LoadDiagram();
  void ApplyObjects();
  void FocusName();

  TKORDiagram& m_diagram;
  QTabWidget* m_pages;
  QWidget* m_objectsPage = nullptr;
  TKORLabeledEdit* m_name;
  TKORLabeledMemo* m_description;
  TSelectObjectsPanel* m_objects = nullptr;
};

// The dialog of kind 13 (diagram) for the application commands.
void RegisterDiagramPropertiesDialog();
