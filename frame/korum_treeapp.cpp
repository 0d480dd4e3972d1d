/*
 * Runs the menu tree from two constant row tables through to a started procedure. Init checks the
 * user's rights, creates the controls, loads the rows into one queue and collapses them; the event
 * handlers then search, expand or activate. Both lists show that same queue, so a row number means
 * the same row in each. Its single buffer holds whichever row was read last, so code that walks
 * the queue must fetch the wanted row again before using its fields.
 */
#include "frame/korum_treeapp.h"

#include <cstdio>
#include <cstdlib>

#include "platform/runtime/strings.h"
#include "platform/zeb80/services.h"

namespace koru {

namespace {

// Branches of the tree: what activating a row does.
constexpr std::string_view kModuleBranch = "Novedadnomina";
constexpr std::string_view kHelpBranch = "Ayuda";
constexpr std::string_view kModuleProcess = "WOKA";
constexpr std::string_view kHelpProcess = "MO";

// Rows stand in display order: a row's children are the rows after it with a greater level, up to
// the next row of its own level or less. Reordering a table therefore changes the parents.
struct TreeRow {
  std::string_view text;
  std::string_view key;
  int level;
  std::string_view procedure;  // empty: the row starts nothing
};

// The module's functions, always shown. Keys that begin with "?" name a group.
constexpr TreeRow kModuleRows[] = {
    {"Modulo de Novedades de Nómina", "Novedadnomina", -1, ""},
    {"Transacciones", "?TransaccionesNovedades", 2, ""},
    {"Grabación de Novedades", "vepa:Mno220", 3, "Vepa:Mno220"},
    {"Extracción de Envios", "Raski:ExtraEnv", 3, "RASKI:EXTRAENV"},
    {"Convertir Movimiento Liquidado en Novedades", "Vepa:MLQ_NVN", 3, "Vepa:MLQ_NVN"},
    {"Manejo Remoto de Novedades", "?TransaccionesManejoRemotodeNovedades", 3, ""},
    {"Exportacion Remota", "Raski:ExpNVN", 4, "RASKI:EXPNVN"},
    {"Importacion Remota", "Raski:ImpNVN", 4, "RASKI:IMPNVN"},
    {"Consultas", "?Consultas", 2, ""},
    {"Consultar Novedades", "vepa:Mno2203", 3, "Vepa:Mno2203"},
    {"Informes", "?Informes", 2, ""},
    {"Informes de Novedades", "vepa:Mno2204", 3, "Vepa:Mno2204"},
    {"Distribucion de Horas", "Lepi:WinDisHoras", 3, "LEPI:WINDISHORAS"},
    {"Registro", "?Registro", 2, ""},
    {"Registro de Envios", "Nom:BrwENV", 3, "NOM:BRWENV"},
    {"Definicion de Informes Columnarios", "Ju2:BrwLGJ", 3, "JU2:BRWLGJ"},
    {"Traslados de Empleados", "Koru:BrwDTRV", 3, "Koru:BrwDTRV"},
};

// The help branch; each row is shown only to users who may run its key when
// per-control security is on for the tree.
constexpr TreeRow kHelpRows[] = {
    {"Ayuda", "AyudasdelSistema", 2, ""},
    {"Registro", "Qum:BrwTHY", 3, "QUM:BRWTHY"},
    {"Buscar Ayuda sobre...", "Qum:TreeAyuda", 3, "QUM:TREEAYUDA"},
    {"Generar Ayuda sobre...", "Qum:GenAyuda", 3, "QUM:GENAYUDA"},
};

// Compared with keys that went through Upper, so these must stay in capitals; a spelling such as
// "Vepa:Mno220" would not match.
constexpr std::string_view kHubKey = "VEPA:MNO220";
constexpr std::string_view kExtractionKey = "RASKI:EXTRAENV";
constexpr std::string_view kGenerateHelpKey = "QUM:GENAYUDA";
constexpr std::string_view kGenerateHelpTitle = "Módulo de Novedad de Nómina";
constexpr std::string_view kUserProcesses = "LOMPA:BRWBAT";

// Row colours, the same at every level (00BBGGRRh; -1 is no colour of its own).
constexpr long kRowText = 0;
constexpr long kRowBackground = -1;
constexpr long kSelectedText = 0xFFFFFF;
constexpr long kSelectedBackground = 0x2FAAFB;

// Floating dock values, those taken before a hidden tree shows again, and the
// activation mark before and after a row is activated.
constexpr int kFloatA = 19, kFloatB = 16;
constexpr int kShowA = 17, kShowB = 1;
constexpr int kActivationOpen = 0, kActivationDone = 10;
constexpr int kListSettingValue = 10;
// The tree list keeps this much of the window's width and height free.
constexpr int kListWidthMargin = 9;
constexpr int kListHeightMargin = 89;

constexpr std::string_view kNotFoundCaption = "Search results";
constexpr std::string_view kNotFoundTail = "' not found.\r\n\r\nContinue search from beginning?";

// Fields are matched by address, so the argument must belong to the given group; one that does not
// gives 0, which is also the first field's index.
size_t IndexOf(const FieldGroup& group, const Field& field) {
  const auto& fields = group.fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == &field) return i;
  return 0;
}

// Folds only the table's side to capitals, so the caller passes a key already in capitals:
// "VEPA:MNO220" finds the row written "vepa:Mno220". The pointer leads into a constant table and
// stays valid; null means the key is in neither table.
const TreeRow* FindRow(std::string_view upper_key) {
  for (const TreeRow& r : kModuleRows)
    if (Upper(r.key) == upper_key) return &r;
  for (const TreeRow& r : kHelpRows)
    if (Upper(r.key) == upper_key) return &r;
  return nullptr;
}

}  // namespace

KorumTreeApp::KorumTreeApp(Module& module, ThreadContext& thread)
    : SecuredWindow(module, thread, std::string(kTreeAppTitle), std::string(kTreeAppKey),
                    {"?loc:find", "?Button7", "?Button4", "?Button8", "?Button3"}) {
  SetHasLookups(false);
}

int KorumTreeApp::Init() {
  // The key of the window opened last, before the rights check sets its own.
  caller_key_ = Clip(module().ZEB.PROCESO.value());
  int level = CheckRights();
  // Leaves before any control exists, so tree_ and flat_ are still null and the queue is empty.
  if (level != kLevelBenign) return level;

  Window& w = window();
  tree_ = &w.Add(ControlKind::kList, "?LIST1");
  tree_->tree = true;
  tree_->queue = &qprc_;
  tree_->level_field = IndexOf(qprc_buffer_, qprc_buffer_.LEVEL);
  tree_->columns.push_back(ListColumn{"Nombre del Procedimiento", "",
                                      IndexOf(qprc_buffer_, qprc_buffer_.TEXTO), "@s100", 88,
                                      Alignment::kLeft, 2});
  int sheet = w.Add(ControlKind::kSheet, "?SHEET1").id();
  int tab = w.Add(ControlKind::kTab, "?TAB1", sheet).id();
  Control& exact = w.Add(ControlKind::kCheck, "?LOC:EXACT", tab);
  exact.text = "Exactamente";
  exact.tip = "Buscar Exactamente";
  exact.use = &loc_.EXACT;
  exact.true_value = "1";
  exact.false_value = "0";
  loc_.EXACT = 0;
  Control& find = w.Add(ControlKind::kEntry, "?LOC:FIND", tab);
  find.tip = "Buscar";
  find.use = &loc_.FIND;
  find.picture = "@s255";
  find_ = find.id();
  flat_ = &w.Add(ControlKind::kList, "?LIST2", tab);
  flat_->queue = &qprc_;
  flat_->columns.push_back(
      ListColumn{"", "", IndexOf(qprc_buffer_, qprc_buffer_.TEXTO), "@s100", 400, Alignment::kLeft, 0});
  Control& expand = w.Add(ControlKind::kButton, "?BUTTON7");
  expand.text = "&Expandir Todo";
  expand.icon = "expandir.ico";
  w.Add(ControlKind::kButton, "?BUTTON4").icon = "subir1.ico";
  Control& collapse = w.Add(ControlKind::kButton, "?BUTTON8");
  collapse.text = "Contraer Todo";
  collapse.icon = "contraer.ico";
  w.Add(ControlKind::kButton, "?BUTTON3").text = "&Definidos Por Usuario";

  w.Open();
  w.title = std::string(kTreeAppTitle);
  if (Left(module().GLO.BOTON.value(), 1) == "S") {
    w.numbered[tree_prop::kDockB] = std::to_string(kFloatB);
    w.numbered[tree_prop::kDockA] = std::to_string(kFloatA);
  }
  w.numbered[tree_prop::kActivation] = std::to_string(kActivationOpen);
  BuildTree();
  Collapse();
  hide_flag_ = Left(module().ZEB.OCULTAARBOL.value(), 1);
  ApplyControlSecurity();
  tree_->numbered[tree_prop::kListSetting] = std::to_string(kListSettingValue);
  Notify(kTreeOpenedNotice, 0);

  if (!caller_key_.empty()) {
    // The queue holds its keys in capitals, so the wanted key is folded too. A caller key of
    // "Vepa:Mno2203" lands on row 10, with the tree expanded first so that no collapsed group
    // hides it. A key without a row leaves the tree collapsed on row 1.
    std::string wanted = Upper(caller_key_);
    for (size_t i = 1; i <= qprc_.Records(); ++i) {
      qprc_.Get(i);
      if (Clip(qprc_buffer_.PROCEDIMIENTO.value()) != wanted) continue;
      ExpandAll();
      SelectTreeRow(i);
      break;
    }
  }
  w.Display();
  return level;
}

int KorumTreeApp::Kill() {
  int level = SecuredWindow::Kill();
  qprc_.Free();
  return level;
}

// Adds the rows first and numbers them in a second pass, so ORDEN has no gaps when help rows were
// left out; with all 21 rows the last is "021". The filter flag is read before loading because
// AddRow tests it.
void KorumTreeApp::BuildTree() {
  qprc_.Free();
  qprc_buffer_.Clear();
  filter_flag_ = Left(LEERSPR(thread(), Clip(module().ZEB.APLICACION.value()), kTreeAppKey), 1);
  LoadModuleRows();
  LoadHelpRows();
  for (size_t i = 1; i <= qprc_.Records(); ++i) {
    qprc_.Get(i);
    char order[8];
    std::snprintf(order, sizeof order, "%03zu", i);
    qprc_buffer_.ORDEN = order;
    if (qprc_buffer_.LEVEL.value() == 0) qprc_buffer_.LEVEL = 2;
    SetRowColours();
    qprc_.Put();
  }
}

void KorumTreeApp::LoadModuleRows() {
  // Set once for the whole branch: AddRow leaves MODULO alone, so the value stays in the buffer
  // for each row added. Activate later chooses the branch by it.
  qprc_buffer_.MODULO = kModuleBranch;
  for (const TreeRow& r : kModuleRows) AddRow(r.text, r.key, r.level, false);
}

void KorumTreeApp::LoadHelpRows() {
  qprc_buffer_.MODULO = kHelpBranch;
  for (const TreeRow& r : kHelpRows) AddRow(r.text, r.key, r.level, true);
}

void KorumTreeApp::AddRow(std::string_view text, std::string_view key, int level, bool filtered) {
  qprc_buffer_.TEXTO = text;
  qprc_buffer_.PROCEDIMIENTO = Upper(key);
  qprc_buffer_.PROCESO = filtered ? kHelpProcess : kModuleProcess;
  qprc_buffer_.LEVEL = level;
  if (filtered && filter_flag_ == "1") {
    // Overwrites the four rights flags; the tree took its rights sum before.
    model::ZEB& zeb = module().ZEB;
    // An answer of 0 leaves the row out of the queue; each help row is tested by its own key,
    // groups included.
    if (O_VERIFI(thread(), zeb, zeb.USUARIO.value(), Clip(zeb.APLICACION.value()),
                 Clip(qprc_buffer_.PROCEDIMIENTO.value())) == 0)
      return;
  }
  qprc_.Add();
}

void KorumTreeApp::SetRowColours() {
  qprc_buffer_.NORMALFG = kRowText;
  qprc_buffer_.NORMALBG = kRowBackground;
  qprc_buffer_.SELECTEDFG = kSelectedText;
  qprc_buffer_.SELECTEDBG = kSelectedBackground;
}

void KorumTreeApp::Collapse() {
  // A node shows collapsed exactly when it has children.
  const size_t count = qprc_.Records();
  // The next row is read before row i, because Put writes back the buffer and row i must be the
  // one in it. Levels 2, 3, 3 at the end of the queue become -2, 3, 3; the last row compares with
  // 0 and stays positive. Taking absolute values lets the pass run again on a tree already
  // collapsed.
  for (size_t i = 1; i <= count; ++i) {
    long next = 0;
    if (i < count) {
      qprc_.Get(i + 1);
      next = std::labs(qprc_buffer_.LEVEL.value());
    }
    qprc_.Get(i);
    long own = std::labs(qprc_buffer_.LEVEL.value());
    qprc_buffer_.LEVEL = next > own ? -own : own;
    qprc_.Put();
  }
  SelectTreeRow(1);
  FetchRow(1);
  window().Display();
}

// Drops the sign of every level and leaves the buffer on the last row, so a caller that needs a
// certain row fetches it afterwards.
void KorumTreeApp::ExpandAll() {
  for (size_t i = 1; i <= qprc_.Records(); ++i) {
    qprc_.Get(i);
    qprc_buffer_.LEVEL = std::labs(qprc_buffer_.LEVEL.value());
    qprc_.Put();
  }
  window().MarkChanged();
}

void KorumTreeApp::SelectTreeRow(size_t row) {
  tree_->selected_row = row;
  window().MarkChanged();
}

void KorumTreeApp::FetchRow(size_t row) { qprc_.Get(row); }

void KorumTreeApp::Search() {
  const size_t selected = tree_->selected_row;
  // Starting after the selected row lets a repeated search move on: with row 3 selected it begins
  // at 4. With the last row selected the loop does not run and the question appears at once.
  const size_t start = selected == 0 ? 1 : selected + 1;
  const std::string wanted = Upper(Clip(loc_.FIND.value()));
  const bool exact = loc_.EXACT.value() != 0;
  for (size_t i = start; i <= qprc_.Records(); ++i) {
    qprc_.Get(i);
    std::string text = Upper(Clip(qprc_buffer_.TEXTO.value()));
    // Both sides are in capitals, so case does not count: "novedades" is found inside "Consultar
    // Novedades", but does not equal it when the exact box is on.
    bool match = exact ? text == wanted : InString(wanted, text) != 0;
    if (!match) continue;
    SelectTreeRow(i);
    tree_->first_row = static_cast<int>(i);
    window().Post(event::kNewSelection, tree_->id());
    return;
  }
  std::string text = "'" + Clip(loc_.FIND.value()) + std::string(kNotFoundTail);
  if (Message(text, std::string(kNotFoundCaption), MessageIcon::kExclamation, kButtonYes | kButtonNo,
              kButtonYes) == kButtonYes) {
    SelectTreeRow(1);
    // Control comes back to Search through TakeAccepted, as if the clerk had entered the text
    // again.
    window().Post(event::kAccepted, find_);
  }
}

int KorumTreeApp::Activate() {
  // Kept in a member because running a help row can walk the whole queue; the buffer and the
  // selection are both restored from it.
  activated_row_ = tree_->selected_row;
  if (!qprc_.Get(activated_row_)) return kLevelNotify;
  std::string branch = Upper(Clip(qprc_buffer_.MODULO.value()));
  if (branch == Upper(kModuleBranch)) {
    RunModuleRow();
  } else if (branch == Upper(kHelpBranch)) {
    RunHelpRow();
  }
  SelectTreeRow(activated_row_);
  window().numbered[tree_prop::kActivation] = std::to_string(kActivationDone);
  window().Display();
  Update();
  return kLevelBenign;
}

void KorumTreeApp::RunModuleRow() {
  module().GLO.MODULO = kModuleProcess;
  // Zeroed so that the hide test below sees only this activation: a group row, or a start that
  // answers 0, leaves the tree visible.
  last_thread_ = 0;
  std::string key = Upper(Clip(qprc_buffer_.PROCEDIMIENTO.value()));
  const TreeRow* row = FindRow(key);
  if (row && !row->procedure.empty()) {
    const ProcedureTable& table = module().procedures();
    if (key == kExtractionKey) {
      // These values are shared by all threads of the module, so they are blanked before the new
      // thread starts; done afterwards, the clearing could overwrite what that thread had already
      // set.
      model::GLO& glo = module().GLO;
      glo.ANO = "";
      glo.MES = "";
      glo.PRD = "";
      glo.TIPO_NOM = "";
      glo.CLASE_NOM = "";
      glo.ENVIO = "";
    }
    ProcedureArgs args;
    if (key == kHubKey) args.push_back("");
    last_thread_ = table.Start(thread(), row->procedure, std::move(args));
  }
  if (last_thread_ != 0 && hide_flag_ == "1") HideTree();
}

// Unlike a module row, a help row does not hide the tree, and last_thread_ keeps its former value
// unless a new thread really starts.
void KorumTreeApp::RunHelpRow() {
  std::string key = Upper(Clip(qprc_buffer_.PROCEDIMIENTO.value()));
  const TreeRow* row = FindRow(key);
  if (!row || row->procedure.empty()) return;
  const ProcedureTable& table = module().procedures();
  if (key == kGenerateHelpKey) {
    // The help generator runs on the tree's thread and receives the tree's
    // rows; the procedure table hands arguments as text, so each row goes as
    // one argument: order, level, key and text separated by "|".
    ProcedureArgs args{std::string(kTreeAppKey), std::string(kGenerateHelpTitle)};
    for (size_t i = 1; i <= qprc_.Records(); ++i) {
      qprc_.Get(i);
      // The level goes with its sign: while the tree is collapsed, the second row is sent as
      // "002|-2|?TRANSACCIONESNOVEDADES|Transacciones".
      args.push_back(Clip(qprc_buffer_.ORDEN.value()) + "|" + std::to_string(qprc_buffer_.LEVEL.value()) +
                     "|" + Clip(qprc_buffer_.PROCEDIMIENTO.value()) + "|" + Clip(qprc_buffer_.TEXTO.value()));
    }
    table.Call(thread(), row->procedure, args);
    qprc_.Get(activated_row_);
    return;
  }
  int started = table.Start(thread(), row->procedure, {std::string(kTreeAppKey)});
  if (started != 0) last_thread_ = started;
}

void KorumTreeApp::HideTree() {
  window().hidden = true;
  window().MarkChanged();
  Notify(kTreeHiddenNotice, last_thread_);
}

void KorumTreeApp::Notify(int code, int number) {
  session().PostToThread(kHostThread, Event{event::kNotify, code, number});
}

int KorumTreeApp::TakeAccepted() {
  int level = SecuredWindow::TakeAccepted();
  if (level != kLevelBenign) return level;
  Window& w = window();
  if (field() == tree_->id()) return Activate();
  if (field() == find_) {
    Search();
  } else if (field() == flat_->id()) {
    // The flat list's row number serves for the tree too. ExpandAll must come before the fetch,
    // since it would otherwise leave the last row in the buffer.
    ExpandAll();
    FetchRow(flat_->selected_row);
    SelectTreeRow(flat_->selected_row);
    // With the exact box on, picking a flat row also runs it: the posted event leads to Activate.
    if (loc_.EXACT.value() != 0) w.Post(event::kAccepted, tree_->id());
  } else if (field() == Feq("?BUTTON7")) {
    Update();
    ExpandAll();
    SelectTreeRow(1);
    FetchRow(1);
    w.Display();
  } else if (field() == Feq("?BUTTON4")) {
    Update();
    HideTree();
  } else if (field() == Feq("?BUTTON8")) {
    Update();
    Collapse();
  } else if (field() == Feq("?BUTTON3")) {
    Update();
    module().procedures().Start(thread(), kUserProcesses);
    Reset(false);
  }
  return kLevelBenign;
}

int KorumTreeApp::TakeNewSelection() {
  int level = SecuredWindow::TakeNewSelection();
  if (level != kLevelBenign || field() != tree_->id()) return level;
  FetchRow(tree_->selected_row);
  // The search text follows the selection, including a row that Search found, since Search posts
  // this same event.
  loc_.FIND = Clip(qprc_buffer_.TEXTO.value());
  window().Display();
  return kLevelBenign;
}

int KorumTreeApp::TakeWindowEvent() {
  Window& w = window();
  if (event_id() == event::kUser) {
    if (module().QVARIA.ACOPLAR.value() != 0) {
      w.numbered[tree_prop::kDockA] = std::to_string(kFloatA);
      w.numbered[tree_prop::kDockB] = std::to_string(kFloatB);
      // A hidden tree takes 17 and 1 before it becomes visible, then 19 and 16; both paths end on
      // the same docking values.
      if (w.hidden) {
        w.numbered[tree_prop::kDockA] = std::to_string(kShowA);
        w.numbered[tree_prop::kDockB] = std::to_string(kShowB);
        w.hidden = false;
      }
      w.numbered[tree_prop::kDockA] = std::to_string(kFloatA);
      w.numbered[tree_prop::kDockB] = std::to_string(kFloatB);
      w.numbered[tree_prop::kDocked] = "1";
      w.MarkChanged();
    }
  } else if (event_id() == event::kSized) {
    // A window of 300 by 400 gives a list of 291 by 311.
    tree_->width = w.width - kListWidthMargin;
    tree_->height = w.height - kListHeightMargin;
    w.MarkChanged();
  }
  int level = SecuredWindow::TakeWindowEvent();
  // Tested after the base class has handled the event; this path shows the tree without changing
  // its docking values.
  if (event_id() == kShowTreeEvent) {
    w.hidden = false;
    w.Display();
  }
  return level;
}

// The window object lives only for this call, so its answer is copied to the thread before it
// goes.
void KorumTreeAppProcedure(Module& module, ThreadContext& thread) {
  KorumTreeApp tree(module, thread);
  thread.GlobalResponse = tree.Run();
}

}  // namespace koru
