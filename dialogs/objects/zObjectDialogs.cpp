/*
 * Holds the helpers that object dialogs share, and registers the entity dialog. Most keep their
 * state on the widgets they serve: a page carries its own caption as a property, a memo its
 * modified flag. The memo functions belong together, since StoreMemoText relies on the flag that
 * ShowMemoText cleared.
 */
#include "zObjectDialogs.h"

#include "frmEntity.h"
#include "zApplication.h"
#include "zGrid.h"
#include "zNamedObject.h"
#include "zRegistry.h"
#include "zSettingsList.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTreeView>
#include <QVariant>

namespace {

// Where NumberPages keeps a page's own caption.
const char* const kBaseCaptionProperty = "quintorBaseCaption";

}  // namespace

void RegisterObjectDialogs() {
  RegisterObjectDialog(KORObjectType::Entity, [](const TKORObjectDialogRequest& request) {
    return EditEntity(request.object, request.page, request.owner);
  });
}

// ---- Page captions ------------------------------------------------------------------------

QString PageBaseCaption(const QTabWidget* pages, int index) {
  // Until NumberPages has run there is no stored caption, and the tab's present text is the
  // answer.
  const QWidget* page = pages->widget(index);
  const QVariant base = page ? page->property(kBaseCaptionProperty) : QVariant();
  return base.isValid() ? base.toString() : pages->tabText(index);
}

void NumberPages(QTabWidget* pages) {
  int position = 0;
  for (int i = 0; i < pages->count(); ++i) {
    QWidget* page = pages->widget(i);
    const QString base = PageBaseCaption(pages, i);
    // Stored before hidden pages are skipped, so these keep their caption for later. With Name,
    // Keys (hidden) and Notes the tabs become "&1. Name" and "&2. Notes"; once Keys is shown,
    // another call gives "&2. Keys" and "&3. Notes".
    page->setProperty(kBaseCaptionProperty, base);
    if (!pages->isTabVisible(i)) continue;
    pages->setTabText(i, QLatin1Char('&') + QString::number(++position) + QLatin1String(". ") + base);
  }
}

// ---- Enter in grids -------------------------------------------------------------------------

TKeepEnterInGrids::TKeepEnterInGrids(QPushButton* okButton) : QObject(okButton), m_ok(okButton) {
  // Listens to the whole application, because focus may land on a cell editor created long after
  // the grid was added.
  connect(qApp, &QApplication::focusChanged, this, &TKeepEnterInGrids::FocusChanged);
}

void TKeepEnterInGrids::AddGrid(QWidget* grid) { m_grids.append(grid); }

void TKeepEnterInGrids::FocusChanged(QWidget*, QWidget* now) {
  // Focus going to another window or leaving the application changes nothing, so the state still
  // holds on return.
  if (!now || now->window() != m_ok->window()) return;
  bool inGrid = false;
  // Cell editors are descendants of the grid, hence the ancestor test. The QPointer turns null
  // when a grid is deleted, and that entry is then passed over.
  for (const QPointer<QWidget>& grid : std::as_const(m_grids))
    if (grid && (grid == now || grid->isAncestorOf(now))) inGrid = true;
  // Only on the way in and out: a button the focus reaches is the default
  // while it has the focus, and stays so.
  if (inGrid == m_inGrid) return;
  m_inGrid = inGrid;
  m_ok->setDefault(!inGrid);
}

// ---- Checks ---------------------------------------------------------------------------------

QString DictionarySetting(const TKORDatabaseObject& object, const char* name) {
  const TKORSettingsList* settings = object.GetDictionarySettings();
  return settings ? settings->GetValue(QLatin1String(name)) : QString();
}

// Refusal comes as an exception from CheckPropertyValue, so callers must check before they store.
// Without a cancel button the check runs for any object.
void CheckValueUnlessCancelling(const QPushButton* cancelButton, TKORNamedObject* object,
                                const QString& propertyName, const QString& value) {
  // An editor commits when the focus has already moved: to Cancel, when that
  // is what the user clicked.
  if (!object || (cancelButton && QApplication::focusWidget() == cancelButton)) return;
  object->CheckPropertyValue(propertyName, value);
}

// ---- Memos ----------------------------------------------------------------------------------

void ShowMemoText(QPlainTextEdit* memo, const QString& text) {
  memo->setPlainText(text);
  memo->document()->setModified(false);
}

QString MemoText(const QPlainTextEdit* memo) {
  QString text = memo->toPlainText();
  // The memo returns bare line feeds: "a\nb" becomes "a\r\nb".
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return text;
}

bool StoreMemoText(QPlainTextEdit* memo, const std::function<void(const QString& text)>& store) {
  if (!memo->document()->isModified()) return false;
  store(MemoText(memo));
  // Cleared only after the store: if that throws, the memo still counts as edited and the next
  // call tries again.
  memo->document()->setModified(false);
  return true;
}

// ---- Sub-pages ------------------------------------------------------------------------------

TObjectSubPage::TObjectSubPage(const QString& placeholder, QWidget* parent) : QWidget(parent) {
  auto* layout = new QStackedLayout(this);
  m_placeholder = new QLabel(placeholder, this);
  m_placeholder->setObjectName(QStringLiteral("placeholder"));
  m_placeholder->setAlignment(Qt::AlignCenter);
  m_placeholder->setTextFormat(Qt::PlainText);
  layout->addWidget(m_placeholder);
}

void TObjectSubPage::SetContent(QWidget* content) {
  auto* layout = static_cast<QStackedLayout*>(this->layout());
  // The former content is deleted here, so pointers obtained from Content() do not survive a
  // replacement.
  if (m_content) {
    layout->removeWidget(m_content);
    delete m_content;
  }
  m_content = content;
  layout->addWidget(content);
  // Applies the remembered state, so content set after ShowObject(true) appears at once.
  ShowObject(m_shown);
}

void TObjectSubPage::ShowObject(bool shown) {
  m_shown = shown;
  auto* layout = static_cast<QStackedLayout*>(this->layout());
  // Without content the placeholder stays, even when an object is shown.
  layout->setCurrentWidget(shown && m_content ? m_content : static_cast<QWidget*>(m_placeholder));
}
