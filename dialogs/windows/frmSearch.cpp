#include "frmSearch.h"

#include "zLabeledControls.h"
#include "zOptions.h"
#include "zRegistry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

TFormSearch::TFormSearch(QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormSearch"));
  setWindowTitle(tr("Search"));
  SetRegistryKey(RegistryRootKey);
  SetSizeable(false);
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();
  client->setMinimumSize(352, 128);

  m_text = new TKORLabeledEdit(client);
  m_text->setObjectName(QStringLiteral("eText"));
  m_text->BoundLabel()->SetCaption(tr("Text to find:"));
  m_text->setGeometry(88, 12, 256, 22);

  auto* options = new QGroupBox(tr("Options: "), client);
  options->setObjectName(QStringLiteral("gbOptions"));
  options->setGeometry(8, 46, 164, 74);
  m_caseSensitive = new QCheckBox(tr("Case sensitive"), options);
  m_caseSensitive->setObjectName(QStringLiteral("chCaseSensitive"));
  m_caseSensitive->setGeometry(10, 20, 148, 20);
  m_wholeWordsOnly = new QCheckBox(tr("Whole words only"), options);
  m_wholeWordsOnly->setObjectName(QStringLiteral("chWholeWordsOnly"));
  m_wholeWordsOnly->setGeometry(10, 44, 148, 20);

  auto* scope = new QGroupBox(tr("Scope: "), client);
  scope->setObjectName(QStringLiteral("rgScope"));
  scope->setGeometry(180, 46, 164, 74);
  m_scopeProject = new QRadioButton(tr("Project"), scope);
  m_scopeProject->setObjectName(QStringLiteral("rbProject"));
  m_scopeProject->setGeometry(10, 20, 148, 20);
  m_scopeDiagram = new QRadioButton(tr("Active diagram"), scope);
  m_scopeDiagram->setObjectName(QStringLiteral("rbActiveDiagram"));
  m_scopeDiagram->setGeometry(10, 44, 148, 20);

  const TKOROptions& stored = Options();
  m_text->setText(stored.searchText);
  m_caseSensitive->setChecked(stored.searchCaseSensitive);
  m_wholeWordsOnly->setChecked(stored.searchWholeWordsOnly);
  SetScopeIndex(stored.searchScope);
}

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
    m_scopeProject->setAutoExclusive(false);
    m_scopeProject->setChecked(false);
    m_scopeProject->setAutoExclusive(true);
  }
}

void TFormSearch::done(int result) {
  TKOROptions& stored = Options();
  stored.searchText = m_text->text();
  stored.searchCaseSensitive = m_caseSensitive->isChecked();
  stored.searchWholeWordsOnly = m_wholeWordsOnly->isChecked();
  stored.searchScope = std::max(ScopeIndex(), 0);
  TFormSimple::done(result);
}

void TFormSearch::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_text->setFocus();
}
