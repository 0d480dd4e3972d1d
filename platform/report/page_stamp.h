// The page stamp: "Pagina n de m" written into a page file's placeholder
// "Pagina xxxxx de xxxxx" once the page count is known, in place.
#pragma once

#include <filesystem>
#include <string>

namespace koru::report {

// The stamp's text for page `number` of `count`.
std::string PageStampText(long number, long count);

// Stamps the page file at `path`; empty on success, else why not (the file
// cannot be read or written, is no page file, or the numbers do not fit).
// A page without the placeholder is left as it is.
std::string StampPageFile(const std::filesystem::path& path, long count, long number);

}  // namespace koru::report
