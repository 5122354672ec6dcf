/*
 * Calling the model check returns at once and changes nothing.
 */
#include "zDataDictionary.h"

void TKORDataDictionary::ModelCheck() {}
