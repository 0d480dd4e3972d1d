#include "capture/nom2204v.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/nom2204v_preview.h"
#include "frame/abrir_archivo.h"
#include "frame/secured_window.h"
#include "frame/sql_stop.h"
#include "frame/thread_table.h"
#include "model/cpt.h"
#include "model/dts.h"
#include "model/dtx.h"
#include "model/emp.h"
#include "model/env.h"
#include "model/glo_qcl.h"
#include "model/nvn.h"
#include "model/ofi.h"
#include "platform/classlib/progress_window.h"
#include "platform/data/column_codec.h"
#include "platform/dufe/o_crearqcl.h"
#include "platform/dufe/verdtr.h"
#include "platform/report/print.h"
#include "platform/report/render.h"
#include "platform/report/report_engine.h"
#include "platform/report/wmf.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/safe_path.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/conteopaginas.h"
#include "platform/zeb80/o_enviarmail.h"
#include "platform/zeb80/o_getdev.h"
#include "platform/zeb80/services.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using report::Align;
using report::ControlKind;

constexpr std::string_view kStatementStart = " SELECT * FROM NVN  WHERE ";
// The novelty read that the run sends: the clerk's condition and order over
// NVN, with the employee's name and the group's description joined to every
// row, so that neither is read by key row by row (on PostgreSQL a round trip
// each). The joined tables show only columns named apart from the
// novelty's, so the clerk's condition and order still name NVN's columns.
constexpr std::string_view kJoinedReadStart =
    " SELECT NVN.*, KORU_EMP.KORU_EMPLEADO, KORU_EMP.KORU_APELLIDO, KORU_EMP.KORU_NOMBRE{} FROM NVN"
    " LEFT JOIN (SELECT EMPLEADO AS KORU_EMPLEADO, APELLIDO AS KORU_APELLIDO, NOMBRE AS KORU_NOMBRE FROM EMP)"
    " KORU_EMP ON KORU_EMP.KORU_EMPLEADO = NVN.EMPLEADO{} WHERE ";
constexpr std::string_view kJoinedGroupColumns = ", KORU_GRUPO.KORU_CODIGO, KORU_GRUPO.KORU_DESCRIPCION";
constexpr std::string_view kJoinedGroup =
    " LEFT JOIN (SELECT {1} AS KORU_CODIGO, DESCRIPCION AS KORU_DESCRIPCION FROM {0}) KORU_GRUPO"
    " ON KORU_GRUPO.KORU_CODIGO = NVN.{1}";
// The joined columns after the novelty's: the employee's code, surname and
// name, then the group's code and description.
constexpr int kJoinedEmployeeColumns = 3, kJoinedGroupColumnCount = 2;
// The report types whose group is described by a table keyed by the
// novelty's column of the same name.
struct DescribedGroup {
  std::string_view type, table, column;
};
constexpr DescribedGroup kDescribedGroups[] = {
    {"Concepto", "CPT", "CONCEPTO"}, {"Envio", "ENV", "ENVIO"}, {"Oficio", "OFI", "OFICIO"}};
constexpr long kRowsPerYield = 100;
constexpr size_t kGroupValueWidth = 16;
constexpr size_t kDescriptionWidth = 50;
constexpr size_t kNameWidth = 35;
// The logo control, in thousandths of an inch, and the most pixels its
// picture keeps (100 an inch): every page file holds the picture.
constexpr int kLogoX = 83, kLogoY = 167, kLogoWidth = 656, kLogoHeight = 865;
constexpr int kLogoPixelsWide = 66, kLogoPixelsHigh = 87;
// The PDF of a run that goes to a printer or a file, in the run's folder.
constexpr std::string_view kPrintStreamName = "print.pdf";

// The report types whose group is a dimension of the novelty.
constexpr std::string_view kDimensionTypes[] = {
    "Area",          "Depto",    "CCosto",      "Nivel",    "Ubicacion", "Grupo",  "Subgrupo",
    "ClaseEmpleado", "Division", "Subdivision", "Proyecto", "Sucursal",  "Seccion"};

bool SameText(std::string_view a, std::string_view b) { return Upper(Clip(a)) == Upper(Clip(b)); }

}  // namespace

report::Image ReportBuiltInLogo() {
  constexpr int kWide = 33, kHigh = 44;
  report::Image logo{kWide, kHigh, std::vector<uint8_t>(static_cast<size_t>(kWide) * kHigh * 3, 0xFF)};
  for (int y = 0; y < kHigh; ++y)
    for (int x = 0; x < kWide; ++x) {
      bool frame = x < 2 || y < 2 || x >= kWide - 2 || y >= kHigh - 2;
      bool mark = x >= 8 && x < 12 && y >= 8 && y < kHigh - 8;
      bool stroke = y >= 8 && y < kHigh - 8 && std::abs((x - 12) - std::abs(y - kHigh / 2) * 12 / 14) < 2;
      if (frame || mark || stroke) {
        uint8_t* px = logo.rgb.data() + (static_cast<size_t>(y) * kWide + x) * 3;
        px[0] = 0x1F, px[1] = 0x3A, px[2] = 0x68;
      }
    }
  return logo;
}

namespace {

bool IsDimensionType(std::string_view type) {
  for (std::string_view t : kDimensionTypes)
    if (t == type) return true;
  return false;
}

class NoveltyReport {
 public:
  NoveltyReport(Module& module, ThreadContext& thread)
      : module_(module),
        thread_(thread),
        conn_(*thread.connection()),
        nvn_(module, thread, conn_),
        emp_(module, thread, conn_),
        cpt_(module, thread, conn_),
        env_(module, thread, conn_),
        ofi_(module, thread, conn_),
        dts_(module, thread, conn_),
        dtx_(module, thread, conn_) {}

  uint8_t Run() {
    model::ZEB& zeb = module_.ZEB;
    model::GLO& glo = module_.GLO;
    zeb.PROCESO = kNom2204vKey;
    glo.FECHA = Today();
    glo.HORA = Clock();
    O_GETDEV(thread_, zeb);
    if (thread_.GlobalRequest == kDeviceCancelledRequest || Blank(zeb.PROCESO.value()))
      return response::kCancelled;
    thread_.GlobalRequest = 0;
    thread_.GlobalResponse = 0;
    zeb.PROCESO = kNom2204vKey;
    if (!MayOpen(module_, thread_, kNom2204vKey)) return response::kCancelled;
    destination_ = Clip(zeb.DESTINO.value());
    if (WritesFiles() && !ResolveBase()) return response::kCancelled;
    if (!SetUpPrinter()) return response::kCancelled;
    LoadLogo();
    if (!OpenTables()) return response::kCancelled;
    uint8_t result = Generate();
    CloseTables();
    return result;
  }

 private:
  bool Is(std::string_view destination) const { return SameText(destination_, destination); }
  // "Disco" counts only as the dialog spells it.
  bool ToDisk() const { return destination_ == kDestinationDisk; }
  bool WritesFiles() const {
    return Is(kDestinationFile) || Is(kDestinationPages) || Is(kDestinationMail) || ToDisk();
  }

  // BASE, the clerk's output file without its extension, inside the
  // clerk's folder.
  bool ResolveBase() {
    base_name_ = Clip(module_.ZEB.TMPFILE.value());
    return Output("").has_value();
  }
  // The output file BASE + `suffix`, itself inside the clerk's folder (a
  // link in the folder is not followed out of it); nullopt after telling.
  std::optional<fs::path> Output(std::string_view suffix) {
    std::string name = base_name_ + std::string(suffix);
    std::optional<PathInside> file = ResolveInside(module_.current_folder(), name);
    if (!file) {
      Tell(std::string(kReportBadFileText) + name, MessageIcon::kExclamation);
      return std::nullopt;
    }
    return file->resolved;
  }

  // The run's own printer settings: the module's printer from the settings
  // file, or the one the dialog names, the copies, and for "Disco" the
  // generic printer with the print stream going to BASE. Nothing of the
  // module is switched, so the next report prints where it did before.
  bool SetUpPrinter() {
    model::ZEB& zeb = module_.ZEB;
    INIClass& settings = module_.IniManagerRef != nullptr ? *module_.IniManagerRef : module_.IniManager;
    printer_.printer = Clip(settings.Fetch(report::kPrinterSection, report::kPrinterNameEntry));
    printer_.copies = std::max<int>(1, zeb.NCOPIAS.value());
    std::string named = Clip(zeb.GENPRINT.value());
    if (ToDisk()) {
      std::optional<fs::path> file = Output("");
      if (!file) return false;
      zeb.SAVPRINTER = printer_.printer;
      printer_.printer = named;
      printer_.to_file = true;
      printer_.file = *file;
      return true;
    }
    if (!Is(kDestinationPrinter)) return true;
    if (!named.empty()) printer_.printer = named;
    if (!printer_.printer.empty() && !report::ValidPrinterName(printer_.printer)) {
      Tell(std::string(report::kBadPrinterText) + printer_.printer, MessageIcon::kExclamation);
      return false;
    }
    return true;
  }

  // The logo the clerk named, read only from the module's picture folder. A
  // name that leaves the folder is refused, said once, and the report prints
  // without a logo; a picture that is not there leaves the built-in logo.
  void LoadLogo() {
    logo_ = ReportBuiltInLogo();
    std::string name = Clip(module_.ZEB.LOGO.value());
    if (name.empty()) return;
    std::optional<PathInside> file = ResolveInside(module_.picture_folder(), name);
    if (!file) {
      Tell(std::string(kReportLogoRefusedText) + name, MessageIcon::kExclamation);
      logo_ = {};
      return;
    }
    std::error_code ec;
    if (!fs::is_regular_file(file->resolved, ec)) return;
    report::Image picture = report::LoadPng(file->resolved);
    if (picture.Empty()) {
      Tell(std::string(kReportLogoUnreadableText) + file->shown, MessageIcon::kExclamation);
      return;
    }
    logo_ = report::Shrink(picture, kLogoPixelsWide, kLogoPixelsHigh);
  }
  // Prints the run's PDF as the run's printer settings say, or hands it to
  // the clerk's browser when there is no printer here.
  bool Print(const fs::path& pdf);

  void Tell(std::string text, MessageIcon icon) {
    thread_.session().Message(thread_, MessageBoxSpec{std::move(text), std::string(kReportCaption), icon});
  }

  bool OpenTables() {
    for (FileManager* f :
         {&nvn_.file(), &emp_.file(), &cpt_.file(), &env_.file(), &ofi_.file(), &dts_.file(), &dtx_.file()}) {
      if (f->Open() != kLevelBenign) return false;
      opened_.push_back(f);
    }
    return true;
  }
  void CloseTables() {
    for (FileManager* f : opened_) f->Close();
    opened_.clear();
  }

  report::Layout MakeLayout();
  uint8_t Generate();
  // Starts the novelty read of `condition` (the clerk's condition and
  // order): joined to the employee and the group's description, or, when the
  // engine refuses that text, as the clerk's statement stands.
  bool StartNoveltyRead(const std::string& condition, const std::string& statement);
  // The joined column `index` of the row just read (0 is the employee's code).
  Value Joined(int index) {
    FileManager& file = nvn_.file();
    return file.Column(file.ColumnCount() - joined_columns_ + index);
  }
  // Reads the surname and name of the buffer's employee: from the joined
  // columns, or by key. False when there is no such employee.
  bool ReadEmployee(model::EMP& emp);
  void PrintNovelty();
  void DimensionGroup(std::string_view type);
  std::string FieldText(std::string_view campo);
  std::string StoredKind(const std::string& kind);
  // The description of `key`, read by `read` unless the previous row asked
  // for the same key: rows come in group order, so a group reads its
  // description once rather than on every row.
  template <typename Read>
  std::string Describe(const std::string& key, Read read) {
    if (!described_ || key != described_key_) {
      described_description_ = read();
      described_key_ = key;
      described_ = true;
    }
    return described_description_;
  }
  std::string TextLine();
  bool WriteOutputs(const std::vector<fs::path>& pages);
  bool WritePageCopies(const std::vector<fs::path>& pages);
  // Prints the run's stamped pages: their PDF, through Print.
  bool PrintPages(const std::vector<fs::path>& pages);

  // The run's values that the layout's controls read.
  std::string campo_, descripcion_, ruptura_, apenmb_, empleado_ant_;

  Module& module_;
  ThreadContext& thread_;
  Connection& conn_;
  OwnTable<model::NVN> nvn_;
  OwnTable<model::EMP> emp_;
  OwnTable<model::CPT> cpt_;
  OwnTable<model::ENV> env_;
  OwnTable<model::OFI> ofi_;
  OwnTable<model::DTS> dts_;
  OwnTable<model::DTX> dtx_;
  std::vector<FileManager*> opened_;
  // The run's own copy of the novelty's dimensions, so that another window
  // that rebuilds the module's queue cannot change it under the run.
  model::QCL qcl_buffer_;
  Queue qcl_{qcl_buffer_};
  std::string destination_, base_name_;
  report::PrinterSettings printer_;
  report::Image logo_;
  fs::path pages_folder_;
  // The structure kind as the criteria name it and as DTR stores it, so the
  // description is found whatever spelling the criteria use.
  std::string kind_named_, kind_stored_;
  bool described_ = false;
  std::string described_key_, described_description_;
  // How many joined columns the novelty read carries (none when it runs
  // as the clerk's statement stands), and the report type whose description
  // is among them.
  int joined_columns_ = 0;
  std::string joined_group_;
  std::ofstream text_file_;
  // The rows the preview exports, spooled as they print.
  std::unique_ptr<ExportSpool> export_rows_;
};

report::Layout NoveltyReport::MakeLayout() {
  report::Layout l;
  model::GLO& glo = module_.GLO;
  model::NVN& nvn = nvn_.buffer();
  l.paper_width = l.paper_height = 11000;
  l.landscape = module_.ZEB.LANDSCAPE.value() != 0;
  l.body_x = 229, l.body_y = 1979, l.body_width = 8219, l.body_height = 8292;
  l.page_header = {250, 250, 8219, 1698, {}};
  auto text = [](report::Band& b, int x, int y, std::string_view t, Align a = Align::kLeft) {
    b.Add({.kind = ControlKind::kText, .x = x, .y = y, .text = std::string(t), .align = a});
  };
  auto field = [](report::Band& b, int x, int y, const Field& f, const char* picture, Align a = Align::kLeft,
                  int width = 0) {
    b.Add({.kind = ControlKind::kValue,
           .x = x,
           .y = y,
           .width = width,
           .value = [&f] { return f.ToValue(); },
           .picture = picture,
           .align = a});
  };
  auto local = [](report::Band& b, int x, int y, const std::string& s, const char* picture) {
    b.Add({.kind = ControlKind::kValue,
           .x = x,
           .y = y,
           .value = [&s] { return Value(s); },
           .picture = picture});
  };
  auto sum = [](report::Band& b, int x, const Field& f, const char* picture, report::SumScope scope) {
    b.Add({.kind = ControlKind::kSum,
           .x = x,
           .y = 10,
           .width = 900,
           .value = [&f] { return f.ToValue(); },
           .picture = picture,
           .align = Align::kRight,
           .scope = scope});
  };
  report::Band& h = l.page_header;
  field(h, 917, 52, glo.EMPRESA, "s100");
  text(h, 3760, 52, "Informe de Novedades  ");
  h.Add({.name = "?STRPGN",
         .kind = ControlKind::kText,
         .x = 6365,
         .y = 52,
         .width = 1402,
         .height = 208,
         .text = std::string(report::kPagePlaceholder)});
  text(h, 917, 240, "Sistema - Varnelok");
  field(h, 3625, 250, glo.TIPO_INF, "s20");
  text(h, 6365, 250, "Fecha :");
  field(h, 6938, 250, glo.FECHA, "d6.");
  h.Add({.name = "?LOGO",
         .kind = ControlKind::kPicture,
         .x = kLogoX,
         .y = kLogoY,
         .width = kLogoWidth,
         .height = kLogoHeight,
         .image = logo_});
  text(h, 917, 448, "Ref - Vepa:Nom2204c");
  field(h, 2240, 448, glo.USUARIO, "s12");
  text(h, 3177, 448, "Nómina : ");
  field(h, 3875, 448, nvn.TIPO_NOM, "s2");
  field(h, 4083, 448, nvn.CLASE_NOM, "s2");
  text(h, 4417, 448, "Período ");
  field(h, 5094, 448, nvn.ANO, "s4");
  field(h, 5500, 448, nvn.MES, "s2");
  field(h, 5771, 448, nvn.PERIODO, "s2");
  text(h, 6365, 448, "Hora :");
  field(h, 6948, 448, glo.HORA, "t4.");
  text(h, 2854, 740, "Desde :");
  field(h, 3490, 740, glo.DESDE, "s12");
  text(h, 4594, 740, "Hasta :");
  field(h, 5240, 740, glo.HASTA, "s12");
  local(h, 2667, 990, campo_, "s16");
  local(h, 4240, 990, descripcion_, "s50");
  text(h, 5875, 1198, "Fechas de");
  text(h, 6885, 1198, "Centros de");
  for (auto [x, t] : {std::pair{208, "Empleado"},
                      {1042, "Apellidos      Nombre"},
                      {3167, "Concepto"},
                      {3927, "Horas"},
                      {5031, "Valor"},
                      {5708, "Período"},
                      {6188, "Grabación"},
                      {7042, "Costo"}})
    text(h, x, 1427, t);

  l.group_header.height = 240;
  local(l.group_header, 385, 31, campo_, "s16");
  local(l.group_header, 1979, 31, descripcion_, "s50");

  report::Band& d = l.detail;
  d.x = 21;
  d.height = 167;
  field(d, 10, 10, nvn.EMPLEADO, "s12");
  local(d, 1042, 10, apenmb_, "s30");
  field(d, 3208, 10, nvn.CONCEPTO, "s4");
  field(d, 3615, 10, nvn.HORAS, "n-15.4b", Align::kRight, 900);
  field(d, 4552, 10, nvn.VALOR, "n-15.2b", Align::kRight, 900);
  field(d, 5458, 10, nvn.F_P_LIQ, "d6.", Align::kRight, 650);
  field(d, 6167, 10, nvn.F_NOVEDAD, "d6.", Align::kRight, 650);
  field(d, 6854, 10, nvn.CCOSTO, "s20");

  report::Band& f = l.group_footer;
  f.height = 188;
  f.page_break_after = glo.SALTO.value() != 0;
  text(f, 573, 10, "Total  ");
  local(f, 948, 10, descripcion_, "s50");
  sum(f, 3635, nvn.HORAS, "n-15.4b", report::SumScope::kGroup);
  sum(f, 4573, nvn.VALOR, "n-15.2b", report::SumScope::kGroup);

  l.page_footer = {229, 10313, 8198, 219, {}};
  text(l.page_footer, 1927, 10, "Total General");
  sum(l.page_footer, 3635, nvn.HORAS, "n-15.4b", report::SumScope::kRunning);
  sum(l.page_footer, 4573, nvn.VALOR, "n-15.2b", report::SumScope::kRunning);
  l.group_key = [this] { return ruptura_; };

  model::ZEB& zeb = module_.ZEB;
  if (zeb.SLCFONT.value() != 0) {
    report::Font font;
    font.typeface = Clip(zeb.TYPEFACE.value());
    font.points = zeb.FONTSIZE.value() > 0 ? static_cast<int>(zeb.FONTSIZE.value()) : 8;
    font.weight = zeb.FONTSTYLE.value() > 0 ? static_cast<int>(zeb.FONTSTYLE.value()) : 400;
    font.color = static_cast<uint32_t>(zeb.FONTCOLOR.value()) & 0x00FFFFFF;
    l.ReplaceFont(font);
  }
  return l;
}

// The value of the novelty's column that a dimension names as table, point
// and column.
std::string NoveltyReport::FieldText(std::string_view campo) {
  std::string name(Clip(campo));
  for (char& c : name)
    if (c == '.') c = ':';
  Field* field = nvn_.buffer().FindField(name);
  return field != nullptr ? Clip(ValueToText(field->ToValue())) : std::string();
}

std::string NoveltyReport::StoredKind(const std::string& kind) {
  if (kind != kind_named_ || kind_stored_.empty()) {
    model::DTR dtr;
    ErrorStatus status;
    std::string stored = Clip(VERDTR(conn_, kind, dtr, status));
    kind_named_ = kind;
    kind_stored_ = stored.empty() ? kind : stored;
  }
  return kind_stored_;
}

void NoveltyReport::DimensionGroup(std::string_view type) {
  for (size_t i = 1; i <= qcl_.Records(); ++i) {
    qcl_.Get(i);
    if (!SameText(qcl_buffer_.CLASIFICA.value(), type)) continue;
    // The matched row gives the column, the per-company flag and the kind's
    // stored spelling for the description.
    std::string value = Sub(FieldText(qcl_buffer_.CAMPO.value()), 1, kGroupValueWidth);
    campo_ = ruptura_ = value;
    std::string kind = StoredKind(Clip(qcl_buffer_.CLASIFICA.value()));
    std::string company = Clip(module_.GLO.CIA_TRC.value());
    bool per_company = qcl_buffer_.IND_CIA.value() != 0;
    descripcion_ = Describe(
        fmt::format("{}\x1f{}\x1f{}\x1f{}", per_company ? company : "", kind, value, per_company), [&] {
          if (per_company) {
            model::DTX& dtx = dtx_.buffer();
            dtx.Clear();
            dtx.COMPANIA = company;
            dtx.INDICE = kind;
            dtx.CODIGO = value;
            if (dtx_.file().TryFetch(dtx.DTXLLAVE) != kLevelBenign) dtx.Clear();
            return Clip(dtx.DESCRIPCION.value());
          }
          model::DTS& dts = dts_.buffer();
          dts.Clear();
          dts.INDICE = kind;
          dts.CODIGO = value;
          if (dts_.file().TryFetch(dts.DTSLLAVE) != kLevelBenign) dts.Clear();
          return Clip(dts.DESCRIPCION.value());
        });
  }
}

bool NoveltyReport::StartNoveltyRead(const std::string& condition, const std::string& statement) {
  FileManager& file = nvn_.file();
  std::string type = Clip(module_.GLO.TIPO_INF.value());
  const DescribedGroup* group = nullptr;
  for (const DescribedGroup& g : kDescribedGroups)
    if (g.type == type) group = &g;
  std::string joined =
      fmt::format(fmt::runtime(kJoinedReadStart), group ? kJoinedGroupColumns : "",
                  group ? fmt::format(fmt::runtime(kJoinedGroup), group->table, group->column) : "") +
      condition;
  if (file.SetSql(joined, /*long_read=*/true)) {
    joined_columns_ = kJoinedEmployeeColumns + (group ? kJoinedGroupColumnCount : 0);
    joined_group_ = group ? type : "";
    return true;
  }
  joined_columns_ = 0;
  joined_group_.clear();
  return file.SetSql(statement, /*long_read=*/true);
}

bool NoveltyReport::ReadEmployee(model::EMP& emp) {
  if (joined_columns_ == 0) return emp_.file().TryFetch(emp.EMPLLAVE) == kLevelBenign;
  if (IsNull(Joined(0))) return false;
  FromColumnValue(emp.APELLIDO, Joined(1));
  FromColumnValue(emp.NOMBRE, Joined(2));
  return true;
}

void NoveltyReport::PrintNovelty() {
  model::NVN& nvn = nvn_.buffer();
  model::GLO& glo = module_.GLO;
  // The row's company.
  glo.CIA_TRC = Clip(glo.CIAUSR.value());
  if (!Blank(glo.TRCINDICECIA.value()))
    for (size_t i = 1; i <= qcl_.Records(); ++i) {
      qcl_.Get(i);
      if (SameText(qcl_buffer_.CLASIFICA.value(), glo.TRCINDICECIA.value()))
        glo.CIA_TRC = FieldText(qcl_buffer_.CAMPO.value());
    }
  ruptura_ = campo_ = descripcion_ = std::string(kReportNotFound);
  std::string employee = Clip(nvn.EMPLEADO.value());
  if (employee != empleado_ant_ || apenmb_.empty()) {
    empleado_ant_ = employee;
    model::EMP& emp = emp_.buffer();
    emp.Clear();
    emp.EMPLEADO = employee;
    if (!ReadEmployee(emp)) {
      emp.Clear();
      emp.APELLIDO = kReportNotFound;
    }
    apenmb_ = Sub(Clip(emp.APELLIDO.value()) + " " + Clip(emp.NOMBRE.value()), 1, kNameWidth);
    glo.APENMB = apenmb_;
  }
  std::string type = Clip(glo.TIPO_INF.value());
  auto describe = [&](FileManager& file, CStringField& code, Field& description, const Key& key,
                      std::string value) {
    ruptura_ = value;
    campo_ = Sub(value, 1, kGroupValueWidth);
    descripcion_ = Describe(type + "\x1f" + value, [&] {
      if (type == joined_group_) {
        if (IsNull(Joined(kJoinedEmployeeColumns))) return std::string();
        FromColumnValue(description, Joined(kJoinedEmployeeColumns + 1));
        return Clip(ValueToText(description.ToValue()));
      }
      code = value;
      return file.TryFetch(key) == kLevelBenign ? Clip(ValueToText(description.ToValue())) : std::string();
    });
  };
  if (type == "Empleado") {
    ruptura_ = employee;
    campo_ = Sub(employee, 1, kGroupValueWidth);
    descripcion_ = apenmb_;
  } else if (type == "Concepto") {
    cpt_.buffer().Clear();
    describe(cpt_.file(), cpt_.buffer().CONCEPTO, cpt_.buffer().DESCRIPCION, cpt_.buffer().CPTLLAVE,
             Clip(nvn.CONCEPTO.value()));
  } else if (type == "Envio") {
    env_.buffer().Clear();
    describe(env_.file(), env_.buffer().ENVIO, env_.buffer().DESCRIPCION, env_.buffer().ENVLLAVE,
             Clip(nvn.ENVIO.value()));
  } else if (type == "Oficio") {
    ofi_.buffer().Clear();
    describe(ofi_.file(), ofi_.buffer().OFICIO, ofi_.buffer().DESCRIPCION, ofi_.buffer().OFILLAVE,
             Clip(nvn.OFICIO.value()));
  } else if (IsDimensionType(type)) {
    DimensionGroup(type);
  }
  descripcion_ = Sub(descripcion_, 1, kDescriptionWidth);
  export_rows_->Add(ReportExportRow(campo_, descripcion_, nvn, apenmb_));
  if (Is(kDestinationFile)) {
    std::string line = TextLine();
    text_file_ << Utf8ToLatin1(line) << "\r\n";
  }
}

// The text file's line: ten fields, each followed by a comma, values as
// they stand (a comma in a value is kept).
std::string NoveltyReport::TextLine() {
  model::NVN& nvn = nvn_.buffer();
  std::string line;
  auto add = [&line](std::string value) { line += Clip(value) + ","; };
  add(nvn.EMPLEADO.value());
  add(apenmb_);
  add(nvn.CONCEPTO.value());
  add(ValueToText(nvn.NUMERO.ToValue()));
  add(ValueToText(nvn.HORAS.ToValue()));
  add(ValueToText(nvn.VALOR.ToValue()));
  add(Format(nvn.F_P_LIQ.ToValue(), "d6."));
  add(Format(nvn.F_NOVEDAD.ToValue(), "d6."));
  add(nvn.CCOSTO.value());
  add(nvn.OFICIO.value());
  return line;
}

uint8_t NoveltyReport::Generate() {
  model::GLO& glo = module_.GLO;
  ErrorStatus status;
  if (!O_CREARQCL(conn_, glo, qcl_buffer_, qcl_, "NVN", status)) qcl_.Free();
  // The run's pages live in a folder of their own until the run ends.
  pages_folder_ =
      module_.work_folder() / fmt::format("report-{}-{}", ::getpid(), reinterpret_cast<uintptr_t>(this));
  std::error_code ec;
  fs::create_directories(pages_folder_, ec);
  report::PageFiles pages(pages_folder_, "page");
  fs::path text_path;
  if (Is(kDestinationFile)) {
    std::optional<fs::path> text = Output(".zut");
    if (!text) {
      fs::remove_all(pages_folder_, ec);
      return response::kCancelled;
    }
    text_path = *text;
    text_file_.open(text_path, std::ios::binary | std::ios::trunc);
    if (!text_file_) {
      Tell("No se puede crear el archivo " + base_name_ + ".zut", MessageIcon::kExclamation);
      fs::remove_all(pages_folder_, ec);
      return response::kCancelled;
    }
  }
  // Every run ends in the preview, whose "Exportacion" exports these rows.
  export_rows_ = std::make_unique<ExportSpool>(module_.work_folder(), kReportExportCells);
  bool completed = true;
  std::string condition = Clip(glo.FILTRADO.value()) + " " + Clip(glo.ORDEN.value());
  std::string statement = std::string(kStatementStart) + condition;
  {
    ProgressWindow progress(thread_, std::string(kReportProgressTitle));
    report::Engine engine(MakeLayout(), pages);
    FileManager& file = nvn_.file();
    if (!StartNoveltyRead(condition, statement)) {
      thread_.session().screen().SetClipboard(statement);
      Tell(SqlErrorReport(file.status(), statement, {.between = "  "}), MessageIcon::kStop);
      completed = false;
    } else {
      long counter = 0;
      while (file.Next() == kLevelBenign) {
        if (++counter == kRowsPerYield) {
          counter = 0;
          if (!progress.Yield()) {
            completed = false;
            break;
          }
        }
        PrintNovelty();
        progress.Show(0, Clip(module_.GLO.APENMB.value()));
        engine.PrintDetail();
        if (!engine.error().empty()) break;
      }
      // A read that broke off is a failure, not the end of the rows.
      int code = file.status().code();
      if (completed && code != kNoError && code != kRecordNotAvailable) {
        Tell(SqlErrorReport(file.status(), statement, {.between = "  "}), MessageIcon::kStop);
        completed = false;
      }
      file.EndSql();
    }
    engine.Finish();
    if (!engine.error().empty()) {
      Tell(engine.error(), MessageIcon::kExclamation);
      completed = false;
    }
  }
  if (text_file_.is_open()) text_file_.close();
  if (completed) completed = WriteOutputs(pages.files());
  if (!completed && !text_path.empty()) fs::remove(text_path, ec);
  export_rows_.reset();
  pages.Discard();
  fs::remove_all(pages_folder_, ec);
  return completed ? response::kCompleted : response::kCancelled;
}

// Stamps the page numbers, makes the destination's outputs, then shows the
// preview, from which "Imprimir" prints the pages as the run's printer
// settings say. False, with no preview, when an output could not be made.
bool NoveltyReport::WriteOutputs(const std::vector<fs::path>& pages) {
  long count = static_cast<long>(pages.size());
  for (long i = 0; i < count; ++i) {
    std::string error = CONTEOPAGINAS(pages[static_cast<size_t>(i)], count, i + 1);
    if (!error.empty()) {
      Tell(error, MessageIcon::kExclamation);
      return false;
    }
  }
  if (!WritePageCopies(pages)) return false;
  // The spooled rows stay for the preview's export until it closes.
  ReportPreview preview(module_, thread_, pages, *export_rows_,
                        [this, &pages](ThreadContext&) { PrintPages(pages); });
  preview.Run();
  return true;
}

// For page files and e-mail: copies the pages as BASE001.wmf ... with the
// index file, then mails them.
bool NoveltyReport::WritePageCopies(const std::vector<fs::path>& pages) {
  if (!(Is(kDestinationPages) || Is(kDestinationMail)) || pages.empty()) return true;
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::path& page : pages) {
    if (!fs::is_regular_file(page, ec) || fs::file_size(page, ec) == 0) continue;
    std::string suffix = report::NumberedName("", names.size() + 1, ".wmf");
    std::optional<fs::path> copy = Output(suffix);
    if (!copy) return false;
    fs::copy_file(page, *copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      Tell("No se puede escribir el archivo " + base_name_ + suffix, MessageIcon::kExclamation);
      return false;
    }
    names.push_back(base_name_ + suffix);
  }
  if (names.empty()) return true;
  std::string index_name = base_name_ + ".wqe";
  std::optional<fs::path> index_path = Output(".wqe");
  if (!index_path) return false;
  {
    std::ofstream index(*index_path, std::ios::binary | std::ios::trunc);
    index << kReportIndexFirstLine << "\r\n";
    for (const std::string& n : names) index << Utf8ToLatin1(n) << "\r\n";
    index.close();
    if (!index) {
      Tell("No se puede escribir el archivo " + index_name, MessageIcon::kExclamation);
      return false;
    }
  }
  if (Is(kDestinationMail)) {
    MailSetup setup{
        ReadSmtpSettings(module_.IniManagerRef != nullptr ? *module_.IniManagerRef : module_.IniManager),
        module_.current_folder()};
    O_ENVIARMAIL(thread_, setup, Clip(module_.ZEB.COMPANIA.value()), index_name, kNom2204vKey);
  }
  return true;
}

bool NoveltyReport::PrintPages(const std::vector<fs::path>& pages) {
  fs::path pdf = pages_folder_ / kPrintStreamName;
  std::string error = report::RenderPdf(pages, pdf);
  if (!error.empty()) {
    Tell(error, MessageIcon::kExclamation);
    return false;
  }
  return Print(pdf);
}

bool NoveltyReport::Print(const fs::path& pdf) {
  report::PrintResult printed = report::PrintPdf(printer_, pdf);
  if (printed.outcome == report::PrintOutcome::kFailed) {
    Tell(printed.error, MessageIcon::kExclamation);
    return false;
  }
  if (printed.outcome == report::PrintOutcome::kPrinted) return true;
  // No printer here: the clerk's browser prints the PDF.
  fs::path handed = module_.current_folder() / kReportPdfName;
  std::error_code ec;
  fs::copy_file(pdf, handed, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    Tell("No se puede escribir el archivo " + std::string(kReportPdfName), MessageIcon::kExclamation);
    return false;
  }
  ABRIR_ARCHIVO(thread_, 0, handed.string());
  return true;
}

}  // namespace

void NOM2204V(Module& module, ThreadContext& thread) {
  NoveltyReport report(module, thread);
  thread.GlobalResponse = report.Run();
}

}  // namespace koru
