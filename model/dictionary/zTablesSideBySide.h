#pragma once

#include <QList>

#include <functional>

class TKORDataDictionary;
class TKOREntity;

// Runs work(i) for each table entities[i] of the dictionary: on the calling
// thread and the free kept threads together (RunInChunks, a few dozen tables
// a chunk), or in turn on the calling thread for a few tables, or while
// something watches the dictionary (a callback for added, changed, renamed or
// deleted objects is set), since those callbacks expect the thread they were
// set on.
//
// Before the threads start, the dictionary's look-ups by ID, by attached
// object and by place, the ends of its relationships and each table's look-up
// of its columns by ID are built, so that the work only reads what the
// dictionary shares. The work for one table may change that table, its own
// objects and the foreign keys of the relationships into it, nothing else;
// it must not add, delete or rename top-level objects. Afterwards the calling
// thread is told that names changed (NameSourcesChanged).
//
// An exception stops the tables not yet begun; the one of the earliest table
// that threw is thrown once the others under way are done.
void ForEachTableSideBySide(const TKORDataDictionary& dictionary, const QList<TKOREntity*>& entities,
                            const std::function<void(qsizetype index)>& work);
