/*
 * Edits the properties of one project on tabs for general data, description, name templates and,
 * if the target has them, begin and end scripts. The constructor builds the pages first;
 * LoadSettings then fills the controls and records for each editable value how to read it and
 * where to store it. On OK, SaveSettings walks through that list and refreshes the diagrams. The
 * target's database settings decide which controls are visible, but hidden ones are loaded and
 * stored like the others. The button for table options works apart from this and changes the
 * entities as soon as it is clicked.
 */
#include "frmProjectProperties.h"

#include "zApplication.h"
#include "zCodePanel.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagramCommands.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zProject.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zSettingsList.h"
#include "zTargetDatabases.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kGroupWidth = 470;
constexpr int kGroupCaptionWidth = 174;
constexpr int kGeneralCaptionWidth = 96;

// One row of the table below: the settings key, the edit's object name, its caption before
// translation, and a pointer to the flag that tells whether a target supports this constraint
// name. As a pointer to member it names no particular target, so the table can be constant and be
// applied to the settings of whichever project is open.
struct TTemplateEdit {
  const char* key;
  const char* name;
  const char* caption;
  bool TKORDatabaseSettings::*supported;
};

// The constraint name templates in the order the group shows them.
const TTemplateEdit kConstraintTemplates[] = {
    {"PKCONNAMETEMPLATE", "ePrimaryKeyConstraintName", "Primary key constraint name:",
     &TKORDatabaseSettings::enablepkconstraintnames},
    {"FKCONNAMETEMPLATE", "eForeignKeyConstraintName", "Foreign key constraint name:",
     &TKORDatabaseSettings::enablefkconstraintnames},
    {"TUCONNAMETEMPLATE", "eTableUniqueConstraintName", "Unique table constraint name:",
     &TKORDatabaseSettings::enableuniqueconstraintnames},
    {"TCCONNAMETEMPLATE", "eTableCheckConstraintName", "Check table constraint name:",
     &TKORDatabaseSettings::enablechecktableconstraintnames},
    {"CCONNAMETEMPLATE", "eColumnCheckConstraintName", "Check column constraint name:",
     &TKORDatabaseSettings::enablecheckcolumnconstraintnames},
    {"DEFAULTCONNAMETEMPLATE", "eColumnDefaultConstraintName", "Constraint name for defaults:",
     &TKORDatabaseSettings::enabledefaultconstraintnames},
    {"NOTNULLCONNAMETEMPLATE", "eColumnNotNullConstraintName", "Not null constraint name:",
     &TKORDatabaseSettings::enablenotnullconstraintnames},
};

TKORLabeledEdit* AddEdit(QWidget* parent, const char* name, const QString& caption) {
  auto* edit = new TKORLabeledEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->BoundLabel()->SetCaption(caption);
  return edit;
}

}  // namespace

// The dialog keeps a reference to the project, which must outlive it.
TFormProjectProperties::TFormProjectProperties(TKORProject& project, QWidget* parent)
    : TFormSimple(parent), m_project(project) {
  setObjectName(QStringLiteral("FormProjectProperties"));
  setWindowTitle(tr("Project options"));
  SetRegistryKey(RegistryRootKey);
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Settingprojectpropertiesand")); }));
  m_pages = new QTabWidget(ClientPanel());
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  // The order counts. The name templates page hides controls that the general page creates, and
  // LoadSettings needs the controls of all pages. The tab positions that FocusPage tests also
  // follow from it.
  BuildGeneralPage();
  BuildNameTemplatesPage();
  BuildScriptsPage();
  auto* clientLayout = new QVBoxLayout(ClientPanel());
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->addWidget(m_pages);
  // Connected after the pages are built, because the first addTab emits currentChanged before the
  // project name edit exists.
  connect(m_pages, &QTabWidget::currentChanged, this, [this] { FocusPage(); });
  m_pages->setCurrentIndex(0);
  // Appends to the list of fields, so it runs once for each dialog.
  LoadSettings();
  // Fixed at the size its controls need.
  resize(0, 0);
  SetSizeable(false);
}

void TFormProjectProperties::BuildGeneralPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsGeneral"));
  m_pages->addTab(page, tr("General"));
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(8, 12, 8, 8);
  grid->setVerticalSpacing(5);
  int row = 0;
  // AddLabeledRow returns the row to go on from, so each call of `place` puts its edit below the
  // one before.
  auto place = [&](TKORLabeledEdit* edit) {
    row = AddLabeledRow(grid, row, edit);
    return edit;
  };
  m_projectName = place(AddEdit(page, "eProjectName", tr("Project name:")));
  m_author = place(AddEdit(page, "eAuthor", tr("Author:")));
  m_copyRight = place(AddEdit(page, "eCopyRight", tr("Copyright:")));
  m_targetDatabase = place(AddEdit(page, "eTargetDatabase", tr("Target DBMS:")));
  m_created = place(AddEdit(page, "eCreated", tr("Created:")));
  m_modified = place(AddEdit(page, "eModified", tr("Modified:")));
  // These three are for display only. LoadSettings fills them directly and adds no field for them,
  // so SaveSettings never writes them back.
  for (TKORLabeledEdit* edit : {m_targetDatabase, m_created, m_modified}) edit->SetReadOnlyEx(true);
  grid->setColumnMinimumWidth(0, kGeneralCaptionWidth);
  grid->setColumnStretch(1, 1);

  m_tableOptions = new TKORLabeledMemo(page);
  m_tableOptions->setObjectName(QStringLiteral("memTableOptions"));
  m_tableOptions->BoundLabel()->SetCaption(tr("Def. Table Options:"));
  m_tableOptions->SetLabelPosition(TLabelPosition::lpAbove);
  m_tableOptions->setMinimumHeight(90);
  grid->addItem(new QSpacerItem(0, 6), row++, 0);
  row = AddLabeledRow(grid, row, m_tableOptions, 0, 1);
  m_applyTableOptions = new QPushButton(tr("Apply table options to all entities"), page);
  m_applyTableOptions->setObjectName(QStringLiteral("bApplyTableOptions"));
  grid->addWidget(m_applyTableOptions, row++, 0, 1, 2, Qt::AlignLeft);
  // `row` is now the first row without a control; its stretch takes the spare height and keeps the
  // rows above together.
  grid->setRowStretch(row, 1);
  KeepDesignWidth(grid, kGroupWidth + 8);
  connect(m_applyTableOptions, &QPushButton::clicked, this, Guarded(this, [this] { ApplyTableOptions(); }));

  auto* description = new QWidget;
  description->setObjectName(QStringLiteral("tsDescription"));
  // The description has to be the second tab, since FocusPage looks for it at index 1.
  m_pages->addTab(description, tr("Description"));
  m_description = new QPlainTextEdit(description);
  m_description->setObjectName(QStringLiteral("memDescription"));
  auto* layout = new QVBoxLayout(description);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(m_description);
}

void TFormProjectProperties::BuildNameTemplatesPage() {
  const TKORDatabaseSettings& target = m_project.DataDictionary().DatabaseSettings();
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsNameTemplates"));
  m_pages->addTab(page, tr("Name templates"));
  auto addGroup = [page](const char* name, const QString& caption) {
    auto* group = new QGroupBox(caption, page);
    group->setObjectName(QLatin1String(name));
    return group;
  };
  m_constraints = addGroup("gpConstraints", tr("Default constraint name templates: "));
  int order = 0;
  for (const TTemplateEdit& entry : kConstraintTemplates) {
    TKORLabeledEdit* edit = AddEdit(m_constraints, entry.name, tr(entry.caption));
    SetTabOrderNumber(edit, order++);
    // The `.*` operator reads the flag that this row points to in the target's settings. An
    // unsupported edit is only hidden: it still joins m_templates, so its stored template is
    // loaded and saved and is there again if the target changes to one that supports it.
    edit->setHidden(!(target.*entry.supported));
    m_templates.append({QLatin1String(entry.key), edit});
  }
  m_relationshipName = addGroup("gpRelationshipName", tr("Default relationship name template: "));
  m_templates.append({QStringLiteral("RELNAMETEMPLATE"),
                      AddEdit(m_relationshipName, "eRelationshipName", tr("Relationship name template:"))});
  m_indexName = addGroup("gpIndexName", tr("Default index name template: "));
  m_templates.append({QStringLiteral("INDEXNAMETEMPLATE"), AddEdit(m_indexName, "eIndexName", tr("Index name template:"))});
  // One caption width for the three groups, so that their edits line up.
  int captionWidth = kGroupCaptionWidth;
  // Each call starts from the width the last one returned, 174 at first, and the final width is
  // then used for all three groups.
  for (QGroupBox* group : {m_constraints, m_relationshipName, m_indexName})
    captionWidth = FittingCaptionWidth(group, captionWidth);
  for (QGroupBox* group : {m_constraints, m_relationshipName, m_indexName})
    LayoutGroupBox(group, kGroupWidth, captionWidth);
  // Depends on the loop above having hidden the unsupported edits. A count of 0 hides the whole
  // box, so no empty frame with a title is left on the page.
  m_constraints->setHidden(CountLayoutControls(m_constraints) == 0);
  auto* groups = new QVBoxLayout(page);
  groups->setContentsMargins(8, 8, 8, 8);
  groups->setSpacing(16);
  for (QGroupBox* group : {m_constraints, m_relationshipName, m_indexName}) groups->addWidget(group);
  groups->addStretch(1);

  // The table options memo and its button sit on the general page, which must therefore be built
  // already.
  const bool tableOptions = target.enabletableoptions;
  m_tableOptions->setHidden(!tableOptions);
  m_applyTableOptions->setHidden(!tableOptions);
}

void TFormProjectProperties::BuildScriptsPage() {
  // The scripts are kept without being shown for a target that runs none.
  m_beginScript = new TCodePanel(this);
  m_beginScript->setObjectName(QStringLiteral("BeginScriptPanel"));
  m_endScript = new TCodePanel(this);
  m_endScript->setObjectName(QStringLiteral("EndScriptPanel"));
  m_beginScript->hide();
  m_endScript->hide();
  // On this return both panels remain hidden children of the dialog, where LoadSettings can still
  // fill them and SaveSettings can read them.
  if (!m_project.DataDictionary().DatabaseSettings().enablebeginendscripts) return;
  m_scriptsPage = new QWidget;
  m_scriptsPage->setObjectName(QStringLiteral("tsScripts"));
  m_pages->addTab(m_scriptsPage, tr("Begin/end database script"));
  auto* layout = new QVBoxLayout(m_scriptsPage);
  layout->setContentsMargins(4, 4, 4, 4);
  // The layout gives no room to a hidden widget, so both panels can share it and the visible one
  // gets the full height above the tabs.
  m_beginScript->setParent(m_scriptsPage);
  m_endScript->setParent(m_scriptsPage);
  layout->addWidget(m_beginScript, 1);
  layout->addWidget(m_endScript, 1);
  m_scriptTabs = new QTabBar(m_scriptsPage);
  m_scriptTabs->setObjectName(QStringLiteral("TabSetDBScripts"));
  m_scriptTabs->setShape(QTabBar::RoundedSouth);
  m_scriptTabs->addTab(tr("Begin"));
  m_scriptTabs->addTab(tr("End"));
  layout->addWidget(m_scriptTabs);
  // The signal from adding the first tab has passed by now, so the begin script is shown by hand
  // below to match tab 0.
  connect(m_scriptTabs, &QTabBar::currentChanged, this, [this](int tab) { ShowScript(tab); });
  m_beginScript->show();
}

// Shows the value and at once reads it back, because a control may not return exactly what it was
// given. Both forms are kept, so that SaveSettings can tell an edit by the user from a change made
// by the control.
void TFormProjectProperties::AddField(const QString& original, std::function<void(const QString&)> show,
                                      std::function<QString()> text, std::function<void(const QString&)> store) {
  show(original);
  // The elements in braces are evaluated from left to right, so `text` is called before it is
  // moved away.
  m_fields.append({original, text(), std::move(text), std::move(store)});
}

void TFormProjectProperties::LoadSettings() {
  TKORProject& project = m_project;
  TKORDataDictionary& dictionary = project.DataDictionary();
  // The settings list is dereferenced unchecked, so the dictionary must have one. The store
  // functions made below refer to the project and to this list and run only on OK, so neither may
  // be deleted or replaced while the dialog is open.
  TKORSettingsList& settings = *dictionary.GetDictionarySettings();
  // `edit`, `memo` and `code` each wrap one kind of control as a pair of functions, the first to
  // show a text and the second to read it, so that `field` can treat the three kinds alike.
  auto edit = [](TKORLabeledEdit* control) {
    return std::pair{[control](const QString& value) { control->setText(value); },
                     [control] { return control->text(); }};
  };
  auto memo = [](QPlainTextEdit* control) {
    return std::pair{[control](const QString& value) { control->setPlainText(value); },
                     [control] { return control->toPlainText(); }};
  };
  auto code = [](TCodePanel* control) {
    return std::pair{[control](const QString& value) { control->SetCodeText(value); },
                     [control] { return control->GetCodeText(); }};
  };
  auto setting = [&settings](const QString& key) {
    // The key is copied into the function, because the caller's string may be gone by the time it
    // runs.
    return [&settings, key](const QString& value) { settings.SetValue(key, value); };
  };
  auto field = [this](const QString& original, auto control, std::function<void(const QString&)> store) {
    AddField(original, control.first, control.second, std::move(store));
  };
  field(settings.GetValue(QStringLiteral("BeginDatabaseScript")), code(m_beginScript),
        setting(QStringLiteral("BeginDatabaseScript")));
  field(settings.GetValue(QStringLiteral("EndDatabaseScript")), code(m_endScript),
        setting(QStringLiteral("EndDatabaseScript")));
  field(project.GetProjectName(), edit(m_projectName), [&project](const QString& v) { project.SetProjectName(v); });
  field(project.GetAuthor(), edit(m_author), [&project](const QString& v) { project.SetAuthor(v); });
  field(project.GetCopyRight(), edit(m_copyRight), [&project](const QString& v) { project.SetCopyRight(v); });
  field(project.GetDescription(), memo(m_description), [&project](const QString& v) { project.SetDescription(v); });
  field(settings.GetValue(QStringLiteral("DefTableOptions")), memo(m_tableOptions),
        setting(QStringLiteral("DefTableOptions")));
  for (const auto& [key, control] : std::as_const(m_templates)) field(settings.GetValue(key), edit(control), setting(key));

  // This name stays if there is no application host, if the host has no catalogue, or if the
  // look-up throws EKORError.
  QString targetName = dictionary.DatabaseSettings().dbmsname;
  const TKORApplicationHost* host = ApplicationHost();
  if (host && host->targets) {
    try {
      targetName = host->targets->FindByID(dictionary.GetTargetDBMS()).Name;
    } catch (const EKORError&) {
      // A target no longer in the catalogue shows the name its model keeps.
    }
  }
  m_targetDatabase->setText(targetName);
  m_created->setText(project.GetCreated());
  m_modified->setText(project.GetModified());
}

// Returns null for a key that has no edit, so callers must check. An edit hidden for the present
// target is still found.
TKORLabeledEdit* TFormProjectProperties::TemplateEdit(const QString& key) const {
  for (const auto& [name, edit] : m_templates)
    if (name == key) return edit;
  return nullptr;
}

void TFormProjectProperties::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  FocusPage();
}

// Works by page, not by a fixed index, for the scripts, as that tab may be missing. The name
// templates page matches no branch, so no control is focused for it here.
void TFormProjectProperties::FocusPage() {
  QWidget* page = m_pages->currentWidget();
  if (page == m_pages->widget(0)) {
    m_projectName->setFocus();
  } else if (page == m_pages->widget(1)) {
    m_description->setFocus();
  } else if (page && page == m_scriptsPage) {
    // Without the blocker, going back from the end script would run ShowScript twice. The direct
    // call is needed in any case, since setting an index that is already 0 emits nothing.
    const QSignalBlocker block(m_scriptTabs);
    m_scriptTabs->setCurrentIndex(0);
    ShowScript(0);
  }
}

void TFormProjectProperties::ShowScript(int tab) {
  TCodePanel* shown = tab == 1 ? m_endScript : m_beginScript;
  TCodePanel* hidden = tab == 1 ? m_beginScript : m_endScript;
  // Hiding comes first, so that the layout never has to fit both panels at once.
  hidden->hide();
  shown->show();
  shown->SetFocus();
}

void TFormProjectProperties::ApplyTableOptions() {
  // Takes the memo's present text, which may differ from the stored default until OK is pressed.
  // It replaces the table options of every entity GetEntities returns, and an empty memo empties
  // them.
  const QString options = m_tableOptions->toPlainText();
  QList<TKOREntity*> entities;
  m_project.DataDictionary().GetEntities(entities);
  for (TKOREntity* entity : std::as_const(entities)) entity->SetTableOptions(options);
  ShowInfoMessage(tr("All entities now have the table options you filled out in the memo on tab \"general\"."));
}

void TFormProjectProperties::SaveSettings() {
  for (const TField& field : std::as_const(m_fields)) {
    const QString text = field.text();
    // Stores the original if the control still returns what it returned after loading. For
    // example, a memo given "a\r\nb" returns "a\nb"; left alone, the value is stored with its
    // "\r\n", but once "c" is added, "a\nbc" is stored.
    field.store(text == field.shown ? field.original : text);
  }
  // Follows the whole loop, so that the diagrams are refreshed once and with all values in place.
  RefreshDiagrams(m_project);
}

void TFormProjectProperties::accept() {
  // TFormSimple::accept, which ends the dialog, is reached only if RunGuarded returns true for the
  // saving.
  if (RunGuarded(this, [this] { SaveSettings(); })) TFormSimple::accept();
}
