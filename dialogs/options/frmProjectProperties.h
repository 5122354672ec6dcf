#pragma once

#include "frmSimple.h"

#include <QList>

#include <functional>

class QGroupBox;
class QTabBar;
class QTabWidget;
class TCodePanel;
class TKORLabeledEdit;
class TKORLabeledMemo;
class TKORProject;
class QPlainTextEdit;

// "Project options": the project's name, author, copyright and description,
// the model's default table options and name templates, and the scripts run
// at the begin and end of a generated database. What the project's target
// does not support is not shown. OK writes every value back (those not shown
// as they were) and redraws the diagrams; Cancel writes nothing, except that
// "Apply table options to all entities" has changed the entities already.
class TFormProjectProperties : public TFormSimple {
  Q_OBJECT

public:
  TFormProjectProperties(TKORProject& project, QWidget* parent = nullptr);

  QTabWidget* PageControl() const { return m_pages; }
  // The page of the begin and end scripts; none for a target without them.
  QWidget* ScriptsPage() const { return m_scriptsPage; }
  TKORLabeledEdit* ProjectName() const { return m_projectName; }
  TKORLabeledEdit* Author() const { return m_author; }
  TKORLabeledEdit* CopyRight() const { return m_copyRight; }
  TKORLabeledEdit* TargetDatabase() const { return m_targetDatabase; }
  TKORLabeledMemo* TableOptions() const { return m_tableOptions; }
  QPlainTextEdit* Description() const { return m_description; }
  QGroupBox* ConstraintsGroup() const { return m_constraints; }
  QGroupBox* RelationshipNameGroup() const { return m_relationshipName; }
  QGroupBox* IndexNameGroup() const { return m_indexName; }
  // The edit of a name template by its settings key ("PKCONNAMETEMPLATE", ...).
  TKORLabeledEdit* TemplateEdit(const QString& key) const;
  TCodePanel* BeginScript() const { return m_beginScript; }
  TCodePanel* EndScript() const { return m_endScript; }
  QTabBar* ScriptTabs() const { return m_scriptTabs; }

  // "Apply table options to all entities": every entity takes the memo's text
  // now, without waiting for OK.
  void ApplyTableOptions();
  // Writes the values to the project and its model, then redraws the diagrams.
  void SaveSettings();
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  // A value the dialog shows: written back only when its control's text
  // changed, so that text a control cannot hold as it is (line ends) comes
  // back as it was.
  struct TField {
    QString original;
    QString shown;
    std::function<QString()> text;
    std::function<void(const QString&)> store;
  };

  void BuildGeneralPage();
  void BuildNameTemplatesPage();
  void BuildScriptsPage();
  void LoadSettings();
  void AddField(const QString& original, std::function<void(const QString&)> show, std::function<QString()> text,
                std::function<void(const QString&)> store);
  void FocusPage();
  void ShowScript(int tab);

  TKORProject& m_project;
  QTabWidget* m_pages;
  QWidget* m_scriptsPage = nullptr;
  TKORLabeledEdit* m_projectName;
  TKORLabeledEdit* m_author;
  TKORLabeledEdit* m_copyRight;
  TKORLabeledEdit* m_targetDatabase;
  TKORLabeledEdit* m_created;
  TKORLabeledEdit* m_modified;
  TKORLabeledMemo* m_tableOptions;
  QPushButton* m_applyTableOptions;
  QPlainTextEdit* m_description;
  QGroupBox* m_constraints;
  QGroupBox* m_relationshipName;
  QGroupBox* m_indexName;
  QList<QPair<QString, TKORLabeledEdit*>> m_templates;
  TCodePanel* m_beginScript = nullptr;
  TCodePanel* m_endScript = nullptr;
  QTabBar* m_scriptTabs = nullptr;
  QList<TField> m_fields;
};
