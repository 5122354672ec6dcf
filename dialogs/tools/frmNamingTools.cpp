/*
 * Renames objects of a data dictionary in bulk, by replacing text in their names or by changing
 * their letter case. The constructor offers one check box per kind that the target supports, and
 * NormaliseRadios keeps the inputs of the two modes exclusive. On Execute, accept turns the chosen
 * mode into a function from old name to new name and runs it through RenameObjects over the ticked
 * kinds. The list of renamed objects then drives a search for statements that still use an old
 * name, each reported as a warning.
 */
#include "frmNamingTools.h"

#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zNamingTool.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One check box of the "Apply changes To" group. The caption is stored untranslated and marked for
// the TFormNamingTool context, so the constructor can pass it to tr() when the box is made.
struct TKindBox {
  TKORObjectType kind;
  const char* objectName;
  const char* caption;
};
// In the order of the group; the last four depend on the target.
const TKindBox kKindBoxes[] = {
    {KORObjectType::Entity, "chEntityName", QT_TRANSLATE_NOOP("TFormNamingTool", "Entity name")},
    {KORObjectType::Relationship, "chRelationshipName", QT_TRANSLATE_NOOP("TFormNamingTool", "Relationship name")},
    {KORObjectType::SubCategory, "chSubCategoryName", QT_TRANSLATE_NOOP("TFormNamingTool", "Subcategory name")},
    {KORObjectType::Index, "chIndexName", QT_TRANSLATE_NOOP("TFormNamingTool", "Index name")},
    {KORObjectType::Attribute, "chAttributeName", QT_TRANSLATE_NOOP("TFormNamingTool", "Attribute name")},
    {KORObjectType::Domain, "chDomainName", QT_TRANSLATE_NOOP("TFormNamingTool", "Domain name")},
    {KORObjectType::Trigger, "chTriggerName", QT_TRANSLATE_NOOP("TFormNamingTool", "Trigger name")},
    {KORObjectType::Sequence, "chSequenceName", QT_TRANSLATE_NOOP("TFormNamingTool", "Sequence name")},
    {KORObjectType::View, "chViewName", QT_TRANSLATE_NOOP("TFormNamingTool", "View name")},
    {KORObjectType::Procedure, "chProcedureName", QT_TRANSLATE_NOOP("TFormNamingTool", "Procedure name")},
};

}  // namespace

TFormNamingTool::TFormNamingTool(TKORDataDictionary& dictionary, QWidget* parent)
    : TFormSimple(parent), m_dictionary(dictionary) {
  setObjectName(QStringLiteral("FormNamingTool"));
  setWindowTitle(tr("Naming tool"));
  SetRegistryKey(RegistryRootKey);
  SetSizeable(false);
  OkButton()->setText(tr("Execute"));
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Modifyingobjectnames")); }));

  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  m_searchAndReplace = new QRadioButton(tr("Search and replace"), client);
  m_searchAndReplace->setObjectName(QStringLiteral("rbSearchAndReplace"));
  layout->addWidget(m_searchAndReplace);
  auto* edits = new QFormLayout;
  m_search = new QLineEdit(client);
  m_search->setObjectName(QStringLiteral("eSearch"));
  m_replace = new QLineEdit(client);
  m_replace->setObjectName(QStringLiteral("eReplace"));
  edits->addRow(tr("Search for:"), m_search);
  edits->addRow(tr("Replace with:"), m_replace);
  layout->addLayout(edits);
  m_case = new QRadioButton(tr("Change case to"), client);
  m_case->setObjectName(QStringLiteral("rbCase"));
  layout->addWidget(m_case);
  m_caseMode = new QComboBox(client);
  m_caseMode->setObjectName(QStringLiteral("cbCase"));
  // Takes the entries at index 1 to 4 and leaves out the one at 0. The texts must stay exactly as
  // CaseModeNames gives them, because accept turns the chosen text back into a mode with
  // CaseModeFromName.
  m_caseMode->addItems(CaseModeNames().mid(1, 4));
  layout->addWidget(m_caseMode);
  connect(m_searchAndReplace, &QRadioButton::clicked, this, Guarded(this, [this] { NormaliseRadios(); }));
  connect(m_case, &QRadioButton::clicked, this, Guarded(this, [this] { NormaliseRadios(); }));

  m_applyTo = new QGroupBox(tr("Apply changes To: "), client);
  m_applyTo->setObjectName(QStringLiteral("gpApplyTo"));
  auto* boxes = new QVBoxLayout(m_applyTo);
  const TKORDatabaseSettings& target = dictionary.DatabaseSettings();
  for (const TKindBox& kind : kKindBoxes) {
    // A kind outside these four passes all the tests and is offered whatever the target. For a
    // Trigger the last three tests hold by themselves, so enabletriggers alone decides.
    const bool offered = (kind.kind != KORObjectType::Trigger || target.enabletriggers) &&
                         (kind.kind != KORObjectType::Sequence || target.enablesequences) &&
                         (kind.kind != KORObjectType::View || target.enableviews) &&
                         (kind.kind != KORObjectType::Procedure || target.enableprocedures);
    auto* box = new QCheckBox(tr(kind.caption), m_applyTo);
    box->setObjectName(QLatin1String(kind.objectName));
    // A box that is not offered is hidden and left out of the layout, but still goes into m_kinds.
    // KindBox therefore finds it, while TickedKinds skips it.
    box->setVisible(offered);
    if (offered) boxes->addWidget(box);
    m_kinds.append({kind.kind, box});
  }
  layout->addWidget(m_applyTo);
  // Neither radio button is checked yet, so this first call selects search and replace and
  // disables the case list.
  NormaliseRadios();
  m_searchAndReplace->setFocus();
}

QCheckBox* TFormNamingTool::KindBox(TKORObjectType kind) const {
  for (const auto& [k, box] : m_kinds)
    if (k == kind) return box;
  return nullptr;
}

QList<TKORObjectType> TFormNamingTool::TickedKinds() const {
  QList<TKORObjectType> kinds;
  // isHidden tells whether the box itself was hidden, whereas isVisible would also be false for an
  // offered box as long as the dialog is not on screen.
  for (const auto& [kind, box] : m_kinds)
    if (!box->isHidden() && box->isChecked()) kinds.append(kind);
  return kinds;
}

// Brings the inputs in line with the checked radio button, and must run after each change of mode.
// Leaving a mode discards its input: the case list goes back to index -1, and the search and
// replace texts are cleared. Someone who switches to the case mode must therefore pick a case
// anew, which accept checks.
void TFormNamingTool::NormaliseRadios() {
  if (!m_searchAndReplace->isChecked() && !m_case->isChecked()) m_searchAndReplace->setChecked(true);
  const bool replacing = m_searchAndReplace->isChecked();
  m_search->setEnabled(replacing);
  m_replace->setEnabled(replacing);
  if (replacing) {
    m_caseMode->setCurrentIndex(-1);
  } else {
    m_search->clear();
    m_replace->clear();
  }
  m_caseMode->setEnabled(!replacing);
}

void TFormNamingTool::accept() {
  try {
    // Both modes end up as the same kind of function, so the renaming below need not know which
    // was chosen. The lambdas capture copies, not references, because the variables they use go
    // out of scope before the function is called.
    std::function<QString(const QString&)> newName;
    if (m_searchAndReplace->isChecked()) {
      const QString search = m_search->text();
      if (search.isEmpty()) throw EKORError(tr("No search text available."));
      const QString replace = m_replace->text();
      newName = [search, replace](const QString& name) { return ReplaceInName(name, search, replace); };
    } else {
      if (m_caseMode->currentIndex() < 0) throw EKORError(tr("Please select a case."));
      const TCaseMode mode = CaseModeFromName(m_caseMode->currentText());
      newName = [mode](const QString& name) { return ConvertCase(mode, name); };
    }
    QList<TKORRenamedObject> renamed;
    // The search for stale names has to come after this call, which fills the list of renamed
    // objects it works from. When the call throws, m_renamed keeps the count of the previous
    // Execute.
    m_renamed = RenameObjects(NamingToolObjects(m_dictionary, TickedKinds()), newName, &renamed);
    // SQL that still names the old names would be refused by the server; the
    // user is told which, in the messages window, rather than having the
    // text changed behind their back.
    for (const TKORStaleName& stale : FindStaleNames(m_dictionary, renamed))
      m_dictionary.DoMessage(nullptr, MessageKind::Warning, stale.statement, stale.message);
  } catch (const EKORError& error) {
    // The dialog stays open for the user to mend what was refused.
    ShowErrorMessage(error.Message());
    return;
  }
  TFormSimple::accept();
}
