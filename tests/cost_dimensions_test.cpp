// The cost dimensions of the capture windows, over the demo company: the
// configured kinds and their controls, the company of the per-company
// lookups, the checks against DTS, DTX and DTUP with their lookups, and the
// filling of single-valued children.
#include "capture/cost_dimensions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/module_fixture.h"
#include "model/cle.h"
#include "model/dts.h"
#include "model/trc.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/window.h"

namespace koru {
namespace {

using Fields = std::map<std::string, std::string>;

// What a value list saw when it was opened.
struct LookupCall {
  std::string list;
  uint8_t request = 0;
  std::string indice;                  // GLO:INDICE
  std::string filter;                  // GLO:FILTRO_OTRO
  std::map<std::string, Fields> lent;  // "DTS", "DTX", "DTUP": the lent buffers, clipped
};

// A capture window with the three controls of every dimension kind, its
// record buffer and an instance bound to them.
struct TestWindow {
  TestWindow(Module& module, ThreadContext& thread, DimensionWindow which, uint8_t request_code)
      : window(thread, "Dimensiones"),
        record(which == DimensionWindow::kNoveltyForm ? "NVN" : "A_NVN"),
        request(request_code),
        dims(module, thread, record, window, request, which) {
    for (const DimensionKind& kind : kDimensionKinds) {
      DimensionControls c = ControlsOf(which, kind);
      window.Add(ControlKind::kPrompt, c.prompt);
      window.Add(ControlKind::kEntry, c.entry).use = record.FindField(kind.field);
      window.Add(ControlKind::kButton, c.button);
    }
  }
  Control& Entry(std::string_view kind) {
    return window[ControlsOf(dims.which(), *FindDimensionKind(kind)).entry];
  }
  // Whether prompt, entry and button of a kind are all shown ("shown"), all
  // hidden ("hidden"), or mixed.
  std::string Visibility(std::string_view kind) {
    DimensionControls c = ControlsOf(dims.which(), *FindDimensionKind(kind));
    int hidden = window[c.prompt].hidden() + window[c.entry].hidden() + window[c.button].hidden();
    return hidden == 0 ? "shown" : hidden == 3 ? "hidden" : "mixed";
  }

  Window window;
  model::NVN record;
  uint8_t request;
  CostDimensions dims;
};

class CostDimensionsTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    // Stand-ins for the value lists: they note what they saw and choose the
    // scripted value, or cancel when none is scripted.
    struct List {
      std::string_view name;
      std::string_view table;
      std::string_view value_field;
    };
    for (List l : {List{kStructureValueList, "DTS", "CODIGO"}, List{kCompanyValueList, "DTX", "CODIGO"},
                   List{kChildValueList, "DTUP", "CODIGOHIJO"}}) {
      module_->procedures().Register(std::string(l.name), [this, l](ThreadContext& t, const ProcedureArgs&) {
        LookupCall call{std::string(l.name),
                        t.GlobalRequest,
                        module_->GLO.INDICE.value(),
                        module_->GLO.FILTRO_OTRO.value(),
                        {}};
        for (std::string_view table : {"DTS", "DTX", "DTUP"}) {
          if (Record* lent = module_->siblings().buffers().Find(t, table)) {
            for (Field* f : lent->fields()) call.lent[std::string(table)][f->name()] = Clip(f->Text());
          }
        }
        calls_.push_back(call);
        auto answer = answers_.find(std::string(l.name));
        Record* own = module_->siblings().buffers().Find(t, l.table);
        if (answer != answers_.end() && answer->second && own != nullptr) {
          own->FindField(l.value_field)->SetText(*answer->second);
          t.GlobalResponse = response::kCompleted;
        } else {
          t.GlobalResponse = response::kCancelled;
        }
      });
    }
  }

  // Runs `body` on a thread of the module with a fresh window; `prime` fills
  // the record before the opening's PREPARA_ESTRUCTURAS.
  void RunWindow(DimensionWindow which, uint8_t request, const Fields& prime,
                 const std::function<void(TestWindow&)>& body) {
    module_->procedures().Register("Test:Dimensions", [&](ThreadContext& t, const ProcedureArgs&) {
      TestWindow w(*module_, t, which, request);
      for (const auto& [name, value] : prime) w.record.FindField(name)->SetText(value);
      w.dims.PREPARA_ESTRUCTURAS();
      body(w);
      ran_ = true;
    });
    ran_ = false;
    Open("Test:Dimensions");
    EXPECT_TRUE(ran_);
  }
  void RunForm(const Fields& prime, const std::function<void(TestWindow&)>& body) {
    RunWindow(DimensionWindow::kNoveltyForm, request::kChange, prime, body);
  }

  // Adds a configuration row of the novelty entity and keeps its kind for
  // the company.
  void Configure(const std::string& kind, const std::string& column, int orden) {
    auto conn = db_.Connect();
    ErrorStatus status;
    model::CLE cle;
    FileManager cle_file(*conn, cle, status);
    cle.ENTIDAD = "NVN";
    cle.ORDEN = orden;
    cle.CLASIFICA = kind;
    cle.CAMPO = column;
    cle.NOMBRE = kind;
    cle.ESTRUCTURA = 1;
    cle.IND_BUSCA = 1;
    ASSERT_EQ(cle_file.Insert(), kLevelBenign) << status.message();
    model::TRC trc;
    FileManager trc_file(*conn, trc, status);
    trc.COMPANIA = "01";
    trc.INDICE = kind;
    ASSERT_EQ(trc_file.Insert(), kLevelBenign) << status.message();
  }
  // A row of the suite's pair queue.
  void AddPair(const std::string& parent_kind, const std::string& parent_code, const std::string& child_kind,
               const std::string& child_code) {
    model::QDTUP& p = module_->QDTUP_BUFFER;
    p.INDICEPAPA = parent_kind;
    p.CODIGOPAPA = parent_code;
    p.INDICEHIJO = child_kind;
    p.CODIGOHIJO = child_code;
    module_->QDTUP.Add();
  }

  std::map<std::string, std::optional<std::string>> answers_;
  std::vector<LookupCall> calls_;
  bool ran_ = false;
};

// The configuration row of `kind` as the instance holds it.
struct Row {
  std::string campo;
  int ind_cia, es_hijo;
  std::string indicepapa;
};
std::optional<Row> RowOf(CostDimensions& dims, std::string_view kind) {
  if (!dims.GetDimension(kind)) return std::nullopt;
  model::LQCL& d = dims.lqcl();
  return Row{d.CAMPO.value(), d.IND_CIA.value(), d.ES_HIJO.value(), Clip(d.INDICEPAPA.value())};
}

TEST_F(CostDimensionsTest, TheFormLoadsTheCompanysKindsMarksChildrenAndEmptiesTheCriteria) {
  RunForm({{"CCOSTO", "1100"}}, [&](TestWindow& w) {
    CostDimensions& d = w.dims;
    std::vector<std::string> kinds;
    for (size_t i = 1; i <= d.lqcl_queue().Records(); ++i) {
      d.lqcl_queue().Get(i);
      kinds.push_back(d.lqcl().CLASIFICA.value());
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"Area", "Ccosto", "Depto", "Division", "Grupo", "Proyecto",
                                               "SubDivision", "Subgrupo", "Ubicacion"}));
    EXPECT_EQ(module_->QCL.Records(), 0u);

    struct Case {
      std::string kind;
      std::optional<Row> row;
    } const cases[] = {
        {"Ccosto", Row{"NVN.CCOSTO", 1, 0, ""}},
        {"Proyecto", Row{"NVN.PROYECTO", 1, 0, ""}},
        {"Depto", Row{"NVN.DPTO", 0, 0, ""}},
        {"Division", Row{"NVN.DIVISION", 0, 0, ""}},
        {"SubDivision", Row{"NVN.SUBDIVISION", 0, 1, "Division"}},
        {"Area", Row{"NVN.AREA", 0, 1, "Depto"}},
        {"Subgrupo", Row{"NVN.SUBGRUPO", 0, 1, "Grupo"}},
        {"Nivel", std::nullopt},
        {"Sucursal", std::nullopt},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.kind);
      auto row = RowOf(d, c.kind);
      ASSERT_EQ(row.has_value(), c.row.has_value());
      if (!row) continue;
      EXPECT_EQ(row->campo, c.row->campo);
      EXPECT_EQ(row->ind_cia, c.row->ind_cia);
      EXPECT_EQ(row->es_hijo, c.row->es_hijo);
      EXPECT_EQ(row->indicepapa, c.row->indicepapa);
    }
    // The pairs: one row per parent code and child kind, with the number of
    // child codes and the parent's record field.
    bool seen_com = false, seen_adm = false;
    for (size_t i = 1; i <= d.qldtup_queue().Records(); ++i) {
      d.qldtup_queue().Get(i);
      model::QLDTUP& p = d.qldtup();
      if (p.INDICEPAPA.value() != "Division") continue;
      EXPECT_EQ(Clip(p.CAMPO_INDICEPAPA.value()), "NVN:DIVISION");
      if (p.CODIGOPAPA.value() == "COM") {
        seen_com = true;
        EXPECT_EQ(p.NRO.value(), 1);
        EXPECT_EQ(p.CODIGOHIJO.value(), "COMNAC");
      }
      if (p.CODIGOPAPA.value() == "ADM") {
        seen_adm = true;
        EXPECT_EQ(p.NRO.value(), 2);
      }
    }
    EXPECT_TRUE(seen_com && seen_adm);

    // The form hides nothing; a configured dimension holding a value is
    // required, an empty one is not, an unconfigured one is left alone.
    for (const DimensionKind& k : kDimensionKinds) EXPECT_EQ(w.Visibility(k.kind), "shown") << k.kind;
    EXPECT_TRUE(w.Entry("Ccosto").required);
    EXPECT_FALSE(w.Entry("Depto").required);
    EXPECT_EQ(module_->GLO.CIA_TRC.value(), "01");
  });
}

TEST_F(CostDimensionsTest, TheFastEntryShowsOnlyTheConfiguredKinds) {
  RunWindow(DimensionWindow::kFastEntry, request::kInsert, {{"AREA", "CONTA"}}, [&](TestWindow& w) {
    EXPECT_EQ(w.Visibility("Area"), "shown");
    EXPECT_EQ(w.Visibility("Ccosto"), "shown");
    EXPECT_TRUE(w.Entry("Area").required);
    EXPECT_FALSE(w.Entry("Ccosto").required);
    for (std::string_view kind : {"Nivel", "Sucursal", "Seccion", "ClaseEmpleado", "Producto"}) {
      EXPECT_EQ(w.Visibility(kind), "hidden") << kind;
      EXPECT_FALSE(w.Entry(kind).required) << kind;
    }
    // Its controls are its own: the form's labels are not there.
    EXPECT_EQ(w.window.Find("?NVN:CCOSTO"), nullptr);
    EXPECT_NE(w.window.Find("?Button10:2"), nullptr);
  });
}

TEST_F(CostDimensionsTest, AFastEntryInsertShowsTheCompanyDimensionAloneUntilItHoldsAValue) {
  module_->GLO.TRCINDICECIA = "ubicacion  ";
  RunWindow(DimensionWindow::kFastEntry, request::kInsert, {}, [&](TestWindow& w) {
    EXPECT_EQ(w.Visibility("Ubicacion"), "shown");
    EXPECT_EQ(w.Visibility("Ccosto"), "hidden");
    EXPECT_EQ(module_->GLO.CIA_TRC.value(), "");
    // The clerk accepts the company dimension's value: every other configured
    // dimension appears and the company follows the value.
    w.record.UBICACION = "02";
    ASSERT_TRUE(w.dims.GetDimension("Ubicacion"));
    w.dims.COMPANIA_ESTRUCTURA();
    EXPECT_EQ(w.Visibility("Ccosto"), "shown");
    EXPECT_EQ(w.Visibility("Nivel"), "hidden");
    EXPECT_EQ(module_->GLO.CIA_TRC.value(), "02");
    EXPECT_TRUE(w.dims.GetDimension("Ubicacion")) << "the current dimension stays the company one";
    // A new employee starts over.
    w.dims.INICIA_COMPANIA();
    EXPECT_EQ(w.Visibility("Ccosto"), "hidden");
    EXPECT_EQ(w.Visibility("Ubicacion"), "shown");
  });
}

TEST_F(CostDimensionsTest, TheCompanyOfTheLookupsFollowsTheCompanyDimension) {
  struct Case {
    std::string name;
    std::string company_kind;
    std::string ubicacion;
    std::string expected;
  } const cases[] = {
      {"no company dimension", "", "02", "01"},
      {"a configured one holding a value", "UBICACION", "02", "02"},
      {"a configured one without a value", "Ubicacion", "", "01"},
      {"a kind not configured for the entity", "Seccion", "02", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    module_->GLO.TRCINDICECIA = c.company_kind;
    module_->GLO.CIA_TRC = "XX";
    RunForm({{"UBICACION", c.ubicacion}}, [&](TestWindow&) {});
    EXPECT_EQ(module_->GLO.CIA_TRC.value(), c.expected);
  }
}

// A typed value, the lookup that a missing value opens and what it answers.
struct CheckCase {
  std::string name;
  Fields prime;  // record fields before the opening
  std::string kind;
  std::string typed;
  std::optional<std::string> chosen;  // the list's choice; nullopt cancels
  std::string list;                   // the list expected to open; "" none
  DimensionCheck result;
  std::string entry;  // the entry afterwards
  Fields lent;        // "TABLE:FIELD" of the lent buffers that the list saw
};

TEST_F(CostDimensionsTest, ATypedValueIsCheckedWhereItsKindKeepsItsValues) {
  const std::string dts(kStructureValueList), dtx(kCompanyValueList), dtup(kChildValueList);
  const CheckCase cases[] = {
      {"plain value found", {}, "depto", "FIN", "VEN", "", DimensionCheck::kAccepted, "FIN", {}},
      {"plain value missing, chosen",
       {},
       "Depto",
       "XXX",
       "VEN",
       dts,
       DimensionCheck::kAccepted,
       "VEN",
       {{"DTS:INDICE", "Depto"}, {"DTS:CODIGO", "XXX"}}},
      {"plain value missing, cancelled",
       {},
       "Depto",
       "XXX",
       std::nullopt,
       dts,
       DimensionCheck::kRefused,
       "XXX",
       {}},
      {"per company found", {}, "CCOSTO  ", "1100", "1200", "", DimensionCheck::kAccepted, "1100", {}},
      {"per company missing, chosen",
       {},
       "Ccosto",
       "9999",
       "1200",
       dtx,
       DimensionCheck::kAccepted,
       "1200",
       {{"DTX:COMPANIA", "01"}, {"DTX:INDICE", "Ccosto"}, {"DTX:CODIGO", "9999"}}},
      {"per company missing, cancelled",
       {},
       "Ccosto",
       "9999",
       std::nullopt,
       dtx,
       DimensionCheck::kRefused,
       "9999",
       {}},
      {"kind not configured", {}, "Nivel", "ZZ", "N1", "", DimensionCheck::kNotConfigured, "ZZ", {}},
      {"child under its parent",
       {{"DIVISION", "ADM"}},
       "SubDivision",
       "ADMRH",
       "ADMFIN",
       "",
       DimensionCheck::kAccepted,
       "ADMRH",
       {}},
      {"child not under its parent, chosen",
       {{"DIVISION", "ADM"}},
       "subdivision",
       "COMNAC",
       "ADMFIN",
       dtup,
       DimensionCheck::kAccepted,
       "ADMFIN",
       {{"DTUP:COMPANIA", "01"},
        {"DTUP:INDICEPAPA", "Division"},
        {"DTUP:CODIGOPAPA", "ADM"},
        {"DTUP:INDICEHIJO", "SubDivision"},
        {"DTUP:CODIGOHIJO", "COMNAC"},
        {"DTS:INDICE", "Division"},
        {"DTS:CODIGO", "ADM"}}},
      {"child not under its parent, cancelled",
       {{"DIVISION", "ADM"}},
       "SubDivision",
       "COMNAC",
       std::nullopt,
       dtup,
       DimensionCheck::kRefused,
       "COMNAC",
       {}},
      {"child whose parent is no value: checked alone",
       {{"DIVISION", "ZZZ"}},
       "SubDivision",
       "COMNAC",
       "ADMFIN",
       "",
       DimensionCheck::kAccepted,
       "COMNAC",
       {}},
      {"child whose parent is no value, missing alone",
       {{"DIVISION", "ZZZ"}},
       "SubDivision",
       "NADA",
       "ADMFIN",
       dts,
       DimensionCheck::kAccepted,
       "ADMFIN",
       {{"DTS:INDICE", "SubDivision"}}},
      {"child with a blank parent",
       {},
       "SubDivision",
       "OPEPRO",
       "ADMFIN",
       "",
       DimensionCheck::kAccepted,
       "OPEPRO",
       {}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    answers_ = {{c.list.empty() ? dts : c.list, c.chosen}};
    DimensionCheck result{};
    std::string entry, indice, filter_after;
    int flag = -1;
    RunForm(c.prime, [&](TestWindow& w) {
      auto& field = *static_cast<CStringField*>(w.dims.RecordFieldOf(c.kind));
      field = c.typed;
      result = w.dims.CheckEntry(c.kind, field);
      entry = field.value();
      flag = w.dims.error_flag();
      indice = module_->GLO.INDICE.value();
      filter_after = module_->GLO.FILTRO_OTRO.value();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(flag, c.result == DimensionCheck::kRefused ? 1 : 0);
    EXPECT_EQ(filter_after, "");
    if (c.list.empty()) {
      EXPECT_TRUE(calls_.empty());
      continue;
    }
    ASSERT_EQ(calls_.size(), 1u);
    const LookupCall& call = calls_[0];
    EXPECT_EQ(call.list, c.list);
    EXPECT_EQ(call.request, request::kSelect);
    EXPECT_TRUE(SameKind(call.indice, c.kind)) << call.indice;
    EXPECT_EQ(call.filter, c.list == dtup ? "INDICEHIJO = 'SubDivision'" : "");
    for (const auto& [name, value] : c.lent) {
      size_t colon = name.find(':');
      auto table = call.lent.find(name.substr(0, colon));
      ASSERT_NE(table, call.lent.end()) << name;
      EXPECT_EQ(table->second.at(name.substr(colon + 1)), value) << name;
    }
  }
}

TEST_F(CostDimensionsTest, AChildValueChosenUnderItsParentIsKeptInTheDimensionRow) {
  answers_ = {{std::string(kChildValueList), "ADMFIN"}};
  RunForm({{"DIVISION", "ADM"}}, [&](TestWindow& w) {
    w.record.SUBDIVISION = "COMNAC";
    ASSERT_EQ(w.dims.CheckEntry("SubDivision", w.record.SUBDIVISION), DimensionCheck::kAccepted);
    w.dims.GetDimension("Depto");
    ASSERT_TRUE(w.dims.GetDimension("SUBDIVISION"));
    EXPECT_EQ(w.dims.lqcl().DESDE.value(), "ADMFIN");
    // A value chosen in a plain lookup is not kept in the row.
    answers_ = {{std::string(kStructureValueList), "VEN"}};
    w.record.DPTO = "XXX";
    ASSERT_EQ(w.dims.CheckEntry("Depto", w.record.DPTO), DimensionCheck::kAccepted);
    ASSERT_TRUE(w.dims.GetDimension("Depto"));
    EXPECT_EQ(w.dims.lqcl().DESDE.value(), "");
  });
}

TEST_F(CostDimensionsTest, PerCompanyValuesUseTheDimensionsCompanyAndChildrenTheUsersCompany) {
  module_->GLO.TRCINDICECIA = "Ubicacion";
  RunForm({{"UBICACION", "02"}, {"DIVISION", "ADM"}}, [&](TestWindow& w) {
    ASSERT_EQ(module_->GLO.CIA_TRC.value(), "02");
    // 3100 is a cost centre of company 02, 1100 only of company 01.
    w.record.CCOSTO = "3100";
    EXPECT_EQ(w.dims.CheckEntry("Ccosto", w.record.CCOSTO), DimensionCheck::kAccepted);
    EXPECT_TRUE(calls_.empty());
    w.record.CCOSTO = "1100";
    EXPECT_EQ(w.dims.CheckEntry("Ccosto", w.record.CCOSTO), DimensionCheck::kRefused);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].lent.at("DTX").at("COMPANIA"), "02");
    // The pairs are the user's company's.
    w.record.SUBDIVISION = "ADMRH";
    EXPECT_EQ(w.dims.CheckEntry("SubDivision", w.record.SUBDIVISION), DimensionCheck::kAccepted);
    EXPECT_EQ(calls_.size(), 1u);
  });
}

TEST_F(CostDimensionsTest, ALookupButtonReplacesTheValueOnlyWhenARowIsChosen) {
  const std::string dts(kStructureValueList), dtx(kCompanyValueList), dtup(kChildValueList);
  struct Case {
    std::string name;
    std::string kind;
    std::optional<std::string> chosen;
    std::string list;
    std::string entry;
  } const cases[] = {
      {"plain, chosen", "Depto", "VEN", dts, "VEN"},
      {"plain, cancelled", "Depto", std::nullopt, dts, "DIR"},
      {"per company, chosen", "Ccosto", "1200", dtx, "1200"},
      {"child, chosen", "SubDivision", "ADMFIN", dtup, "ADMFIN"},
      {"child, cancelled", "SubDivision", std::nullopt, dtup, "DIR"},
      {"not configured", "Producto", "GEN", "", "DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    answers_ = {{c.list.empty() ? dts : c.list, c.chosen}};
    std::string entry, filter_after;
    int flag = -1;
    bool configured = false;
    RunForm({{"DIVISION", "ADM"}}, [&](TestWindow& w) {
      auto& field = *static_cast<CStringField*>(w.dims.RecordFieldOf(c.kind));
      field = "DIR";
      configured = w.dims.LookupEntry(c.kind, field);
      entry = field.value();
      flag = w.dims.error_flag();
      filter_after = module_->GLO.FILTRO_OTRO.value();
    });
    EXPECT_EQ(configured, !c.list.empty());
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(filter_after, "");
    ASSERT_EQ(calls_.size(), c.list.empty() ? 0u : 1u);
    if (c.list.empty()) continue;
    EXPECT_EQ(calls_[0].list, c.list);
    EXPECT_EQ(calls_[0].request, request::kSelect);
    if (c.list == dtup) {
      EXPECT_EQ(calls_[0].filter, "INDICEHIJO = 'SubDivision'");
      EXPECT_EQ(calls_[0].lent.at("DTS").at("CODIGO"), "ADM");
    }
  }
}

TEST_F(CostDimensionsTest, AParentWithOneChildCodeFillsItWithoutCascading) {
  // Division COM has the one subdivision COMNAC, which has the one level N2;
  // the trade VENDED has the one group G2.
  AddPair("Division", "COM", "SubDivision", "COMNAC  ");
  AddPair("SubDivision", "COMNAC", "Nivel", "N2");
  AddPair("Division", "ADM", "SubDivision", "ADMFIN");
  AddPair("Division", "ADM", "SubDivision", "ADMRH");
  AddPair("Oficio", "VENDED", "Grupo", "G2");
  struct Case {
    std::string name;
    std::string kind, value;
    Fields expected;
  } const cases[] = {
      {"one child", "Division", "COM", {{"SUBDIVISION", "COMNAC"}, {"NIVEL", ""}}},
      {"kind and code without case and blanks", "DIVISION ", "com  ", {{"SUBDIVISION", "COMNAC"}}},
      {"several children", "Division", "ADM", {{"SUBDIVISION", "PREVIO"}}},
      {"blank parent", "Division", "", {{"SUBDIVISION", "PREVIO"}}},
      {"trade as parent", "Oficio", "VENDED", {{"GRUPO", "G2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fields after;
    RunForm({{"SUBDIVISION", "PREVIO"}}, [&](TestWindow& w) {
      w.dims.FillChildren(c.kind, c.value);
      for (const auto& [name, value] : c.expected) after[name] = w.record.FindField(name)->Text();
      EXPECT_EQ(module_->GLO.INDICE.value(), c.kind);
    });
    EXPECT_EQ(after, c.expected);
  }
  EXPECT_EQ(module_->QDTUP.Records(), 5u) << "the suite's pairs are only read";
}

TEST_F(CostDimensionsTest, WithoutSuitePairsTheCompanysPairsFillTheChildren) {
  RunForm({}, [&](TestWindow& w) {
    w.dims.FillChildren("Depto", "LOG");
    EXPECT_EQ(w.record.AREA.value(), "ALMAC");
    w.dims.FillChildren("Depto", "FIN");
    EXPECT_EQ(w.record.AREA.value(), "ALMAC") << "FIN has two areas";
  });
  EXPECT_EQ(module_->QDTUP.Records(), 0u);
}

TEST_F(CostDimensionsTest, AKindWithAQuoteReachesTheChildFilterAsALiteral) {
  Configure("Sub'Grupo", "NVN.SUBGRUPO", 40);
  AddPair("Grupo", "G1", "Sub'Grupo", "A");
  AddPair("Grupo", "G1", "Sub'Grupo", "B");
  answers_ = {{std::string(kChildValueList), "A"}};
  RunForm({{"GRUPO", "G1"}}, [&](TestWindow& w) {
    ASSERT_EQ(RowOf(w.dims, "sub'grupo")->es_hijo, 1);
    w.record.SUBGRUPO = "C";
    EXPECT_EQ(w.dims.CheckEntry("Sub'Grupo", w.record.SUBGRUPO), DimensionCheck::kAccepted);
    EXPECT_EQ(w.record.SUBGRUPO.value(), "A");
  });
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].filter, "INDICEHIJO = 'Sub''Grupo'");
  EXPECT_EQ(module_->GLO.FILTRO_OTRO.value(), "");
}

}  // namespace
}  // namespace koru
