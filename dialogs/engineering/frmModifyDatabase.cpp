/*
 * Lets the user choose two versions of the model, the target's parameters and a few options for
 * altering a database. The constructor fills the form from the target's definition and the
 * project's DDSETTINGS, and VersionChanged() then adjusts the options to each choice of versions.
 * OK goes through accept() to Commit(), which checks everything and gathers the values in
 * m_settings. ShowAlterDatabaseDialog() runs the dialog and hands the results to its caller. The
 * project is held by reference and must outlive the dialog.
 */
#include "frmModifyDatabase.h"

#include "frmDifferences.h"
#include "frmReportDifferences.h"
#include "zDBConnection.h"
#include "zDBParamsPanel.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zOptions.h"
#include "zProject.h"
#include "zRegistry.h"
#include "zSessionPasswords.h"
#include "zSettingsList.h"
#include "zVersions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCaptionWidth = 155;

}  // namespace

TFormModifyDatabase::TFormModifyDatabase(TKORProject& project, QWidget* parent)
    : TFormSimple(parent), m_project(project), m_settings(std::make_unique<TKORSettingsList>()) {
  setObjectName(QStringLiteral("FormModifyDatabase"));
  setWindowTitle(tr("Alter database"));
  SetRegistryKey(RegistryRootKey);
  OkButton()->setText(tr("Generate"));
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Settingalterdatabaseoptions")); }));
  m_listDifferences = new QPushButton(tr("List differences..."), ButtonPanel());
  m_listDifferences->setObjectName(QStringLiteral("bListDifferences"));
  AddButtonPanelWidget(m_listDifferences);
  // Stays hidden until SetOnListDifferences() supplies a handler, as the button would do nothing
  // without one.
  m_listDifferences->hide();
  PlaceButtons();

  const TKORDataDictionary& dictionary = project.DataDictionary();
  const TKORDatabaseSettings& target = dictionary.DatabaseSettings();
  auto* layout = new QVBoxLayout(ClientPanel());
  // The text is copied first because replace() changes its string in place and the target is const
  // here.
  m_info = new QLabel(QString(target.modinfotext).replace(QLatin1String("#13#10"), QLatin1String("\n")), ClientPanel());
  m_info->setObjectName(QStringLiteral("lInfo"));
  m_info->setWordWrap(true);
  layout->addWidget(m_info);

  auto* versions = new QGroupBox(tr("Versions: "), ClientPanel());
  versions->setObjectName(QStringLiteral("gpVersions"));
  auto* versionsLayout = new QFormLayout(versions);
  m_from = new QComboBox(versions);
  m_from->setObjectName(QStringLiteral("cbFromVersion"));
  m_to = new QComboBox(versions);
  m_to->setObjectName(QStringLiteral("cbToVersion"));
  for (QComboBox* combo : {m_from, m_to}) {
    // The current model comes first in both lists, with an empty string as its number.
    // FromVersion(), ToVersion() and the tests on them rely on empty meaning the current model.
    combo->addItem(CurrentVersionCaption(), QString());
    for (const TKORVersionInfo* entry : project.Versions().SortByNumber(2))
      if (!entry->Deleted()) combo->addItem(entry->VersionLabel(), entry->VersionNumber());
  }
  // With at least one archived version, "from" starts on the first of them and "to" on the current
  // model, so the two differ. With none, both name the current model, and CheckVersionsDiffer()
  // refuses OK.
  m_from->setCurrentIndex(m_from->count() > 1 ? 1 : 0);
  m_to->setCurrentIndex(0);
  versionsLayout->addRow(tr("Alter database from version:"), m_from);
  versionsLayout->addRow(tr("To version:"), m_to);
  layout->addWidget(versions);

  auto* targetBox = new QGroupBox(tr("Target: "), ClientPanel());
  targetBox->setObjectName(QStringLiteral("gpTarget"));
  auto* targetLayout = new QVBoxLayout(targetBox);
  m_params = new TKORDBParamsPanel(targetBox);
  m_params->setObjectName(QStringLiteral("pTarget"));
  m_params->Parameters().Assign(target.moddbparams);
  // The project's settings are applied over the target's definitions, so this has to follow
  // Assign().
  m_params->Parameters().UpdateValues(dictionary.DDSETTINGS());
  const QLatin1StringView password(KORConnectionParam::Password);
  // The session's password is used only if the target has such a parameter and the steps above
  // left it empty.
  if (m_params->Parameters().IndexOf(password) >= 0 && m_params->Parameters().GetValue(password).isEmpty())
    m_params->Parameters().StoreValue(password, SessionPassword(dictionary.GetTargetDBMS(), m_params->Parameters()));
  if (!target.modfilefilter.isEmpty()) m_params->SetFileFilter(target.modfilefilter);
  // Without a modify file the statements run on the database itself, as the
  // server targets' info text tells the user.
  m_params->SetOptionalKeys({QLatin1String(KORConnectionParam::SQLModifyFile)});
  // A project without a file name has no folder of its own, so the data directory serves instead.
  m_params->SetBaseFolder(!project.FileName().isEmpty() ? QFileInfo(project.FileName()).absolutePath()
                                                        : Options().dataDirectory);
  m_params->Build();
  targetLayout->addWidget(m_params);
  layout->addWidget(targetBox);

  auto* options = new QGroupBox(tr("Additional options: "), ClientPanel());
  options->setObjectName(QStringLiteral("gpOptions"));
  auto* optionsLayout = new QFormLayout(options);
  m_prefix = new QLineEdit(options);
  m_prefix->setObjectName(QStringLiteral("ePrefix"));
  optionsLayout->addRow(tr("Global prefix:"), m_prefix);
  m_autoIndexes = new QCheckBox(tr("Automatically create indexes on keys"), options);
  m_autoIndexes->setObjectName(QStringLiteral("chAutoCreateIndexesOnKeys"));
  // The choice is offered only where it makes a difference. If primary keys are indexed
  // automatically but foreign keys are not, and indexes on keys are not required, the box is
  // shown; once both are automatic, it is hidden.
  m_autoIndexes->setVisible(!((target.pkautoindexed && target.fkautoindexed) || target.indexesonkeysrequired));
  optionsLayout->addRow(m_autoIndexes);
  m_convertDomains = new QCheckBox(tr("Convert domains to normal data types"), options);
  m_convertDomains->setObjectName(QStringLiteral("chConvertDomains"));
  m_convertDomains->setVisible(target.enabledomains);
  optionsLayout->addRow(m_convertDomains);
  // Gives the label columns of the two separate forms a common minimum width so that their fields
  // line up. A label needing 120 pixels gets 155, while one needing 180 gets 180 and is not cut
  // off. The check box rows span both columns and have no label item, hence the null test.
  for (QFormLayout* form : {versionsLayout, optionsLayout})
    for (int row = 0; row < form->rowCount(); ++row)
      if (QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole); label && label->widget())
        label->widget()->setMinimumWidth(std::max(kCaptionWidth, label->widget()->sizeHint().width()));
  layout->addWidget(options);
  layout->addStretch();

  // Connected only now because VersionChanged() uses m_prefix, m_autoIndexes and m_convertDomains,
  // which are null until created above. The indexes set earlier therefore triggered nothing, and
  // the direct call below sets the initial state.
  connect(m_from, &QComboBox::currentIndexChanged, this, [this] { VersionChanged(); });
  connect(m_to, &QComboBox::currentIndexChanged, this, [this] { VersionChanged(); });
  connect(m_listDifferences, &QPushButton::clicked, this, Guarded(this, [this] {
            // Only the versions are checked, so differences can be listed while the target's
            // parameters are still incomplete.
            CheckVersionsDiffer();
            if (m_onListDifferences) m_onListDifferences(FromVersion(), ToVersion(), m_prefix->text());
          }));
  VersionChanged();
  SetDesignSize(QSize(536, 0));
}

TFormModifyDatabase::~TFormModifyDatabase() = default;

void TFormModifyDatabase::SetOnListDifferences(TListDifferences handler) {
  m_onListDifferences = std::move(handler);
  // An empty handler hides the button again.
  m_listDifferences->setVisible(static_cast<bool>(m_onListDifferences));
}

QString TFormModifyDatabase::FromVersion() const { return m_from->currentData().toString(); }

QString TFormModifyDatabase::ToVersion() const { return m_to->currentData().toString(); }

bool TFormModifyDatabase::IsDictionaryOnly(const QString& number) const {
  // The current model (empty number) and a number that is not found both give false, so neither
  // restricts the options.
  const TKORVersionInfo* entry = number.isEmpty() ? nullptr : m_project.Versions().FindByNumber(number);
  return entry && entry->VersionType() != TKORVersionType::DiagramsAndDictionary;
}

void TFormModifyDatabase::VersionChanged() {
  // The prefix and the domain conversion are locked only when both versions lack diagrams; a
  // single full version or the current model keeps them usable.
  const bool bothDictionaryOnly = IsDictionaryOnly(FromVersion()) && IsDictionaryOnly(ToVersion());
  m_prefix->setReadOnly(bothDictionaryOnly);
  m_convertDomains->setEnabled(!bothDictionaryOnly);
  const bool bothArchived = !FromVersion().isEmpty() && !ToVersion().isEmpty();
  // Going from one archived version to another clears and disables the box. Choosing the current
  // model again enables it, but the earlier check mark does not come back.
  if (bothArchived) m_autoIndexes->setChecked(false);
  m_autoIndexes->setEnabled(!bothArchived);
}

// The versions themselves are compared: a number names one version, the
// empty one the current model, whatever place each list gives them.
void TFormModifyDatabase::CheckVersionsDiffer() const {
  if (FromVersion() == ToVersion()) throw EKORError(tr("Selected versions are identical."));
}

void TFormModifyDatabase::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_from->setFocus(Qt::OtherFocusReason);
}

// The values are built up in a local list and assigned to m_settings last, so a check that throws
// leaves the previously collected values untouched.
void TFormModifyDatabase::Commit() {
  CheckVersionsDiffer();
  m_params->ValidateAndStore();
  TKORSettingsList values;
  values.Assign(m_params->Parameters());
  values.StoreValue(QStringLiteral("GlobalPrefix"), m_prefix->text());
  // The option boxes start unchecked, so one hidden for this target gives "0" unless code has
  // checked it through its accessor.
  values.StoreValue(QStringLiteral("AUTOCREATEINDEXESONKEYS"), QLatin1String(m_autoIndexes->isChecked() ? "1" : "0"));
  values.StoreValue(QStringLiteral("ConvertDomains"), QLatin1String(m_convertDomains->isChecked() ? "1" : "0"));
  // Stored under the same target name the constructor looks it up with, so the next dialog for
  // that target can fill it in.
  RememberSessionPassword(m_project.DataDictionary().GetTargetDBMS(), m_params->Parameters());
  m_settings->Assign(values);
}

void TFormModifyDatabase::accept() {
  // The base accept() runs only after Commit() has succeeded, so a refused check does not close
  // the dialog.
  RunGuarded(this, [this] {
    Commit();
    TFormSimple::accept();
  });
}

bool ShowAlterDatabaseDialog(TKORProject& project, QString& fromVersion, QString& toVersion,
                             TKORSettingsList& settings, QWidget* owner) {
  TFormModifyDatabase dialog(project, owner);
  // The handler is set before exec() so that the button is there from the start. It is stored in
  // the dialog it refers to, and `project` outlives both, so the captured references stay valid.
  dialog.SetOnListDifferences([&project, &dialog](const QString& oldNumber, const QString& newNumber,
                                                  const QString& prefix) {
    CompareVersions(project, oldNumber, newNumber, prefix, &dialog);
  });
  if (dialog.exec() != QDialog::Accepted) return false;
  fromVersion = dialog.FromVersion();
  toVersion = dialog.ToVersion();
  settings.AddValues(dialog.Settings());
  return true;
}
