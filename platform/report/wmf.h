// Windows metafiles of report pages: a placeable metafile at 1000 units an
// inch, with font, pen, text, line and bitmap records. ReadWmf reads back
// the records WriteWmf writes, so stamped page files can be drawn again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/report/page.h"

namespace koru::report {

// The placeholder of the page stamp, and how its texts are written.
inline constexpr std::string_view kPagePlaceholder = "Pagina xxxxx de xxxxx";

// The metafile bytes of `page`. Texts are written in Latin-1 (the ANSI
// character set); characters it cannot hold become '?'.
std::string WriteWmf(const Page& page);

// Writes the metafile of `page` to `path`; empty on success, else why not.
std::string WriteWmfFile(const Page& page, const std::filesystem::path& path);

// The page drawn by a metafile that WriteWmf wrote; nullopt when the bytes
// are no such metafile. Records it does not know are skipped.
std::optional<Page> ReadWmf(std::string_view bytes);
std::optional<Page> ReadWmfFile(const std::filesystem::path& path);

// Writes `text` over each text record of the metafile `bytes` whose text is
// `placeholder`, padded with blanks to the placeholder's width so that no
// record changes size. Answers how many records changed; `text` longer than
// the placeholder changes nothing.
int StampText(std::string& bytes, std::string_view placeholder, std::string_view text);

}  // namespace koru::report
