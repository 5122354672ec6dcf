#include "zXml.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// An entity block with many attributes, as the model writes it.
QString EntityText(int attributes) {
  QString text;
  text.reserve(attributes * 120);
  text += XmlElement("NAME", "Orders");
  for (int i = 0; i < attributes; ++i)
    text += XmlBlock("ATTR", XmlElement("NAME", QString("Column_%1").arg(i)) + XmlElement("ID", QString::number(i)) +
                                 XmlElement("DESC", "a & b < c"));
  return text;
}

// Every ATTR element read in turn by passing the position on: linear in the
// text, however many attributes the entity has.
void BM_ReadAllAttrElements(benchmark::State& state) {
  const QString text = EntityText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    qsizetype position = 0;
    int count = 0;
    while (!XmlReadElement("ATTR", position, text, "\x01").startsWith(QChar(1))) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_ReadAllAttrElements)->Arg(100)->Arg(5000)->Arg(50000);

// An object's own field, read past all of its nested blocks.
void BM_ReadOwnValueAfterNestedBlocks(benchmark::State& state) {
  const QString text = EntityText(static_cast<int>(state.range(0))) + XmlElement("TODO", "last");
  for (auto _ : state) benchmark::DoNotOptimize(XmlReadOwnValue("TODO", text));
  state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_ReadOwnValueAfterNestedBlocks)->Arg(5000);

}  // namespace

