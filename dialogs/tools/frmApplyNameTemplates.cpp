/*
 * Lets the user apply one default name template to names that already exist. ShowApplyNameTemplate
 * runs the dialog for a settings key; the dialog finds the wording for that key, shows it with the
 * template's current value and offers two scopes. The dialog itself renames nothing: it takes the
 * dictionary as const, and the work is done after it has closed with Apply, using the scope read
 * from its radio buttons.
 */
#include "frmApplyNameTemplates.h"

#include "zDataDictionary.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zNameTemplates.h"
#include "zPrompt.h"
#include "zSettingsList.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct TTemplateWords {
  const char* key;
  const char* words;
};
// The words are marked here and translated when a dialog is built, so they follow the language in
// use then. A key that is not listed leaves the wording empty, so a new template setting needs its
// own entry.
const TTemplateWords kWords[] = {
    {"PKCONNAMETEMPLATE", QT_TRANSLATE_NOOP("TFormApplyNameTemplates", "primary key constraint name")},
    {"FKCONNAMETEMPLATE", QT_TRANSLATE_NOOP("TFormApplyNameTemplates", "foreign key constraint name")},
    {"NOTNULLCONNAMETEMPLATE", QT_TRANSLATE_NOOP("TFormApplyNameTemplates", "not null constraint name")},
    {"DEFAULTCONNAMETEMPLATE", QT_TRANSLATE_NOOP("TFormApplyNameTemplates", "default constraint name")},
    {"TUCONNAMETEMPLATE", QT_TRANSLATE_NOOP("TFormApplyNameTemplates", "unique constraint name")},
    {"TCCONNAMETEMPLATE", QT_TRANSLATE_NOOP("TFormApplyNameTemplates", "check table constraint name")},
    {"CCONNAMETEMPLATE", QT_TRANSLATE_NOOP("TFormApplyNameTemplates", "check column constraint name")},
    {"RELNAMETEMPLATE", QT_TRANSLATE_NOOP("TFormApplyNameTemplates", "relationship name")},
};

}  // namespace

TFormApplyNameTemplates::TFormApplyNameTemplates(const TKORDataDictionary& dictionary, const QString& key,
                                                 QWidget* parent)
    : TFormSimple(parent), m_key(key) {
  setObjectName(QStringLiteral("FormApplyNameTemplates"));
  setWindowTitle(tr("Apply name templates"));
  SetSizeable(false);
  OkButton()->setText(tr("Apply"));
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Applyingnametemplates")); }));

  QString words;
  for (const TTemplateWords& entry : kWords)
    if (key == QLatin1String(entry.key)) words = tr(entry.words);
  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  // The three-argument arg fills the placeholders in one pass, so a percent sequence inside the
  // template's value is left as it is. The sentence adds the plural "s" itself, so the words in
  // the table have to be singular.
  m_info = new QLabel(tr("Rename %1s to the name defined by the default %2 template (%3).")
                              .arg(words, words, dictionary.DDSETTINGS().GetValue(key)) +
                          QStringLiteral("\r\n\r\n") +
                          tr("Note: You can define the default name templates in the project options dialog."),
                      client);
  m_info->setObjectName(QStringLiteral("lInfo"));
  m_info->setWordWrap(true);
  layout->addWidget(m_info);
  auto* scope = new QGroupBox(tr("Apply the name template to the following names: "), client);
  scope->setObjectName(QStringLiteral("rgScope"));
  auto* scopeLayout = new QVBoxLayout(scope);
  // The shared parent makes the two buttons exclusive, which is why Scope can look at m_empty
  // alone.
  m_all = new QRadioButton(tr("All"), scope);
  m_empty = new QRadioButton(tr("Empty names (name = '')"), scope);
  scopeLayout->addWidget(m_all);
  scopeLayout->addWidget(m_empty);
  layout->addWidget(scope);
  m_all->setChecked(true);
}

QString TFormApplyNameTemplates::InfoText() const { return m_info->text(); }

int TFormApplyNameTemplates::Scope() const { return m_empty->isChecked() ? 1 : 0; }

// A value other than 1 selects all names.
void TFormApplyNameTemplates::SetScope(int scope) { (scope == 1 ? m_empty : m_all)->setChecked(true); }

bool ShowApplyNameTemplate(TKORDataDictionary& dictionary, const QString& key, QWidget* parent) {
  TFormApplyNameTemplates dialog(dictionary, key, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The dialog object outlives exec, so its scope can still be read. A count of 0 is reported as
  // well and still returns true.
  const int count = ApplyNameTemplate(dictionary, key, dialog.Scope(), QString());
  ShowInfoMessage(TFormApplyNameTemplates::tr("%1 names changes.").arg(count));
  return true;
}
