/*
 * Builds a window with two entry fields and a check box for each classification criterion, and
 * turns what the clerk enters into SQL text. Init fills the queue with the criteria and creates
 * the controls, bound to the fields of one Row each. On the accept button, TakeAccepted gathers
 * the rows into choices, has ComposeClassification write the condition and the column list, and
 * stores both in the globals. The vectors campos_ and rows_ run in parallel, so an index names the
 * same criterion in both.
 */
#include "platform/siblings/lompa_wincla.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/window_manager.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/dufe/o_crearqcl.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Clasificacion";
constexpr std::string_view kNoCriteria = "No hay criterios de clasificacion definidos para ";
// The window shows at most this many criteria.
constexpr size_t kMaxCriteria = 40;

struct Row : FieldGroup {
  Row() : FieldGroup("LOC") {}
  CStringField DESDE{this, "DESDE", 21};
  CStringField HASTA{this, "HASTA", 21};
  ByteField ORDEN{this, "ORDEN"};
};

class ClassificationWindow : public WindowManager {
 public:
  ClassificationWindow(ThreadContext& thread, model::GLO& glo, model::QCL& qcl, Queue& queue,
                       std::string_view entity)
      : WindowManager(thread, std::string(kTitle)), glo_(glo), qcl_(qcl), queue_(queue), entity_(entity) {}

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Connection* conn = thread().connection();
    // The tests run in this order: without a connection the criteria are not asked for, and the
    // queue is counted only after it was filled. Any failure ends in the same message, before a
    // control is added.
    if (!conn || !O_CREARQCL(*conn, glo_, qcl_, queue_, entity_, thread().errors()) ||
        queue_.Records() == 0) {
      Message(std::string(kNoCriteria) + entity_, "Atencion", MessageIcon::kExclamation);
      return kLevelFatal;
    }
    Window& w = window();
    w.width = 320;
    w.height = 260;
    // With 55 criteria, only the first 40 get controls, and only those can reach the condition.
    size_t n = std::min(queue_.Records(), kMaxCriteria);
    for (size_t i = 1; i <= n; ++i) {
      // Queue rows count from 1. Get brings row i into qcl_, which the lines below read.
      queue_.Get(i);
      campos_.push_back(Clip(qcl_.CAMPO.value()));
      // Each row is allocated on its own because the controls keep the addresses of its fields;
      // those must not move when rows_ grows.
      auto row = std::make_unique<Row>();
      std::string name = Clip(qcl_.NOMBRE.value());
      w.Add(ControlKind::kPrompt, WinClaLabel("PROMPT", i)).text =
          name.empty() ? Clip(qcl_.CLASIFICA.value()) : name;
      Control& desde = w.Add(ControlKind::kEntry, WinClaLabel("DESDE", i));
      desde.use = &row->DESDE;
      desde.picture = "@s20";
      Control& hasta = w.Add(ControlKind::kEntry, WinClaLabel("HASTA", i));
      hasta.use = &row->HASTA;
      hasta.picture = "@s20";
      Control& orden = w.Add(ControlKind::kCheck, WinClaLabel("ORDEN", i));
      orden.use = &row->ORDEN;
      orden.text = "Ordenar";
      rows_.push_back(std::move(row));
    }
    w.Add(ControlKind::kButton, std::string(kWinClaAccept)).text = "Aceptar";
    w.Add(ControlKind::kButton, std::string(kWinClaCancel)).text = "Cancelar";
    CancelControl = Feq(kWinClaCancel);
    w.Open();
    w.Display();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    if (field() == Feq(kWinClaAccept)) {
      Update();
      std::vector<ClassificationChoice> choices;
      for (size_t i = 0; i < rows_.size(); ++i)
        choices.push_back(
            {campos_[i], rows_[i]->DESDE.value(), rows_[i]->HASTA.value(), rows_[i]->ORDEN.value() != 0});
      // Both globals are overwritten even when nothing was entered, so accepting an untouched
      // window clears an earlier condition and order.
      std::string filtrado, orden;
      ComposeClassification(choices, &filtrado, &orden);
      glo_.FILTRADO = filtrado;
      glo_.ORDEN = orden;
      Response = response::kCompleted;
      window().Post(event::kCloseWindow);
      return kLevelBenign;
    }
    return WindowManager::TakeAccepted();
  }

 private:
  model::GLO& glo_;
  model::QCL& qcl_;
  Queue& queue_;
  std::string entity_;
  std::vector<std::string> campos_;
  std::vector<std::unique_ptr<Row>> rows_;
};

}  // namespace

std::string WinClaLabel(std::string_view part, size_t n) {
  return "?" + std::string(part) + ":" + std::to_string(n);
}

// For A from 1 to 5, marked for ordering, and B with only an upper end of 9, the condition is A >=
// 1 AND A <= 5 AND B <= 9, each value as FNSQLFMT writes it, and the order is A.
void ComposeClassification(const std::vector<ClassificationChoice>& choices, std::string* filtrado,
                           std::string* orden) {
  filtrado->clear();
  orden->clear();
  for (const ClassificationChoice& c : choices) {
    if (c.campo.empty()) continue;
    std::string desde = Clip(c.desde), hasta = Clip(c.hasta);
    std::string condition;
    // A lower end alone means equality, not an open range: 5 with a blank upper end gives "= 5".
    if (!desde.empty() && (hasta.empty() || hasta == desde)) {
      condition = c.campo + " = " + FNSQLFMT(desde);
    } else if (!desde.empty()) {
      condition = c.campo + " >= " + FNSQLFMT(desde) + " AND " + c.campo + " <= " + FNSQLFMT(hasta);
    } else if (!hasta.empty()) {
      condition = c.campo + " <= " + FNSQLFMT(hasta);
    }
    if (!condition.empty()) {
      if (!filtrado->empty()) *filtrado += " AND ";
      *filtrado += condition;
    }
    // Ordering does not depend on the condition: a criterion with both ends blank can still be
    // ordered by.
    if (c.ordenar) {
      if (!orden->empty()) *orden += ",";
      *orden += c.campo;
    }
  }
}

void LompaWinCla(ThreadContext& thread, model::GLO& glo, model::QCL& qcl, Queue& queue,
                 std::string_view entity) {
  ClassificationWindow window(thread, glo, qcl, queue, entity);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
