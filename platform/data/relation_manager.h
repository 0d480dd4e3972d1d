// Opens and closes a table together with its related tables, as a window
// does in Init and Kill.
#pragma once

#include <vector>

#include "platform/data/file_manager.h"

namespace koru {

class RelationManager {
 public:
  RelationManager(FileManager& primary, std::vector<FileManager*> related)
      : primary_(primary), related_(std::move(related)) {}

  FileManager& primary() { return primary_; }
  // Opens the primary table, then the related ones; on a failure the tables
  // already opened are closed again and the failing level is returned.
  int Open();
  int Close();

 private:
  FileManager& primary_;
  std::vector<FileManager*> related_;
};

}  // namespace koru
