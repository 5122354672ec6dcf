#pragma once

#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zOptions.h"
#include "zRelationship.h"
#include "zSubCategory.h"
#include "zSubCategoryConnection.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

// A model on the fixture target "testsql" for the tests of the object
// dialogs, with targets derived from it where a test needs other settings of
// the definition. Messages the dialogs' guarded slots show are collected in
// `errors`; deletions are not confirmed.
class ObjectModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetGuardHandler([this](QWidget*, const QString& message, const QString&) { errors.append(message); });
    m_savedConfirm = Options().confirmDeletions;
    Options().confirmDeletions = false;
    dictionary = std::make_unique<TKORDataDictionary>();
    dictionary->SetTargetDBMS(QLatin1String(TestSupport::TFixtureTarget::kId));
  }
  void TearDown() override {
    SetGuardHandler({});
    Options().confirmDeletions = m_savedConfirm;
  }

  // A target "id" whose definition is testsql's with the given "key=value"
  // lines in place of the lines of those keys, and testsql's data types.
  void MakeTarget(const QString& id, const QStringList& settings) {
    const QString folder = target.ProgramFolder();
    QString definition = QString::fromLatin1(TestSupport::ReadBytes(folder + QLatin1String("testsql.def")));
    for (const QString& setting : settings) {
      const QString key = setting.section(u'=', 0, 0);
      definition.replace(QRegularExpression(QLatin1String("(?m)^") + QRegularExpression::escape(key) +
                                            QLatin1String("=.*$")),
                         setting);
    }
    target.WriteProgramFile(id + QLatin1String(".def"), definition.toLatin1());
    target.WriteProgramFile(id + QLatin1String(".typ"), TestSupport::ReadBytes(folder + QLatin1String("testsql.typ")));
  }

  TKOREntity* Entity(const QString& name, std::initializer_list<const char*> columns) {
    auto* entity = dictionary->AddNewObject<TKOREntity>(KORObjectType::Entity, name);
    for (const char* column : columns) entity->AddChild<TKORAttribute>()->SetName(QLatin1String(column));
    return entity;
  }
  TKORRelationship* Relationship(TKOREntity* parent, TKOREntity* child, TKORRelationshipKind type) {
    // Named by the dictionary's templates, as a relationship drawn is.
    auto* relationship = dynamic_cast<TKORRelationship*>(dictionary->AddNewObject(KORObjectType::Relationship));
    relationship->SetParentObjectID(parent->ID());
    relationship->SetChildObjectID(child->ID());
    relationship->SetRelationshipType(type);
    relationship->CreateForeignKeys();
    dictionary->PropagateKeys();
    return relationship;
  }
  // A subcategory of `parent` with a relationship to each child.
  TKORSubCategory* SubCategory(TKOREntity* parent, const QList<TKOREntity*>& children) {
    auto* subCategory = dictionary->AddNewObject<TKORSubCategory>(KORObjectType::SubCategory, QStringLiteral("SUB"));
    subCategory->SetAOID(parent->ID());
    auto* connection =
        dictionary->AddNewObject<TKORSubCategoryConnection>(KORObjectType::SubCategoryConnection, QString());
    connection->SetParentObjectID(parent->ID());
    connection->SetChildObjectID(subCategory->ID());
    for (TKOREntity* child : children) {
      auto* relationship = dictionary->AddNewObject<TKORRelationship>(KORObjectType::Relationship, QString());
      relationship->SetParentObjectID(subCategory->ID());
      relationship->SetChildObjectID(child->ID());
      relationship->SetRelationshipType(TKORRelationshipKind::SubCategory);
    }
    return subCategory;
  }
  // The model as saved. The constraints' columns are bound first, as the
  // first read of a table's constraints binds them: a dialog that only reads
  // them must not count as a change.
  QString ModelText() const {
    for (TKORNamedObject* object : *dictionary)
      if (auto* entity = dynamic_cast<TKOREntity*>(object)) entity->GetConstraints();
    return dictionary->SaveToXML();
  }

  static void Settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  static void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
  }

public:
  // First: the dictionary finds its target in the fixture's folders.
  TestSupport::TFixtureTarget target;
  QStringList errors;
  std::unique_ptr<TKORDataDictionary> dictionary;

private:
  bool m_savedConfirm = false;
};
