// The design that the criteria windows of transfers and fees share: the
// criteria queue GLO:QCL in a list, "Indicar Clasificacion" editing the
// highlighted row with the criterion form, and "Continuar con Informe"
// building the conditions and running once between the log's header and its
// display. What differs (title, tables, seeding, the run) is a CriteriaKind.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "frame/secured_window.h"

namespace koru {

// Controls of the criteria windows.
inline constexpr std::string_view kCriteriaList = "?LIST1";
inline constexpr std::string_view kCriteriaEdit = "?BUTTON2";
inline constexpr std::string_view kCriteriaContinue = "?BUTTON3";
inline constexpr std::string_view kCriteriaCancel = "?CANCEL";
// The message when no criterion is chosen.
inline constexpr std::string_view kNoCriterionText = "No Indico Clasificacion";
inline constexpr std::string_view kNoCriterionCaption = "! atencion";

class CriteriaWindow;

struct CriteriaKind {
  std::string_view title;
  std::string_view key;
  // The entity whose criteria seed an empty queue, and the tables the run's
  // statements read (a queue with a column of another table is seeded again).
  std::string_view entity;
  std::initializer_list<std::string_view> tables;
  // The first header line of the log (today's date follows).
  std::string_view header;
  bool builds_transfer_condition = false;
};

class CriteriaWindow : public SecuredWindow {
 public:
  CriteriaWindow(Module& module, ThreadContext& thread, Connection& conn, const CriteriaKind& kind);

  int Init() override;
  int TakeAccepted() override;

 protected:
  Connection& connection() { return conn_; }
  // After the tables opened: the window's own settings.
  virtual void Opened() {}
  // After the queue was seeded from the entity: rows of the window's own.
  virtual void Seeded() {}
  // Where GLO:FILTRADO starts.
  virtual std::string BaseCondition() { return ""; }
  // Between the log's header and its display; false when the clerk ended
  // the procedure.
  virtual bool RunBody() = 0;
  // The window's tables, opened by Init and closed by Kill.
  virtual TableSet& tables() = 0;

 private:
  void DefineWindow();
  void Seed();
  void EditCriterion();
  void Continue();
  void BuildConditions();

  Connection& conn_;
  const CriteriaKind& kind_;
};

}  // namespace koru
