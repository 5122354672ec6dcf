#pragma once

// What the live tests of the engineering dialogs share: a clean start, and a
// shipped server target as it ships, or one that knows no script files.

#include "fixturetarget.h"
#include "scratchdatabase.h"
#include "testsupport.h"
#include "zOptions.h"
#include "zSessionPasswords.h"

#include <QDir>

#include <optional>

namespace LiveTarget {

// Options and session passwords as on a first start; the server's access, or
// none when the server is not there (the test then skips).
inline std::optional<TestSupport::TServerAccess> StartLiveTest(TestSupport::TServerKind kind) {
  Options().Reset();
  ForgetSessionPasswords();
  return TestSupport::ServerAccess(kind);
}

// The shipped target `shipped` written as `id` among the program's
// definitions, with `definition` in place of its definition file when given.
inline void WriteShippedTarget(const TestSupport::TFixtureTarget& target, const QString& shipped, const QString& id,
                               const QByteArray& definition = QByteArray()) {
  const QString source = QStringLiteral(QUINTOR_SOURCE_DIR "/definitions/");
  target.WriteProgramFile(id + QStringLiteral(".def"), definition.isEmpty()
                                                           ? TestSupport::ReadBytes(source + shipped + QStringLiteral(".def"))
                                                           : definition);
  target.WriteProgramFile(id + QStringLiteral(".typ"), TestSupport::ReadBytes(source + shipped + QStringLiteral(".typ")));
  for (const QString& name : QDir(source).entryList({QStringLiteral("*_reserved.txt")}))
    target.WriteProgramFile(name, TestSupport::ReadBytes(source + name));
}

// The shipped target `shipped` written as `id` among the program's
// definitions, its generate parameters the server's only.
inline void WriteLiveTarget(const TestSupport::TFixtureTarget& target, const QString& shipped, const QString& id) {
  QByteArray definition =
      TestSupport::ReadBytes(QStringLiteral(QUINTOR_SOURCE_DIR "/definitions/") + shipped + QStringLiteral(".def"));
  const qsizetype at = definition.indexOf("\nfedbparams=");
  const qsizetype end = definition.indexOf('\n', at + 1);
  definition.replace(at, end - at, "\nfedbparams=HOST=localhost;PORT=;DATABASENAME=;USERNAME=;PASSWORD=");
  WriteShippedTarget(target, shipped, id, definition);
}

}  // namespace LiveTarget
