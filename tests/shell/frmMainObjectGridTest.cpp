/*
 * Drives the modal object grid from the main window, once through the Dictionary menu and once
 * through NewObject, and judges the outcome by counting the TKORDomain objects of the active
 * project's dictionary before and after. Each test sets up a TModalAnswer first and only then
 * gives the command, so that the answer can act on the grid while it is open. The answer passes
 * the grid's object name back through a string of the test.
 */
#include "frmMain.h"

#include "frmGrid.h"
#include "frmObjectBrowser.h"
#include "shellfixture.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zDomain.h"
#include "zProject.h"
#include "zProjects.h"
#include "zSequence.h"

#include <QAction>
#include <QMenu>

namespace {

// Accepts the object grid, after adding an object to it with `add`.
TModalAnswer AcceptGrid(QString* formName, bool add) {
  // The name is written through the pointer while the grid is open, so the caller's string must
  // outlive the answer. For a modal that is no TFormGrid the string stays untouched.
  return TModalAnswer([formName, add](QWidget* modal) {
    auto* grid = qobject_cast<TFormGrid*>(modal);
    if (!grid) return false;
    *formName = grid->objectName();
    if (add) grid->CreateObject();
    grid->accept();
    return true;
  });
}

TEST_F(ShellTest, TheDictionaryMenuOpensTheGridOfEachKindAsTheTargetOffersIt) {
  StoreLaterStart();
  auto form = Start({SampleModel()});
  TKORDataDictionary& dictionary = form->Projects().GetActiveProject()->DataDictionary();
  const TKORDatabaseSettings& settings = dictionary.DatabaseSettings();
  QAction* sequences = form->Action(QStringLiteral("mnuViewSequences"));
  ASSERT_NE(sequences, nullptr);
  EXPECT_EQ(sequences->isVisible(), settings.enablesequences);
  // A target without a label of its own leaves the caption unchecked.
  if (!settings.seqslabel.isEmpty()) EXPECT_EQ(sequences->text(), settings.seqslabel + QLatin1String("..."));
  EXPECT_EQ(form->Action(QStringLiteral("mnuViewProcedures"))->isVisible(), settings.enableprocedures);
  EXPECT_EQ(form->Action(QStringLiteral("mnuViewViews"))->isVisible(), settings.enableviews);
  EXPECT_TRUE(form->Action(QStringLiteral("mnuFindAndReplaceDataType"))->isEnabled());

  QString opened;
  const int domains = dictionary.CountOfClass<TKORDomain>();
  {
    TModalAnswer answer = AcceptGrid(&opened, true);
    form->Action(QStringLiteral("mnuDomains"))->trigger();
    EXPECT_EQ(answer.Count(), 1);
  }
  EXPECT_EQ(opened, QStringLiteral("frmDomains"));
  EXPECT_EQ(dictionary.CountOfClass<TKORDomain>(), domains + 1);
}

TEST_F(ShellTest, ANewObjectOfAGridKindIsMadeThroughItsGrid) {
  StoreLaterStart();
  auto form = Start({SampleModel()});
  TKORDataDictionary& dictionary = form->Projects().GetActiveProject()->DataDictionary();
  const int domains = dictionary.CountOfClass<TKORDomain>();
  QString opened;
  {
    // The grid opens with the new domain made and selected.
    TModalAnswer answer = AcceptGrid(&opened, false);
    // The result is null although a domain is made, so success shows in the count. The answer adds
    // nothing itself, which leaves NewObject as the source of the one new domain.
    EXPECT_EQ(NewObject(KORObjectType::Domain, true), nullptr);
    EXPECT_EQ(answer.Count(), 1);
  }
  EXPECT_EQ(opened, QStringLiteral("frmDomains"));
  EXPECT_EQ(dictionary.CountOfClass<TKORDomain>(), domains + 1);
  // Its node in the browser offers its properties.
  TKORDomain* made = nullptr;
  // The last domain in the dictionary's order wins and is taken for the new one.
  for (TKORNamedObject* object : dictionary)
    if (auto* domain = dynamic_cast<TKORDomain*>(object)) made = domain;
  TFormObjectBrowser* browser = form->ObjectBrowser();
  ASSERT_NE(browser->FindNodeByObject(made), nullptr);
  browser->SelectNode(browser->FindNodeByObject(made));
  browser->PrepareTreePopup();
  EXPECT_TRUE(browser->TreePopup()->findChild<QAction*>(QStringLiteral("putvProperties"))->isVisible());
  {
    TModalAnswer cancel([](QWidget* modal) {
      auto* grid = qobject_cast<TFormGrid*>(modal);
      if (!grid) return false;
      grid->reject();
      return true;
    });
    // Rejecting the grid takes the new domain back: the count stays at domains + 1, the one
    // accepted above, and does not reach domains + 2.
    NewObject(KORObjectType::Domain, true);
    EXPECT_EQ(cancel.Count(), 1);
  }
  EXPECT_EQ(dictionary.CountOfClass<TKORDomain>(), domains + 1);
}

}  // namespace
