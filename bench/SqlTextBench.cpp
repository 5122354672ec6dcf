#include "zSqlText.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// A dump of many small tables with comments, as an import reads it.
QString Script(int tables) {
  QString text;
  text.reserve(tables * 160);
  for (int i = 0; i < tables; ++i)
    text += QStringLiteral(
                "/* table %1 */\r\nCREATE TABLE T%1 (\r\n  ID INTEGER NOT NULL, -- key\r\n"
                "  NAME VARCHAR(40) DEFAULT 'x',\r\n  PRIMARY KEY (ID)\r\n);\r\n")
                .arg(i);
  return text;
}

// Linear in the length of the script: the time per byte stays the same from
// a hundred tables to a hundred thousand.
void BM_TokenizeSQL(benchmark::State& state) {
  const QString text = Script(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QStringList tokens;
    TokenizeSQL(text, tokens);
    benchmark::DoNotOptimize(tokens.size());
  }
  state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_TokenizeSQL)->Arg(100)->Arg(10000)->Arg(100000);

void BM_RemoveComments(benchmark::State& state) {
  const QString text = Script(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(RemoveComments(text).size());
  state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_RemoveComments)->Arg(100)->Arg(10000)->Arg(100000);

void BM_ExtractAndResolveLiterals(benchmark::State& state) {
  const QString text = Script(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QStringList literals;
    const QString extracted = ExtractLiterals(text, u'\'', literals);
    benchmark::DoNotOptimize(ResolveLiteralPlaceholders(extracted, literals).size());
  }
  state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_ExtractAndResolveLiterals)->Arg(100)->Arg(10000)->Arg(100000);

}  // namespace
