#include "zDataDictionary.h"

#include "zAttribute.h"
#include "zAttributeUsage.h"
#include "zDatabaseSettings.h"
#include "zNameCheckScope.h"
#include "zNameTemplate.h"
#include "zObjectCast.h"
#include "zPackages.h"

#include <QCoreApplication>

#include <optional>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ModelCheck", text); }

}  // namespace

void TKORDataDictionary::ModelCheck() {
  // Applying a domain neither adds nor removes columns.
  VisitAllAttributes([](TKORAttribute* attribute) { attribute->ApplyDomain(); });

  ConvertDataTypes();

  const TKORMessageEvent relay = [this](TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object,
                                        const QString& text) { DoMessage(sender, kind, object, text); };
  {
    // The packages report to whoever listens to the project; for the check
    // their messages belong in the check's list.
    const TKORMessageEvent previous = m_packages->OnMessage();
    m_packages->SetOnMessage(relay);
    try {
      m_packages->SyncAttributes();
    } catch (...) {
      m_packages->SetOnMessage(previous);
      throw;
    }
    m_packages->SetOnMessage(previous);
  }

  // Domain and sequence checks ask how many columns use them: counted once
  // for the run, in a pass over every column. Only they ask, so a model
  // without either is spared the pass (a question asked all the same would be
  // answered by counting then).
  bool usageAsked = false;
  for (const TKORNamedObject* object : *this) {
    const TKORObjectType type = ObjectTypeOf(object);
    if (type == KORObjectType::Domain || type == KORObjectType::Sequence) {
      usageAsked = true;
      break;
    }
  }
  const std::optional<TKORAttributeUsage> usage =
      usageAsked ? std::optional<TKORAttributeUsage>(std::in_place, *this) : std::nullopt;
  m_attributeUsage = usage ? &*usage : nullptr;
  struct TUsageReset {
    const TKORAttributeUsage*& usage;
    ~TUsageReset() { usage = nullptr; }
  } usageReset{m_attributeUsage};

  // The checks ask for the names of constraints, indexes and relationships
  // again and again; each is built from its template once while nothing it is
  // built from changes.
  const TKORNameMemo names;
  // Every top-level object and every column has its name checked against its
  // list once, without building name indexes the model would keep.
  const TKORNameCheckScope nameChecks;

  // Without a target there is nothing to hold the model against: nothing is removed.
  const TKORDatabaseSettings* target = GetDatabaseSettings();
  // A kind the target cannot hold goes, with an Error that says so.
  const auto checkOrRemove = [&](TKORNamedObject* object, bool supported, const char* message) {
    if (!target || supported) {
      object->Check(false, relay);
      return;
    }
    DoMessage(nullptr, MessageKind::Error, nullptr, Tr(message));
    DeleteObject(object);
  };
  // From the last to the first, so that deleting keeps the walk valid; a
  // deletion may take more than one object with it.
  for (int i = Count() - 1; i >= 0; i = std::min(i, Count()) - 1) {
    TKORNamedObject* object = GetItem(i);
    if (m_onCheckProgress) m_onCheckProgress(object);
    switch (ObjectTypeOf(object)) {
      case KORObjectType::Entity:
      case KORObjectType::Relationship:
      case KORObjectType::Domain:
        object->Check(false, relay);
        break;
      case KORObjectType::Sequence:
        checkOrRemove(object, target && target->enablesequences,
                      QT_TRANSLATE_NOOP("ModelCheck", "Target DBMS does not support sequences/generators. "
                                                      "Sequence/generator will be removed."));
        break;
      case KORObjectType::Procedure:
        checkOrRemove(object, target && target->enableprocedures,
                      QT_TRANSLATE_NOOP("ModelCheck",
                                        "Target DBMS does not support procedures. Procedure will be removed."));
        break;
      case KORObjectType::View:
        checkOrRemove(object, target && target->enableviews,
                      QT_TRANSLATE_NOOP("ModelCheck", "Target DBMS does not support views. View will be removed."));
        break;
      default:
        break;
    }
  }
  if (m_onCheckProgress) m_onCheckProgress(nullptr);
}
