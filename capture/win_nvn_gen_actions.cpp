// The fast entry window's insert and row actions: "&Insertar" writes one
// novelty from the form buffer and keeps the form for the next one;
// "Cambiar" and "Borrar" hand the highlighted novelty to the novelty form;
// "Consulta General" opens the period's novelty query.
#include <string>

#include "capture/known_concept.h"
#include "capture/win_nvn_gen.h"
#include "capture/win_nvn_gen_window.h"
#include "platform/dufe/ogencns.h"
#include "platform/runtime/strings.h"

namespace koru::fast_entry {
namespace {

// The numbering key of the module's novelties.
constexpr std::string_view kNumberingModule = "VEPA";
// What the clerk is told when a novelty could not be written.
constexpr std::string_view kNotNumberedText =
    "La novedad no se grabó: no se pudo obtener su número consecutivo. ";
constexpr std::string_view kNotWrittenText = "La novedad no se grabó. ";
constexpr std::string_view kNotWrittenCaption = "Error de Grabacion";

// The row's dimensions that an empty form leaves to the employee master.
constexpr std::string_view kCompletedFromEmployee[] = {
    "CCOSTO",      "SUBGRUPO",     "GRUPO",   "NIVEL", "SUC_CIA", "DIVISION",  "SUBDIVISION", "CLASE_EMP",
    "REL_LABORAL", "REL_SINDICAL", "SECCION", "DPTO",  "AREA",    "UBICACION", "PROYECTO",    "PRODUCTO"};

}  // namespace

int FastEntryWindow::TakeInsert() {
  // A view-only window writes nothing.
  if (rights_sum() == 0 || may_insert_ == 0) return kLevelNotify;
  if (Blank(form().CONCEPTO.value())) {
    session().screen().Beep();
    window().Select(Feq(kConcept));
    return kLevelNotify;
  }
  // A concept missing from its table is never written (the clerk may have
  // closed the lookup it opened).
  std::string refused = RefusedConcept(connection(), form().CONCEPTO.value(), thread().errors());
  if (!refused.empty()) {
    window().Select(Feq(kConcept));
    Message(refused, std::string(kUnknownConceptCaption), MessageIcon::kExclamation);
    return kLevelNotify;
  }
  Request = request::kInsert;
  GRABA_NVN();
  window().Display();
  window().Select(Feq(kConcept));
  return kLevelBenign;
}

bool FastEntryWindow::GRABA_NVN() {
  Tables& t = *tables_;
  model::NVN& a = form();
  model::NVN& nvn = t.nvn.buffer();
  model::GLO& g = glo();
  nvn.CopyByName(a);
  // Each press writes a new row: its identity is the database's, whatever
  // row the form was reloaded from.
  nvn.CNSNVN = 0;
  g.MODULO = kNumberingModule;
  model::CNS& cns = t.cns.buffer();
  if (!OGENCNS(connection(), Clip(g.MODULO.value()), cns, thread().errors())) {
    Message(std::string(kNotNumberedText) + thread().errors().file_message(), std::string(kNotWrittenCaption),
            MessageIcon::kExclamation);
    list_.UpdateViewRecord();
    return false;
  }
  nvn.NUMERO = cns.CONSECUTIVO.value();
  if (nvn.OPERACION.value().empty()) nvn.OPERACION = " ";
  t.emp.buffer().EMPLEADO = a.EMPLEADO.value();
  nvn.OPERACION.MarkNotNull();
  nvn.F_NOVEDAD = a.F_NOVEDAD.value() > 0 ? a.F_NOVEDAD.value() : nvn.F_P_LIQ.value();
  COMPLETA_ESTRUCTURAS();
  FileManager& file = t.nvn.file();
  if (file.Insert() != kLevelBenign) {
    // The table's error handler has told the clerk; without one the window
    // does. The form keeps the row as typed, and the buffer goes back to
    // the highlighted row of the list.
    if (!file.errors_handler())
      Message(std::string(kNotWrittenText) + file.status().file_message(), std::string(kNotWrittenCaption),
              MessageIcon::kExclamation);
    list_.UpdateViewRecord();
    return false;
  }
  REINICIA_FORMA();
  window().Display();
  return true;
}

void FastEntryWindow::COMPLETA_ESTRUCTURAS() {
  Tables& t = *tables_;
  model::NVN& nvn = t.nvn.buffer();
  model::EMP& emp = t.emp.buffer();
  emp.EMPLEADO = nvn.EMPLEADO.value();
  // A code missing from the master completes nothing from another employee.
  if (t.emp.file().TryFetch(emp.EMPLLAVE) != kLevelBenign) {
    emp.Clear();
    emp.EMPLEADO = nvn.EMPLEADO.value();
  }
  for (std::string_view name : kCompletedFromEmployee) {
    Field* target = nvn.FindField(name);
    const Field* source = emp.FindField(name);
    if (target && source && Blank(target->Text())) target->FromValue(source->ToValue());
  }
  nvn.DATO_EMP = emp.DATO_EMP.value();
}

void FastEntryWindow::REINICIA_FORMA() {
  model::NVN& a = form();
  a.CopyByName(tables_->nvn.buffer());
  list_.ResetQueue();
  window().Select(list_.list_control());
  a.HORAS = 0;
  a.VALOR = 0;
  a.CANTIDAD = 0;
  a.N_PRESTAMO = " ";
  a.CUOTA_P = " ";
  // The instalment link belongs to the account just written: the next
  // novelty is no loan instalment until its own loan is entered.
  a.CPTO_ASOC = "";
  a.OPERACION = "";
  VER_BOTONES();
  window().Display();
}

void FastEntryWindow::TakeChangeOrDelete(uint8_t request_code) {
  Update();
  thread().GlobalRequest = rights_sum() == 0 ? request::kView : request_code;
  thread().GlobalResponse = 0;
  module().procedures().Call(thread(), kNoveltyForm);
  Reset(false);
  list_.ResetQueue();
  if (request_code == request::kChange) {
    window().Select(Feq(kConcept));
  } else {
    VER_BOTONES();
  }
  window().Display();
}

void FastEntryWindow::TakeQueryBefore() { loc_.EMPLEADO_GUARDADO = tables_->emp.buffer().EMPLEADO.value(); }

void FastEntryWindow::TakeQueryAfter() {
  Update();
  // The query is opened without a request: it answers nothing the window reads.
  thread().GlobalRequest = 0;
  module().procedures().Call(thread(), kNoveltyQuery);
  Reset(false);
  Tables& t = *tables_;
  model::EMP& emp = t.emp.buffer();
  emp.Clear();
  emp.EMPLEADO = loc_.EMPLEADO_GUARDADO.value();
  if (t.emp.file().TryFetch(emp.EMPLLAVE) != kLevelBenign) emp.Clear();
}

}  // namespace koru::fast_entry
