/*
 * Builds the import dialog from a target's definition and turns what the user enters into a
 * parameter list and a set of "1"/"0" options. The constructor loads the definition, lays the last
 * used values over its defaults and shows just the choices the target offers. OK runs accept(),
 * which calls Commit() and closes the dialog after it succeeds; the caller then reads the results
 * through the getters. The constructor and Commit() share one settings key per target, and both
 * keep the password out of it, handing it to the session password functions instead.
 */
#include "frmImportDatabase.h"

#include "zDBConnection.h"
#include "zDBParamsPanel.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zOptions.h"
#include "zRegistry.h"
#include "zSessionPasswords.h"
#include "zSettingsList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kParamsCaptionWidth = 110;
constexpr int kBoxesPerColumn = 3;
const QLatin1StringView kPassword(KORConnectionParam::Password);

}  // namespace

// The constructor reads and Commit() writes through this one function, so a change to the path
// affects both alike. Values saved under the old path are no longer found then.
QString TFormImportDatabase::RememberedParamsKey(const QString& targetID) {
  return RegistryRootKey + QStringLiteral("\\REDBParams\\") + targetID;
}

TFormImportDatabase::TFormImportDatabase(const QString& targetID, bool newProject, QWidget* parent)
    : TFormSimple(parent),
      m_targetID(targetID),
      m_newProject(newProject),
      m_target(std::make_unique<TKORDatabaseSettings>()),
      m_options(std::make_unique<TKORSettingsList>()) {
  setObjectName(QStringLiteral("FormImportDatabase"));
  SetRegistryKey(RegistryRootKey);
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Importingexistingdatabases")); }));
  // Without an ID the settings object keeps its initial values, and the title, info text and boxes
  // below are built from those.
  if (!targetID.isEmpty()) {
    m_target->ID = targetID;
    m_target->LoadFromFile();
  }
  setWindowTitle(tr("Import a %1 database").arg(m_target->dbmsname));

  auto* layout = new QVBoxLayout(ClientPanel());
  // Definition files are outside text: shown as plain text, never as markup.
  m_info = new QLabel(ClientPanel());
  m_info->setObjectName(QStringLiteral("lInfo"));
  m_info->setTextFormat(Qt::PlainText);
  m_info->setWordWrap(true);
  // The definition spells a line break as the literal characters #13#10, so "a#13#10b" is shown as
  // two lines.
  QString info = m_target->reInfoText;
  info.replace(QRegularExpression(QStringLiteral("#13#10"), QRegularExpression::CaseInsensitiveOption),
               QStringLiteral("\n"));
  m_info->setText(info);
  layout->addWidget(m_info);

  auto* source = new QGroupBox(tr("Source database: "), ClientPanel());
  source->setObjectName(QStringLiteral("gpSource"));
  auto* sourceLayout = new QVBoxLayout(source);
  m_params = new TKORDBParamsPanel(source);
  m_params->setObjectName(QStringLiteral("pSource"));
  m_params->SetCaptionWidth(kParamsCaptionWidth);
  TKORSettingsList& params = m_params->Parameters();
  // This reference is the panel's own list, so the defaults, remembered values and password are
  // all in it before Build() is called.
  params.Assign(m_target->redbparams);
  // Only the target's own parameters are taken back, and an empty value keeps
  // the default; the password is never among them.
  const TKORRegistryKey remembered(RememberedParamsKey(targetID));
  for (int i = 0; i < params.Count(); ++i) {
    const QString name = params.GetName(i);
    if (name.compare(kPassword, Qt::CaseInsensitive) == 0) continue;
    const QString value = remembered.ReadString(name, QString());
    if (!value.isEmpty()) params.StoreValue(name, value);
  }
  // This follows the loop because SessionPassword() is handed the parameters with the remembered
  // values already in place. A target without a password parameter gets none added, and a password
  // given by the definition is kept.
  if (params.IndexOf(kPassword) >= 0 && params.GetValue(kPassword).isEmpty())
    params.StoreValue(kPassword, SessionPassword(targetID, params));
  if (!m_target->refilefilter.isEmpty()) m_params->SetFileFilter(m_target->refilefilter);
  m_params->SetBaseFolder(Options().dataDirectory);
  m_params->Build();
  sourceLayout->addWidget(m_params);
  layout->addWidget(source);

  m_objects = new QGroupBox(tr("Misc. import settings: "), ClientPanel());
  m_objects->setObjectName(QStringLiteral("gpObjects"));
  // Each box starts checked, even one that is hidden further down, so the check mark alone does
  // not say that a kind is wanted; Commit() tests for hidden boxes too.
  const auto box = [this](const char* name, const QString& caption) {
    auto* check = new QCheckBox(caption, m_objects);
    check->setObjectName(QLatin1StringView(name));
    check->setChecked(true);
    return check;
  };
  m_relationships = box("chRelationships", tr("Load relationships"));
  m_views = box("chViews", tr("Load views"));
  m_triggers = box("chTriggers", tr("Load triggers"));
  m_procedures = box("chProcedures", tr("Load procedures"));
  m_sequences = box("chSequences", tr("Load %1").arg(m_target->seqslabel.toLower()));
  // A target library imports every kind it supports.
  const bool library = m_target->IsLibraryDriver();
  m_relationships->setVisible(!library && m_target->enablerelationships);
  m_views->setVisible(!library && m_target->enableviews);
  m_triggers->setVisible(!library && m_target->enabletriggers);
  m_procedures->setVisible(!library && m_target->enableprocedures);
  m_sequences->setVisible(!library && m_target->enablesequences);
  // Has to follow the setVisible() calls above, because the layout skips the boxes they have
  // hidden.
  LayOutObjectBoxes();
  layout->addWidget(m_objects);

  m_diagram = new QGroupBox(tr("Add imported objects to: "), ClientPanel());
  m_diagram->setObjectName(QStringLiteral("rgDiagram"));
  auto* diagramLayout = new QHBoxLayout(m_diagram);
  m_newSubdiagram = new QRadioButton(tr("New subdiagram"), m_diagram);
  m_activeDiagram = new QRadioButton(tr("Active diagram"), m_diagram);
  m_newSubdiagram->setChecked(true);
  diagramLayout->addWidget(m_newSubdiagram);
  diagramLayout->addWidget(m_activeDiagram);
  m_diagram->setVisible(!newProject);
  layout->addWidget(m_diagram);
  layout->addStretch();
  PlaceButtons();
  SetDesignSize(QSize(465, 0));
}

TFormImportDatabase::~TFormImportDatabase() = default;

QList<QCheckBox*> TFormImportDatabase::ObjectBoxes() const {
  return {m_relationships, m_views, m_triggers, m_procedures, m_sequences};
}

void TFormImportDatabase::LayOutObjectBoxes() {
  // Columns of three, filled top to bottom, of the boxes on offer only.
  auto* grid = new QGridLayout(m_objects);
  int placed = 0;
  for (QCheckBox* check : ObjectBoxes()) {
    // isHidden() reports the explicit setVisible(false). isVisible() would be false for every box
    // here, as the dialog itself is not on screen yet.
    if (check->isHidden()) continue;
    // With all five boxes on offer, numbers 0 to 2 fill rows 0 to 2 of column 0, and 3 and 4 go to
    // rows 0 and 1 of column 1. A skipped box leaves no gap, since only placed boxes are counted.
    grid->addWidget(check, placed % kBoxesPerColumn, placed / kBoxesPerColumn, Qt::AlignLeft | Qt::AlignTop);
    ++placed;
  }
  m_objects->setVisible(placed > 0);
}

const TKORSettingsList& TFormImportDatabase::GetConnectionParams() const { return m_params->Parameters(); }

// The radio button is checked from the start even when its group is hidden for a new project,
// hence the test of m_newProject.
bool TFormImportDatabase::AddToNewSubdiagram() const { return !m_newProject && m_newSubdiagram->isChecked(); }

void TFormImportDatabase::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored; the focus then stays where the user left it.
  if (!event->spontaneous()) m_params->FocusFirstEditor();
}

void TFormImportDatabase::Commit() {
  // Comes first because it throws on a bad parameter, before any option, password or remembered
  // value has been changed.
  m_params->ValidateAndStore();
  const auto option = [this](const char* name, const QCheckBox* check) {
    // A hidden box gives "0" although it is still checked. For a target library all five boxes are
    // hidden, so all five options are "0".
    m_options->StoreValue(QLatin1StringView(name),
                          !check->isHidden() && check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  };
  option("RevEngSequences", m_sequences);
  option("RevEngViews", m_views);
  option("RevEngTriggers", m_triggers);
  option("RevEngRelationships", m_relationships);
  option("RevEngProcedures", m_procedures);
  const TKORSettingsList& params = m_params->Parameters();
  RememberSessionPassword(m_targetID, params);
  TKORRegistryKey remembered(RememberedParamsKey(m_targetID));
  for (int i = 0; i < params.Count(); ++i) {
    const QString name = params.GetName(i);
    // A cleared value is written as an empty string, which the constructor ignores, so the
    // target's default is back the next time the dialog opens.
    if (name.compare(kPassword, Qt::CaseInsensitive) != 0) remembered.WriteString(name, params.GetValue(name));
  }
  remembered.Flush();
}

void TFormImportDatabase::accept() {
  // An exception from Commit() skips TFormSimple::accept(), so the dialog is not closed as
  // accepted.
  RunGuarded(this, [this] {
    Commit();
    TFormSimple::accept();
  });
}
