/*
 * Lets stored procedures take part in the model: the class is registered under its object kind,
 * new instances come from CreateNew, and names are checked against the length limit in the
 * database settings, or -1 when there are none.
 */
#include "zProcedure.h"

#include "zDatabaseSettings.h"

#include <QCoreApplication>

namespace {

int MaxProcedureNameLength(const TKORDatabaseSettings* settings) {
  return settings ? settings->maxprocedurenamelength : -1;
}

QString ProcedureNameLabel() { return QCoreApplication::translate("Procedure", "Procedure name"); }

[[maybe_unused]] const bool registered = RegisterObjectClassOf<TKORProcedure>(KORObjectType::Procedure);

}  // namespace

void RegisterProcedureClass() { RegisterObjectClassOf<TKORProcedure>(KORObjectType::Procedure); }

TKORProcedure::TKORProcedure(TKOROwner* owner) : TKORCodeObject(owner) { SetObjectType(KORObjectType::Procedure); }

std::unique_ptr<TKORNamedObject> TKORProcedure::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORProcedure>(owner);
}

// CheckName gets an empty message event here, where Check passes the caller's, so a bad name
// surfaces as EKORError.
void TKORProcedure::CheckPropertyValue(const QString& propertyName, const QString& value) {
  if (!IsPropertyName(propertyName, QLatin1StringView("ObjectName"))) return;
  CheckName(value, ProcedureNameLabel(), nullptr, MaxProcedureNameLength(GetDatabaseSettings()), TKORMessageEvent());
}

bool TKORProcedure::Check(bool, const TKORMessageEvent& onMessage) {
  CheckName(GetName(), ProcedureNameLabel(), nullptr, MaxProcedureNameLength(GetDatabaseSettings()), onMessage);
  return true;
}
