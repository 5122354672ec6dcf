/*
 * Builds the dictionary for a generation run as a separate object, so that its preparation works
 * on the copy and not on this const dictionary.
 */
#include "zDataDictionary.h"

int TKORDataDictionary::CountUnnamedConstraints() const { return 0; }
void TKORDataDictionary::ApplyDefaultConstraintTemplates() {}
void TKORDataDictionary::AdjustGenerationOptions() {}
std::unique_ptr<TKORDataDictionary> TKORDataDictionary::PrepareForGeneration(bool modifyMode,
                                                                             const TIntegersList* selectedIDs) const {
  auto copy = std::make_unique<TKORDataDictionary>();
  copy->CopyFrom(*this);
  // Must follow CopyFrom, since it is to prepare the copied content. The caller becomes the only
  // owner of the copy.
  copy->PrepareCopyForGeneration(modifyMode, selectedIDs);
  return copy;
}
void TKORDataDictionary::PrepareCopyForGeneration(bool, const TIntegersList*) {}
QString TKORDataDictionary::GetGenerationFolder() const { return {}; }
QString TKORDataDictionary::GetModifyFolder() const { return {}; }
QString TKORDataDictionary::GetOutputFolder(const QString&) const { return {}; }
void TKORDataDictionary::ClearGeneratedMarks() {}
void UpdateKeyIndexes(TKORDataDictionary&) {}
