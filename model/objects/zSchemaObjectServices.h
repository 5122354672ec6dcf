#pragma once

#include "zNamedObject.h"

#include <QString>

class TKORAttributeUsage;
class TKORDomain;
class TKORNamedObjectsList;
class TKORSequence;

// What domains and sequences ask of the data dictionary beyond TKORModelRoot:
// their statements from the template filler bound to the target, and the
// column usage a running model check has counted. The data dictionary
// implements it next to its other service interfaces; an object whose root
// does not (a domain outside any dictionary) gets none and does without.
class TKORSchemaObjectServices {
public:
  virtual ~TKORSchemaObjectServices();

  // A target statement template filled for a domain or a sequence.
  virtual QString FillDomain(TKORDomain& domain, const QString& statementTemplate) const = 0;
  virtual QString FillSequence(TKORSequence& sequence, const QString& statementTemplate) const = 0;
  // The usage counted once for the model check in progress; none outside a
  // check, and then each question counts for itself.
  virtual const TKORAttributeUsage* CurrentAttributeUsage() const = 0;
};

// The services of the dictionary at the root of the object's owner chain; none
// outside a dictionary or when the root offers none.
TKORSchemaObjectServices* GetSchemaObjectServices(const TKORNamedObject* object);

// The list of top-level objects at the root of the object's owner chain (the
// data dictionary): the scope in which domain, sequence and view names are
// unique. None outside a dictionary.
TKORNamedObjectsList* GetDictionaryList(const TKORNamedObject* object);

// The columns of the object's dictionary that use the domain or the sequence
// with the ID: from the usage of the running check when there is one, else
// counted now. 0 outside a dictionary.
int CountAttributesUsingDomain(const TKORNamedObject& object, int domainID);
int CountAttributesUsingSequence(const TKORNamedObject& object, int sequenceID);
