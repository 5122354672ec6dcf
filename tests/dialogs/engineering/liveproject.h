#pragma once

// A new project on a shipped server target, for the tests that drive the
// engineering commands through the window against the real MariaDB and
// Firebird servers: each test works in a scratch database of its own, the
// application host is installed, logs go to a temporary folder and an Error
// of the model check fails the test.
//
// The target is the shipped one: its create file left empty, it creates the
// database live, and an empty modify file alters the database live.

#include "engineering/zShippedTargetsFixture.h"
#include "livetarget.h"
#include "zApplication.h"
#include "zDiagrams.h"
#include "zGuarded.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zSessionPasswords.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>

struct TLiveTarget {
  const char* shipped;
  TestSupport::TServerKind server;
};

inline void PrintTo(const TLiveTarget& target, std::ostream* os) { *os << target.shipped; }

inline const TLiveTarget kLiveTargets[] = {{"mysql5", TestSupport::TServerKind::MariaDB},
                                           {"firebird3", TestSupport::TServerKind::Firebird}};

class TLiveProjectTest : public ::testing::TestWithParam<TLiveTarget> {
protected:
  void SetUp() override {
    m_access = LiveTarget::StartLiveTest(GetParam().server);
    if (!m_access) GTEST_SKIP() << TestSupport::SkipHint(GetParam().server);
    m_scratch = std::make_unique<TestSupport::TScratchDatabase>(GetParam().server, *m_access);
    ASSERT_TRUE(m_folder.isValid());
    Options().logFilesDirectory = m_folder.filePath(QStringLiteral("logs"));
    m_projects.SetNewProjectFolder(m_folder.path());
    host.projects = &m_projects;
    host.onMessage = [this](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
      if (kind == MessageKind::Error) errors.append((object ? object->GetName() + QStringLiteral(": ") : QString()) + text);
    };
    SetApplicationHost(&host);
    // An error box nobody answers would stop the test: errors fail it.
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
    project = m_projects.NewProject();
    Model().SetTargetDBMS(AddLiveTarget());
    ASSERT_TRUE(Model().DatabaseSettings().LoadMessages().isEmpty())
        << Model().DatabaseSettings().LoadMessages().join(u'\n').toStdString();
    project->Diagrams().NewMainDiagram();
  }
  void TearDown() override {
    if (!errors.isEmpty()) ADD_FAILURE() << "errors:\n" << errors.join(u'\n').toStdString();
    SetGuardHandler({});
    SetApplicationHost(nullptr);
    while (m_projects.Count() > 0) m_projects.GetItem(0)->Close();
    ForgetSessionPasswords();
    Options().Reset();
  }

  // The shipped target as it ships.
  QString AddLiveTarget() {
    const QString shipped = QLatin1StringView(GetParam().shipped);
    LiveTarget::WriteShippedTarget(m_target, shipped, shipped);
    return shipped;
  }

  TKORDataDictionary& Model() { return project->DataDictionary(); }
  // The sample as the model check passes it on these targets: no seed where
  // the type takes none, no reserved word as a name.
  static void PassTheCheck(ShippedTargets::TSampleModel& sample) {
    for (TKOREntity* entity : {sample.customer, sample.orders})
      for (TKORNamedObject* object : entity->Attributes()) {
        auto* column = static_cast<TKORAttribute*>(object);
        if (column->GetName() == u"ORDER_ID") column->GetDataType().SetSeed(0);
        if (column->GetName() == u"ACTIVE") column->SetName(QStringLiteral("IS_ACTIVE"));
      }
  }
  const TestSupport::TServerAccess& Access() const { return m_scratch->Access(); }
  bool MariaDB() const { return GetParam().server == TestSupport::TServerKind::MariaDB; }

  TKORApplicationHost host;
  TKORProject* project = nullptr;
  QStringList errors;

private:
  TestSupport::TFixtureTarget m_target;
  std::optional<TestSupport::TServerAccess> m_access;
  std::unique_ptr<TestSupport::TScratchDatabase> m_scratch;
  QTemporaryDir m_folder;
  TKORProjects m_projects;
};
