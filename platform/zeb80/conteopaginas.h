// CONTEOPAGINAS: "Pagina n de m" into a report page's placeholder
// "Pagina xxxxx de xxxxx", once the run knows its page count.
#pragma once

#include <filesystem>
#include <string>

namespace koru {

// Stamps page `number` of `count` into the page file; empty on success, else
// the reason to show (the file is left as it was).
std::string CONTEOPAGINAS(const std::filesystem::path& page_file, long count, long number);

}  // namespace koru
