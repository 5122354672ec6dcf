/*
 * Asks for everything a database generation needs and stores the answers; the generation itself is
 * left to the caller. The constructor fills three pages from the dictionary's settings, the
 * project's stored selection and the program options. On OK, accept runs Commit, which checks the
 * input, then writes to the dictionary, the project and the options, and only afterwards lets the
 * dialog close. ShowGenerateDialog wraps this up and hands back the IDs of the checked objects.
 */
#include "frmGenerate.h"

#include "frmGenOptions.h"
#include "zDBConnection.h"
#include "zDBParamsPanel.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGenerator.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRegistry.h"
#include "zSelectObjects.h"
#include "zSessionPasswords.h"
#include "zSettingsList.h"
#include "zVersions.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr char kSelectionSetting[] = "GenerateDatabaseSelection";
constexpr int kParamsCaptionWidth = 100;

// Where a relative file or folder typed for the project leads: the project's
// folder, or the data folder for a project not saved yet.
QString ProjectFolder(const TKORProject* project) {
  if (project && !project->FileName().isEmpty()) return QFileInfo(project->FileName()).absolutePath();
  return Options().dataDirectory;
}

// What may stay empty: a run that writes scripts needs no database to connect
// to, and one that creates the objects in the database needs no script file.
QStringList OptionalParameters(const TKORDatabaseSettings& target, const TKORSettingsList& values) {
  namespace Param = KORConnectionParam;
  // Parameters become optional only where the target offers both routes, a script file and direct
  // creation. With one route there is nothing to choose between, so the list stays empty.
  if (target.fedbparams.IndexOf(QLatin1StringView(Param::SQLCreateFile)) < 0 || !TKORGenerator::CanCreateLive(target))
    return {};
  // The route follows from the values passed in, so the caller has to supply what is typed now and
  // not what was stored earlier.
  if (TKORGenerator::ScriptMode(target, values))
    return {QLatin1String(Param::DatabaseName), QLatin1String(Param::ServerName), QLatin1String(Param::DatabaseFile),
            QLatin1String(Param::DatabaseDirectory), QLatin1String(Param::Port)};
  return {QLatin1String(Param::SQLCreateFile), QLatin1String(Param::SQLDropFile)};
}

}  // namespace

TFormGenerate::TFormGenerate(TKORDataDictionary& dictionary, const QString& versionNumber, QWidget* parent)
    : TFormSimple(parent), m_dictionary(dictionary), m_versionNumber(versionNumber) {
  setObjectName(QStringLiteral("FormGenerate"));
  setWindowTitle(tr("Generate database"));
  SetRegistryKey(RegistryRootKey);
  OkButton()->setText(tr("Generate"));
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Generatingdatabases")); }));

  TKORProject* project = ActiveProject();
  // Without a version number, or when the number is not found, m_dictionaryOnly keeps its initial
  // value. A version that holds no diagrams sets it, which hides the Options and Selection pages
  // below.
  if (!versionNumber.isEmpty() && project)
    if (const TKORVersionInfo* version = project->Versions().FindByNumber(versionNumber))
      m_dictionaryOnly = version->VersionType() != TKORVersionType::DiagramsAndDictionary;
  const TKORDatabaseSettings& target = dictionary.DatabaseSettings();

  auto* layout = new QVBoxLayout(ClientPanel());
  m_pages = new QTabWidget(ClientPanel());
  m_pages->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(m_pages);

  m_general = new QWidget;
  m_general->setObjectName(QStringLiteral("tsGeneral"));
  auto* generalLayout = new QVBoxLayout(m_general);
  // The target's own word on its parameters (how to get a script, how to
  // create the objects directly), as the import and alter dialogs show theirs.
  // Definition files are outside text: plain text, never markup.
  m_info = new QLabel(m_general);
  m_info->setObjectName(QStringLiteral("lInfo"));
  m_info->setTextFormat(Qt::PlainText);
  m_info->setWordWrap(true);
  // The text carries its line breaks as the literal characters "#13#10", so "a#13#10b" is shown on
  // two lines.
  m_info->setText(QString(target.feinfotext).replace(QLatin1String("#13#10"), QLatin1String("\n"), Qt::CaseInsensitive));
  m_info->setVisible(!m_info->text().isEmpty());
  generalLayout->addWidget(m_info);
  m_target = new QGroupBox(tr("Target: "), m_general);
  m_target->setObjectName(QStringLiteral("gpTarget"));
  auto* targetLayout = new QVBoxLayout(m_target);
  m_params = new TKORDBParamsPanel(m_target);
  m_params->setObjectName(QStringLiteral("pTarget"));
  m_params->SetCaptionWidth(kParamsCaptionWidth);
  // The target supplies the list of parameters, and the dictionary's settings then supply their
  // values. Values, file filter and base folder are all set before Build creates the editors from
  // them.
  m_params->Parameters().Assign(target.fedbparams);
  m_params->Parameters().UpdateValues(dictionary.DDSETTINGS());
  const QLatin1StringView password(KORConnectionParam::Password);
  // The session password is looked up only if the target has a password parameter and the settings
  // gave it no value, so a stored password takes precedence.
  if (m_params->Parameters().IndexOf(password) >= 0 && m_params->Parameters().GetValue(password).isEmpty())
    m_params->Parameters().StoreValue(password, SessionPassword(dictionary.GetTargetDBMS(), m_params->Parameters()));
  if (!target.fefilefilter.isEmpty()) m_params->SetFileFilter(target.fefilefilter);
  m_params->SetBaseFolder(ProjectFolder(project));
  m_params->Build();
  targetLayout->addWidget(m_params);
  generalLayout->addWidget(m_target);
  generalLayout->addStretch();
  m_pages->addTab(m_general, tr("General"));

  m_optionsPage = new QWidget;
  m_optionsPage->setObjectName(QStringLiteral("tsOptions"));
  auto* optionsLayout = new QVBoxLayout(m_optionsPage);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(m_optionsPage);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Made without a parent, because the scroll area takes ownership of it in setWidget.
  m_options = new TFrameGenOptions;
  // Bound before it is loaded, so the boxes are already matched to the target when the values
  // arrive. Load also remembers the dictionary's settings list, which Save writes to later.
  m_options->Bind(target);
  m_options->Load(dictionary.DDSETTINGS());
  scroll->setWidget(m_options);
  optionsLayout->addWidget(scroll);
  m_pages->addTab(m_optionsPage, tr("Options"));

  m_selectionPage = new QWidget;
  m_selectionPage->setObjectName(QStringLiteral("tsSelection"));
  auto* selectionLayout = new QVBoxLayout(m_selectionPage);
  selectionLayout->setContentsMargins(0, 0, 0, 0);
  m_selection = new TSelectObjectsPanel(m_selectionPage);
  m_selection->SetObjects(&dictionary);
  selectionLayout->addWidget(m_selection);
  m_pages->addTab(m_selectionPage, tr("Selection"));
  if (!m_dictionaryOnly) {
    m_selection->Fill<TKOREntity>();
    // Everything starts out checked, which is what a project without a stored selection keeps.
    m_selection->CheckAll(true);
    const QString stored = project ? project->ProjectSettings().GetValue(QLatin1StringView(kSelectionSetting)) : QString();
    if (!stored.isEmpty()) m_selection->CheckIDsText(stored);
    // The active diagram belongs to the current model, so the panel gets none when an archived
    // version is generated.
    m_selection->SetDiagramControl(project && versionNumber.isEmpty() ? project->GetActiveDiagramControl() : nullptr);
  }
  // The pages are hidden rather than left out, so their panels exist in either case.
  // IsSelectionOffered and IsOptionsOffered read this visibility back, and Commit relies on both.
  m_pages->setTabVisible(m_pages->indexOf(m_optionsPage), !m_dictionaryOnly);
  m_pages->setTabVisible(m_pages->indexOf(m_selectionPage), !m_dictionaryOnly);
  m_pages->setCurrentWidget(m_general);
  // Connected last, so that adding the tabs and choosing the first page does not move the focus
  // during construction.
  connect(m_pages, &QTabWidget::currentChanged, this, Guarded(this, [this] { FocusParameters(); }));

  m_createVersion = new QCheckBox(tr("Create a version for generated database"), ButtonPanel());
  m_createVersion->setObjectName(QStringLiteral("chCreateVersion"));
  m_createVersion->setChecked(Options().createNewVersion);
  AddButtonPanelWidget(m_createVersion);
  PlaceButtons();
  SetSizeable(true);
  // The height leaves 100 beyond the option frame's minimum but never falls below 270: a minimum
  // of 300 gives 400, and one of 150 gives 270.
  SetDesignSize(QSize(526, std::max(270, m_options->minimumHeight() + 100)));
}

bool TFormGenerate::IsSelectionOffered() const { return m_pages->isTabVisible(m_pages->indexOf(m_selectionPage)); }

bool TFormGenerate::IsOptionsOffered() const { return m_pages->isTabVisible(m_pages->indexOf(m_optionsPage)); }

// Commit refuses an offered selection with nothing checked, so an empty result after OK means that
// the Selection page was not offered.
void TFormGenerate::GetSelection(TIntegersList& selection) const {
  selection.Clear();
  if (!IsSelectionOffered()) return;
  QList<int> ids;
  m_selection->GetCheckedIDs(ids);
  for (int id : std::as_const(ids)) selection.Add(id);
}

void TFormGenerate::FocusParameters() {
  // Called on every page change, but acts only for "General", the page that holds the parameter
  // editors.
  if (m_pages->currentWidget() == m_general) m_params->FocusFirstEditor();
}

void TFormGenerate::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  // A spontaneous show event comes from the window system, for example when a minimised window is
  // restored. The focus then stays where the user left it.
  if (!event->spontaneous()) FocusParameters();
}

void TFormGenerate::Commit() {
  // Checked whenever the selection is offered, not only on its page: a user
  // who unchecked everything and went back to "General" would otherwise
  // generate an empty database.
  if (IsSelectionOffered() && m_selection->CheckedCount() == 0) {
    // The page is brought to the front before the error is thrown, so the user sees where
    // something has to be checked.
    m_pages->setCurrentWidget(m_selectionPage);
    throw EKORError(tr("No objects to generate selected."));
  }
  // The typed values are read into a separate list first, because which parameters may stay empty
  // depends on them. The optional keys must be set before ValidateAndStore, and the dictionary is
  // written only after that call has returned.
  TKORSettingsList typed;
  m_params->ReadValues(typed);
  m_params->SetOptionalKeys(OptionalParameters(m_dictionary.DatabaseSettings(), typed));
  m_params->ValidateAndStore();
  m_dictionary.DDSETTINGS().AddValues(m_params->Parameters());
  // Makes the password available to SessionPassword when the dialog is next opened for this
  // target.
  RememberSessionPassword(m_dictionary.GetTargetDBMS(), m_params->Parameters());
  // With the page hidden the user could not see the options, so the dictionary keeps its stored
  // ones.
  if (IsOptionsOffered()) m_options->Save();
  // The selection is stored only when OK is pressed on the Selection page, and never for an
  // archived version, whose choice would otherwise replace the one kept for the current model.
  if (m_pages->currentWidget() == m_selectionPage && m_versionNumber.isEmpty())
    if (TKORProject* project = ActiveProject())
      m_selection->SaveSelection(project->ProjectSettings(), QLatin1StringView(kSelectionSetting));
  // The constructor reads this option, so the next dialog starts with the same check mark.
  Options().createNewVersion = m_createVersion->isChecked();
}

void TFormGenerate::accept() {
  RunGuarded(this, [this] {
    // An exception from Commit skips the base class's accept, so the dialog stays open for the
    // user to correct the input.
    Commit();
    TFormSimple::accept();
  });
}

bool ShowGenerateDialog(TIntegersList& selection, TKORDataDictionary& dictionary, const QString& versionNumber,
                        QWidget* owner) {
  // Cleared before the dialog opens, so the list is empty after Cancel and no earlier content can
  // be mistaken for a choice.
  selection.Clear();
  TFormGenerate dialog(dictionary, versionNumber, owner);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.GetSelection(selection);
  return true;
}
