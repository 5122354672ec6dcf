#pragma once

#include "cvDiagramCanvas.h"
#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zOptions.h"
#include "zProcedure.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRelationship.h"
#include "zReports.h"
#include "zSequence.h"
#include "zTrigger.h"
#include "zView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ReportTest {

// A small shop model that has one of everything the report shows: a table
// whose name needs escaping, columns of the same name in two tables, a
// relationship of a table with itself, a used and an unused domain, a column
// check stored as "VALUE > 0", an index, a trigger, a unique constraint, a
// view, a procedure and two sequences (one without its optional texts). Its
// main diagram shows the tables; the sub-diagram "Orders only" shows ORDERS
// and its relationship with itself.
class TShopProject {
public:
  explicit TShopProject(const QString& folder) {
    RegisterDiagramCanvas();
    projects.SetNewProjectFolder(folder);
    project = projects.NewProject();
    project->SetFileName(folder + QStringLiteral("/shop.qtr"));
    project->SetProjectName(QStringLiteral("Shop"));
    project->SetDescription(QStringLiteral("Orders of <customers>#13#10& their invoices"));
    project->SetAuthor(QStringLiteral("A. Author"));
    project->SetCopyRight(QStringLiteral("(c) Shop"));
    project->SetCreated(QStringLiteral("2024-06-10"));
    project->SetModified(QStringLiteral("2024-07-01"));
    Dictionary().SetTargetDBMS(QString::fromLatin1(TestSupport::TFixtureTarget::kId));
    main = project->Diagrams().NewMainDiagram();

    money = Dictionary().AddNewObject<TKORDomain>(KORObjectType::Domain, QStringLiteral("D_MONEY"));
    money->DataType().SetTypeAndSize(QStringLiteral("DECIMAL"), QStringLiteral("10"), 2);
    money->SetDescription(QStringLiteral("An amount of money"));
    unused = Dictionary().AddNewObject<TKORDomain>(KORObjectType::Domain, QStringLiteral("D_UNUSED"));
    unused->DataType().SetTypeAndSize(QStringLiteral("VARCHAR"), QStringLiteral("5"), 0);

    customer = AddEntity(QStringLiteral("CUSTOMER"), 20, 20);
    customer->SetDescription(QStringLiteral("Who buys"));
    Column(*customer, QStringLiteral("CUSTOMER_ID"), QStringLiteral("INTEGER"), true);
    Column(*customer, QStringLiteral("NOTE"), QStringLiteral("VARCHAR"));
    TKORAttribute* name = Column(*customer, QStringLiteral("NAME"), QStringLiteral("VARCHAR"));
    name->GetDataType().SetLength(QStringLiteral("40"));
    name->SetNotNull(true);
    TKORAttribute* credit = Column(*customer, QStringLiteral("CREDIT"), QStringLiteral("DECIMAL"));
    credit->SetDomainID(money->ID());
    TKORAttribute* age = Column(*customer, QStringLiteral("AGE"), QStringLiteral("INTEGER"));
    age->SetCheckConstraint(QStringLiteral("VALUE > 0"));
    age->SetDefaultValue(QStringLiteral("18"));
    TKORConstraint* unique = customer->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
    unique->GetAttributeIDs().AddAttribute(*name);

    orders = AddEntity(QStringLiteral("ORDERS"), 300, 20);
    Column(*orders, QStringLiteral("ORDER_ID"), QStringLiteral("INTEGER"), true);
    Column(*orders, QStringLiteral("NOTE"), QStringLiteral("VARCHAR"));
    Column(*orders, QStringLiteral("ORDERED"), QStringLiteral("DATE"))->SetDescription(QStringLiteral("Day & hour"));
    TKORTrigger* trigger = orders->AddChild<TKORTrigger>();
    trigger->SetName(QStringLiteral("TRG_ORDERS"));
    trigger->SetCode(QStringLiteral("BEGIN\r\n  NEW.ORDERED = CURRENT_DATE;\r\nEND"));

    odd = AddEntity(QStringLiteral("A<B & C"), 20, 300);
    Column(*odd, QStringLiteral("x<y"), QStringLiteral("INTEGER"), true);

    placed = Connect(*customer, *orders);
    placed->SetDescription(QStringLiteral("Customer places orders"));
    previous = Connect(*orders, *orders);
    TKORIndex* index = orders->AddChild<TKORIndex>();
    index->SetNameTemplate(QStringLiteral("IDX_ORDERS_CUSTOMER"));
    for (TKORNamedObject* child : orders->Attributes())
      if (child->GetName() == u"CUSTOMER_ID") index->AttributeIDs().AddAttribute(static_cast<TKORAttribute&>(*child));

    auto* view = Dictionary().AddNewObject<TKORView>(KORObjectType::View, QStringLiteral("V_OPEN"));
    view->SetCode(QStringLiteral("SELECT *\r\nFROM ORDERS"));
    auto* procedure = Dictionary().AddNewObject<TKORProcedure>(KORObjectType::Procedure, QStringLiteral("P_CLEAN"));
    procedure->SetCode(QStringLiteral("DELETE FROM ORDERS"));
    procedure->SetDescription(QStringLiteral("Removes <all>"));
    Dictionary().AddNewObject<TKORSequence>(KORObjectType::Sequence, QStringLiteral("S_PLAIN"));
    auto* full = Dictionary().AddNewObject<TKORSequence>(KORObjectType::Sequence, QStringLiteral("S_FULL"));
    full->SetSeed(100);
    full->SetIncrement(5);
    full->SetMin(QStringLiteral("1"));
    full->SetMax(QStringLiteral("99999"));

    sub = project->Diagrams().NewDiagram();
    sub->SetName(QStringLiteral("Orders only"));
    project->Diagrams().CopyControl(orders, main, sub);
    project->Diagrams().CopyControl(previous, main, sub);
    project->Diagrams().SetActiveDiagram(main);
  }
  ~TShopProject() {
    while (projects.Count() > 0) projects.GetItem(0)->Close();
    SetDiagramCanvasFactory({});
  }

  TKORDataDictionary& Dictionary() { return project->DataDictionary(); }
  TKOREntity* AddEntity(const QString& name, int left, int top) {
    auto* entity =
        static_cast<TKOREntity*>(project->AddObjectToDiagram(KORObjectType::Entity, main, left, top, 0, 0));
    entity->SetName(name);
    return entity;
  }
  TKORAttribute* Column(TKOREntity& entity, const QString& name, const QString& type, bool key = false) {
    TKORAttribute* attribute = entity.AddNamedAttribute(name);
    attribute->GetDataType().SetTypeName(type);
    if (key) attribute->SetPrimaryKey(true);
    return attribute;
  }
  // Named by the model's template: parent_child.
  TKORRelationship* Connect(TKOREntity& parent, TKOREntity& child) {
    auto* relationship = static_cast<TKORRelationship*>(
        project->AddObjectToDiagram(KORObjectType::Relationship, main, 0, 0, parent.ID(), child.ID()));
    relationship->SetRelationshipType(TKORRelationshipKind::NonIdentifying);
    relationship->CreateForeignKeys();
    Dictionary().PropagateKeys();
    return relationship;
  }
  TCVPanel& Panel(TKORDiagram* diagram) { return static_cast<TCVDiagramCanvas*>(diagram->Canvas())->Panel(); }

  TKORProjects projects;
  TKORProject* project = nullptr;
  TKORDiagram* main = nullptr;
  TKORDiagram* sub = nullptr;
  TKORDomain* money = nullptr;
  TKORDomain* unused = nullptr;
  TKOREntity* customer = nullptr;
  TKOREntity* orders = nullptr;
  TKOREntity* odd = nullptr;
  TKORRelationship* placed = nullptr;
  TKORRelationship* previous = nullptr;
};

// Tests of reports of the shop, written into a fresh output folder.
class TShopReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    Options().Reset();
    ASSERT_TRUE(folder.isValid());
    shop = std::make_unique<TShopProject>(folder.filePath(QStringLiteral("project")));
    out = folder.filePath(QStringLiteral("out")) + u'/';
    QDir().mkpath(out);
  }
  void TearDown() override {
    shop.reset();
    Options().Reset();
  }

  // A report of the main diagram into the output folder (shop.pdf or shop.doc).
  TKORReportSettings ShopSettings(TKORReportKind kind, const QString& name, TKORReportOptions options) const {
    TKORReportSettings settings;
    settings.name = name;
    settings.kind = kind;
    settings.diagramName = QStringLiteral("Main Diagram");
    settings.outputDir = out;
    settings.outputFile = out + (kind == TKORReportKind::Pdf ? QStringLiteral("shop.pdf") : QStringLiteral("shop.doc"));
    settings.styleSheet = QStringLiteral("quintor.css");
    settings.options = options;
    return settings;
  }
  QStringList OutputFiles() const { return QDir(out).entryList(QDir::Files, QDir::Name); }
  void EmptyOutput() const {
    QDir(out).removeRecursively();
    QDir().mkpath(out);
  }

  TestSupport::TFixtureTarget target;
  QTemporaryDir folder;
  std::unique_ptr<TShopProject> shop;
  QString out;
};

// Every option the built-in generator reads.
inline TKORReportOptions AllOptions() {
  TKORReportOptions options = 0;
  for (int bit = 0; bit < kReportOptionCount; ++bit)
    if (bit != static_cast<int>(TKORReportOption::SelectionOnly)) options |= 1u << bit;
  return options;
}

inline QString ReadText(const QString& path) { return QString::fromUtf8(TestSupport::ReadBytes(path)); }

// The output of a program run; empty when it cannot be run.
inline QString RunProgram(const QString& program, const QStringList& arguments, const QString& folder = QString()) {
  QProcess process;
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, arguments);
  if (!process.waitForFinished(120000)) return {};
  return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

inline bool HaveProgram(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// Checks the HTML files of a folder with an independent parser
// (python3-html5lib in strict mode: any parse error fails) and follows every
// href, src and usemap to a file of the folder and an anchor in it. Empty when
// all is well, else what is wrong.
inline QString CheckHtmlFolder(const QString& folder) {
  return RunProgram(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(QUINTOR_TEST_DATA) + QStringLiteral("/checkhtml.py"), folder})
      .trimmed();
}

}  // namespace ReportTest
