// Korum:TreeApp, the module's menu tree: a tree of the module's functions
// and a help branch, with a text search, a flat list of the same rows,
// expand, collapse and hide. Activating a row starts its function on a new
// thread, so the tree stays open beside it.
#pragma once

#include <string>
#include <string_view>

#include "frame/module.h"
#include "frame/secured_window.h"
#include "platform/runtime/field.h"
#include "platform/runtime/queue.h"

namespace koru {

inline constexpr std::string_view kTreeAppKey = "Korum:TreeApp";
inline constexpr std::string_view kTreeAppTitle = "Modulo de Novedad de nómina";

// Notifications the tree sends to the host's main thread (thread 1).
inline constexpr int kHostThread = 1;
inline constexpr int kTreeOpenedNotice = 1;  // with 0
inline constexpr int kTreeHiddenNotice = 2;  // with the thread last started
// The event the host or the suite posts to show a hidden tree again.
inline constexpr int kShowTreeEvent = 99999;

// Window properties the tree sets by number: docking (floating 19 and 16,
// 17 and 1 before a hidden tree shows), re-docked, and the activation mark.
namespace tree_prop {
inline constexpr int kDockA = 0x7A47;
inline constexpr int kDockB = 0x7A48;
inline constexpr int kDocked = 0x7C97;
inline constexpr int kActivation = 0x7C86;
inline constexpr int kListSetting = 0x7CFD;  // of the tree list
}  // namespace tree_prop

// QPRC, one row per tree line in display order. A negative level shows the
// row collapsed; its absolute value is the depth.
struct QPRC : FieldGroup {
  QPRC() : FieldGroup("QPRC") {}
  StringField TEXTO{this, "TEXTO", 100};
  LongField NORMALFG{this, "NORMALFG"};
  LongField NORMALBG{this, "NORMALBG"};
  LongField SELECTEDFG{this, "SELECTEDFG"};
  LongField SELECTEDBG{this, "SELECTEDBG"};
  LongField ICONO{this, "ICONO"};
  LongField LEVEL{this, "LEVEL"};
  ByteField BOTON{this, "BOTON"};
  StringField ORDEN{this, "ORDEN", 3};
  StringField PROCEDIMIENTO{this, "PROCEDIMIENTO", 255};
  StringField PROCESO{this, "PROCESO", 30};
  StringField MODULO{this, "MODULO", 30};
};

class KorumTreeApp : public SecuredWindow {
 public:
  KorumTreeApp(Module& module, ThreadContext& thread);

  int Init() override;
  int Kill() override;
  int TakeAccepted() override;
  int TakeNewSelection() override;
  int TakeWindowEvent() override;

 private:
  struct LOC : FieldGroup {
    LOC() : FieldGroup("LOC") {}
    StringField FIND{this, "FIND", 255};
    ByteField EXACT{this, "EXACT"};
  };

  void BuildTree();       // ARMA_ARBOL
  void LoadModuleRows();  // CARGA_OPCIONES_MODULO
  void LoadHelpRows();    // CARGA_AYUDAS
  void AddRow(std::string_view text, std::string_view key, int level, bool filtered);  // AGREGA_OPCION
  void SetRowColours();                                                                // COLORES_OPCION
  void Collapse();                                                                     // CONTRAE_ARBOL
  void ExpandAll();
  void Search();        // BUSCA_EN_ARBOL
  int Activate();       // activation of the selected tree row
  void RunModuleRow();  // EJECUTA_MODULO
  void RunHelpRow();    // EJECUTA_AYUDA
  void HideTree();
  void Notify(int code, int number);
  void SelectTreeRow(size_t row);
  void FetchRow(size_t row);

  QPRC qprc_buffer_;
  Queue qprc_{qprc_buffer_};
  LOC loc_;
  Control* tree_ = nullptr;
  Control* flat_ = nullptr;
  int find_ = 0;
  size_t activated_row_ = 0;
  int last_thread_ = 0;
  std::string caller_key_;
  std::string filter_flag_;
  std::string hide_flag_;
};

// The exported procedure: runs the tree on the caller's thread until it is
// closed and leaves the window's answer in GlobalResponse.
void KorumTreeAppProcedure(Module& module, ThreadContext& thread);

}  // namespace koru
