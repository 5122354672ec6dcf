#pragma once

#include "testsupport.h"
#include "zTargetDatabases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

// Private definitions folders for a test: a "program" folder holding the
// fixture target "testsql" (its .def, .typ and reserved-words file) and an
// empty "user" folder, where saves go. While the object lives, the program
// looks targets up in these two folders only (user's first).
namespace TestSupport {

class TFixtureTarget {
public:
  static constexpr char kId[] = "testsql";
  static constexpr char kName[] = "Test SQL 1";

  TFixtureTarget() {
    if (!m_dir.isValid() || !QDir().mkpath(UserFolder()) || !QDir().mkpath(ProgramFolder()))
      throw std::runtime_error("cannot make the fixture definitions folders");
    const QDir source(QStringLiteral(QUINTOR_FIXTURE_TARGETS));
    for (const QString& name : source.entryList(QDir::Files))
      if (!QFile::copy(source.filePath(name), ProgramFolder() + name))
        throw std::runtime_error("cannot copy the fixture target");
    SetDefinitionsFolders({UserFolder(), ProgramFolder()});
  }
  ~TFixtureTarget() { SetDefinitionsFolders({}); }
  TFixtureTarget(const TFixtureTarget&) = delete;
  TFixtureTarget& operator=(const TFixtureTarget&) = delete;

  // The user's definitions folder (written by saves), ending with "/".
  QString UserFolder() const { return m_dir.filePath(QStringLiteral("user/definitions/")); }
  // The program's definitions folder (the shipped targets), ending with "/".
  QString ProgramFolder() const { return m_dir.filePath(QStringLiteral("program/definitions/")); }
  // Adds or replaces a file of the program's folder.
  void WriteProgramFile(const QString& name, const QByteArray& bytes) const { WriteBytes(ProgramFolder() + name, bytes); }

private:
  QTemporaryDir m_dir;
};

}  // namespace TestSupport
