// A designer's whole job through the main window, on the real MariaDB and
// Firebird servers: a new project designed through the entity, relationship,
// domain and view dialogs and checked; a column that a check uses renamed and
// the rename reported; the database generated live through the shipped target
// (its create file left empty, as the dialog's info text says) and read back
// from the server's catalogue; the model changed and the database altered
// live with its rows kept; the archived version compared with the altered
// model in the differences view; the reports written, every report of every
// kind with its code filled in; the database imported into a new project and
// compared with the design. The Firebird run designs for MariaDB first and
// switches the project's target, as a designer moving a model does, and gives
// a generator its start.
//
// Only the window is driven: the commands by their keys or menu items, the
// dialogs by typing and clicking in them, and every question the program asks
// comes up as its message box and is answered by its button. Each step waits
// on what it expects, never on time. tests/shell/e2e/designerjob.sh runs it on
// a virtual X display with a window manager.

#include "ModalAnswer.h"
#include "dialogs/engineering/typeparameters.h"
#include "engineering/catalogue.h"
#include "frmDialog.h"
#include "frmDifferences.h"
#include "frmEntity.h"
#include "frmGenerate.h"
#include "frmGenerateReport.h"
#include "frmGeneratedFiles.h"
#include "frmGrid.h"
#include "frmImportDatabase.h"
#include "frmImportOptions.h"
#include "frmMain.h"
#include "frmMessageList.h"
#include "frmModelCheck.h"
#include "frmModifyDatabase.h"
#include "frmNamingTools.h"
#include "frmNewRelationship.h"
#include "frmPickList.h"
#include "frmProgress.h"
#include "frmReportDifferences.h"
#include "frmRelationship.h"
#include "frmResizeBitmap.h"
#include "frmSelectTarget.h"
#include "frmVersions2.h"
#include "scratchdatabase.h"
#include "shellfixture.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zAttributesSelector.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zGrid.h"
#include "zIndex.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zMessagesPanel.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPropertiesEditor.h"
#include "zRegistry.h"
#include "zSequence.h"
#include "zSessionPasswords.h"
#include "zStrings.h"
#include "zTemplateFiller.h"
#include "zVersions.h"
#include "zXMLGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <functional>
#include <memory>
#include <optional>

using TestSupport::TServerAccess;
using TestSupport::TServerKind;

namespace {

void Settle() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

QString Plain(QString caption) { return caption.remove(u'&'); }

// Presses the button once the slot that found it has returned: what the press
// opens (a message, the next dialog) then runs in an event loop of its own.
// Its window is not answered again until then.
void PressLater(QAbstractButton* button) {
  const QPointer<QWidget> window = button->window();
  window->setProperty("answered", true);
  QMetaObject::invokeMethod(
      button,
      [button, window] {
        if (window) window->setProperty("answered", false);
        button->click();
      },
      Qt::QueuedConnection);
}

// The designer at the keyboard. Each window the program shows modally goes to
// the step's `answer`; the progress and check windows are watched, a message
// box is answered by the reply whose text it contains. A window nobody answers
// within a minute fails the step and is closed, so that the test goes on.
class TDesigner {
public:
  struct TReply {
    QString fragment;
    QString button;
  };
  std::function<bool(QWidget*)> answer;
  QList<TReply> replies;
  QStringList messages;
  QList<int> checkErrors;

private:
  QPointer<QWidget> m_waiting;
  QElapsedTimer m_waited;
  // Two timers: a message that comes up while a dialog is being filled is
  // answered while the dialog's answer waits for it.
  TModalAnswer m_dialogs{[this](QWidget* modal) { return AnswerDialog(modal); }};
  TModalAnswer m_boxes{[this](QWidget* modal) { return AnswerBox(modal); }};

  bool AnswerBox(QWidget* modal) {
    if (modal->property("answered").toBool() || !modal->isVisible()) return false;
    if (auto* check = qobject_cast<TFormModelCheck*>(modal)) {
      if (check->ObjectText() != u"Model checked") return false;
      checkErrors.append(check->Errors());
      return Close(check, true);
    }
    if (auto* box = qobject_cast<TFormDialog*>(modal)) return Reply(box);
    return false;
  }
  bool AnswerDialog(QWidget* modal) {
    if (modal->property("answered").toBool() || !modal->isVisible()) return false;
    if (qobject_cast<TFormProgress*>(modal) || qobject_cast<TFormModelCheck*>(modal) ||
        qobject_cast<TFormDialog*>(modal))
      return false;
    // A dialog is filled once: still open after its OK, it refused what was typed.
    if (modal->property("filled").toBool()) {
      ADD_FAILURE() << "the window stayed open: " << modal->metaObject()->className() << " \""
                    << modal->windowTitle().toStdString() << "\"";
      if (auto* dialog = qobject_cast<QDialog*>(modal)) return Close(dialog, false);
    }
    if (answer && answer(modal)) {
      modal->setProperty("filled", true);
      return true;
    }
    if (m_waiting != modal) {
      m_waiting = modal;
      m_waited.start();
    } else if (m_waited.elapsed() > 60000) {
      ADD_FAILURE() << "nobody answers the window " << modal->metaObject()->className() << " \""
                    << modal->windowTitle().toStdString() << "\"";
      if (auto* dialog = qobject_cast<QDialog*>(modal)) return Close(dialog, false);
    }
    return false;
  }
  bool Reply(TFormDialog* box) {
    auto* memo = box->findChild<QTextEdit*>();
    const QString text = memo ? memo->toPlainText() : QString();
    messages.append(text);
    for (const TReply& reply : std::as_const(replies)) {
      if (!text.contains(reply.fragment)) continue;
      for (QPushButton* button : box->Buttons())
        if (Plain(button->text()) == reply.button) {
          PressLater(button);
          return true;
        }
    }
    ADD_FAILURE() << "an unexpected message: " << text.toStdString();
    return Close(box, false);
  }
  static bool Close(QDialog* dialog, bool accept) {
    const QPointer<QDialog> window = dialog;
    dialog->setProperty("answered", true);
    QMetaObject::invokeMethod(
        dialog,
        [window, accept] {
          if (!window) return;
          window->setProperty("answered", false);
          accept ? window->accept() : window->reject();
        },
        Qt::QueuedConnection);
    return true;
  }
};

struct TServerCase {
  const char* name;
  TServerKind server;
  const char* shipped;  // the shipped target the run generates, alters and imports through
  const char* shippedID;
};

const TServerCase kServers[] = {
    {"MariaDB", TServerKind::MariaDB, "MySQL 5", "mysql5"},
    {"Firebird", TServerKind::Firebird, "Firebird 3", "firebird3"},
};

// The tables of the design, in sorted order.
const QStringList kTables = {"CUSTOMER", "ORDERS", "ORDER_LINE", "PRODUCT"};

class DesignerJobTest : public ShellTest, public ::testing::WithParamInterface<TServerCase> {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    ForgetSessionPasswords();
    const std::optional<TServerAccess> access = TestSupport::ServerAccess(GetParam().server);
    if (!access) GTEST_SKIP() << TestSupport::SkipHint(GetParam().server);
    m_scratch = std::make_unique<TestSupport::TScratchDatabase>(GetParam().server, *access);
    ASSERT_TRUE(m_work.isValid());
    const QDir templates(QStringLiteral(QUINTOR_SOURCE_DIR "/reporttemplates"));
    ASSERT_TRUE(QDir().mkpath(ProgramFolder() + QLatin1String("reporttemplates")));
    for (const QString& name : templates.entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(templates.filePath(name), ProgramFolder() + QLatin1String("reporttemplates/") + name));
    StoreLaterStart();
    SetPrompt(&m_prompt);
  }
  void TearDown() override {
    if (m_form) {
      // Close without saving: the projects are the test's.
      m_designer.replies.append({QStringLiteral("Save changes to project"), QStringLiteral("No")});
      m_form->close();
      m_form.reset();
    }
    SetPrompt(nullptr);
    ForgetSessionPasswords();
    ShellTest::TearDown();
  }

  const TServerAccess& Access() const { return m_scratch->Access(); }
  bool MariaDB() const { return GetParam().server == TServerKind::MariaDB; }
  TKORProject* Project() const { return m_form->Projects().GetActiveProject(); }
  TKORDataDictionary& Model() const { return Project()->DataDictionary(); }
  QString Work(const QString& name) const { return m_work.filePath(name); }

  // A command as the designer gives it: its key where it has one, else its
  // menu item. Returns once what it opened is closed again; the step's answer
  // goes with it.
  void Command(const char* name) {
    const struct TForget {
      TDesigner& designer;
      ~TForget() { designer.answer = nullptr; }
    } forget{m_designer};
    QAction* action = m_form->Action(QLatin1String(name));
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << name;
    m_form->activateWindow();
    (void)QTest::qWaitForWindowActive(m_form.get(), 5000);
    if (!action->shortcut().isEmpty()) {
      const QKeyCombination key = action->shortcut()[0];
      bool fired = false;
      const QMetaObject::Connection seen = QObject::connect(action, &QAction::triggered, [&fired] { fired = true; });
      QTest::keyClick(m_form.get(), key.key(), key.keyboardModifiers());
      QObject::disconnect(seen);
      if (fired) return;
    }
    action->trigger();
  }
  // The item of that text anywhere under the menu.
  static QAction* MenuItem(QMenu* menu, const QString& text) {
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions()) {
      if (Plain(action->text()) == text) return action;
      if (action->menu())
        if (QAction* found = MenuItem(action->menu(), text)) return found;
    }
    return nullptr;
  }

  // ---- The dialogs, as the designer fills them ----------------------------------------------

  // Focuses the cell; the grid opens its editor there.
  static QWidget* EditCell(TKORGrid* grid, int row, int column) {
    QTreeView* view = grid->View();
    view->setFocus();
    view->selectionModel()->setCurrentIndex(view->model()->index(row, column), QItemSelectionModel::ClearAndSelect);
    Settle();
    if (!grid->IsEditing()) return nullptr;
    QWidget* editor = view->indexWidget(view->currentIndex());
    return editor ? editor : QApplication::focusWidget();
  }
  // Types into the cell's editor, or picks from its list, and leaves the cell.
  static void Enter(TKORGrid* grid, int row, int column, const QString& value) {
    QWidget* editor = EditCell(grid, row, column);
    ASSERT_NE(editor, nullptr) << "no editor in row " << row << ", column " << column;
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && !combo->isEditable()) {
      const int item = combo->findText(value);
      ASSERT_GE(item, 0) << value.toStdString();
      combo->setCurrentIndex(item);
      Q_EMIT combo->activated(item);
    } else {
      auto* edit = qobject_cast<QLineEdit*>(editor);
      if (!edit) edit = editor->findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr) << "row " << row << ", column " << column;
      edit->selectAll();
      QTest::keyClicks(edit, value);
    }
    ASSERT_TRUE(grid->EndEdit()) << value.toStdString();
    Settle();
  }
  static void ClickCell(TKORGrid* grid, int row, int column) {
    const QRect rect = grid->View()->visualRect(grid->View()->model()->index(row, column));
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, rect.center());
    Settle();
  }
  static void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
  }
  static void TypeInto(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    // On a busy display the dialog may not be active yet: a field of an
    // inactive window never loses its focus, so Tab would not commit it.
    edit->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(edit->window(), 60000))
        << "the window " << edit->window()->windowTitle().toStdString() << " did not become active";
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    Settle();
  }
  static QLineEdit* PropertyEdit(TPropertiesEditor* editor, const QString& property) {
    for (int i = 0; i < editor->ItemCount(); ++i)
      if (editor->Item(i).propertyName.compare(property, Qt::CaseInsensitive) == 0) {
        auto* edit = qobject_cast<QLineEdit*>(editor->Editor(i));
        return edit ? edit : editor->Editor(i)->findChild<QLineEdit*>();
      }
    return nullptr;
  }

  struct TColumn {
    const char* name;
    const char* type;
    const char* length;
    const char* precision;
    bool key;
    bool notNull;
  };
  struct TTable {
    const char* name;
    QList<TColumn> columns;
    const char* index = nullptr;        // its name; on the second column
    const char* check = nullptr;        // its name and expression
    const char* checkExpression = nullptr;
  };

  // Ctrl+E, then the entity dialog: the name, each column on its row, an index
  // on the second column, a check constraint.
  void NewEntity(const TTable& table) {
    m_designer.answer = [&](QWidget* modal) {
      auto* dialog = qobject_cast<TFormEntity*>(modal);
      if (!dialog) return false;
      TypeInto(dialog->findChild<QLineEdit*>(QStringLiteral("eEntityName")), QLatin1String(table.name));
      dialog->PageControl()->setCurrentIndex(TFormEntity::Attributes);
      Settle();
      TKORGrid* grid = dialog->AttributeGrid();
      for (int row = 0; row < table.columns.size(); ++row) {
        const TColumn& column = table.columns[row];
        Click(grid->Button(GridButton::Add));
        Enter(grid, row, 1, QLatin1String(column.name));
        Enter(grid, row, 2, QLatin1String(column.type));
        if (column.length) Enter(grid, row, 3, QLatin1String(column.length));
        if (column.precision) Enter(grid, row, 4, QLatin1String(column.precision));
        if (column.key) ClickCell(grid, row, 5);
        if (column.notNull && !column.key) ClickCell(grid, row, 6);
      }
      if (table.index) {
        dialog->PageControl()->setCurrentIndex(TFormEntity::Indexes);
        Settle();
        Click(dialog->IndexGrid()->Button(GridButton::Add));
        Enter(dialog->IndexGrid(), 0, 0, QLatin1String(table.index));
        TKORAttributesSelector* selector = dialog->IndexSelector();
        const QList<QListWidgetItem*> found =
            selector->AvailableList()->findItems(QLatin1String(table.columns[1].name), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (!found.isEmpty()) found[0]->setSelected(true);
        Click(selector->ToChosenButton());
      }
      if (table.check) {
        dialog->PageControl()->setCurrentIndex(TFormEntity::TableConstraints);
        Settle();
        Click(dialog->ConstraintGrid()->Button(GridButton::Add2));
        Enter(dialog->ConstraintGrid(), 0, 0, QLatin1String(table.check));
        QLineEdit* expression = PropertyEdit(dialog->CheckEditor(), QStringLiteral("checkconstraint"));
        TypeInto(expression, QLatin1String(table.checkExpression));
        QTest::keyClick(expression, Qt::Key_Tab);
        Settle();
      }
      PressLater(dialog->OkButton());
      return true;
    };
    Command("mnuNewEntity");
  }

  // Ctrl+R: the parent and child chosen, the relationship dialog confirmed.
  void NewRelationship(const char* parent, const char* child) {
    int dialogs = 0;
    m_designer.answer = [&](QWidget* modal) {
      if (auto* choice = qobject_cast<TFormNewRelationship*>(modal)) {
        ++dialogs;
        for (auto [list, name] : {std::pair{choice->ParentList(), parent}, std::pair{choice->ChildList(), child}}) {
          const int item = list->findText(QLatin1String(name));
          EXPECT_GE(item, 0) << name;
          list->setCurrentIndex(item);
        }
        PressLater(choice->OkButton());
        return true;
      }
      if (auto* dialog = qobject_cast<TFormRelationship*>(modal)) {
        ++dialogs;
        PressLater(dialog->OkButton());
        return true;
      }
      return false;
    };
    Command("mnuNewRelationship");
    EXPECT_EQ(dialogs, 2);
  }

  // Dictionary, Domains...: a new row, its name, type and length.
  void NewDomain() {
    m_designer.answer = [&](QWidget* modal) {
      auto* grid = qobject_cast<TFormGrid*>(modal);
      if (!grid) return false;
      Click(grid->Grid()->Button(GridButton::Add));
      const int row = grid->Grid()->FindRow(grid->FocusedObject());
      Enter(grid->Grid(), row, 0, QStringLiteral("D_EMAIL"));
      Enter(grid->Grid(), row, 1, QStringLiteral("VARCHAR"));
      QLineEdit* length = PropertyEdit(grid->PropertiesEditor(), QStringLiteral("Length"));
      TypeInto(length, QStringLiteral("80"));
      QTest::keyClick(length, Qt::Key_Tab);
      PressLater(grid->OkButton());
      return true;
    };
    Command("mnuDomains");
  }

  // Dictionary, Views...: a new row, its name, its statement and its description.
  void NewView(const QString& name = QStringLiteral("V_CUSTOMER_ORDERS"),
               const QString& select = QStringLiteral("SELECT C.CUSTOMER_NAME, O.ORDER_ID FROM CUSTOMER C JOIN ORDERS O "
                                                      "ON O.CUSTOMER_ID = C.CUSTOMER_ID"),
               const QString& description = QString()) {
    m_designer.answer = [&](QWidget* modal) {
      auto* grid = qobject_cast<TFormGrid*>(modal);
      if (!grid) return false;
      Click(grid->Grid()->Button(GridButton::Add));
      Enter(grid->Grid(), grid->Grid()->FindRow(grid->FocusedObject()), 0, name);
      grid->SetViewSelect(select);
      if (!description.isEmpty()) grid->DescriptionMemo()->setPlainText(description);
      PressLater(grid->OkButton());
      return true;
    };
    Command("mnuViewViews");
  }

  // Dictionary, Sequences... (Generators on Firebird): a new one and its start.
  void NewSequence(const QString& name, int start) {
    m_designer.answer = [&](QWidget* modal) {
      auto* grid = qobject_cast<TFormGrid*>(modal);
      if (!grid) return false;
      Click(grid->Grid()->Button(GridButton::Add));
      Enter(grid->Grid(), grid->Grid()->FindRow(grid->FocusedObject()), 0, name);
      QLineEdit* seed = PropertyEdit(grid->PropertiesEditor(), QStringLiteral("Seed"));
      TypeInto(seed, QString::number(start));
      // OK takes the value typed last, whether or not the field lost the
      // focus first (the job checks the sequence's seed after the dialog).
      PressLater(grid->OkButton());
      return true;
    };
    Command("mnuViewSequences");
  }

  // Tools, Naming tools, Search & replace names...: in the columns' names.
  void ReplaceInColumnNames(const QString& search, const QString& replace) {
    m_designer.answer = [&](QWidget* modal) {
      auto* dialog = qobject_cast<TFormNamingTool*>(modal);
      if (!dialog) return false;
      TypeInto(dialog->findChild<QLineEdit*>(QStringLiteral("eSearch")), search);
      TypeInto(dialog->findChild<QLineEdit*>(QStringLiteral("eReplace")), replace);
      QCheckBox* columns = dialog->KindBox(KORObjectType::Attribute);
      if (!columns->isChecked()) columns->click();
      EXPECT_TRUE(columns->isChecked());
      PressLater(dialog->OkButton());
      return true;
    };
    Command("mnuSearchreplacenames");
  }
  // What the messages window holds.
  QStringList MessagesShown() const {
    QStringList texts;
    const TKORMessagesPanel* panel = m_form->MessagesWindow()->Panel();
    for (int row = 0; row < panel->Count(); ++row) texts.append(panel->Message(row).Text);
    return texts;
  }

  // Dictionary, Entities...: the entity picked by typing its name, then its dialog.
  void EditEntity(const char* name, const std::function<void(TFormEntity&)>& edit) {
    m_designer.answer = [&](QWidget* modal) {
      if (auto* pick = qobject_cast<TFormPickList*>(modal)) {
        TypeInto(pick->Edit(), QLatin1String(name));
        EXPECT_EQ(pick->SelectedText(), QLatin1String(name));
        PressLater(pick->OkButton());
        return true;
      }
      auto* dialog = qobject_cast<TFormEntity*>(modal);
      if (!dialog) return false;
      dialog->PageControl()->setCurrentIndex(TFormEntity::Attributes);
      Settle();
      edit(*dialog);
      PressLater(dialog->OkButton());
      return true;
    };
    Command("mnuEntities");
  }
  static int RowOf(TKORGrid* grid, const char* name) {
    for (int row = 0; row < grid->RowCount(); ++row)
      if (grid->RowObject(row)->GetName() == QLatin1String(name)) return row;
    ADD_FAILURE() << "no row " << name;
    return 0;
  }

  // Database, Check model (Ctrl+F9): the number of Errors the check reports.
  int CheckModel() {
    m_designer.answer = nullptr;
    const qsizetype before = m_designer.checkErrors.size();
    Command("mnuCheckModel");
    EXPECT_EQ(m_designer.checkErrors.size(), before + 1);
    return m_designer.checkErrors.value(before, -1);
  }

  // The answer to the target choice of File, New project... and Switch target
  // DBMS...: the target of that name.
  void ChooseTarget(const QString& name) {
    m_designer.answer = [name](QWidget* modal) {
      auto* dialog = qobject_cast<TFormSelectTarget*>(modal);
      if (!dialog) return false;
      QListWidget* list = dialog->findChild<QListWidget*>();
      const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
      EXPECT_EQ(found.size(), 1) << name.toStdString();
      if (!found.isEmpty()) list->setCurrentItem(found[0]);
      PressLater(dialog->OkButton());
      return true;
    };
  }

  // F9: the server's parameters typed, the script files left empty as the
  // target's info text says, a version archived; the files listed.
  QStringList Generate() {
    QStringList listed;
    m_designer.answer = [&](QWidget* modal) {
      if (auto* dialog = qobject_cast<TFormGenerate*>(modal)) {
        EXPECT_TRUE(dialog->InfoLabel()->isVisible());
        EXPECT_TRUE(dialog->InfoLabel()->text().contains(u"leave it empty to create the objects in the database directly"))
            << dialog->InfoLabel()->text().toStdString();
        TypeServerParameters(*dialog->ParamsPanel(), Access(), Access().password, Access().port);
        for (const char* file : {"SQLCREATEFILE", "SQLDROPFILE"}) {
          auto* edit = qobject_cast<QLineEdit*>(dialog->ParamsPanel()->Editor(QLatin1String(file)));
          EXPECT_NE(edit, nullptr) << file;
          if (edit) edit->clear();
        }
        EXPECT_TRUE(dialog->CreateVersionBox()->isChecked()) << "checked by default";
        PressLater(dialog->OkButton());
        return true;
      }
      return ListFiles(modal, listed);
    };
    Command("mnuGenerateDatabase");
    return listed;
  }
  // Database, Alter database...: from the archived version to the model, live.
  QStringList Alter() {
    QStringList listed;
    m_designer.answer = [&](QWidget* modal) {
      if (auto* dialog = qobject_cast<TFormModifyDatabase*>(modal)) {
        EXPECT_EQ(dialog->FromVersion(), u"1");
        TypeServerParameters(*dialog->ParamsPanel(), Access(), Access().password, Access().port);
        PressLater(dialog->OkButton());
        return true;
      }
      return ListFiles(modal, listed);
    };
    Command("mnuModifyDatabase");
    return listed;
  }
  static bool ListFiles(QWidget* modal, QStringList& listed) {
    auto* results = qobject_cast<TFormGeneratedFiles*>(modal);
    if (!results) return false;
    for (int i = 0; i < results->FileList()->count(); ++i) listed.append(results->FileList()->item(i)->text());
    PressLater(results->OkButton());
    return true;
  }

  // File, Versions...: the version archived when the database was generated
  // clicked and compared with the current model; the differences view's main
  // rows ("type old status new") and the details of each changed table.
  struct TCompared {
    QString caption;
    QStringList rows;
    QMap<QString, TKORDiffItems> details;
  };
  TCompared CompareWithGenerated() {
    TCompared compared;
    bool comparing = false;
    m_designer.answer = [&](QWidget* modal) {
      if (auto* versions = qobject_cast<TFormVersions2*>(modal)) {
        if (comparing) {
          PressLater(versions->CancelButton());
          return true;
        }
        for (int row = 0; row < versions->Grid()->RowCount(); ++row)
          if (static_cast<TKORVersionInfo*>(versions->Grid()->RowObject(row))->VersionNumber() == u"1")
            ClickCell(versions->Grid(), row, 0);
        const TKORVersionInfo* focused = versions->FocusedEntry();
        EXPECT_EQ(focused ? focused->VersionNumber() : QString(), u"1");
        comparing = true;
        PressLater(versions->CompareButton());
        // Not filled yet: the dialog is back once the comparison is closed.
        return false;
      }
      if (auto* choice = qobject_cast<TFormReportDifferences*>(modal)) {
        EXPECT_EQ(TFormReportDifferences::ChosenNumber(choice->Version1()), u"1");
        EXPECT_EQ(TFormReportDifferences::ChosenNumber(choice->Version2()), QString()) << "the current model";
        PressLater(choice->OkButton());
        return true;
      }
      auto* view = qobject_cast<TFormDifferences*>(modal);
      if (!view) return false;
      compared.caption = view->windowTitle();
      TKORXMLGrid* grid = view->MainGrid();
      for (int row = 0; row < grid->RowCount(); ++row) {
        const QString status = grid->CellText(grid->Row(row), 2);
        compared.rows.append(QStringList{grid->CellText(grid->Row(row), 0), grid->CellText(grid->Row(row), 1), status,
                                         grid->CellText(grid->Row(row), 3)}
                                 .join(u' '));
        if (status != QLatin1String(KORDiffStatus::Changed)) continue;
        grid->View()->scrollTo(grid->Row(row));
        QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {},
                          grid->View()->visualRect(grid->Row(row)).center());
        Settle();
        EXPECT_EQ(view->DetailsGrid()->RowCount(), static_cast<int>(view->DetailItems().size()));
        compared.details.insert(grid->CellText(grid->Row(row), 3), view->DetailItems());
      }
      PressLater(view->CancelButton());
      return true;
    };
    Command("mnuVersions");
    return compared;
  }
  // The line of the details whose old or new side holds the text.
  static const TKORDiffItem* DetailLine(const TKORDiffItems& lines, const QString& text) {
    for (const TKORDiffItem& line : lines)
      if (line.oldObject.contains(text) || line.newObject.contains(text)) return &line;
    ADD_FAILURE() << "no line with " << text.toStdString();
    return nullptr;
  }

  // File, Reports: the report written to `output` (a folder for HTML); the
  // one the dialog offers first, or the one at `choice` of its list, whose
  // name and the list's length `offered` tells when given.
  struct TOffered {
    QString name;
    int count = 0;
  };
  void Report(const char* item, const QString& output, int choice = -1, TOffered* offered = nullptr) {
    m_designer.answer = [&](QWidget* modal) {
      if (auto* dialog = qobject_cast<TFormGenerateReport*>(modal)) {
        if (choice >= 0) dialog->ReportList()->setCurrentIndex(choice);
        if (offered) *offered = {dialog->ReportList()->currentText(), dialog->ReportList()->count()};
        if (dialog->Kind() == TKORReportKind::Html)
          dialog->DirectoryEdit()->setText(output);
        else
          dialog->FileEdit()->setText(output);
        PressLater(dialog->OkButton());
        return true;
      }
      if (auto* size = qobject_cast<TFormResizeBitmap*>(modal)) {
        PressLater(size->OkButton());
        return true;
      }
      return false;
    };
    Command(item);
  }

  // Database, Import: the shipped target's import from the database, into a
  // new project, every table and kind of object.
  QStringList Import() {
    QStringList tables;
    m_designer.answer = [&](QWidget* modal) {
      if (auto* dialog = qobject_cast<TFormImportDatabase*>(modal)) {
        TypeServerParameters(*dialog->ParamsPanel(), Access(), Access().password, Access().port);
        for (QCheckBox* box : dialog->ObjectBoxes())
          if (box->isVisible() && box->isEnabled()) box->setChecked(true);
        PressLater(dialog->OkButton());
        return true;
      }
      if (auto* dialog = qobject_cast<TFormImportOptions*>(modal)) {
        QListWidget* chosen = dialog->DualList()->ChosenList();
        for (int i = 0; i < chosen->count(); ++i) tables.append(chosen->item(i)->text());
        PressLater(dialog->OkButton());
        return true;
      }
      return false;
    };
    QMenu* menu = m_form->Action(QStringLiteral("mnuDatabaseImport"))->menu();
    QAction* item = MenuItem(menu, QStringLiteral("Import %1 from database...").arg(QLatin1String(GetParam().shipped)));
    EXPECT_NE(item, nullptr);
    if (item) item->trigger();
    tables.sort();
    return tables;
  }

  // ---- What the server and the models hold ---------------------------------------------------

  QStringList Catalogue(const QString& mariadb, const QString& firebird) const {
    TestSupport::TCatalogue catalogue(GetParam().server, Access());
    QStringList values = catalogue.Values(MariaDB() ? mariadb : firebird);
    for (QString& value : values) value = value.toUpper();
    return values;
  }
  QStringList Tables() const {
    QStringList tables = Catalogue(
        QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE()"),
        QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"));
    tables.sort();
    return tables;
  }
  QStringList Columns(const QString& table) const {
    return Catalogue(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = DATABASE() "
                                    "AND table_name = '%1' ORDER BY ordinal_position")
                         .arg(table),
                     QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' "
                                    "ORDER BY RDB$FIELD_POSITION")
                         .arg(table));
  }
  int CharacterLength(const QString& table, const QString& column) const {
    return Catalogue(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns WHERE "
                                    "table_schema = DATABASE() AND table_name = '%1' AND column_name = '%2'")
                         .arg(table, column),
                     QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
                                    "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = '%1' AND "
                                    "R.RDB$FIELD_NAME = '%2'")
                         .arg(table, column))
        .value(0)
        .toInt();
  }
  QStringList Constraints(const char* kind) const {
    QStringList names = Catalogue(
        QStringLiteral("SELECT constraint_name FROM information_schema.table_constraints WHERE "
                       "constraint_schema = DATABASE() AND constraint_type = '%1'")
            .arg(QLatin1String(kind)),
        QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = '%1'")
            .arg(QLatin1String(kind)));
    names.sort();
    return names;
  }
  QStringList Indexes(const QString& table) const {
    return Catalogue(QStringLiteral("SELECT DISTINCT index_name FROM information_schema.statistics WHERE "
                                    "table_schema = DATABASE() AND table_name = '%1'")
                         .arg(table),
                     QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = '%1'").arg(table));
  }

  // What `take` finds in each table of the model, sorted.
  static QStringList EachTable(const TKORDataDictionary& model,
                               const std::function<void(const TKOREntity&, QStringList&)>& take) {
    QStringList found;
    QList<TKOREntity*> entities;
    model.GetEntities(entities);
    for (const TKOREntity* entity : std::as_const(entities)) take(*entity, found);
    found.sort();
    return found;
  }
  // Each table of the model with its columns and key, one line a table.
  static QStringList Outline(const TKORDataDictionary& model) {
    return EachTable(model, [](const TKOREntity& entity, QStringList& lines) {
      QStringList columns;
      for (const TKORNamedObject* object : entity.Attributes()) {
        const auto* column = static_cast<const TKORAttribute*>(object);
        columns.append(column->GetName() + (column->IsPrimaryKey() ? QStringLiteral(" key") : QString()));
      }
      lines.append(entity.GetName() + QStringLiteral(": ") + columns.join(QStringLiteral(", ")));
    });
  }
  static QStringList IndexNames(const TKORDataDictionary& model) {
    return EachTable(model, [](const TKOREntity& entity, QStringList& names) {
      for (const TKORNamedObject* index : entity.Indexes()) names.append(index->GetName());
    });
  }
  static QStringList CheckExpressions(const TKORDataDictionary& model) {
    return EachTable(model, [](const TKOREntity& entity, QStringList& checks) {
      for (const TKORNamedObject* object : entity.TableConstraints()) {
        const auto* constraint = static_cast<const TKORConstraint*>(object);
        if (constraint->Type() == ConstraintType::Check)
          checks.append(
              constraint->GetPropertyValue(QStringLiteral("checkconstraint")).simplified().remove(u'(').remove(u')'));
      }
    });
  }

  // ---- The steps -------------------------------------------------------------------------

  // 1. A new project for MariaDB: a domain, four tables with their keys, an
  // index and a check, two relationships and a view made in their dialogs;
  // the model check finds no Error.
  void Design() {
    ChooseTarget(QStringLiteral("MySQL 5"));
    Command("mnuNewProject");
    ASSERT_NE(Project(), nullptr);
    ASSERT_NE(m_form->ActiveCanvas(), nullptr);

    NewDomain();
    const QList<TTable> design = {
        {"CUSTOMER",
         {{"CUSTOMER_ID", "INT", nullptr, nullptr, true, true},
          {"CUSTOMER_NAME", "VARCHAR", "60", nullptr, false, true},
          {"EMAIL", "@D_EMAIL", nullptr, nullptr, false, false}},
         "IDX_CUSTOMER_NAME"},
        {"PRODUCT",
         {{"PRODUCT_ID", "INT", nullptr, nullptr, true, true},
          {"TITLE", "VARCHAR", "60", nullptr, false, true},
          {"PRICE", "DECIMAL", "10", "2", false, false}},
         nullptr,
         "TC_PRODUCT_PRICE",
         "PRICE >= 0"},
        {"ORDERS", {{"ORDER_ID", "INT", nullptr, nullptr, true, true}, {"ORDER_DATE", "DATE", nullptr, nullptr, false, true}}},
        {"ORDER_LINE",
         {{"LINE_ID", "INT", nullptr, nullptr, true, true}, {"QUANTITY", "INT", nullptr, nullptr, false, true}}},
    };
    for (const TTable& table : design) NewEntity(table);
    NewRelationship("CUSTOMER", "ORDERS");
    NewRelationship("ORDERS", "ORDER_LINE");
    NewView();

    EXPECT_EQ(Outline(Model()), QStringList({"CUSTOMER: CUSTOMER_ID key, CUSTOMER_NAME, EMAIL",
                                             "ORDERS: ORDER_ID key, ORDER_DATE, CUSTOMER_ID",
                                             "ORDER_LINE: LINE_ID key, QUANTITY, ORDER_ID",
                                             "PRODUCT: PRODUCT_ID key, TITLE, PRICE"}))
        << "as designed, each child with its parent's key";
    EXPECT_EQ(Model().RelationshipCount(), 2);
    EXPECT_EQ(IndexNames(Model()), QStringList{"IDX_CUSTOMER_NAME"});
    EXPECT_EQ(CheckExpressions(Model()), QStringList{"PRICE >= 0"});
    ASSERT_NE(Model().FindByName(QStringLiteral("D_EMAIL")), nullptr);
    ASSERT_NE(Model().FindByName(QStringLiteral("V_CUSTOMER_ORDERS")), nullptr);
    QList<TKOREntity*> designed;
    Model().GetEntities(designed);
    for (const TKOREntity* entity : std::as_const(designed)) {
      const auto* email = dynamic_cast<const TKORAttribute*>(entity->Attributes().FindByName(QStringLiteral("EMAIL")));
      if (email) EXPECT_EQ(email->GetDomainName(), u"D_EMAIL");
    }
    EXPECT_EQ(CheckModel(), 0);
  }

  // The project moved to Firebird: File, Switch target DBMS...; the model
  // converted passes the check on its new target.
  void SwitchToFirebird() {
    m_designer.replies.append({QStringLiteral("Project converted from"), QStringLiteral("OK")});
    ChooseTarget(QLatin1String(GetParam().shipped));
    Command("mnuSwitchTargetDatabase");
    EXPECT_EQ(Model().GetTargetDBMS(), QLatin1String(GetParam().shippedID));
    EXPECT_EQ(CheckModel(), 0);
  }

  // 1a. PRICE, which the check TC_PRODUCT_PRICE uses, renamed: what the
  // window says names that check and the old name, so the rename cannot pass
  // silently into a script the server refuses. Renamed back, the model checks
  // clean again.
  void RenameColumnUsedByCheck() {
    ReplaceInColumnNames(QStringLiteral("PRICE"), QStringLiteral("UNIT_PRICE"));
    const auto* product = dynamic_cast<const TKOREntity*>(Model().FindByName(QStringLiteral("PRODUCT")));
    ASSERT_NE(product, nullptr);
    ASSERT_NE(product->Attributes().FindByName(QStringLiteral("UNIT_PRICE")), nullptr);
    QStringList said = MessagesShown();
    CheckModel();
    said += MessagesShown();
    const bool named = std::any_of(said.cbegin(), said.cend(), [](const QString& text) {
      return text.contains(u"TC_PRODUCT_PRICE") && text.contains(u"\"PRICE\"");
    });
    EXPECT_TRUE(named) << said.join(u'\n').toStdString();
    ReplaceInColumnNames(QStringLiteral("UNIT_PRICE"), QStringLiteral("PRICE"));
    EXPECT_NE(product->Attributes().FindByName(QStringLiteral("PRICE")), nullptr);
    EXPECT_EQ(CheckModel(), 0);
  }

  // 1b. Firebird: a generator that starts at 100.
  void GeneratorWithStart() {
    NewSequence(QStringLiteral("GEN_ORDER_ID"), 100);
    const auto* sequence = dynamic_cast<const TKORSequence*>(Model().FindByName(QStringLiteral("GEN_ORDER_ID")));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->Seed(), 100);
  }
  // After the generation: the server's generator stands at its start.
  void GeneratorStartsOnTheServer() {
    EXPECT_EQ(Catalogue({}, QStringLiteral("SELECT GEN_ID(GEN_ORDER_ID, 0) FROM RDB$DATABASE")), QStringList{"100"});
  }

  // 2. The database generated live and read back from the catalogue.
  void GenerateAndCompare() {
    m_designer.replies.append({QStringLiteral("constraints without constraint names"), QStringLiteral("Yes")});
    const QStringList generated = Generate();
    ASSERT_EQ(generated.size(), 1) << generated.join(u'\n').toStdString();
    const QString generateLog = QString::fromUtf8(TestSupport::ReadBytes(generated[0]));
    for (const QString& table : kTables)
      EXPECT_TRUE(generateLog.contains(QStringLiteral("Table \"%1\" added.").arg(table))) << generateLog.toStdString();
    EXPECT_FALSE(generateLog.contains(Access().password));
    QStringList expectedTables = kTables + QStringList{"V_CUSTOMER_ORDERS"};
    expectedTables.sort();
    EXPECT_EQ(Tables(), expectedTables);
    EXPECT_EQ(Columns(QStringLiteral("CUSTOMER")), QStringList({"CUSTOMER_ID", "CUSTOMER_NAME", "EMAIL"}));
    EXPECT_EQ(Columns(QStringLiteral("ORDER_LINE")), QStringList({"LINE_ID", "QUANTITY", "ORDER_ID"}));
    EXPECT_EQ(CharacterLength(QStringLiteral("CUSTOMER"), QStringLiteral("EMAIL")), 80) << "the domain's length";
    EXPECT_TRUE(Indexes(QStringLiteral("CUSTOMER")).contains(QStringLiteral("IDX_CUSTOMER_NAME")));
    EXPECT_TRUE(Constraints("CHECK").contains(QStringLiteral("TC_PRODUCT_PRICE")));
    EXPECT_EQ(Constraints("FOREIGN KEY").size(), 2);
    if (!MariaDB())
      EXPECT_EQ(Catalogue({}, QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'D_EMAIL'")),
                QStringList{"D_EMAIL"});
    ASSERT_EQ(Project()->Versions().Count(), 1);
  }

  // Rows, put in before the database is altered.
  void PutInRows() {
    {
      TestSupport::TCatalogue catalogue(GetParam().server, Access());
      catalogue.Exec(QStringLiteral("INSERT INTO CUSTOMER (CUSTOMER_ID, CUSTOMER_NAME, EMAIL) VALUES (1, 'Ann Lee', 'ann@example.org')"));
      catalogue.Exec(QStringLiteral("INSERT INTO PRODUCT (PRODUCT_ID, TITLE, PRICE) VALUES (7, 'Pen', 1.50)"));
      catalogue.Exec(QStringLiteral("INSERT INTO ORDERS (ORDER_ID, ORDER_DATE, CUSTOMER_ID) VALUES (10, '2026-01-05', 1)"));
    }
  }

  // 3. A column added, one renamed, a type widened; the database altered live,
  // its rows kept.
  void AlterKeepingRows() {
    EditEntity("CUSTOMER", [](TFormEntity& dialog) {
      TKORGrid* grid = dialog.AttributeGrid();
      Enter(grid, RowOf(grid, "CUSTOMER_NAME"), 3, QStringLiteral("120"));
      Click(grid->Button(GridButton::Add));
      const int row = grid->RowCount() - 1;
      Enter(grid, row, 1, QStringLiteral("PHONE"));
      Enter(grid, row, 2, QStringLiteral("VARCHAR"));
      Enter(grid, row, 3, QStringLiteral("20"));
    });
    EditEntity("PRODUCT", [](TFormEntity& dialog) {
      TKORGrid* grid = dialog.AttributeGrid();
      Enter(grid, RowOf(grid, "TITLE"), 1, QStringLiteral("PRODUCT_NAME"));
    });
    EXPECT_EQ(CheckModel(), 0);
    m_designer.replies.append({QStringLiteral("You're about to modify the database"), QStringLiteral("Yes")});
    const QStringList altered = Alter();
    ASSERT_FALSE(altered.isEmpty());
    const QString alterLog = QString::fromUtf8(TestSupport::ReadBytes(altered.last()));
    EXPECT_FALSE(alterLog.contains(Access().password));
    EXPECT_EQ(Columns(QStringLiteral("CUSTOMER")), QStringList({"CUSTOMER_ID", "CUSTOMER_NAME", "EMAIL", "PHONE"}))
        << alterLog.toStdString();
    EXPECT_EQ(Columns(QStringLiteral("PRODUCT")), QStringList({"PRODUCT_ID", "PRODUCT_NAME", "PRICE"}));
    EXPECT_EQ(CharacterLength(QStringLiteral("CUSTOMER"), QStringLiteral("CUSTOMER_NAME")), 120);
    {
      TestSupport::TCatalogue catalogue(GetParam().server, Access());
      EXPECT_EQ(catalogue.Rows(QStringLiteral("SELECT CUSTOMER_ID, CUSTOMER_NAME, EMAIL FROM CUSTOMER")),
                QStringList{"1 | Ann Lee | ann@example.org"});
      EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT PRODUCT_NAME FROM PRODUCT")), QStringList{"Pen"});
      EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT CUSTOMER_ID FROM ORDERS")), QStringList{"1"});
    }
    EXPECT_EQ(Project()->Versions().Count(), 2);
  }

  // 4. The version archived when the database was generated compared with the
  // altered model: the two changed tables with their columns old and new,
  // every other object unchanged.
  void CompareVersionsInView() {
    const TCompared compared = CompareWithGenerated();
    EXPECT_TRUE(compared.caption.startsWith(u"Differences between ")) << compared.caption.toStdString();
    EXPECT_TRUE(compared.caption.endsWith(u" and current version")) << compared.caption.toStdString();
    QStringList changed;
    for (const QString& row : compared.rows)
      if (!row.contains(QLatin1String(KORDiffStatus::Unchanged))) changed.append(row);
    EXPECT_EQ(changed, QStringList({"Entity CUSTOMER Changed CUSTOMER", "Entity PRODUCT Changed PRODUCT"}))
        << compared.rows.join(u'\n').toStdString();
    QStringList kept = {"Entity ORDERS Unchanged ORDERS", "Entity ORDER_LINE Unchanged ORDER_LINE",
                        "View V_CUSTOMER_ORDERS Unchanged V_CUSTOMER_ORDERS"};
    // MariaDB has no domains: the domain's columns carry its type.
    if (!MariaDB()) kept.append(QStringLiteral("Domain D_EMAIL Unchanged D_EMAIL"));
    for (const QString& row : std::as_const(kept))
      EXPECT_TRUE(compared.rows.contains(row)) << row.toStdString() << "\n" << compared.rows.join(u'\n').toStdString();

    const TKORDiffItems customer = compared.details.value(QStringLiteral("CUSTOMER"));
    if (const TKORDiffItem* widened = DetailLine(customer, QStringLiteral("CUSTOMER_NAME"))) {
      EXPECT_EQ(widened->status, u"Changed");
      EXPECT_TRUE(widened->oldObject.contains(u"60")) << widened->oldObject.toStdString();
      EXPECT_TRUE(widened->newObject.contains(u"120")) << widened->newObject.toStdString();
    }
    if (const TKORDiffItem* added = DetailLine(customer, QStringLiteral("PHONE"))) {
      EXPECT_EQ(added->status, u"New");
      EXPECT_TRUE(added->oldObject.isEmpty()) << added->oldObject.toStdString();
    }
    if (const TKORDiffItem* email = DetailLine(customer, QStringLiteral("EMAIL"))) {
      EXPECT_EQ(email->status, u"Unchanged") << email->newObject.toStdString();
    }
    const TKORDiffItems product = compared.details.value(QStringLiteral("PRODUCT"));
    if (const TKORDiffItem* renamed = DetailLine(product, QStringLiteral("TITLE"))) {
      EXPECT_EQ(renamed->status, u"Changed");
      EXPECT_TRUE(renamed->newObject.contains(u"PRODUCT_NAME")) << renamed->newObject.toStdString();
    }
    EXPECT_EQ(Project()->Versions().Count(), 2) << "only compared";
  }

  // 5. The reports: HTML pages and a PDF document, each naming every table and
  // the changes.
  void WriteReports() {
    m_designer.replies.append({QStringLiteral("Create this directory now?"), QStringLiteral("Yes")});
    m_designer.replies.append({QStringLiteral("view the report now?"), QStringLiteral("No")});
    m_designer.replies.append({QStringLiteral("Report generated."), QStringLiteral("OK")});
    const QString pages = Work(QStringLiteral("report"));
    Report("mnuHTMLReport", pages);
    QString html;
    for (QDirIterator it(pages, {QStringLiteral("*.htm*")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
      html += QString::fromUtf8(TestSupport::ReadBytes(it.next()));
    const QString pdf = Work(QStringLiteral("model.pdf"));
    Report("mnuPDFReport", pdf);
    const QByteArray document = TestSupport::ReadBytes(pdf);
    EXPECT_TRUE(document.startsWith("%PDF-")) << "a PDF document";
    QString pdfText;
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
      QProcess reader;
      reader.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
      ASSERT_TRUE(reader.waitForFinished(60000));
      pdfText = QString::fromUtf8(reader.readAllStandardOutput());
    }
    for (const QString& name : kTables + QStringList{"PHONE", "PRODUCT_NAME", "D_EMAIL"}) {
      EXPECT_TRUE(html.contains(name)) << name.toStdString();
      if (!pdfText.isEmpty()) EXPECT_TRUE(pdfText.contains(name)) << name.toStdString();
    }
  }

  // 5a. Every report of every kind (HTML, Word, PDF): the code of the view
  // reads with its name, and no "%name%" placeholder reaches any output.
  void EveryReportFillsItsPlaceholders() {
    m_designer.replies.append({QStringLiteral("Create this directory now?"), QStringLiteral("Yes")});
    m_designer.replies.append({QStringLiteral("view the report now?"), QStringLiteral("No")});
    m_designer.replies.append({QStringLiteral("Report generated."), QStringLiteral("OK")});
    const QRegularExpression placeholder(QStringLiteral("%[a-z_]+%"), QRegularExpression::CaseInsensitiveOption);
    const struct {
      const char* item;
      TKORReportKind kind;
    } kinds[] = {{"mnuHTMLReport", TKORReportKind::Html},
                 {"mnuRTFReport", TKORReportKind::Rtf},
                 {"mnuPDFReport", TKORReportKind::Pdf}};
    int written = 0;
    for (const auto& kind : kinds) {
      TOffered offered{QString(), 1};
      for (int report = 0; report < offered.count; ++report) {
        const QString output = Work(QStringLiteral("every/%1-%2").arg(QLatin1String(kind.item)).arg(report));
        const QString file = output + (kind.kind == TKORReportKind::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".doc"));
        Report(kind.item, kind.kind == TKORReportKind::Html ? output : file, report, &offered);
        SCOPED_TRACE(offered.name.toStdString());
        QString text;
        if (kind.kind == TKORReportKind::Html) {
          for (QDirIterator it(output, {QStringLiteral("*.htm*")}, QDir::Files); it.hasNext();)
            text += QString::fromUtf8(TestSupport::ReadBytes(it.next()));
        } else {
          // An RTF file is text; a PDF file's streams are compressed, and in
          // their bytes any pattern turns up by chance: only its text is read.
          if (kind.kind == TKORReportKind::Rtf) text = QString::fromUtf8(TestSupport::ReadBytes(file));
          const QString reader = kind.kind == TKORReportKind::Pdf ? QStringLiteral("pdftotext") : QStringLiteral("unrtf");
          if (!QStandardPaths::findExecutable(reader).isEmpty()) {
            QProcess process;
            process.start(reader, kind.kind == TKORReportKind::Pdf ? QStringList{file, QStringLiteral("-")}
                                                                   : QStringList{QStringLiteral("--text"), file});
            EXPECT_TRUE(process.waitForFinished(60000));
            text += QString::fromUtf8(process.readAllStandardOutput());
          }
        }
        EXPECT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.contains(u"ORDER_LINE"));
        const QRegularExpressionMatch found = placeholder.match(text);
        EXPECT_FALSE(found.hasMatch()) << found.captured().toStdString() << " in \""
                                       << text.mid(found.capturedStart() - 60, 140).toStdString() << '"';
        ++written;
      }
    }
    EXPECT_GE(written, 9) << "three reports of each kind";
  }

  // 6. The database imported into a new project: the model as designed.
  void ImportAndCompare() {
    m_designer.replies.append({QStringLiteral("add the imported objects to your current project"), QStringLiteral("No")});
    m_designer.replies.append({QStringLiteral("Database imported. Do you want to view the log file?"), QStringLiteral("No")});
    const QStringList designed = Outline(Model());
    // One project at a time: the designed one closes, unsaved.
    m_designer.replies.append({QStringLiteral("You're about to create a new project."), QStringLiteral("OK")});
    m_designer.replies.append({QStringLiteral("Save changes to project"), QStringLiteral("No")});
    QStringList offered = Import();
    EXPECT_EQ(offered, kTables);
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Model().GetTargetDBMS(), QLatin1String(GetParam().shippedID)) << "a project of its own";
    EXPECT_EQ(Outline(Model()), designed);
    EXPECT_EQ(Model().RelationshipCount(), 2);
    EXPECT_TRUE(IndexNames(Model()).contains(QStringLiteral("IDX_CUSTOMER_NAME")));
    EXPECT_EQ(CheckExpressions(Model()).size(), 1);
    EXPECT_NE(Model().FindByName(QStringLiteral("V_CUSTOMER_ORDERS")), nullptr);
  }

  // 7. A view whose statement and description hold a connection string, as
  // a query of a linked server does: the project saved, opened again from
  // its file, and the view's statement as the file gave it back run on the
  // server.
  void ConnectionStringComesBackFromTheFile() {
    const QString source = QStringLiteral("Data Source=srv;User ID=u;Password=p;Initial Catalog=db");
    NewView(QStringLiteral("V_LINKED"), QStringLiteral("SELECT '%1' AS LINK_SOURCE FROM CUSTOMER").arg(source), source);
    const QString file = Work(QStringLiteral("linked.qtr"));
    const auto named = [file](QWidget* modal) { return AcceptFileDialog(qobject_cast<QFileDialog*>(modal), file); };
    m_designer.answer = named;
    Command("mnuSaveProject");
    ASSERT_TRUE(QFileInfo::exists(file));
    m_designer.answer = named;
    Command("mnuOpenProject");
    ASSERT_NE(Project(), nullptr);
    ASSERT_EQ(Project()->FileName(), file);
    const auto* view = dynamic_cast<const TKORCodeObject*>(Model().FindByName(QStringLiteral("V_LINKED")));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Description(), source);
    TestSupport::TCatalogue catalogue(GetParam().server, Access());
    catalogue.Exec(TKORTemplateFiller(&Model().DatabaseSettings()).ViewCode(*view));
    EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT LINK_SOURCE FROM V_LINKED")), QStringList{source});
  }

  std::unique_ptr<TFormMain> m_form;
  TDesigner m_designer;

private:
  TFormDialogPrompt m_prompt;
  QTemporaryDir m_work;
  std::unique_ptr<TestSupport::TScratchDatabase> m_scratch;
};

TEST_P(DesignerJobTest, FromANewProjectToTheDatabaseAndBack) {
  m_form = std::make_unique<TFormMain>(QStringList());
  m_form->show();
  ASSERT_TRUE(WaitUntil([this] { return m_form->StartupDone(); }, 60000));
  Options().logFilesDirectory = Work(QStringLiteral("logs"));
  ASSERT_TRUE(QDir().mkpath(Options().logFilesDirectory));
  m_form->Projects().SetNewProjectFolder(Work(QString()));
  ASSERT_EQ(Project(), nullptr);

  ASSERT_NO_FATAL_FAILURE(Design());
  if (!MariaDB()) ASSERT_NO_FATAL_FAILURE(SwitchToFirebird());
  ASSERT_NO_FATAL_FAILURE(RenameColumnUsedByCheck());
  if (!MariaDB()) ASSERT_NO_FATAL_FAILURE(GeneratorWithStart());
  ASSERT_NO_FATAL_FAILURE(GenerateAndCompare());
  if (!MariaDB()) ASSERT_NO_FATAL_FAILURE(GeneratorStartsOnTheServer());
  ASSERT_NO_FATAL_FAILURE(PutInRows());
  ASSERT_NO_FATAL_FAILURE(AlterKeepingRows());
  ASSERT_NO_FATAL_FAILURE(CompareVersionsInView());
  ASSERT_NO_FATAL_FAILURE(WriteReports());
  ASSERT_NO_FATAL_FAILURE(EveryReportFillsItsPlaceholders());
  ASSERT_NO_FATAL_FAILURE(ImportAndCompare());
  ASSERT_NO_FATAL_FAILURE(ConnectionStringComesBackFromTheFile());
  for (const QString& message : std::as_const(m_designer.messages))
    EXPECT_FALSE(message.contains(QStringLiteral("rror"))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, DesignerJobTest, ::testing::ValuesIn(kServers),
                         [](const ::testing::TestParamInfo<TServerCase>& info) { return std::string(info.param.name); });

}  // namespace
