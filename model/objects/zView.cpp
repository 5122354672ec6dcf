/*
 * Defines the view object: its registration, its creation and its name checks. CheckPropertyValue
 * tests a proposed name before it is set, Check tests the present one, and both use the same
 * label, dictionary list and length limit.
 */
#include "zView.h"

#include "zDatabaseSettings.h"
#include "zSchemaObjectServices.h"

#include <QCoreApplication>

namespace {

// Without database settings the limit is passed on as -1.
int MaxViewNameLength(const TKORDatabaseSettings* settings) { return settings ? settings->maxviewnamelength : -1; }

QString ViewNameLabel() { return QCoreApplication::translate("View", "View name"); }

[[maybe_unused]] const bool registered = RegisterObjectClassOf<TKORView>(KORObjectType::View);

}  // namespace

void RegisterViewClass() { RegisterObjectClassOf<TKORView>(KORObjectType::View); }

TKORView::TKORView(TKOROwner* owner) : TKORCodeObject(owner) { SetObjectType(KORObjectType::View); }

std::unique_ptr<TKORNamedObject> TKORView::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORView>(owner);
}

void TKORView::CheckPropertyValue(const QString& propertyName, const QString& value) {
  if (!IsPropertyName(propertyName, QLatin1StringView("ObjectName"))) return;
  CheckName(value, ViewNameLabel(), GetDictionaryList(this), MaxViewNameLength(GetDatabaseSettings()),
            TKORMessageEvent());
}

bool TKORView::Check(bool, const TKORMessageEvent& onMessage) {
  // Findings are reported through onMessage; the return value stays true whatever the name is
  // like.
  CheckName(GetName(), ViewNameLabel(), GetDictionaryList(this), MaxViewNameLength(GetDatabaseSettings()), onMessage);
  return true;
}
