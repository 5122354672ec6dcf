#pragma once

#include "zNamedObject.h"

class TKORModelRoot;

// Carries key changes through the relationships of a dictionary: the key
// synchronisation of every relationship runs until none reports a change, so a
// column added to or taken from a parent's key reaches its children, and
// through identifying relationships their children in turn. Then every
// entity's changed key columns are emptied and the entities whose columns
// changed are told (Changed), in the order they were touched. SyncMark is
// cleared first.
//
// Changes are applied one relationship at a time, always by the first one in
// list order that has one; after a change only the relationships at the
// entities it touched are asked again, so the work follows the change rather
// than the size of the model.
//
// It always ends. A relationship that would carry a key column back into an
// entity it came from (a cycle of identifying relationships that came in by an
// import or an older file) carries nothing and is reported once as an Error
// through onMessage (about the relationship); without a callback the report
// is dropped. Should the relationships still keep changing each other far
// beyond anything a model needs, it stops with EKORError.
void PropagateRelationshipKeys(TKORModelRoot& dictionary, const TKORMessageEvent& onMessage);
