#pragma once

#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zGuarded.h"
#include "zIndex.h"
#include "zOptions.h"
#include "zPackages.h"
#include "zSequence.h"
#include "zTrigger.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTest>

#include <memory>

// The model the object dialogs' tests open their dialogs on, for one of the
// targets of tests/dialogs/data/targets ("entityfull": everything the entity
// dialog can show; "entitybare": none of it), with the attribute packages of
// tests/dialogs/data/packages:
//   CUSTOMER  ID (key), NAME (not null), EMAIL; no indexes, triggers or constraints
//   ORDERS    ORDERNO (key), CUSTOMERID, TOTAL, CODE (domain D_CODE); three
//             indexes, three triggers, a unique, a check and a unique constraint
//   PRODUCT   CODE (key), then (on the full target) the columns of the package
//             "Audit" (three) and of the package "Remark" (one)
// and the domain D_CODE and the sequence SEQ_ORDERS. Messages the dialogs'
// guarded slots show are collected in `errors`.
class ObjectDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
    const QDir targets(QStringLiteral(QUINTOR_TEST_DATA "/targets"));
    for (const QString& name : targets.entryList(QDir::Files))
      m_target.WriteProgramFile(name, TestSupport::ReadBytes(targets.filePath(name)));
    m_savedPackages = Options().packagesDirectory;
    Options().packagesDirectory = QStringLiteral(QUINTOR_TEST_DATA "/packages/");
    m_savedConfirm = Options().confirmDeletions;
    MakeModel(QStringLiteral("entityfull"));
  }
  void TearDown() override {
    SetGuardHandler({});
    Options().packagesDirectory = m_savedPackages;
    Options().confirmDeletions = m_savedConfirm;
  }

  void MakeModel(const QString& targetID) {
    dictionary = std::make_unique<TKORDataDictionary>();
    dictionary->SetTargetDBMS(targetID);
    domain = dictionary->AddNewObject<TKORDomain>(KORObjectType::Domain, QStringLiteral("D_CODE"));
    domain->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("VARCHAR"));
    domain->SetPropertyValue(QStringLiteral("Length"), QStringLiteral("10"));
    dictionary->AddNewObject(KORObjectType::Sequence, QStringLiteral("SEQ_ORDERS"));

    customer = Entity(QStringLiteral("CUSTOMER"), {"ID", "NAME", "EMAIL"});
    Column(customer, 0)->SetPrimaryKey(true);
    Column(customer, 1)->SetNotNull(true);
    Column(customer, 1)->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("VARCHAR"));

    orders = Entity(QStringLiteral("ORDERS"), {"ORDERNO", "CUSTOMERID", "TOTAL", "CODE"});
    Column(orders, 0)->SetPrimaryKey(true);
    Column(orders, 3)->SetPropertyValue(QStringLiteral("DataType"), QLatin1String("@D_CODE"));
    for (int i = 0; i < 3; ++i) {
      TKORIndex* index = orders->AddChild<TKORIndex>();
      index->SetUseTemplate(false);
      index->SetName(QStringLiteral("IDX_ORDERS_%1").arg(i + 1));
      index->AttributeIDs() << QString::number(Column(orders, i + 1)->ID());
      orders->AddChild<TKORTrigger>()->SetName(QStringLiteral("TRG_ORDERS_%1").arg(i + 1));
    }
    for (ConstraintType type : {ConstraintType::Unique, ConstraintType::Check, ConstraintType::Unique}) {
      TKORConstraint* constraint = orders->AddTableConstraint(type, ConstraintLevel::TableConstraint);
      if (type == ConstraintType::Check)
        constraint->SetPropertyValue(QStringLiteral("checkconstraint"), QStringLiteral("TOTAL >= 0"));
      else
        constraint->GetAttributeIDs() << QString::number(Column(orders, 1)->ID());
    }

    product = Entity(QStringLiteral("PRODUCT"), {"CODE"});
    Column(product, 0)->SetPrimaryKey(true);
    // The packages are made for the full target only.
    for (const char* package : {"Audit", "Remark"})
      if (TKORPackage* found = dictionary->Packages().FindPackage(QLatin1String(package))) found->AddToEntity(*product);
  }

  TKOREntity* Entity(const QString& name, std::initializer_list<const char*> columns) {
    auto* entity = dictionary->AddNewObject<TKOREntity>(KORObjectType::Entity, name);
    for (const char* column : columns) entity->AddChild<TKORAttribute>()->SetName(QLatin1String(column));
    return entity;
  }
  static TKORAttribute* Column(TKOREntity* entity, int index) { return entity->GetAttribute(index); }
  static QStringList Names(const TKORNamedObjectsList& list) {
    QStringList names;
    list.GetNames(names);
    return names;
  }

  // Lets queued work run: the grid opens its cell editor from the event loop.
  static void Settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  static void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
  }
  static void ShowActive(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    Settle();
  }

public:
  // Open to the cases of a table, which get the fixture.
  QStringList errors;
  std::unique_ptr<TKORDataDictionary> dictionary;
  TKORDomain* domain = nullptr;
  TKOREntity* customer = nullptr;
  TKOREntity* orders = nullptr;
  TKOREntity* product = nullptr;

private:
  TestSupport::TFixtureTarget m_target;
  QString m_savedPackages;
  bool m_savedConfirm = false;
};
