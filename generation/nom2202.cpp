/*
 * Starts the generation of novelties for a concept, either through a policy library or through the
 * general criteria window. Launcher opens only when there are employees, salary history and a
 * batch without novelties. Ask then takes the policy code from the ENV buffer and shapes the form
 * to it, and TakeAccepted keeps code and concept in step with the clerk's choices. On "Aceptar"
 * EJECUTA_POLITICA decides: a code leads to RunPolicy, no code to the general window. The code is
 * held twice, whole in policy_code_ and in GLO:POL_NV when it fits, and both must be updated
 * together.
 */
#include "generation/nom2202.h"

#include <string>
#include <vector>

#include "frame/secured_window.h"
#include "frame/thread_table.h"
#include "generation/policy_library.h"
#include "generation/win_nv_crit.h"
#include "model/cpt.h"
#include "model/emp.h"
#include "model/env.h"
#include "model/hsl.h"
#include "model/nvn.h"
#include "model/plt.h"
#include "platform/dufe/fnsqlfmt.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

constexpr std::string_view kTitle = "Novedades segun Criterios";
constexpr std::string_view kKey = "Vepa:Nom2202";
constexpr std::string_view kConceptLookup = "JU2:SLCCPT";
constexpr std::string_view kPolicyLookup = "FIRO:BRWPLT";
constexpr uint16_t kLookupConcept = 1;
constexpr uint16_t kLookupPolicy = 2;
// Written to GLO:TIPOPLT before each lookup by the Run override.
constexpr std::string_view kPolicyKind = "Politica";

constexpr std::string_view kCheck = "Revise";
constexpr std::string_view kNoEmployees = "No Hay Empleados Disponibles";
constexpr std::string_view kNoSalaries = "No Hay Historia Salarial Disponible";
constexpr std::string_view kBatch = "Envio ";
constexpr std::string_view kBatchTaken = " ya generado - Revise";
constexpr std::string_view kAttention = "Atencion";
constexpr std::string_view kAttentionCapital = "ATENCION";
constexpr std::string_view kSpecific = "Politica Especifica de Criterios ";
constexpr std::string_view kGeneral = "Politica general de Criterios";
constexpr std::string_view kDll = "DLL : ";
constexpr std::string_view kMissing = " NO EXISTE";
constexpr std::string_view kNotLoaded = " NO SE PUDO CARGAR ";
constexpr std::string_view kNoEntry = " NO TIENE EL PUNTO DE ENTRADA koru_policy_run";
constexpr std::string_view kBadCode = "Politica de Generacion no valida: ";
constexpr std::string_view kTooLong = " excede el largo de la Politica de Generacion - Revise";
constexpr std::string_view kNoRights = "El usuario no tiene derechos para generar novedades - Revise";

// GLO:POL_NV holds at most this many characters.
constexpr size_t kPolicyWidth = 5;

const std::vector<std::string> kSecurable = {"?Glo:Concepto", "?CallLookup", "?CallLookup:2",
                                             "?glo:pol_nv",   "?Close",      "?Ok"};

// Holds the form's policy line of up to 60 characters. The prefix for a specific policy takes 33,
// so a five-character code makes 38.
struct Locals : FieldGroup {
  Locals() : FieldGroup("LOC") {}
  CStringField DLL{this, "DLL", 61};
};

// set comes first because each table is built on it. ENV is opened as a buffer only: no row is
// fetched here, so the batch's record must already be in that buffer when Ask reads it.
struct Tables {
  Tables(Module& m, ThreadContext& t, Connection& c)
      : set(m, t, c),
        env(set, kTableBuffer),
        cpt(set, kTableFile | kTableLent),
        plt(set, kTableFile | kTableLent),
        emp(set),
        hsl(set),
        nvn(set) {}
  TableSet set;
  ThreadTable<model::ENV> env;
  ThreadTable<model::CPT> cpt;
  ThreadTable<model::PLT> plt;
  OwnTable<model::EMP> emp;
  OwnTable<model::HSL> hsl;
  OwnTable<model::NVN> nvn;
};

class Launcher : public SecuredWindow {
 public:
  // Takes the connection by reference, so the caller has to rule out a null one before building
  // the window.
  Launcher(Module& module, ThreadContext& thread, Connection& conn)
      : SecuredWindow(module, thread, std::string(kTitle), std::string(kKey), kSecurable),
        conn_(conn),
        tables_(module, thread, conn) {
    AddUpdateProcedure(kLookupConcept, std::string(kConceptLookup));
    AddUpdateProcedure(kLookupPolicy, std::string(kPolicyLookup));
  }

  // Checks rights before opening tables, and opens the window before the data checks so that their
  // messages appear over it. Each failed check returns fatal, so the clerk never gets to enter
  // anything for a batch that cannot be generated.
  int Init() override {
    int level = CheckRights();
    if (level != kLevelBenign) return level;
    // The cancel button does not exist until DefineWindow has run, so the number is zero at first
    // and looked up afterwards.
    CancelControl = 0;
    if (OpenTables(tables_.set) != kLevelBenign) return kLevelFatal;
    DefineWindow();
    CancelControl = Feq(kNom2202Cancel);
    window().Open();
    if (!HasRows("SELECT COUNT(*) FROM EMP")) {
      Message(std::string(kNoEmployees), std::string(kCheck), MessageIcon::kQuestion);
      return kLevelFatal;
    }
    if (!HasRows("SELECT COUNT(*) FROM HSL")) {
      Message(std::string(kNoSalaries), std::string(kCheck), MessageIcon::kQuestion);
      return kLevelFatal;
    }
    if (BatchTaken()) {
      model::GLO& g = module().GLO;
      Message(std::string(kBatch) + g.ENVIO.value() + std::string(kBatchTaken), std::string(kAttention),
              MessageIcon::kQuestion);
      return kLevelFatal;
    }
    ApplyControlSecurity();
    return kLevelBenign;
  }

  // Prepares the form before passing control to the base class. An empty code means the general
  // policy, and the policy entry, its prompt and its button are hidden. A seven-character code
  // leaves GLO:POL_NV empty but still counts as specific, because the test is on policy_code_.
  void Ask() override {
    model::GLO& g = module().GLO;
    policy_code_ = Clip(tables_.env.buffer().POLITICA.value());
    g.POL_NV = "";
    // A code that the global cannot hold whole is kept aside and refused at
    // "Aceptar", never cut to another policy's code.
    if (policy_code_.size() <= kPolicyWidth) g.POL_NV = policy_code_;
    loc_.DLL = std::string(kSpecific) + policy_code_;
    bool specific = !policy_code_.empty();
    if (!specific) loc_.DLL = std::string(kGeneral);
    for (const char* label : {"?GLO:POL_NV", "?GLO:POL_NV:PROMPT", "?CALLLOOKUP:2"})
      if (Control* c = window().Get(Feq(label))) c->SetHidden(!specific);
    window().Display();
    SecuredWindow::Ask();
  }

  int TakeAccepted() override {
    int level = SecuredWindow::TakeAccepted();
    if (level != kLevelBenign) return level;
    model::GLO& g = module().GLO;
    int f = field();
    if (f == Feq(kNom2202Concept)) {
      // A blank concept is accepted without a search. A concept not in the table opens the lookup,
      // and if the clerk cancels it the focus goes back to the field; otherwise the chosen concept
      // replaces the typed one.
      if (!Blank(g.CONCEPTO.value())) {
        model::CPT& cpt = tables_.cpt.buffer();
        cpt.CONCEPTO = g.CONCEPTO.value();
        if (tables_.cpt.file().TryFetch(cpt.CPTLLAVE) != kLevelBenign) {
          if (Run(kLookupConcept, request::kSelect) != response::kCompleted) {
            window().Select(f);
            return kLevelBenign;
          }
          g.CONCEPTO = cpt.CONCEPTO.value();
        }
      }
      window().Display();
    } else if (f == Feq("?CALLLOOKUP")) {
      Update();
      tables_.cpt.buffer().CONCEPTO = g.CONCEPTO.value();
      if (Run(kLookupConcept, request::kSelect) == response::kCompleted)
        g.CONCEPTO = tables_.cpt.buffer().CONCEPTO.value();
      window().Display();
    } else if (f == Feq("?CALLLOOKUP:2")) {
      Update();
      // The buffer carries the code both ways: the current one going in, the chosen one coming
      // out. A cancelled lookup leaves the code untouched.
      tables_.plt.buffer().CODIGO = g.POL_NV.value();
      if (Run(kLookupPolicy, request::kSelect) == response::kCompleted)
        TakePolicy(tables_.plt.buffer().CODIGO.value());
      window().Display();
    } else if (f == Feq(kNom2202Policy)) {
      // What is typed replaces the batch's own code, so an overlong one no longer blocks
      // "Aceptar". An emptied field leads to the general window.
      policy_code_ = Clip(g.POL_NV.value());
      window().Display();
    } else if (f == Feq(kNom2202Accept)) {
      Update();
      EJECUTA_POLITICA();
    }
    return kLevelBenign;
  }

  // Sets the kind before every lookup, the concept's included. Declaring Run here hides the base
  // class's other overloads, so the using line below is needed for the call without arguments in
  // VepaNom2202.
  uint8_t Run(uint16_t number, uint8_t request) override {
    module().GLO.TIPOPLT = std::string(kPolicyKind);
    return SecuredWindow::Run(number, request);
  }
  using SecuredWindow::Run;

 private:
  // Binds the controls to the globals and to loc_.DLL by address. The progress bar reads GLO:TREG
  // through its bound field, so whoever updates that global moves the bar.
  void DefineWindow() {
    Window& w = window();
    w.width = 300;
    w.height = 120;
    model::GLO& g = module().GLO;
    Control& concept_entry = w.Add(ControlKind::kEntry, std::string(kNom2202Concept));
    concept_entry.use = &g.CONCEPTO;
    concept_entry.picture = "@s4";
    w.Add(ControlKind::kButton, "?CALLLOOKUP").text = "...";
    w.Add(ControlKind::kPrompt, "?GLO:CONCEPTO:PROMPT").text = "Concepto :";
    w.Add(ControlKind::kButton, "?CALLLOOKUP:2").text = "...";
    Control& dll = w.Add(ControlKind::kString, std::string(kNom2202Dll));
    dll.use = &loc_.DLL;
    dll.picture = "@s60";
    Control& policy = w.Add(ControlKind::kEntry, std::string(kNom2202Policy));
    policy.use = &g.POL_NV;
    policy.picture = "@s5";
    w.Add(ControlKind::kPrompt, "?GLO:POL_NV:PROMPT").text = "Política de Generación :";
    Control& close = w.Add(ControlKind::kButton, std::string(kNom2202Cancel));
    close.text = "Cancelar";
    close.icon = "Exits.ico";
    Control& name = w.Add(ControlKind::kString, "?GLO:NMBEMP");
    name.use = &g.NMBEMP;
    name.picture = "@s60";
    w.Add(ControlKind::kProgress, "?GLO:TREG").use = &g.TREG;
    Control& ok = w.Add(ControlKind::kButton, std::string(kNom2202Accept));
    ok.text = "Aceptar";
    ok.icon = "Aceptar.ICO";
  }

  // Keeps the whole code and blanks the global when it does not fit, the same rule Ask follows.
  // EJECUTA_POLITICA relies on it to recognise a code that is too long.
  void TakePolicy(const std::string& code) {
    policy_code_ = Clip(code);
    module().GLO.POL_NV = policy_code_.size() <= kPolicyWidth ? policy_code_ : std::string();
  }

  // Expects a query that returns one count. The tests run left to right, so the column is read
  // only once a statement and a row exist; anything else answers false.
  bool HasRows(std::string_view count_sql) {
    auto stmt = conn_.Prepare(count_sql);
    return stmt && stmt->Next() == Statement::Step::kRow && ValueToNumber(stmt->Column(0)) > 0;
  }

  // Whether the batch already holds a novelty; each key column is compared
  // with its own value.
  bool BatchTaken() {
    model::GLO& g = module().GLO;
    std::string sql = "SELECT * FROM NVN  WHERE  NVN.TIPO_NOM = " + FNSQLFMT(g.TIPO_NOM) +
                      " AND  NVN.CLASE_NOM = " + FNSQLFMT(g.CLASE_NOM) +
                      " AND  NVN.ANO = " + FNSQLFMT(g.ANO) + " AND  NVN.MES = " + FNSQLFMT(g.MES) +
                      " AND  NVN.PERIODO = " + FNSQLFMT(g.PRD) + " AND  NVN.ENVIO = " + FNSQLFMT(g.ENVIO);
    FileManager& nvn = tables_.nvn.file();
    if (!nvn.SetSql(sql)) return false;
    bool found = nvn.Next() == kLevelBenign;
    nvn.EndSql();
    if (found) session().Yield(thread());
    return found;
  }

  // Each refusal returns before the close is posted, so the form stays open and the clerk can
  // choose again.
  void EJECUTA_POLITICA() {
    model::GLO& g = module().GLO;
    if (rights_sum() == 0) {
      Message(std::string(kNoRights), std::string(kAttentionCapital), MessageIcon::kQuestion);
      return;
    }
    std::string code = Clip(g.POL_NV.value());
    // Has to come before the test for an empty code. With a seven-character code GLO:POL_NV is
    // empty, and without this check the run would fall through to the general window.
    if (policy_code_.size() > kPolicyWidth) {
      Message(std::string(kBadCode) + policy_code_ + std::string(kTooLong), std::string(kAttentionCapital),
              MessageIcon::kQuestion);
      return;
    }
    if (!code.empty()) {
      // The code becomes part of a file name, so its form is checked before PolicyFileName and
      // RunPolicy use it.
      if (!IsPolicyCode(code)) {
        Message(std::string(kBadCode) + code, std::string(kAttentionCapital), MessageIcon::kQuestion);
        return;
      }
      // The display line names the file within the policy folder, never
      // the server's path.
      std::string file = PolicyFileName(code);
      loc_.DLL = file;
      window().Display();
      // The library reads the concept from GLO:STRING, so it must be set before RunPolicy.
      g.STRING = g.CONCEPTO.value();
      std::string error;
      PolicyResult result = RunPolicy(module(), thread(), Clip(g.PATHDLL.value()), code, &error);
      std::string problem;
      // Only these three results produce a text; with any other, problem stays empty and the
      // window closes. The loader's own error text is added only when the file was found but not
      // loaded.
      if (result == PolicyResult::kMissing) problem = std::string(kDll) + file + std::string(kMissing);
      if (result == PolicyResult::kNotLoaded)
        problem = std::string(kDll) + file + std::string(kNotLoaded) + error;
      if (result == PolicyResult::kNoEntry) problem = std::string(kDll) + file + std::string(kNoEntry);
      if (!problem.empty()) {
        Message(problem, std::string(kAttentionCapital), MessageIcon::kQuestion);
        return;
      }
    } else {
      module().procedures().Call(thread(), kWinNvCritProcedure);
    }
    window().Post(event::kCloseWindow);
  }

  Connection& conn_;
  Tables tables_;
  Locals loc_;
  // Differs from GLO:POL_NV only when the code is longer than kPolicyWidth; that difference is
  // what blocks the run.
  std::string policy_code_;  // the batch's code as it stands, even too long
};

}  // namespace

// Without a connection no window is built and the caller sees a cancelled response, as if the
// clerk had left.
void VepaNom2202(Module& module, ThreadContext& thread) {
  Connection* conn = thread.connection();
  if (!conn) {
    thread.GlobalResponse = response::kCancelled;
    return;
  }
  Launcher window(module, thread, *conn);
  thread.GlobalResponse = window.Run();
}

}  // namespace koru
