// Feeds arbitrary bytes to the tokenizer and the SQL script importer: no input
// may crash, hang or leak. The first byte picks the terminator the target
// declares, so that the GO and SET TERM paths are reached as well.

#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zSQLParser.h"
#include "zSqlText.h"
#include "zTargetDatabases.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

TKORDataDictionary& Dictionary() {
  static TKORDataDictionary* dictionary = [] {
    SetDefinitionsFolders({QStringLiteral(QUINTOR_FIXTURE_TARGETS) + u'/'});
    auto* made = new TKORDataDictionary;
    made->SetTargetDBMS(QStringLiteral("testsql"));
    return made;
  }();
  return *dictionary;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const terminators[] = {";", "\r\nGO", "^", ";;"};
  TKORDataDictionary& dictionary = Dictionary();
  dictionary.Clear();
  dictionary.DatabaseSettings().TERMINATOR = QString::fromLatin1(terminators[data[0] % 4]);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

  QStringList tokens;
  TokenizeSQL(text, tokens);

  TKORSQLParser parser;
  parser.SetDictionary(&dictionary);
  parser.Script() = text.split(u'\n');
  parser.Prepare();
  parser.Parse();
  return 0;
}
