#pragma once

// A small project for the tests of the project layer: the fixture target, two
// entities joined by a relationship, a stamp, two diagrams that both show
// CUSTOMER, and settings holding the characters that must be escaped.

#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zProject.h"
#include "zRelationship.h"
#include "zSettingsList.h"
#include "zStamp.h"
#include "zTextArea.h"
#include "zVersions.h"

#include <QDateTime>
#include <QTemporaryDir>

namespace TestSupport {

struct TSmallModel {
  TKOREntity* customer = nullptr;
  TKOREntity* orders = nullptr;
  TKORRelationship* placed = nullptr;
  TKORStamp* stamp = nullptr;
  TKORDiagram* main = nullptr;
  TKORDiagram* sub = nullptr;
};

inline TSmallModel BuildSmallModel(TKORProject& project) {
  TSmallModel model;
  TKORDataDictionary& dictionary = project.DataDictionary();
  dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  model.customer = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  model.customer->SetName(QStringLiteral("CUSTOMER"));
  model.customer->SetDescription(QStringLiteral("Buyers & <prospects> say \"hi\"\r\nsecond line"));
  TKORAttribute* id = model.customer->AddChild<TKORAttribute>();
  id->SetName(QStringLiteral("CUSTOMER_ID"));
  id->SetPrimaryKey(true);
  model.orders = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  model.orders->SetName(QStringLiteral("ORDERS"));
  TKORAttribute* orderID = model.orders->AddChild<TKORAttribute>();
  orderID->SetName(QStringLiteral("ORDER_ID"));
  orderID->SetPrimaryKey(true);
  model.placed = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
  model.placed->SetParentObjectID(model.customer->ID());
  model.placed->SetChildObjectID(model.orders->ID());
  model.placed->SetName(QStringLiteral("PLACED"));
  model.stamp = dictionary.AddNewObject<TKORStamp>(KORObjectType::Stamp);
  dictionary.PropagateKeys();
  // A connection parameter the generate dialog leaves in the settings.
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("PASSWORD"), QStringLiteral("s3cr3t-pw"));

  project.SetProjectName(QStringLiteral("Shop & Co"));
  project.SetAuthor(QStringLiteral("A. Writer"));
  project.SetDescription(QStringLiteral("Orders <all> of them\r\nline two \xE9t\xE9 \u20AC"));

  TKORDiagrams& diagrams = project.Diagrams();
  model.main = diagrams.NewMainDiagram();
  model.sub = diagrams.NewDiagram();
  model.sub->SetName(QStringLiteral("Sales"));
  model.main->AddSymbol({QStringLiteral("ENTC"), model.customer->ID(), QStringLiteral("<L>10</L>\r\n<T>20</T>")});
  model.main->AddSymbol({QStringLiteral("ENTC"), model.orders->ID(), QStringLiteral("<L>300</L>\r\n<T>20</T>")});
  model.main->AddSymbol({QStringLiteral("RELC"), model.placed->ID(), QStringLiteral("<POINTS>\r\n</POINTS>")});
  model.main->AddSymbol({QStringLiteral("STAMPC"), model.stamp->ID(), QStringLiteral("<L>500</L>")});
  model.sub->AddSymbol({QStringLiteral("ENTC"), model.customer->ID(), QStringLiteral("<L>40</L>\r\n<T>50</T>")});
  return model;
}

// A fixed clock for the duration of a test.
class TFixedClock {
public:
  explicit TFixedClock(const QDateTime& now) : m_now(now) {
    SetProjectClock([this] { return m_now; });
  }
  ~TFixedClock() { SetProjectClock({}); }
  void Set(const QDateTime& now) { m_now = now; }

private:
  QDateTime m_now;
};

// The day the project tests save their projects on.
inline const QDateTime kSavedProjectDay(QDate(2024, 5, 1), QTime(10, 30));

// A project file's name in a folder of its own, with the fixture target
// installed and the clock at kSavedProjectDay.
struct TSavedProject {
  TFixtureTarget target;
  QTemporaryDir dir;
  TFixedClock clock{kSavedProjectDay};
  QString fileName = dir.filePath(QStringLiteral("shop.qtr"));
};

}  // namespace TestSupport
