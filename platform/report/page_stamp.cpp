/*
 * Loads a page file whole, replaces the placeholder in memory and writes the bytes back over the
 * same file. The numbers and the file's format are checked before anything is written, so a
 * refused page stays as it was.
 */
#include "platform/report/page_stamp.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "platform/report/wmf.h"

namespace koru::report {
namespace {

// The placeholder holds five digits for each number.
constexpr long kMaxStampedPage = 99999;

}  // namespace

std::string PageStampText(long number, long count) { return fmt::format("Pagina {} de {}", number, count); }

std::string StampPageFile(const std::filesystem::path& path, long count, long number) {
  std::string text = PageStampText(number, count);
  // With a count of 12, page 3 passes while 0 and 13 are refused; a count of 100000 is refused for
  // every page.
  if (number < 1 || count < number || count > kMaxStampedPage)
    return fmt::format("La página {} de {} no cabe en el número de página", number, count);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "No se puede leer el archivo " + path.filename().string();
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Parsed only as a check; the stamping works on the raw bytes.
  if (!ReadWmf(bytes)) return "No es una página de informe: " + path.filename().string();
  if (StampText(bytes, kPagePlaceholder, text) == 0) return {};
  // Opening for both reading and writing keeps the existing content instead of truncating it.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) return "No se puede escribir el archivo " + path.filename().string();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return "No se puede escribir el archivo " + path.filename().string();
  return {};
}

}  // namespace koru::report
