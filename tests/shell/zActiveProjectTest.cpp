/*
 * Tests the handler that ties the main window to its active project: whose events reach the
 * window, what follows a load, and the commands that switch the target, load a version, apply name
 * templates or sort attributes. Most tests write or copy a project file, queue answers, run a
 * command, and then check the model, the messages and the window. The answer objects have to exist
 * before the command, which asks its questions while it runs. The fixture owns the window and the
 * folder of project files, and destroys the window before the base fixture resets the settings.
 */
#include "zActiveProject.h"

#include "ScriptedPrompt.h"
#include "frmMessageList.h"
#include "frmModelCheck.h"
#include "frmObjectBrowser.h"
#include "frmSelectTarget.h"
#include "frmSortAttributes.h"
#include "frmMain.h"
#include "shellfixture.h"
#include "cvControl.h"
#include "cvEntity.h"
#include "cvPanel.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zMessagesPanel.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRelationshipBase.h"
#include "zSettingsList.h"
#include "zVersions.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>

#include <functional>

namespace {

TKORDiagram* MainDiagram(TKORProject& project) { return project.Diagrams().GetMainDiagram(); }

// The project needs its main diagram before this is called. The last two arguments of
// AddObjectToDiagram are the IDs of the two ends when a relationship is added; an entity has no
// ends, so both are 0.
TKOREntity* AddEntity(TKORProject& project, const QString& name, int left, int top) {
  auto* entity = dynamic_cast<TKOREntity*>(
      project.AddObjectToDiagram(KORObjectType::Entity, MainDiagram(project), left, top, 0, 0));
  entity->SetName(name);
  return entity;
}

// Reads the first column of the top-level rows, in the order in which the messages window lists
// them.
QStringList MessageRows(const TFormMain& form) {
  QStringList rows;
  const QAbstractItemModel* model = form.MessagesWindow()->Panel()->Messages();
  for (int row = 0; row < model->rowCount(); ++row) rows.append(model->index(row, 0).data().toString());
  return rows;
}

// Answers the target dialogs with the target of that name, and closes the
// model check's window when an error keeps it open.
class TDialogAnswers {
public:
  // The lambda holds its own copy of the name, because it is called long after the constructor's
  // parameter is gone.
  explicit TDialogAnswers(QString targetName = QString())
      : m_answer([targetName](QWidget* modal) {
          if (auto* select = qobject_cast<TFormSelectTarget*>(modal)) {
            auto* list = select->findChild<QListWidget*>(QStringLiteral("lbTargets"));
            const QList<QListWidgetItem*> items = list->findItems(targetName, Qt::MatchExactly);
            // A name that is not in the list cancels the dialog. Without an answer the modal
            // dialog would stay open and the test would hang, so both branches close it.
            if (items.isEmpty()) {
              select->reject();
            } else {
              list->setCurrentItem(items.front());
              select->accept();
            }
            return true;
          }
          if (auto* check = qobject_cast<TFormModelCheck*>(modal)) {
            check->accept();
            return true;
          }
          // False tells TModalAnswer that this window was not dealt with, as in
          // ConfirmEntityDialogs.
          return false;
        }) {}
  int Count() const { return m_answer.Count(); }

private:
  TModalAnswer m_answer;
};

class ActiveProjectTest : public ShellTest {
protected:
  // The order matters: the base SetUp clears the settings, so the later start is stored after it,
  // and the window reads the settings, so it is started last.
  void SetUp() override {
    ShellTest::SetUp();
    StoreLaterStart();
    ASSERT_TRUE(m_files.isValid());
    form = Start();
  }
  // The window goes first, while the application folder and the settings it may use are still
  // there. Left to the destructor, it would outlive both, and the folder of project files as well,
  // since members are destroyed in reverse order of declaration.
  void TearDown() override {
    form.reset();
    ShellTest::TearDown();
  }

  // A project of the target with a main diagram, filled by `build`, saved as
  // the file of that name.
  QString WriteProject(const QString& name, const QString& targetID, const std::function<void(TKORProject&)>& build) {
    // The project built here is a local one that the window does not know, so its building raises
    // no events there. The target is set before `build` runs, so that the objects are made for
    // that target, and the file name before SaveProject, which takes none.
    const QString fileName = m_files.filePath(name);
    TKORProject project;
    project.DataDictionary().SetTargetDBMS(targetID);
    project.Diagrams().NewMainDiagram();
    build(project);
    project.SetFileName(fileName);
    project.SaveProject();
    return fileName;
  }
  // An old project file of the projects' tests, with the target its models use.
  QString CopyFixture(const QString& name) {
    const QDir targets(QStringLiteral(QUINTOR_FIXTURE_TARGETS));
    // Only files that the program folder lacks are copied: the shipped definitions keep
    // precedence, and QFile::copy would fail on a name that exists.
    for (const QString& file : targets.entryList(QDir::Files))
      if (!QFile::exists(ProgramFolder() + QLatin1String("definitions/") + file)) {
        // EXPECT_TRUE is used because this function returns a value; ASSERT_TRUE compiles only in
        // functions that return void.
        EXPECT_TRUE(QFile::copy(targets.filePath(file), ProgramFolder() + QLatin1String("definitions/") + file));
      }
    const QString fileName = m_files.filePath(name);
    EXPECT_TRUE(QFile::copy(QStringLiteral(QUINTOR_SOURCE_DIR "/tests/projects/data/oldformats/") + name, fileName));
    return fileName;
  }

  // Needs an active project, as the pointer is dereferenced without a check. Dictionary() has the
  // same condition. A test that may end up without a project looks at GetActiveProject or at the
  // project count first.
  TKORProject& Active() const { return *form->Projects().GetActiveProject(); }
  TKORDataDictionary& Dictionary() const { return Active().DataDictionary(); }
  TActiveProject& Handler() const { return form->ActiveProjectHandler(); }
  QString FilePath(const QString& name) const { return m_files.filePath(name); }

  std::unique_ptr<TFormMain> form;

private:
  QTemporaryDir m_files;
};

// ---- Following the active project ----------------------------------------------------------

TEST_F(ActiveProjectTest, OnlyTheActiveProjectsEventsReachTheWindow) {
  // NewProject also makes the project the active one, so the handler follows it without a further
  // call.
  TKORProject* first = form->Projects().NewProject();
  ASSERT_NE(Handler().Events(), nullptr);
  EXPECT_EQ(&Handler().Events()->Project(), first);
  EXPECT_TRUE(first->Events().OnLoaded);
  TKORProject* second = form->Projects().NewProject();
  EXPECT_EQ(&Handler().Events()->Project(), second);
  // An event member converts to true while a function is set in it. False here shows that the
  // handler let go of the first project when the second became active.
  EXPECT_FALSE(first->Events().OnLoaded);
  EXPECT_FALSE(first->Events().OnActiveDiagramChanged);
  EXPECT_FALSE(first->Events().OnAskTargetDBMS);
  EXPECT_TRUE(second->Events().OnLoaded);
  // The list's own event stays with each project.
  EXPECT_TRUE(first->Events().OnRemoved);
  // The active project is closed first and the other one after it; only when none is left does the
  // handler have no events object.
  second->Close();
  first->Close();
  EXPECT_EQ(Handler().Events(), nullptr);
  EXPECT_EQ(form->StatusPanel(QStringLiteral("pProgressBarText"))->text(), QStringLiteral("No active project"));
}

TEST_F(ActiveProjectTest, LoadProgressShowsThePercentage) {
  // The handler is called directly and no project is open, so the text depends on the number
  // alone.
  Handler().LoadProgress(42);
  EXPECT_EQ(form->StatusPanel(QStringLiteral("pProgressBarText"))->text(), QStringLiteral("Opening project..  42%"));
}

// ---- After a load ----------------------------------------------------------------------------

TEST_F(ActiveProjectTest, FiveEntitiesPiledAt10_10AreLaidOutSilentlyFourAreNot) {
  // The two counts lie on either side of the limit: with four entities the piled symbols stay
  // where they are, with five they are laid out.
  for (const int count : {4, 5}) {
    SCOPED_TRACE(count);
    const QString fileName = WriteProject(QStringLiteral("piled%1.qtr").arg(count), QStringLiteral("firebird3"),
                                          [count](TKORProject& project) {
                                            for (int i = 0; i < count; ++i)
                                              AddEntity(project, QStringLiteral("E%1").arg(i), 10, 10);
                                          });
    TScriptedPrompt prompt;
    form->OpenProject(fileName);
    TCVPanel* canvas = form->ActiveCanvas();
    ASSERT_NE(canvas, nullptr);
    int piled = 0;
    for (const TCVControl* control : canvas->Controls())
      if (control->Left() == 10 && control->Top() == 10) ++piled;
    // With five entities none may remain at 10,10, so the first of the pile is moved too. With
    // four, all 4 must still be there.
    EXPECT_EQ(piled, count == 5 ? 0 : 4);
    EXPECT_TRUE(prompt.Asked().isEmpty());
    // Closing has a script of its own. Were its No queued with the load, an unexpected question
    // there would use it up and go unnoticed until the close.
    TScriptedPrompt close({TKORModalResult::No});
    ASSERT_TRUE(form->CloseProject());
  }
}

TEST_F(ActiveProjectTest, AttributesOfADeletedPackageAreDeletedOnlyWhenTheUserAgrees) {
  const QString question = QStringLiteral(
      "The project contains attributes linked to non existing packages or non existing package items. Would you like "
      "to delete these attributes?");
  const QString fileName = WriteProject(QStringLiteral("packages.qtr"), QStringLiteral("firebird3"), [](TKORProject& project) {
    TKOREntity* entity = AddEntity(project, QStringLiteral("CUSTOMER"), 100, 100);
    entity->AddNamedAttribute(QStringLiteral("ID"));
    // The project has no package named "Gone", which makes this a dangling link. The ID attribute
    // has no link and must survive both answers.
    TKORAttribute* linked = entity->AddNamedAttribute(QStringLiteral("STREET"));
    linked->SetPackageName(QStringLiteral("Gone"));
    linked->SetPackageItem(0);
  });
  // The same file is loaded twice and is not saved in between, so the second load meets the same
  // link and asks again.
  for (const TKORModalResult answer : {TKORModalResult::No, TKORModalResult::Yes}) {
    SCOPED_TRACE(static_cast<int>(answer));
    TScriptedPrompt prompt({answer});
    form->OpenProject(fileName);
    EXPECT_EQ(prompt.Messages(), QStringList{question});
    TKOREntity* entity = Dictionary().FindEntity(QStringLiteral("CUSTOMER"));
    ASSERT_NE(entity, nullptr);
    // No leaves ID and STREET, 2 attributes; Yes removes STREET and leaves 1.
    EXPECT_EQ(entity->Attributes().Count(), answer == TKORModalResult::Yes ? 1 : 2);
    TScriptedPrompt close({TKORModalResult::No});
    ASSERT_TRUE(form->CloseProject());
  }
}

// The check that fits a model to its target deletes what the target cannot
// hold; the user decides first, and a kept object stays after a save.
TEST_F(ActiveProjectTest, UnsupportedViewsAndSequencesAreDeletedOnlyWhenTheUserAgrees) {
  const QString fileName = WriteProject(QStringLiteral("unsupported.qtr"), QStringLiteral("firebird3"), [](TKORProject& project) {
    AddEntity(project, QStringLiteral("CUSTOMER"), 100, 100);
    project.DataDictionary().AddNewObject(KORObjectType::View, QStringLiteral("V_CUSTOMERS"));
    project.DataDictionary().AddNewObject(KORObjectType::Sequence, QStringLiteral("S_CUSTOMER"));
  });
  // The file now names a target without views and sequences.
  {
    // This project is opened outside the window, so no handler is there to ask about the objects
    // the new target cannot hold. They stay in the file for the window to find.
    TKORProject project;
    project.OpenProject(fileName);
    project.DataDictionary().SetTargetDBMS(QStringLiteral("msaccess97"));
    project.SaveProject();
  }
  {
    TScriptedPrompt prompt({TKORModalResult::No});
    form->OpenProject(fileName);
    ASSERT_EQ(prompt.Messages().size(), 1);
    EXPECT_TRUE(prompt.Messages().front().startsWith(
        QStringLiteral("The target DBMS \"MS Access 97\" does not support all sequences, procedures and views of the "
                       "model: \"V_CUSTOMERS\", \"S_CUSTOMER\".")))
        << prompt.Messages().front().toStdString();
    EXPECT_NE(Dictionary().FindView(QStringLiteral("V_CUSTOMERS")), nullptr);
    EXPECT_NE(Dictionary().FindSequence(QStringLiteral("S_CUSTOMER")), nullptr);
    // The filter picks the rows about kept objects from whatever else the load reported; there is
    // one for the view and one for the sequence.
    const QStringList warnings = MessageRows(*form).filter(QStringLiteral("; it is kept in the model but not generated."));
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("The target DBMS does not support \"V_CUSTOMERS\"")));
    // The target's own definition is as it was: generation leaves them out.
    EXPECT_FALSE(Dictionary().DatabaseSettings().enableviews);
    // The save writes the kept view and sequence back, so the next block starts from a file that
    // still holds them and can ask the question again.
    form->SaveProject();
    ASSERT_TRUE(form->CloseProject());
  }
  {
    TScriptedPrompt prompt({TKORModalResult::Yes});
    form->OpenProject(fileName);
    EXPECT_EQ(Dictionary().FindView(QStringLiteral("V_CUSTOMERS")), nullptr);
    EXPECT_EQ(Dictionary().FindSequence(QStringLiteral("S_CUSTOMER")), nullptr);
    // The entity shows that Yes deletes the unsupported objects and not the rest of the model.
    EXPECT_NE(Dictionary().FindEntity(QStringLiteral("CUSTOMER")), nullptr);
  }
}

// ---- Older project files --------------------------------------------------------------------

TEST_F(ActiveProjectTest, Version3FileTellsBeforeAndAfterTheConversion) {
  const QString fileName = CopyFixture(QStringLiteral("shop30.qtr"));
  // One OK for the notice before the conversion and one for the notice after it.
  TScriptedPrompt prompt({TKORModalResult::OK, TKORModalResult::OK});
  form->OpenProject(fileName);
  const QStringList messages = prompt.Messages();
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].startsWith(
      QStringLiteral("This is a project file for Quintor for Databases version 3. This file will be converted now.")));
  EXPECT_TRUE(messages[0].contains(QStringLiteral("will be saved as \"shop30 quintorv3.qtr\".")));
  EXPECT_EQ(messages[1], QStringLiteral("File converted succesfully."));
  EXPECT_TRUE(QFile::exists(FilePath(QStringLiteral("shop30 quintorv3.qtr"))));
}

TEST_F(ActiveProjectTest, Version2FileAsksTheTargetAndNamesTheBackupItMakes) {
  const QString fileName = CopyFixture(QStringLiteral("shop20.qtr"));
  // A backup of the first name exists already: the conversion takes the next
  // free name, and the user is told that one.
  ASSERT_TRUE(QFile::copy(fileName, FilePath(QStringLiteral("shop20 quintorv2.qtr"))));
  // The dialog answerer chooses the target, while the scripted prompt below handles the message
  // boxes. Both are needed, as this conversion uses the two kinds of window.
  TDialogAnswers answers(QStringLiteral("Firebird 3"));
  // The answers are used in the order of the messages checked below. The only No is the third and
  // so meets the conversion question, messages[2]; a message more or less would shift it to
  // another one.
  TScriptedPrompt prompt({TKORModalResult::OK, TKORModalResult::OK, TKORModalResult::No, TKORModalResult::OK,
                          TKORModalResult::OK, TKORModalResult::OK, TKORModalResult::OK});
  form->OpenProject(fileName);
  ASSERT_NE(form->Projects().GetActiveProject(), nullptr);
  const QString backup = Active().BackupFileName();
  // "shop20 quintorv2.qtr" is taken, so the name gets the number 2 before the extension. The
  // conversion must leave the earlier backup alone.
  EXPECT_EQ(backup, FilePath(QStringLiteral("shop20 quintorv2 2.qtr")));
  EXPECT_TRUE(QFile::exists(backup));
  EXPECT_EQ(Dictionary().GetTargetDBMS(), QStringLiteral("firebird3"));

  const QStringList messages = prompt.Messages();
  ASSERT_EQ(messages.size(), 7) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("will be saved as \"shop20 quintorv2 2.qtr\".")));
  EXPECT_TRUE(messages[1].startsWith(QStringLiteral("The file \"%1\" has the old file format (Quintor v2.x).").arg(fileName)));
  EXPECT_TRUE(messages[1].endsWith(QStringLiteral("The backup file is named \"%1\".").arg(backup)));
  EXPECT_TRUE(messages[2].startsWith(QStringLiteral("Conversion question:")));
  EXPECT_EQ(messages[3],
            QStringLiteral("Conversion was successful. You can find the conversion messages in the messages list."));
  EXPECT_TRUE(messages[4].startsWith(QStringLiteral("In the old version of Quintor for Databases, a foreign key")));
  EXPECT_TRUE(messages[5].startsWith(QStringLiteral("In Quintor version 4 you've got many new display preferences.")));
  EXPECT_EQ(messages[6], QStringLiteral("File converted succesfully."));
  EXPECT_EQ(answers.Count(), 1);

  const TKORDisplayPreferences& preferences = Active().Diagrams().DisplayPreferences();
  // Preferences are stored as text, so the switches and the position are compared with "1" and "0"
  // as strings.
  EXPECT_EQ(preferences.GetValue(QStringLiteral("IndicatorBitmaps")), QStringLiteral("1"));
  EXPECT_EQ(preferences.GetValue(QStringLiteral("UseIndicatorLine")), QStringLiteral("0"));
  EXPECT_EQ(preferences.GetValue(QStringLiteral("IndicatorPosition")), QStringLiteral("0"));
  // The entity made of the many-to-many relationship BUYS stands between its two ends.
  TCVPanel* canvas = form->ActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  // Finds the first control whose model object has that name, skipping controls without a model
  // object. The result is null when the diagram does not show the name, which is why all three are
  // asserted before use.
  const auto controlOf = [&](const char* name) -> TCVControl* {
    for (TCVControl* control : canvas->Controls())
      if (control->ModelObject() && control->ModelObject()->GetName() == QLatin1String(name)) return control;
    return nullptr;
  };
  const TCVControl* buys = controlOf("BUYS");
  const TCVControl* customer = controlOf("CUSTOMER");
  const TCVControl* product = controlOf("PRODUCT");
  ASSERT_TRUE(buys && customer && product);
  const QPoint a = customer->GetCenter();
  const QPoint b = product->GetCenter();
  // Placed before the old display style re-measured the symbols: near, not on, the midpoint now.
  EXPECT_NEAR(buys->Left(), std::min(a.x(), b.x()) + std::abs(a.x() - b.x()) / 2, 10);
  EXPECT_NEAR(buys->Top(), std::min(a.y(), b.y()) + std::abs(a.y() - b.y()) / 2, 10);
  // The conversion's marks are gone from the model.
  QList<TKOREntity*> entities;
  Dictionary().GetEntities(entities);
  for (const TKOREntity* entity : std::as_const(entities)) EXPECT_TRUE(entity->ToDo().isEmpty());
}

TEST_F(ActiveProjectTest, Version2FileWithoutATargetIsNotOpened) {
  const QString fileName = CopyFixture(QStringLiteral("shop20.qtr"));
  TDialogAnswers answers;  // cancels the target dialog
  // Two OKs cover the messages of this load; the target itself is asked in a dialog of its own,
  // which the answerer above cancels.
  TScriptedPrompt prompt({TKORModalResult::OK, TKORModalResult::OK});
  EXPECT_THROW(form->OpenProject(fileName), EKORError);
  // The failed load must not leave a half-converted project in the list.
  EXPECT_EQ(form->Projects().Count(), 0);
}

// ---- Switching the target --------------------------------------------------------------------

TEST_F(ActiveProjectTest, SwitchingTheTargetConvertsTheTypesByTheOldTargetsTypeFile) {
  struct Case {
    const char* name;
    bool withOldTypeFile;
    QString memoType;
  };
  // Firebird's "BLOB TEXT" is Access's MEMO by the types' definition number,
  // which only the old target's type file tells.
  const Case cases[] = {{"with the old type file", true, QStringLiteral("MEMO")},
                        {"without it", false, QStringLiteral("TEXT")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString fileName = WriteProject(QStringLiteral("switch.qtr"), QStringLiteral("firebird3"), [](TKORProject& project) {
      TKOREntity* entity = AddEntity(project, QStringLiteral("NOTE"), 100, 100);
      // The type is set by its Firebird name, the one that the two cases convert differently.
      entity->AddNamedAttribute(QStringLiteral("BODY"))->GetDataType().SetTypeName(QStringLiteral("BLOB TEXT"));
    });
    {
      TScriptedPrompt prompt;
      form->OpenProject(fileName);
    }
    const QString typeFile = ProgramFolder() + QLatin1String("definitions/firebird3.typ");
    const QString hidden = typeFile + QLatin1String(".hidden");
    // The type file is moved away only after the load, so that the load still has it and just the
    // switch has to do without.
    if (!c.withOldTypeFile) {
      ASSERT_TRUE(QFile::rename(typeFile, hidden));
    }
    TDialogAnswers answers;
    TScriptedPrompt prompt({TKORModalResult::OK});
    Handler().SwitchTargetDBMS(QStringLiteral("msaccess97"));
    // The name is put back straight after the switch, before an ASSERT further down can end the
    // test with the file still hidden.
    if (!c.withOldTypeFile) {
      ASSERT_TRUE(QFile::rename(hidden, typeFile));
    }
    // Only the last message is compared: it is the one that reports the finished switch.
    EXPECT_EQ(prompt.Messages().back(),
              QStringLiteral("Project converted from target DBMS \"Firebird 3\" to target DBMS \"MS Access 97\"."));
    EXPECT_EQ(Dictionary().GetTargetDBMS(), QStringLiteral("msaccess97"));
    TKOREntity* entity = Dictionary().FindEntity(QStringLiteral("NOTE"));
    ASSERT_NE(entity, nullptr);
    auto* body = static_cast<TKORAttribute*>(entity->Attributes().FindByName(QStringLiteral("BODY")));
    ASSERT_NE(body, nullptr);
    // With the type file the definition number leads to MEMO; without it the switch still
    // succeeds, but the attribute ends up as TEXT.
    EXPECT_EQ(body->GetDataType().ListName(), c.memoType);
    EXPECT_EQ(form->StatusPanel(QStringLiteral("pDatabaseType"))->text(), QStringLiteral("MS Access 97"));
    TScriptedPrompt close({TKORModalResult::No});
    ASSERT_TRUE(form->CloseProject());
  }
}

TEST_F(ActiveProjectTest, SwitchingToTheCurrentTargetIsRefusedAndAskingFirstKeepsAView) {
  const QString fileName = WriteProject(QStringLiteral("same.qtr"), QStringLiteral("firebird3"), [](TKORProject& project) {
    AddEntity(project, QStringLiteral("CUSTOMER"), 100, 100);
    project.DataDictionary().AddNewObject(KORObjectType::View, QStringLiteral("V_CUSTOMERS"));
  });
  {
    TScriptedPrompt prompt;
    form->OpenProject(fileName);
  }
  // A try block is used instead of EXPECT_THROW because the text of the error is checked too.
  // ADD_FAILURE catches the case in which nothing is thrown.
  try {
    Handler().SwitchTargetDBMS(QStringLiteral("firebird3"));
    ADD_FAILURE() << "no error";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Selected target DBMS is already the current target DBMS."));
  }
  TDialogAnswers answers;
  // No answers the question about the view and OK the closing message. Keeping the view does not
  // stop the switch, which still runs to its end.
  TScriptedPrompt prompt({TKORModalResult::No, TKORModalResult::OK});
  Handler().SwitchTargetDBMS(QStringLiteral("msaccess97"));
  ASSERT_EQ(prompt.Messages().size(), 2);
  EXPECT_TRUE(prompt.Messages().front().contains(QStringLiteral("\"V_CUSTOMERS\"")));
  EXPECT_NE(Dictionary().FindView(QStringLiteral("V_CUSTOMERS")), nullptr);
}

// A new project's tree has the folders of its target, also for the objects
// made after it was opened; a switch of target brings the new target's.
TEST_F(ActiveProjectTest, TheBrowserHasTheFoldersOfTheTargetOfANewOrSwitchedProject) {
  // Collects the folder names anew at each call, so the same lambda serves before and after the
  // switch.
  const auto roots = [this] {
    QStringList texts;
    for (const auto& root : form->ObjectBrowser()->ModelTreeModel().Top()->children) texts.append(root->text);
    return texts;
  };
  // A folder that is not in the tree gives an empty list, so the comparisons below fail for a
  // missing folder as well as for a missing child.
  const auto children = [this](const QString& root) {
    QStringList texts;
    for (const auto& node : form->ObjectBrowser()->ModelTreeModel().Top()->children)
      if (node->text == root)
        for (const auto& child : node->children) texts.append(child->text);
    return texts;
  };
  {
    TDialogAnswers answers(QStringLiteral("MySQL 5"));
    TScriptedPrompt prompt;
    form->Action(QStringLiteral("mnuNewProject"))->trigger();
  }
  ASSERT_EQ(Dictionary().GetTargetDBMS(), u"mysql5");
  EXPECT_TRUE(roots().contains(QStringLiteral("Views"))) << roots().join(u", ").toStdString();
  EXPECT_FALSE(roots().contains(QStringLiteral("Generators")));
  // The object is added straight to the dictionary, with no call to the browser; it can appear in
  // the tree only by way of the project's events.
  Dictionary().AddNewObject(KORObjectType::View, QStringLiteral("V_OPEN"));
  EXPECT_EQ(children(QStringLiteral("Views")), QStringList{QStringLiteral("V_OPEN")});

  {
    TDialogAnswers answers(QStringLiteral("Firebird 3"));
    TScriptedPrompt prompt({TKORModalResult::OK});
    form->Action(QStringLiteral("mnuSwitchTargetDatabase"))->trigger();
  }
  ASSERT_EQ(Dictionary().GetTargetDBMS(), u"firebird3");
  Dictionary().AddNewObject(KORObjectType::Sequence, QStringLiteral("GEN_ID"));
  EXPECT_EQ(children(QStringLiteral("Generators")), QStringList{QStringLiteral("GEN_ID")});
  // The view made under the old target must still be listed, once, after the folders have changed.
  EXPECT_EQ(children(QStringLiteral("Views")), QStringList{QStringLiteral("V_OPEN")});
  TScriptedPrompt close({TKORModalResult::No});
  ASSERT_TRUE(form->CloseProject());
}

// ---- Versions, name templates, sorting --------------------------------------------------------

TEST_F(ActiveProjectTest, AnArchivedVersionLoadsAsTheModelAndAMissingOneChangesNothing) {
  const QString fileName = WriteProject(QStringLiteral("versions.qtr"), QStringLiteral("firebird3"), [](TKORProject& project) {
    AddEntity(project, QStringLiteral("OLD"), 100, 100);
    // The version is archived between the two entities: it holds OLD alone, while the file's
    // current model has both. The tests below tell the two states apart by NEW.
    project.ArchiveVersion(project.Versions().NewVersionInfo());
    AddEntity(project, QStringLiteral("NEW"), 300, 100);
  });
  TScriptedPrompt prompt;
  form->OpenProject(fileName);
  ASSERT_NE(Dictionary().FindEntity(QStringLiteral("NEW")), nullptr);
  QLabel* status = form->StatusPanel(QStringLiteral("pProgressBarText"));
  // A text of the test's own makes the clearing visible; without it the label might have been
  // empty from the start.
  status->setText(QStringLiteral("busy"));
  // The project has one archived version, so "7" is not found. The status text has to be cleared
  // on this path too, and the model must be left as it was.
  EXPECT_THROW(Handler().LoadArchivedVersion(QStringLiteral("7")), EKORError);
  EXPECT_TRUE(status->text().isEmpty());
  EXPECT_NE(Dictionary().FindEntity(QStringLiteral("NEW")), nullptr);

  Handler().LoadArchivedVersion(QStringLiteral("1"));
  EXPECT_EQ(Dictionary().FindEntity(QStringLiteral("NEW")), nullptr);
  EXPECT_NE(Dictionary().FindEntity(QStringLiteral("OLD")), nullptr);
  EXPECT_TRUE(status->text().isEmpty());
  // The window shows the loaded version's diagram.
  ASSERT_NE(form->ActiveCanvas(), nullptr);
  // One symbol, for OLD; a canvas still on the former diagram would have two.
  EXPECT_EQ(form->ActiveCanvas()->Controls().size(), 1);
}

TEST_F(ActiveProjectTest, AChangedRelationshipTemplateRenamesOnlyTheRelationshipsThatUsedTheOldOne) {
  const QString fileName = WriteProject(QStringLiteral("templates.qtr"), QStringLiteral("firebird3"), [](TKORProject& project) {
    TKOREntity* parent = AddEntity(project, QStringLiteral("CUSTOMER"), 100, 100);
    TKOREntity* child = AddEntity(project, QStringLiteral("ORDERS"), 300, 100);
    TKOREntity* other = AddEntity(project, QStringLiteral("INVOICE"), 300, 300);
    // The template is read from the project and not written out here, so the first relationship
    // matches the setting whatever its default is.
    const QString relTemplate = project.DataDictionary().DDSETTINGS().GetValue(QStringLiteral("RELNAMETEMPLATE"));
    auto* follows = project.AddObjectToDiagram(KORObjectType::Relationship, MainDiagram(project), 0, 0, parent->ID(),
                                               child->ID());
    follows->SetNameTemplate(relTemplate);
    auto* own = project.AddObjectToDiagram(KORObjectType::Relationship, MainDiagram(project), 0, 0, parent->ID(),
                                           other->ID());
    own->SetNameTemplate(QStringLiteral("OWN_%parent%"));
  });
  TScriptedPrompt prompt;
  form->OpenProject(fileName);
  // Taken before the setting changes: ApplyChangedNameTemplates compares the remembered templates
  // with the current ones, so a later snapshot would show no difference.
  const QHash<QString, QString> remembered = Handler().RememberNameTemplates();
  // With no template changed, no relationship is touched and the count is 0.
  EXPECT_EQ(Handler().ApplyChangedNameTemplates(remembered), 0);
  Dictionary().DDSETTINGS().StoreValue(QStringLiteral("RELNAMETEMPLATE"), QStringLiteral("R_%parent%_%child%"));
  // One of the two relationships carries the remembered template and takes the new one. The other
  // has "OWN_%parent%", which differs from the old setting, so it is neither changed nor counted.
  EXPECT_EQ(Handler().ApplyChangedNameTemplates(remembered), 1);
  // In ID order: the one that followed the template, then the one with its own.
  QList<TKORRelationshipBase*> relationships;
  Dictionary().GetRelationships(relationships);
  ASSERT_EQ(relationships.size(), 2);
  EXPECT_EQ(relationships[0]->NameTemplate(), QStringLiteral("R_%parent%_%child%"));
  EXPECT_EQ(relationships[1]->NameTemplate(), QStringLiteral("OWN_%parent%"));
}

TEST_F(ActiveProjectTest, SortAttributesStoresTheChosenOrderAndSortsEveryEntity) {
  const QString fileName = WriteProject(QStringLiteral("sort.qtr"), QStringLiteral("firebird3"), [](TKORProject& project) {
    TKOREntity* entity = AddEntity(project, QStringLiteral("CUSTOMER"), 100, 100);
    // The attributes are added in the reverse of the order expected at the end, so a list left
    // unsorted cannot pass.
    entity->AddNamedAttribute(QStringLiteral("PLAIN"));
    entity->AddNamedAttribute(QStringLiteral("REQUIRED"))->SetNotNull(true);
    entity->AddNamedAttribute(QStringLiteral("KEY"))->SetPrimaryKey(true);
  });
  TScriptedPrompt prompt;
  form->OpenProject(fileName);
  // Set before the dialog opens, which starts from this order, so that the moves below have a
  // known beginning.
  Options().sortAttributes = QStringLiteral("PUR");
  // "Primary Key" moved to the bottom.
  TModalAnswer answer([](QWidget* modal) {
    auto* dialog = qobject_cast<TFormSortAttributes*>(modal);
    if (!dialog) return false;
    dialog->MoveUp();  // selection stays on the first item: nothing moves
    // Each call moves the selected first item one place down and the selection goes with it: PUR
    // becomes UPR, then URP.
    dialog->MoveDown();
    dialog->MoveDown();
    dialog->accept();
    return true;
  });
  form->Action(QStringLiteral("mnuSortAttributes"))->trigger();
  // Makes sure that the dialog did come up; otherwise the checks below would not be about its
  // answer.
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_EQ(Options().sortAttributes, QStringLiteral("URP"));
  TKOREntity* entity = Dictionary().FindEntity(QStringLiteral("CUSTOMER"));
  QStringList names;
  for (const TKORNamedObject* attribute : entity->Attributes()) names.append(attribute->GetName());
  EXPECT_EQ(names, (QStringList{QStringLiteral("KEY"), QStringLiteral("REQUIRED"), QStringLiteral("PLAIN")}));
}

}  // namespace
