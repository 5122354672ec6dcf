// Makes the live database of that many tables on a test server, unless the
// server holds it complete already, and prints its name (MariaDB) or its path
// on the server (Firebird), for the live import runs of bench/compare.sh:
//
//   quintor_livedb mariadb|firebird TABLES
//
// The server comes from the environment that scripts/test-servers.sh prints.

#include "LiveDatabase.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  bool ok = false;
  const int tables = arguments.size() == 3 ? arguments[2].toInt(&ok) : 0;
  const QString server = arguments.size() == 3 ? arguments[1] : QString();
  if (!ok || tables < 1 || (server != u"mariadb" && server != u"firebird")) {
    std::fputs("usage: quintor_livedb mariadb|firebird TABLES\n", stderr);
    return 2;
  }
  const TestSupport::TServerKind kind =
      server == u"mariadb" ? TestSupport::TServerKind::MariaDB : TestSupport::TServerKind::Firebird;
  const std::optional<TestSupport::TServerAccess> access = TestSupport::ServerAccess(kind);
  if (!access) {
    std::fprintf(stderr, "%s\n", TestSupport::SkipHint(kind).c_str());
    return 1;
  }
  QString errors;
  const std::optional<TestSupport::TServerAccess> live = BenchLive::LiveDatabase(kind, *access, tables, &errors);
  if (!live) {
    std::fprintf(stderr, "the database could not be made: %s\n", qPrintable(errors));
    return 1;
  }
  std::printf("%s\n", qPrintable(live->database));
  return 0;
}
