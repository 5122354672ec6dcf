/*
 * Asks for a search text, two matching options and a scope, and keeps them in the shared options
 * object between uses. The constructor builds the controls and then loads the stored values into
 * them; done writes them back before the base class closes the dialog. The search itself is not
 * run here.
 */
#include "frmSearch.h"

#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zOptions.h"
#include "zRegistry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QGridLayout>
#include <QVBoxLayout>

TFormSearch::TFormSearch(QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormSearch"));
  setWindowTitle(tr("Search"));
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();

  m_text = new TKORLabeledEdit(client);
  m_text->setObjectName(QStringLiteral("eText"));
  m_text->BoundLabel()->SetCaption(tr("Text to find:"));

  auto* options = new QGroupBox(tr("Options: "), client);
  options->setObjectName(QStringLiteral("gbOptions"));
  m_caseSensitive = new QCheckBox(tr("Case sensitive"), options);
  m_caseSensitive->setObjectName(QStringLiteral("chCaseSensitive"));
  m_wholeWordsOnly = new QCheckBox(tr("Whole words only"), options);
  m_wholeWordsOnly->setObjectName(QStringLiteral("chWholeWordsOnly"));
  auto* optionsLayout = new QVBoxLayout(options);
  optionsLayout->addWidget(m_caseSensitive);
  optionsLayout->addWidget(m_wholeWordsOnly);

  auto* scope = new QGroupBox(tr("Scope: "), client);
  scope->setObjectName(QStringLiteral("rgScope"));
  // Radio buttons with the same parent exclude each other by default in Qt, so the group box is
  // all that ties these two together.
  m_scopeProject = new QRadioButton(tr("Project"), scope);
  m_scopeProject->setObjectName(QStringLiteral("rbProject"));
  m_scopeDiagram = new QRadioButton(tr("Active diagram"), scope);
  m_scopeDiagram->setObjectName(QStringLiteral("rbActiveDiagram"));
  auto* scopeLayout = new QVBoxLayout(scope);
  scopeLayout->addWidget(m_scopeProject);
  scopeLayout->addWidget(m_scopeDiagram);

  // The text over the whole width, the two groups side by side below it.
  auto* grid = new QGridLayout(client);
  grid->setContentsMargins(8, 12, 8, 4);
  grid->setVerticalSpacing(10);
  AddLabeledRow(grid, 0, m_text, 0, 2);
  // The options group spans the first two columns and the scope group takes the third; the text
  // row runs across all of them. The empty row 2 absorbs any spare height.
  grid->addWidget(options, 1, 0, 1, 2);
  grid->addWidget(scope, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(2, 1);
  KeepDesignWidth(grid, 336);
  // Fixed at the size its controls need.
  resize(0, 0);
  SetSizeable(false);

  // Comes last, as the setters need the finished controls.
  const TKOROptions& stored = Options();
  m_text->setText(stored.searchText);
  m_caseSensitive->setChecked(stored.searchCaseSensitive);
  m_wholeWordsOnly->setChecked(stored.searchWholeWordsOnly);
  SetScopeIndex(stored.searchScope);
}

// Gives -1 when neither button is checked, a state SetScopeIndex can leave behind.
int TFormSearch::ScopeIndex() const {
  if (m_scopeDiagram->isChecked()) return 1;
  return m_scopeProject->isChecked() ? 0 : -1;
}

void TFormSearch::SetScopeIndex(int index) {
  m_scopeProject->setChecked(index == 0);
  m_scopeDiagram->setChecked(index == 1);
  // A stored index outside the two items leaves neither chosen; the search
  // then covers the project.
  if (index != 0 && index != 1) {
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group, so the
    // exclusivity is lifted for just this call.
    m_scopeProject->setAutoExclusive(false);
    m_scopeProject->setChecked(false);
    m_scopeProject->setAutoExclusive(true);
  }
}

// QDialog brings accept and reject both through done, which makes this the one place to save. A
// scope of -1 is stored as 0, so an invalid stored index does not survive the dialog.
void TFormSearch::done(int result) {
  TKOROptions& stored = Options();
  stored.searchText = m_text->text();
  stored.searchCaseSensitive = m_caseSensitive->isChecked();
  stored.searchWholeWordsOnly = m_wholeWordsOnly->isChecked();
  stored.searchScope = std::max(ScopeIndex(), 0);
  TFormSimple::done(result);
}

// Puts the cursor in the text field at each showing, ready for typing.
void TFormSearch::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_text->setFocus();
}
