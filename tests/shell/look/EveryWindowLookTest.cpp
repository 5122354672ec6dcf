// Every window the program opens, as a user sees it on a Linux desktop: shown
// at its own size on a real X display with a window manager, at DejaVu Sans
// (Debian's default) and at Nimbus Sans (what Arial resolves to), each at 9 and
// 11 points. Each window and each page of its tabs must fit its texts (labels,
// buttons, check boxes, radio buttons, tabs, grid headers), keep its controls
// inside the window and clear of one another. A picture of each goes to the
// folder QUINTOR_SCREENSHOT_DIR names (tests/shell/look/everywindow.sh).
//
// The windows are found, not listed: every command of the main window's menus,
// every item of the pop-up menus that opens a window ("..."), every kind of the
// registry of object dialogs, and inside each window every button that opens
// another ("..." or "Edit").

#include "WidgetLook.h"
#include "shellfixture.h"

#include "cvConnectorBase.h"
#include "cvControl.h"
#include "cvPanel.h"
#include "frmAbout.h"
#include "frmDialog.h"
#include "frmObjectBrowser.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zDiagramInteraction.h"
#include "zEntity.h"
#include "zHelpRouter.h"
#include "zMenuUtils.h"
#include "zObjectBrowserModel.h"
#include "zPackages.h"
#include "zProgram.h"
#include "zProject.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zRelationship.h"
#include "zVersions.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <functional>
#include <tuple>
#include <memory>

namespace {

struct TFontCase {
  const char* name;
  const char* family;
  int points;
};

// Commands that would end the session or put another project in place of the
// sample; what they open is Qt's own file dialog at most.
const QStringList kLeftAlone = {"mnuExit",         "mnuCloseProject", "mnuNewProject", "mnuOpenProject",
                                "mnuSaveProjectAs", "mnuPrint",        "mnuPrinterSettings"};

QString Caption(const QString& text) { return WidgetLook::DrawnCaption(text).trimmed(); }

bool OpensAWindow(const QString& caption) { return Caption(caption).endsWith(QLatin1String("...")); }

// A window made by Qt itself (a file, colour, font or input dialog) is Qt's
// layout, not ours: it is closed unlooked.
bool IsOurs(const QWidget* window) { return window->metaObject()->className()[0] != 'Q'; }

QString WindowName(const QWidget* window) {
  const QString name = window->objectName();
  return name.isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : name;
}

bool Exposed(QWidget* window) { return window->windowHandle() && window->windowHandle()->isExposed(); }

// Looks at each window once it is up, walks its tabs and the buttons in it
// that open other windows, and closes it. Driven by a timer, so that a window
// a button opens comes up in an event loop of its own and is seen in turn.
class TWindowWalker {
public:
  explicit TWindowWalker(QString fontCase) : m_fontCase(std::move(fontCase)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
  }

  // Answers the windows that come up from now on; a project asked for is the sample.
  void Start(const QString& sample) {
    m_sample = sample;
    m_timer.start(20);
  }

  // Looks at a window that is shown already (the main window, the splash).
  void LookAt(QWidget* window, const QString& name) {
    m_external.insert(window);
    EXPECT_TRUE(WaitUntil([&] { return Exposed(window); })) << name.toStdString();
    LookAtPages(window, name);
  }

  // Runs a command; every window it opens is looked at and closed. False when
  // a window stays up (the command is then left waiting).
  bool Run(const QString& what, const std::function<void()>& command) {
    m_current = what;
    if (qEnvironmentVariableIsSet("QUINTOR_LOOK_TRACE")) qInfo("%s", qPrintable(what));
    command();
    QApplication::processEvents();
    return WaitUntil([] { return QApplication::activeModalWidget() == nullptr; });
  }

  const QStringList& Problems() const { return m_problems; }
  const QSet<QString>& Seen() const { return m_seen; }

private:
  struct TFrame {
    QPointer<QWidget> window;
    QList<QPointer<QAbstractButton>> openers;
  };

  void Tick() {
    if (m_busy) return;
    m_busy = true;
    Step();
    m_busy = false;
  }

  void Step() {
    while (!m_stack.isEmpty() && !m_stack.last().window) m_stack.removeLast();
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || m_external.contains(modal)) return;
    const QByteArray className = modal->metaObject()->className();
    // The progress window comes and goes with the work it shows.
    if (className == "TFormProgress") return;
    for (qsizetype i = 0; i < m_stack.size(); ++i) {
      if (m_stack[i].window != modal) continue;
      // Windows above it in the stack have closed.
      m_stack.resize(i + 1);
      Continue(m_stack.last());
      return;
    }
    if (!IsOurs(modal)) {
      // A project to open is the sample, so that what comes after it shows.
      auto* files = qobject_cast<QFileDialog*>(modal);
      if (files && files->acceptMode() == QFileDialog::AcceptOpen && !m_sample.isEmpty() &&
          files->nameFilters().join(u' ').contains(QLatin1String("*.qtr"))) {
        AcceptFileDialog(files, m_sample);
        return;
      }
      Close(modal);
      return;
    }
    if (!Exposed(modal)) {
      // Seen again on the next tick, once the window manager has mapped it.
      return;
    }
    TFrame frame;
    frame.window = modal;
    const QString name = WindowName(modal);
    if (!m_seen.contains(name)) {
      m_seen.insert(name);
      LookAtPages(modal, name);
      if (m_stack.size() < 3)
        for (QPushButton* button : modal->findChildren<QPushButton*>())
          if (!button->isHidden() && button->isEnabled() && Caption(button->text()) != QLatin1String("...") &&
              (OpensAWindow(button->text()) || Caption(button->text()) == QLatin1String("Edit")))
            frame.openers.append(button);
    }
    m_stack.append(frame);
    Continue(m_stack.last());
  }

  // Clicks the frame's next opener, or closes its window when none is left.
  void Continue(TFrame& frame) {
    while (!frame.openers.isEmpty() && !frame.openers.first()) frame.openers.removeFirst();
    if (frame.openers.isEmpty()) {
      Close(frame.window);
      return;
    }
    QPointer<QAbstractButton> opener = frame.openers.takeFirst();
    // Outside this tick: the window it opens runs an event loop of its own.
    QTimer::singleShot(0, opener, [opener] {
      if (!opener) return;
      // A button on another page of its tabs: that page first.
      for (QWidget* page = opener; page; page = page->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
          if (tabs->indexOf(page) >= 0) tabs->setCurrentWidget(page);
      if (opener->isVisible() && opener->isEnabled()) opener->click();
    });
  }

  static void Close(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window))
      dialog->reject();
    else
      window->close();
  }

  void LookAtPages(QWidget* window, const QString& name) {
    QApplication::processEvents();
    Look(window, name);
    LookAtTabs(window, window, name);
  }

  // Each page of the tab widgets within the widget, and the pages of the tab
  // widgets on each page in turn.
  void LookAtTabs(QWidget* window, QWidget* within, const QString& name) {
    for (QTabWidget* tabs : within->findChildren<QTabWidget*>()) {
      if (!tabs->isVisible() || InnerTabs(tabs, within)) continue;
      const int shown = tabs->currentIndex();
      for (int page = 0; page < tabs->count(); ++page) {
        if (!tabs->isTabVisible(page) || !tabs->isTabEnabled(page)) continue;
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
        const QString pageName =
            name + u'-' + Caption(tabs->tabText(page)).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
        if (page != shown) Look(window, pageName);
        LookAtTabs(window, tabs->widget(page), pageName);
      }
      tabs->setCurrentIndex(shown);
    }
  }

  // The tab widget stands on a page of another one within the widget.
  static bool InnerTabs(const QTabWidget* tabs, const QWidget* within) {
    for (const QWidget* parent = tabs->parentWidget(); parent && parent != within; parent = parent->parentWidget())
      if (qobject_cast<const QTabWidget*>(parent)) return true;
    return false;
  }

  void Look(QWidget* window, const QString& name) {
    for (const QString& problem : WidgetLook::Look(window, m_fontCase + u'/' + name))
      m_problems << QStringLiteral("%1 (%2, from %3): %4").arg(name, m_fontCase, m_current, problem);
  }

  QString m_fontCase;
  QString m_current;
  QString m_sample;
  QTimer m_timer;
  bool m_busy = false;
  QList<TFrame> m_stack;
  QSet<QString> m_seen;
  QSet<QWidget*> m_external;  // shown by the test, not by a command
  QStringList m_problems;
};

// The leaf items of a menu and its sub-menus, each menu prepared as it is
// before it shows.
void CollectItems(QMenu* menu, QList<QAction*>& items) {
  Q_EMIT menu->aboutToShow();
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (action->menu())
      CollectItems(action->menu(), items);
    else
      items.append(action);
  }
}

// The prompt installed while it lives.
template <typename TPrompt>
class TInstalledPrompt : public TPrompt {
public:
  TInstalledPrompt() : m_previous(SetPrompt(this)) {}
  ~TInstalledPrompt() override { SetPrompt(m_previous); }
  TInstalledPrompt(const TInstalledPrompt&) = delete;
  TInstalledPrompt& operator=(const TInstalledPrompt&) = delete;

private:
  TKORPrompt* m_previous;
};

// Answers No where it may, else Cancel: the sample is closed without saving.
class TAnswerNo : public TKORPrompt {
public:
  TKORModalResult Ask(const TKORPromptRequest& request) override {
    return request.HasButton(TKORModalResult::No) ? TKORModalResult::No : TKORModalResult::Cancel;
  }
};

bool Usable(const QAction* action) { return action->isVisible() && action->isEnabled(); }

class EveryWindowLookTest : public ShellTest, public testing::WithParamInterface<TFontCase> {
protected:
  // The report templates the program's folder ships, and packages for the
  // sample's target in a packages folder of the test's own.
  void ShipTemplatesAndPackages() {
    const QDir templates(QStringLiteral(QUINTOR_SOURCE_DIR "/reporttemplates"));
    ASSERT_TRUE(QDir().mkpath(ProgramFolder() + QLatin1String("reporttemplates")));
    for (const QString& name : templates.entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(templates.filePath(name), ProgramFolder() + QLatin1String("reporttemplates/") + name));
    const QDir shipped(QStringLiteral(QUINTOR_SOURCE_DIR "/tests/dialogs/data/packages/entityfull"));
    ASSERT_TRUE(QDir().mkpath(Packages() + QLatin1String("mysql5")));
    for (const QString& name : shipped.entryList(QDir::Files)) {
      // Made for another target: the same package for the sample's.
      QFile from(shipped.filePath(name));
      QFile to(Packages() + QLatin1String("mysql5/") + name);
      ASSERT_TRUE(from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly));
      to.write(from.readAll().replace("<DBID>entityfull</DBID>", "<DBID>mysql5</DBID>"));
    }
  }
  QString Packages() const { return ProgramFolder() + QLatin1String("userpackages/"); }

  // What the sample lacks, so that every kind's dialog and pop-up menu comes
  // up with something in it: a subcategory between two tables, a text area,
  // a group box, two archived versions named as the versions dialog names
  // them, and the packages.
  void CompleteTheSample(TFormMain& form) {
    TKORProject& project = *form.Projects().GetActiveProject();
    TKORDiagram* diagram = project.GetActiveDiagramControl();
    QList<TKOREntity*> entities;
    project.DataDictionary().GetEntities(entities);
    ASSERT_GE(entities.size(), 2);
    TKORNamedObject* subCategory = project.AddObjectToDiagram(KORObjectType::SubCategory, diagram, 300, 420, 0, 0);
    subCategory->SetAOID(entities[0]->ID());
    project.AddObjectToDiagram(KORObjectType::SubCategoryConnection, diagram, 0, 0, entities[0]->ID(),
                               subCategory->ID());
    static_cast<TKORRelationship*>(
        project.AddObjectToDiagram(KORObjectType::Relationship, diagram, 0, 0, subCategory->ID(), entities[1]->ID()))
        ->SetRelationshipType(TKORRelationshipKind::SubCategory);
    project.AddObjectToDiagram(KORObjectType::TextArea, diagram, 500, 450, 0, 0);
    project.AddObjectToDiagram(KORObjectType::Groupbox, diagram, 700, 450, 0, 0);
    for (const char* label : {"Version 2026-12-16", "Version 2026-12-16 2"}) {
      auto version = std::make_unique<TKORVersionInfo>();
      version->SetVersionNumber(project.Versions().NextVersionNumber());
      version->SetVersionLabel(QLatin1String(label));
      version->SetVersionDate(QDateTime::currentDateTime());
      version->SetVersionType(TKORVersionType::DiagramsAndDictionary);
      ASSERT_NE(project.ArchiveVersion(std::move(version)), nullptr);
    }
    Options().packagesDirectory = Packages();
    project.DataDictionary().Packages().Load(QStringLiteral("mysql5"));
    form.ObjectBrowser()->BuildPackagesTree();
    ASSERT_GT(form.ObjectBrowser()->PackagesTree()->model()->rowCount(), 0);
  }

  // The registry of object dialogs: each kind's dialog on an object of the
  // diagram, or on a new one.
  static void OpenEveryObjectDialog(TFormMain& form, TWindowWalker& walker) {
    QHash<TKORObjectType, TKORNamedObject*> objects;
    for (TCVControl* control : form.ActiveCanvas()->Controls())
      if (control->ModelObject()) objects.insert(DialogKindOf(control->ModelObject()), control->ModelObject());
    for (TCVConnectorBase* connector : form.ActiveCanvas()->Connectors())
      if (connector->ModelObject()) objects.insert(DialogKindOf(connector->ModelObject()), connector->ModelObject());
    for (int code = 1; code <= 18; ++code) {
      const auto kind = static_cast<TKORObjectType>(code);
      if (!HasObjectDialog(kind)) continue;
      EXPECT_TRUE(walker.Run(QStringLiteral("the dialog of kind %1").arg(code), [&] {
        if (kind == KORObjectType::Diagram)
          EditObjectProperties(form.Projects().GetActiveProject()->GetActiveDiagramControl());
        else if (TKORNamedObject* object = objects.value(kind))
          EditObjectProperties(object);
        else
          NewObject(kind, true);
      })) << code;
    }
  }

  // The pop-up menus of the diagram and the object browser: each item that
  // opens a window ("...", or in a sub-menu), once, for the first symbol or
  // node that offers it.
  static void OpenFromEveryPopupMenu(TFormMain& form, TWindowWalker& walker) {
    TDiagramInteraction* interaction = form.findChild<TDiagramInteraction*>();
    ASSERT_NE(interaction, nullptr);
    QSet<QString> triggered;
    const auto runItems = [&](QMenu* menu, const std::function<void()>& prepare) {
      QList<QAction*> items;
      CollectItems(menu, items);
      prepare();
      menu->close();
      for (QAction* item : std::as_const(items)) {
        const bool inSubMenu = !menu->actions().contains(item);
        if (!Usable(item) || !(OpensAWindow(item->text()) || inSubMenu) || triggered.contains(item->objectName()))
          continue;
        triggered.insert(item->objectName());
        EXPECT_TRUE(walker.Run(item->objectName(), [&] { item->trigger(); })) << item->objectName().toStdString();
        prepare();
        menu->close();
      }
    };
    QList<TCVObject*> symbols;
    for (TCVControl* control : form.ActiveCanvas()->Controls()) symbols.append(control);
    for (TCVConnectorBase* connector : form.ActiveCanvas()->Connectors()) symbols.append(connector);
    for (TCVObject* symbol : std::as_const(symbols))
      runItems(interaction->PopupMenu(), [&] { interaction->ShowObjectPopup(symbol); });
    runItems(interaction->DiagramPopupMenu(), [&] { interaction->ShowObjectPopup(nullptr); });

    TFormObjectBrowser* browser = form.ObjectBrowser();
    for (auto [tree, menu, prepare] :
         {std::tuple{browser->ModelTree(), browser->TreePopup(), &TFormObjectBrowser::PrepareTreePopup},
          std::tuple{browser->PackagesTree(), browser->PackagesPopup(), &TFormObjectBrowser::PreparePackagesPopup}}) {
      // The nodes are found again for each one: a command may rebuild the tree.
      const auto nodes = [tree = tree] {
        QList<QModelIndex> found;
        std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
          for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
            // A copy: the list grows below it.
            const QModelIndex node = tree->model()->index(row, 0, parent);
            found << node;
            collect(node);
          }
        };
        collect(QModelIndex());
        return found;
      };
      for (qsizetype i = 0; i < nodes().size(); ++i)
        runItems(menu, [&, i, tree = tree, prepare = prepare] {
          const QList<QModelIndex> now = nodes();
          if (i < now.size()) tree->setCurrentIndex(now[i]);
          (browser->*prepare)();
        });
    }
  }

  // Every command of the main window's menus but those that end the session
  // or open another project in place of the sample.
  static void RunEveryMenuCommand(TFormMain& form, TWindowWalker& walker) {
    QList<QAction*> commands;
    for (QAction* top : form.menuBar()->actions())
      if (top->menu()) CollectItems(top->menu(), commands);
    for (QAction* command : std::as_const(commands)) {
      if (!Usable(command) || kLeftAlone.contains(command->objectName()) || form.MRU().Entries().contains(command))
        continue;
      if (!QApplication::activeWindow()) form.activateWindow();
      EXPECT_TRUE(walker.Run(command->objectName(), [&] { command->trigger(); }))
          << command->objectName().toStdString();
    }
  }
};

TEST_P(EveryWindowLookTest, FitsItsTextsAndKeepsItsControlsApart) {
  const TFontCase& font = GetParam();
  QApplication::setFont(QFont(QString::fromLatin1(font.family), font.points));
  ASSERT_TRUE(QFontInfo(QApplication::font()).family().startsWith(QLatin1String(font.family)))
      << font.family << " is not installed";
  ShipTemplatesAndPackages();
  TWindowWalker walker(QString::fromLatin1(font.name));
  // Messages come up in the program's own message window, looked at too.
  TInstalledPrompt<TFormDialogPrompt> messages;
  {
    std::unique_ptr<TFormSplash> splash = ShowSplash();
    walker.LookAt(splash.get(), WindowName(splash.get()));
  }
  walker.Start(SampleModel());
  auto form = StartWithSample();
  ASSERT_NE(form->ActiveCanvas(), nullptr);
  form->HelpRouter().SetOpener([](const QUrl&) { return true; });
  walker.LookAt(form.get(), QStringLiteral("main-window"));
  CompleteTheSample(*form);

  OpenEveryObjectDialog(*form, walker);
  OpenFromEveryPopupMenu(*form, walker);
  RunEveryMenuCommand(*form, walker);

  EXPECT_THAT(walker.Problems(), testing::IsEmpty()) << walker.Problems().join(u'\n').toStdString();
  // Enough windows were found for the walk to mean something.
  EXPECT_GE(walker.Seen().size(), 45) << QStringList(walker.Seen().values()).join(u' ').toStdString();
  // What the walk changed in the sample is not kept.
  TInstalledPrompt<TAnswerNo> no;
  EXPECT_TRUE(form->close());
}

const TFontCase kFontCases[] = {{"DejaVuSans9", "DejaVu Sans", 9},
                                {"DejaVuSans11", "DejaVu Sans", 11},
                                {"NimbusSans9", "Nimbus Sans", 9},
                                {"NimbusSans11", "Nimbus Sans", 11}};

INSTANTIATE_TEST_SUITE_P(Fonts, EveryWindowLookTest, testing::ValuesIn(kFontCases),
                         [](const testing::TestParamInfo<TFontCase>& info) { return std::string(info.param.name); });

}  // namespace
