#pragma once

#include "zNamedObject.h"

#include <QHash>
#include <QStringList>

// A model object whose properties are a table, with a state per property and
// a log of every write, for the controls bound to named properties.
class TPropertyObject : public TKORNamedObject {
public:
  TPropertyObject(QStringList* log, QHash<QString, QString> values)
      : TKORNamedObject(nullptr), m_values(std::move(values)), m_log(log) {}
  QString GetPropertyValue(const QString& name) const override { return m_values.value(name); }
  void SetPropertyValue(const QString& name, const QString& value) override {
    *m_log << QStringLiteral("Set %1 %2").arg(name, value);
    m_values[name] = value;
  }
  PropertyState GetPropertyState(const QString& name) const override {
    return m_states.value(name, PropertyState::Editable);
  }

  QHash<QString, QString> m_values;
  QHash<QString, PropertyState> m_states;

private:
  QStringList* m_log;
};
