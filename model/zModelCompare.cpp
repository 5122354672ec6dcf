#include "zDataDictionary.h"

void TKORDataDictionary::ClearCompareMarks() {}
void TKORDataDictionary::MarkDifferences(TKORDataDictionary&) {}
