#pragma once

#include <QString>

class TKORDataDictionary;

// What a generated model holds, counted as it was made.
struct TBenchModelCounts {
  int tables = 0;
  int columns = 0;  // own columns and foreign key columns alike
  int relationships = 0;
  int identifying = 0;
  int compositeForeignKeys = 0;  // foreign keys of more than one column
  int selfReferences = 0;
  int uniqueConstraints = 0;
  int checkConstraints = 0;  // table checks and column checks
  int indexes = 0;
  int views = 0;
};

// Fills an empty dictionary, whose target is set already, with a model that
// looks like one a user keeps: `tables` tables of 3 to 25 own columns of mixed
// types (texts, numbers, money, dates, flags, the odd binary), each with a
// primary key (one table in five has a key of two columns), about 1.5 foreign
// keys per table (some composite, some identifying, a few to the table itself
// or to a later table, which closes cycles), unique and check constraints,
// defaults, secondary indexes, and one view per hundred tables. Keys are
// propagated as the user interface does it.
//
// The same seed gives the same model on every run; names, IDs and order
// follow only from the seed and the count. Identifying relationships point
// from an earlier table to a later one only, so keys never grow in a cycle,
// and each table takes at most one, so no key exceeds four columns.
TBenchModelCounts GenerateBenchModel(TKORDataDictionary& dictionary, int tables, quint32 seed = 20240611u);

// The name of the n-th generated table (0-based): a business noun and the number.
QString BenchTableName(int index);
