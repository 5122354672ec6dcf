#pragma once

// The server's parameters typed into a connection parameters panel, as the
// user of the generate and import dialogs does.

#include "scratchdatabase.h"
#include "zDBParamsPanel.h"
#include "zLabeledControls.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

inline void TypeServerParameters(TKORDBParamsPanel& panel, const TestSupport::TServerAccess& access,
                                 const QString& password, const QString& port) {
  const auto type = [&panel](const char* key, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(panel.Editor(QLatin1StringView(key)));
    ASSERT_TRUE(edit) << key;
    edit->clear();
    QTest::keyClicks(edit, text);
  };
  type("HOST", access.host);
  type("DATABASENAME", access.database);
  type("USERNAME", access.user);
  type("PASSWORD", password);
  qobject_cast<TKORLabeledIntegerEdit*>(panel.Editor(QStringLiteral("PORT")))->setValue(port.toInt());
}
