// The export of a list window's whole list through the shared library's
// exporter: every row of the browse's view (not only the loaded page), with
// the window's fixed column titles and pictures, under a file base named
// after the procedure key in the clerk's current folder.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "frame/module.h"
#include "platform/classlib/browse_class.h"
#include "platform/runtime/queue.h"

namespace koru {

// The export button of the exporting lists, and its text.
inline constexpr std::string_view kExportButton = "?EvoExportar";
inline constexpr std::string_view kExportButtonText = "E&xportar";

// One column of an exporting list's fixed table, in list order.
struct ExportColumn {
  std::string_view title;
  std::string_view picture;
};

// What the export hands to the exporter: the column, row and parameter
// queues (buffers model::QHL6, model::QDAT, model::Q6), the window's title
// and the file base (folder, "\" and the key with ":" turned into "_").
struct ListExportCall {
  Queue& columns;
  Queue& rows;
  Queue& parameters;
  std::string title;
  std::string file_base;
};
using ListExporter = std::function<void(ThreadContext&, ListExportCall&)>;

// Runs the export of `browse`'s list from its window (the caller's
// TakeAccepted, when the accepted control is kExportButton): takes the
// window's values into their fields, loads the whole view when the browse
// was paged, fills the queues and calls ZEB80:WINEXPEXCEL (the written file
// goes to the file launcher), then puts the browse's loading mode and the
// module's current folder back. Reports nothing of its own.
void ExportList(Module& module, BrowseClass& browse, std::span<const ExportColumn> columns,
                std::string_view procedure_key);
// The same with another exporter in place of WINEXPEXCEL.
void ExportList(Module& module, BrowseClass& browse, std::span<const ExportColumn> columns,
                std::string_view procedure_key, const ListExporter& exporter);

}  // namespace koru
