#pragma once

class TKORDataDictionary;

// The conversion reverse engineering runs once a model has been read: every
// type mapped to the dictionary's own target, without a source type list
// (TKORDataDictionary::ConvertDataTypes).
void ConvertDataTypes(TKORDataDictionary& dictionary);
