/*
 * Opens the primary table before its related ones and closes them in reverse.
 */
#include "platform/data/relation_manager.h"

namespace koru {

int RelationManager::Open() {
  int level = primary_.Open();
  if (level != kLevelBenign) return level;
  for (size_t i = 0; i < related_.size(); ++i) {
    level = related_[i]->Open();
    // If related_[2] fails, 1 and 0 are closed; 2 is skipped because it never opened.
    if (level != kLevelBenign) {
      while (i-- > 0) related_[i]->Close();
      primary_.Close();
      return level;
    }
  }
  return kLevelBenign;
}

int RelationManager::Close() {
  for (auto it = related_.rbegin(); it != related_.rend(); ++it) (*it)->Close();
  return primary_.Close();
}

}  // namespace koru
