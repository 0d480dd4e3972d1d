// Drawing of page files with cairo and pango: the PDF of a run and the PNG
// image of one page for the preview. Both read the page files as they
// stand, so they show the stamped page numbers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/report/page.h"

namespace koru::report {

// Writes one PDF page per page file, in order; empty on success, else why
// not (and no PDF is left).
std::string RenderPdf(const std::vector<std::filesystem::path>& pages, const std::filesystem::path& pdf);

// Writes the PNG image of one page file at `dpi` dots an inch (96 is the
// preview's 100 %); empty on success, else why not.
std::string RenderPng(const std::filesystem::path& page, const std::filesystem::path& png, double dpi = 96);

// A picture file (PNG) as an image; empty when it cannot be read.
Image LoadPng(const std::filesystem::path& path);

// `image` reduced (nearest pixel) to fit `width` by `height` pixels, or as
// it is when it fits: a picture printed on every page is kept small.
Image Shrink(const Image& image, int width, int height);

}  // namespace koru::report
