#pragma once

#include "zNamedObject.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

// One expansion of a name template for one model object. Which placeholders
// are filled depends on the object's class:
//
// - entity: %tablename%, %table%, %tableabbreviation%, %tableabb%;
// - relationship: %relname% (else %relationshipname%), %parenttablename%
//   (else %parent%), %parenttableabbreviation% (else %parentabb%), the same
//   for the child, and %counter%, the relationship's position among the
//   relationships into the same child;
// - trigger: its table's names and abbreviation, %triggername%, %trigger%;
// - view: %viewname%, %view%; sequence: %seqname%;
// - attribute: %columnname%, %column%, its table's names and abbreviation,
//   %counter% (its position among the table's columns);
// - index: its table's names and abbreviation, %counter% (its position among
//   the table's indexes);
// - constraint: a foreign key takes its relationship's placeholders; a column
//   constraint on one column the attribute's; a table's constraint its table's,
//   with %counter% (its position among the table constraints, 0 for the
//   primary key) and, for a unique constraint on one column, %column% and
//   %columnname%.
//
// Of a long and a short form, only the long one is filled when the template
// holds both; the short one then stays as it is. Placeholders are matched
// ignoring case, every occurrence; names are used without the target's
// brackets. The template is read once: a name that holds a placeholder comes
// out as it is, never expanded again. A placeholder with no value (a
// relationship without a child entity, a unique constraint whose column is
// gone) stays in the text. No case conversion and no length limit apply here.
class TKORNameTemplate {
public:
  TKORNameTemplate(const TKORNamedObject* target, const QString& nameTemplate);

  // The object whose template is expanded; not owned.
  const TKORNamedObject* Target() const { return m_target; }
  const QString& Template() const { return m_template; }

  // Placeholders filled after the object's own ones, in the same pass (the
  // parent key column of a new foreign key column's name).
  void AddValue(const QString& placeholder, const QString& value);

  QString Expand() const;

private:
  const TKORNamedObject* m_target;
  QString m_template;
  QList<QPair<QString, QString>> m_extraValues;
};

// Whether the text may hold a placeholder at all: one without is expanded as
// it stands.
bool HoldsPlaceholder(const QString& nameTemplate);

// The template expanded for the object. A relationship whose own template
// mentions its own name (%relname%) keeps that placeholder in the text rather
// than asking for the name it is building.
QString ExpandNameTemplate(const TKORNamedObject& object, const QString& nameTemplate);

// The name of a new foreign key column of the relationship: the relationship's
// placeholders, and %columnname% and %column% for the parent key column's
// name, in one pass.
QString ExpandForeignKeyNameTemplate(const TKORNamedObject& relationship, const QString& nameTemplate,
                                     const TKORNamedObject& parentKeyAttribute);

// What a name built from a template depends on besides the names, positions,
// IDs and connections whose changes call NameSourcesChanged: for a constraint
// its type and level, and its column when it has exactly one (its columns are
// a plain list that anyone may edit).
struct TKORNameInputs {
  int type = 0;
  int level = 0;
  bool oneColumn = false;
  QString column;
  bool operator==(const TKORNameInputs&) const = default;
};

// The object's own name template expanded: the name of a constraint, index or
// relationship built from its template. Through the TKORNameMemo of the thread
// when there is one, which answers again only for the same inputs.
QString ExpandOwnNameTemplate(const TKORNamedObject& object, const TKORNameInputs& inputs = {});

// While one lives on a thread, ExpandOwnNameTemplate remembers each name it
// builds and gives it again until NameSourcesChanged is called: a run over the
// whole model (the model check) asks for the same names many times, and each
// one is built from the names and positions of other objects. Only a name
// asked for outside another expansion is remembered, since one built while
// another object is being named may leave that object's placeholder as it is.
// It holds a few thousand names at most, mostly the latest: the names of a
// table are asked for again while the table is checked. Scopes nest; the
// innermost one answers. The target's settings must not change in place while
// one lives (names are built without its brackets).
class TKORNameMemo {
public:
  TKORNameMemo();
  ~TKORNameMemo();
  TKORNameMemo(const TKORNameMemo&) = delete;
  TKORNameMemo& operator=(const TKORNameMemo&) = delete;

private:
  friend QString ExpandOwnNameTemplate(const TKORNamedObject& object, const TKORNameInputs& inputs);
  struct TEntry {
    const TKORNamedObject* object = nullptr;
    quint64 version = 0;
    TKORNameInputs inputs;
    QString name;
  };
  // The entry an object's name goes to; a later name there takes its place.
  TEntry& EntryFor(const TKORNamedObject* object);

  TKORNameMemo* m_outer;
  std::vector<TEntry> m_entries;
};
