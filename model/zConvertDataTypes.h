#pragma once

class TKORDataDictionary;

// Maps the data type of every domain (by ascending ID) and then of every
// attribute to a type of the dictionary's current target (FindMatchingType of
// its data-type list): an autonumber attribute takes the target's autonumber
// type first when it has one. Each type that had to be matched with a message
// is reported as a Warning about its domain or attribute through the
// dictionary's DoMessage. Types of a target without data types stay as they
// are.
//
// This is the conversion without a source type list, as reverse engineering
// runs it; the conversion from another target's types belongs with the model
// check.
void ConvertDataTypes(TKORDataDictionary& dictionary);
