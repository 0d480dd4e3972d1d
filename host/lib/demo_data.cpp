/*
 * Fills a database with a small demo company inside one transaction: the rows are either all
 * committed or all rolled back, and a database that already holds the company is left as it is.
 * The fixed lists at the top supply codes to several sections, so a code changed in one list has
 * to be changed wherever else it is written. Employees are computed once from their index and
 * handed to the sections that need them. Each section fills row buffers and inserts them through
 * table writers that share one connection, one error status and one error text. The first failed
 * insert stops the whole chain, and its text is what the caller gets back.
 */
#include "host/lib/demo_data.h"

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "model/agc.h"
#include "model/ahe.h"
#include "model/are.h"
#include "model/asv.h"
#include "model/axe.h"
#include "model/axt.h"
#include "model/cad.h"
#include "model/cco.h"
#include "model/che.h"
#include "model/cle.h"
#include "model/cnm.h"
#include "model/cns.h"
#include "model/cnv.h"
#include "model/cpr.h"
#include "model/cpt.h"
#include "model/cptv.h"
#include "model/ctb.h"
#include "model/cvr.h"
#include "model/dpt.h"
#include "model/dtr.h"
#include "model/dts.h"
#include "model/dtup.h"
#include "model/dtx.h"
#include "model/emp.h"
#include "model/empb.h"
#include "model/emph.h"
#include "model/empm.h"
#include "model/empp.h"
#include "model/empv.h"
#include "model/empz.h"
#include "model/emv.h"
#include "model/env.h"
#include "model/hsl.h"
#include "model/lib.h"
#include "model/mlq.h"
#include "model/mnd.h"
#include "model/mndc.h"
#include "model/msp.h"
#include "model/nom.h"
#include "model/nvn.h"
#include "model/ofi.h"
#include "model/plt.h"
#include "model/rel.h"
#include "model/rsi.h"
#include "model/tmt.h"
#include "model/tnm.h"
#include "model/trc.h"
#include "model/trv.h"
#include "model/tur.h"
#include "model/tva.h"
#include "model/vsv.h"
#include "model/vsy.h"
#include "model/wad.h"
#include "model/zde.h"
#include "model/zus.h"
#include "platform/data/file_manager.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/error_status.h"
#include "platform/runtime/levels.h"

namespace koru {
namespace {

// The demo company: one company, one clerk, three payrolls over 2025 and
// 2026. The current period is the second fortnight of December 2026 (the
// monthly payroll's December); every earlier period is closed.
constexpr std::string_view kCompany = "01";
// Owner of the novelties and of the user variables, and also the suffix of the per-user variable
// keys. The user list in LoadAccess spells the same name as a literal, so both must change
// together.
constexpr std::string_view kUser = "DEMO";
// Written on the payrolls, on the salary history and as the payroll currency of the exchange
// rates. LoadReferences must keep a MND row with this code.
constexpr std::string_view kCurrency = "EUR";
// First of the years that get payroll periods; the loop in LoadPayrolls runs from here to
// kCurrentYear inclusive.
constexpr int kFirstYear = 2025;
// Moving the demo to another year takes more than this constant: the January raises in
// LoadEmployees and the retirement dates are written with their own years.
constexpr int kCurrentYear = 2026;
constexpr int kCurrentMonth = 12;
// Must be one of the ENVIO codes that LoadBatches inserts.
constexpr std::string_view kNoveltyBatch = "01";  // holds the current period's novelties
// Used by LoadMovement for the fortnightly payrolls only; in the monthly payroll the period "01"
// is the open one.
constexpr std::string_view kClosedPeriod = "01";  // December 2026, first fortnight: has MLQ

// Writes rows of one table through its table manager, one buffer reused.
class DemoLoad;

// The table manager is bound to row_ when the object is built, so whatever a section assigns
// through the reference from New is what Add inserts. The intended use is New, assign the fields,
// Add, once for each row.
template <typename R>
class DemoTable {
 public:
  explicit DemoTable(DemoLoad& load);
  // The buffer, cleared, ready for the next row.
  R& New() {
    // Without the clear, a field that a section doesn't assign would keep its value from the row
    // before. The returned reference is the same object each time, so it must not be used for an
    // earlier row after the next New.
    row_.Clear();
    return row_;
  }
  bool Add();

 private:
  DemoLoad& load_;
  // Must stay declared before manager_: members are built in declaration order, and the manager's
  // constructor is given this buffer.
  R row_;
  FileManager manager_;
  // Set only after a successful open, so the table is opened by its first Add and a section
  // without rows never opens it.
  bool opened_ = false;
};

// What the sections share during one load: the connection, the status that each table manager
// reports into, and the text of the failure. The sections stop at the first failure, so error_
// describes that one.
class DemoLoad {
 public:
  explicit DemoLoad(Connection& conn) : conn_(conn) {}
  Connection& conn() { return conn_; }
  // One status serves all the tables, so it has to be read right after the failing call, as Fail
  // does, before another operation reports into it.
  ErrorStatus& status() { return status_; }
  const std::string& error() const { return error_; }
  // Builds the error text from the file message when there is one, otherwise from the general
  // message. It returns false so that a caller can record the failure and leave in a single return
  // statement.
  bool Fail(const std::string& table) {
    const std::string& driver = status_.file_message().empty() ? status_.message() : status_.file_message();
    error_ = "cannot load the demo company into " + table + ": " + driver;
    return false;
  }

 private:
  Connection& conn_;
  ErrorStatus status_;
  std::string error_;
};

// Defined here and not in the class because it calls members of DemoLoad, which is only
// forward-declared at the point where DemoTable is defined.
template <typename R>
DemoTable<R>::DemoTable(DemoLoad& load) : load_(load), manager_(load.conn(), row_, load.status()) {}

template <typename R>
bool DemoTable<R>::Add() {
  // Opens the table on the first row only. A failed open is reported like a failed insert, under
  // the table's own name, and leaves opened_ false.
  if (!opened_) {
    if (manager_.Open() != kLevelBenign) return load_.Fail(row_.table());
    opened_ = true;
  }
  if (manager_.TryInsert() != kLevelBenign) return load_.Fail(row_.table());
  return true;
}

// Rounds an amount to two decimals, halves away from zero. A salary of 2005 with three overtime
// hours gives 2005 / 240 * 1.25 * 3 = 31.328125, which is stored as 31.33.
double Cents(double v) { return std::round(v * 100.0) / 100.0; }

// Pads 0 to 9 with one zero, so 3 becomes "03" and 12 stays "12". Months and period numbers are
// stored as text, and the padding keeps their text order equal to their numeric order. Expects a
// number that isn't negative.
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// ---------------------------------------------------------------------------
// Fixed lists.

struct Payroll {
  // The pair tipo and clase identifies a payroll; neither is unique alone, since two of the
  // payrolls share tipo "01" and two share clase "01".
  std::string_view tipo, clase, descripcion;
  // Drives the number of periods per month in LoadPayrolls, and through CurrentPeriod the code of
  // the open one: "02" for a fortnightly payroll, "01" for the monthly one.
  int periods_per_month;
};
// The order matters: MakeEmployee and LoadAgreements pick payrolls by position, with 0 the
// administrative, 1 the operative and 2 the monthly one. Employees point into this array and are
// compared by address, so it must not be copied.
constexpr std::array<Payroll, 3> kPayrolls = {{
    {"01", "01", "Nómina Quincenal Administrativa", 2},
    {"01", "02", "Nómina Quincenal Operativa", 2},
    {"02", "01", "Nómina Mensual de Dirección", 1},
}};

// Indexed by month minus one. Each name has to start with a plain letter from a to z, because the
// monthly payroll's description capitalises the first byte by arithmetic.
constexpr std::array<std::string_view, 12> kMonths = {"enero",      "febrero", "marzo",     "abril",
                                                      "mayo",       "junio",   "julio",     "agosto",
                                                      "septiembre", "octubre", "noviembre", "diciembre"};

// The last period of a payroll in the current month is the open, current one.
std::string CurrentPeriod(const Payroll& p) { return TwoDigits(p.periods_per_month); }

// A structure value: kind (as the dimension kinds are named), code, text.
struct StructureValue {
  // The kind has to match an entry of kKindDescriptions exactly, since it is written as the INDICE
  // that ties a value to its DTR row.
  std::string_view kind, code, descripcion;
};

// Kinds whose values are held per company (DTX); the rest are in DTS.
bool PerCompany(std::string_view kind) { return kind == "Ccosto" || kind == "Proyecto"; }

// The codes that kUnits and kTrades use are defined here, so a new unit or trade needs its values
// added to this list too. LoadStructures writes all of them, and LoadReferences copies the cost
// centres, departments and areas a second time into CCO, DPT and ARE.
constexpr StructureValue kStructureValues[] = {
    {"Ccosto", "1000", "Dirección general"},
    {"Ccosto", "1100", "Contabilidad"},
    {"Ccosto", "1110", "Tesorería"},
    {"Ccosto", "1200", "Gestión humana"},
    {"Ccosto", "2100", "Ventas nacionales"},
    {"Ccosto", "2200", "Ventas internacionales"},
    {"Ccosto", "3100", "Línea de ensamble"},
    {"Ccosto", "3200", "Mantenimiento de planta"},
    {"Ccosto", "3300", "Almacén y despachos"},
    {"Proyecto", "P000", "Operación corriente"},
    {"Proyecto", "P101", "Implantación del ERP"},
    {"Proyecto", "P102", "Ampliación de la planta"},
    {"Division", "ADM", "Administración"},
    {"Division", "COM", "Comercial"},
    {"Division", "OPE", "Operaciones"},
    {"SubDivision", "ADMFIN", "Administración financiera"},
    {"SubDivision", "ADMRH", "Administración de personal"},
    {"SubDivision", "COMNAC", "Comercial nacional"},
    {"SubDivision", "OPEPRO", "Producción"},
    {"Nivel", "N1", "Operativo"},
    {"Nivel", "N2", "Técnico"},
    {"Nivel", "N3", "Profesional"},
    {"Nivel", "N4", "Mando medio"},
    {"Nivel", "N5", "Directivo"},
    {"Depto", "DIR", "Dirección"},
    {"Depto", "FIN", "Finanzas"},
    {"Depto", "RH", "Recursos humanos"},
    {"Depto", "VEN", "Ventas"},
    {"Depto", "PRO", "Producción"},
    {"Depto", "LOG", "Logística"},
    {"Area", "GEREN", "Gerencia"},
    {"Area", "CONTA", "Contabilidad"},
    {"Area", "TESOR", "Tesorería"},
    {"Area", "PERSO", "Personal y nómina"},
    {"Area", "VENNAC", "Ventas nacionales"},
    {"Area", "VENINT", "Exportación"},
    {"Area", "ENSAM", "Ensamble"},
    {"Area", "MANTE", "Mantenimiento"},
    {"Area", "ALMAC", "Almacén"},
    {"Grupo", "G1", "Administrativo"},
    {"Grupo", "G2", "Comercial"},
    {"Grupo", "G3", "Planta"},
    {"Subgrupo", "G1A", "Staff de dirección"},
    {"Subgrupo", "G1B", "Servicios financieros"},
    {"Subgrupo", "G2A", "Fuerza de ventas"},
    {"Subgrupo", "G2B", "Comercio exterior"},
    {"Subgrupo", "G3A", "Montaje"},
    {"Subgrupo", "G3B", "Taller"},
    {"Subgrupo", "G3C", "Bodega"},
    {"Ubicacion", "MAD", "Sede central Madrid"},
    {"Ubicacion", "BCN", "Planta Barcelona"},
    {"Ubicacion", "VAL", "Almacén Valencia"},
    {"Sucursal", "SUC01", "Sucursal Madrid"},
    {"Sucursal", "SUC02", "Sucursal Barcelona"},
    {"Seccion", "S01", "Sección administrativa"},
    {"Seccion", "S02", "Sección comercial"},
    {"Seccion", "S03", "Sección de planta"},
    {"ClaseEmpleado", "DIR", "Directivo"},
    {"ClaseEmpleado", "ADM", "Administrativo"},
    {"ClaseEmpleado", "OPE", "Operativo"},
    {"Producto", "GEN", "General"},
    {"Producto", "LINA", "Línea A"},
    {"Producto", "LINB", "Línea B"},
    {"Oficio", "GERENT", "Gerente"},
    {"Oficio", "DIRECT", "Director de área"},
    {"Oficio", "CONTAD", "Contador"},
    {"Oficio", "AUXADM", "Auxiliar administrativo"},
    {"Oficio", "ANALRH", "Analista de recursos humanos"},
    {"Oficio", "VENDED", "Vendedor"},
    {"Oficio", "SUPERV", "Supervisor"},
    {"Oficio", "OPERAR", "Operario"},
    {"Oficio", "TECMAN", "Técnico de mantenimiento"},
    {"Oficio", "ALMACE", "Almacenista"},
};

// One DTR row is made from each pair. All fifteen kinds used in kStructureValues appear here; a
// new kind must be added in both places or its values have no heading row.
constexpr std::string_view kKindDescriptions[][2] = {
    {"Ccosto", "Centro de costo"},
    {"Division", "División"},
    {"SubDivision", "Subdivisión"},
    {"Nivel", "Nivel"},
    {"Depto", "Departamento"},
    {"Area", "Área"},
    {"Grupo", "Grupo"},
    {"Subgrupo", "Subgrupo"},
    {"Ubicacion", "Ubicación"},
    {"Proyecto", "Proyecto"},
    {"Sucursal", "Sucursal"},
    {"Seccion", "Sección"},
    {"ClaseEmpleado", "Clase de empleado"},
    {"Producto", "Producto"},
    {"Oficio", "Oficio"},
};

// The dimensions the company records on its novelties.
constexpr std::string_view kConfiguredKinds[] = {"Ccosto", "Division", "SubDivision", "Depto",   "Area",
                                                 "Grupo",  "Subgrupo", "Ubicacion",   "Proyecto"};

// The trades, with the points the tip distribution gives them and a salary.
struct Trade {
  // The points are text because they go unchanged into OFI.PUNTOS.
  std::string_view code, descripcion, puntos;
  // A monthly amount: the movement pays half of it per fortnight and takes an hour as 1/240 of it.
  // MakeEmployee adds a small step on top, so colleagues with one trade don't all earn the same.
  double salario;
};
// The first entry doubles as the fallback of TradeOf. The codes and descriptions repeat the
// "Oficio" values of kStructureValues and have to stay equal to them.
constexpr Trade kTrades[] = {
    {"GERENT", "Gerente", "15", 6500},
    {"DIRECT", "Director de área", "12", 5200},
    {"CONTAD", "Contador", "10", 2800},
    {"AUXADM", "Auxiliar administrativo", "6", 1650},
    {"ANALRH", "Analista de recursos humanos", "8", 2300},
    {"VENDED", "Vendedor", "7", 1900},
    {"SUPERV", "Supervisor", "9", 2600},
    {"OPERAR", "Operario", "5", 1450},
    {"TECMAN", "Técnico de mantenimiento", "6", 1800},
    {"ALMACE", "Almacenista", "5", 1500},
};

// A linear search that doesn't report a missing code: it answers the first trade, GERENT, instead.
// A misspelled trade in kUnits would therefore not stop the load, but show up as an employee with
// a salary from 6500 upwards.
const Trade& TradeOf(std::string_view code) {
  for (const Trade& t : kTrades)
    if (t.code == code) return t;
  return kTrades[0];
}

// An organisational unit: the cost distribution its employees carry.
struct Unit {
  // The units are initialised by position and all these members have the same type, so two swapped
  // values still compile. Check a new unit against this order, in particular seccion before nivel
  // and suc_cia before proyecto.
  std::string_view ccosto, division, subdivision, dpto, area, grupo, subgrupo, ubicacion, seccion, nivel,
      suc_cia, proyecto, producto, clase_emp, turno, horario;
  // The first trade is the usual one; MakeEmployee gives the second to the employees whose index
  // is divisible by four.
  std::array<std::string_view, 2> oficios;
};
// MakeEmployee selects units by position: entry 0 belongs to the monthly payroll, 1 to 5 to the
// administrative one and 6 to 8 to the operative one. A unit inserted in the middle moves
// employees to other cost centres and calls for new index arithmetic there. The turno codes must
// exist among the TUR rows of LoadReferences.
constexpr Unit kUnits[] = {
    {"1000",
     "ADM",
     "ADMFIN",
     "DIR",
     "GEREN",
     "G1",
     "G1A",
     "MAD",
     "S01",
     "N5",
     "SUC01",
     "P000",
     "GEN",
     "DIR",
     "AD",
     "HAD",
     {"GERENT", "DIRECT"}},
    {"1100",
     "ADM",
     "ADMFIN",
     "FIN",
     "CONTA",
     "G1",
     "G1B",
     "MAD",
     "S01",
     "N3",
     "SUC01",
     "P101",
     "GEN",
     "ADM",
     "AD",
     "HAD",
     {"CONTAD", "AUXADM"}},
    {"1110",
     "ADM",
     "ADMFIN",
     "FIN",
     "TESOR",
     "G1",
     "G1B",
     "MAD",
     "S01",
     "N3",
     "SUC01",
     "P000",
     "GEN",
     "ADM",
     "AD",
     "HAD",
     {"AUXADM", "CONTAD"}},
    {"1200",
     "ADM",
     "ADMRH",
     "RH",
     "PERSO",
     "G1",
     "G1A",
     "MAD",
     "S02",
     "N3",
     "SUC01",
     "P000",
     "GEN",
     "ADM",
     "AD",
     "HAD",
     {"ANALRH", "AUXADM"}},
    {"2100",
     "COM",
     "COMNAC",
     "VEN",
     "VENNAC",
     "G2",
     "G2A",
     "MAD",
     "S02",
     "N2",
     "SUC01",
     "P000",
     "LINA",
     "ADM",
     "AD",
     "HAD",
     {"VENDED", "SUPERV"}},
    {"2200",
     "COM",
     "COMNAC",
     "VEN",
     "VENINT",
     "G2",
     "G2B",
     "BCN",
     "S02",
     "N4",
     "SUC02",
     "P000",
     "LINB",
     "ADM",
     "AD",
     "HAD",
     {"VENDED", "SUPERV"}},
    {"3100",
     "OPE",
     "OPEPRO",
     "PRO",
     "ENSAM",
     "G3",
     "G3A",
     "BCN",
     "S03",
     "N1",
     "SUC02",
     "P102",
     "LINA",
     "OPE",
     "T1",
     "H1",
     {"OPERAR", "SUPERV"}},
    {"3200",
     "OPE",
     "OPEPRO",
     "PRO",
     "MANTE",
     "G3",
     "G3B",
     "BCN",
     "S03",
     "N2",
     "SUC02",
     "P102",
     "LINB",
     "OPE",
     "T2",
     "H2",
     {"TECMAN", "OPERAR"}},
    {"3300",
     "OPE",
     "OPEPRO",
     "LOG",
     "ALMAC",
     "G3",
     "G3C",
     "VAL",
     "S03",
     "N1",
     "SUC02",
     "P000",
     "GEN",
     "OPE",
     "T3",
     "H3",
     {"ALMACE", "OPERAR"}},
};

// Holds 32 names, and FillEmployee indexes it with a literal 32, so shortening the list would read
// past its end.
constexpr std::string_view kGivenNames[] = {
    "José",   "María",  "Antonio",  "Carmen",     "Manuel", "Ana Isabel", "Francisco", "Lucía",
    "Jesús",  "Pilar",  "Javier",   "Dolores",    "Ángel",  "Teresa",     "Miguel",    "Rocío",
    "Rafael", "Inés",   "Fernando", "Begoña",     "Andrés", "Mónica",     "Sebastián", "Elena",
    "Ramón",  "Raquel", "Tomás",    "Concepción", "Rubén",  "Verónica",   "Joaquín",   "Nuria",
};
// Also 32 entries. The size matters beyond the bounds: the multipliers in FillEmployee are odd, so
// they share no factor with 32 and pass through every surname before one repeats.
constexpr std::string_view kSurnames[] = {
    "García",    "Martínez",  "López",  "Sánchez",   "Pérez",   "Gómez",   "Martín", "Jiménez",
    "Ruiz",      "Hernández", "Díaz",   "Moreno",    "Muñoz",   "Álvarez", "Romero", "Alonso",
    "Gutiérrez", "Navarro",   "Torres", "Domínguez", "Vázquez", "Ramos",   "Gil",    "Ramírez",
    "Serrano",   "Blanco",    "Molina", "Castillo",  "Ortega",  "Núñez",   "Ibáñez", "Peña",
};

// MakeEmployee splits the range into 0 to 31, 32 to 55 and 56 upwards. LoadAccounts picks
// employees by fixed index up to 41, so the number can't fall below 42.
constexpr int kEmployees = 64;
// The indexes of the retired employees, with their retirement dates.
struct Retirement {
  // Month, day and year stand in the order in which DateFromParts takes them.
  int index, month, day, year;
};
// All four dates lie before December 2026, so these employees have neither movement nor novelties
// in the current month. None of these indexes is used for a loan, savings, aid or fee contract;
// keep it that way when changing either side.
constexpr Retirement kRetirements[] = {
    {9, 6, 30, 2025}, {22, 11, 15, 2025}, {38, 3, 31, 2026}, {51, 9, 30, 2026}};

// One demo employee, computed from its index alone.
struct DemoEmployee {
  // Equals the employee's position in the vector that Employees returns; LoadAccounts and LoadFees
  // rely on that when they look employees up by index.
  int index;
  std::string code;
  // This and the unit point into the constant arrays above, so they stay valid for the whole run
  // and an employee can be copied freely.
  const Payroll* payroll;
  const Unit* unit;
  std::string oficio;
  // The current salary; the older amounts of the salary history are worked out from it.
  double salario;
  int32_t ingreso;
  int32_t retiro;  // 0 while active
  bool operativo() const { return payroll->clase == "02"; }
};

// Depends on nothing but the index, so each run yields the same people. The steps are ordered:
// payroll and unit first, since the trade comes from the unit, and the trade before the salary
// that is based on it.
DemoEmployee MakeEmployee(int i) {
  DemoEmployee e;
  e.index = i;
  e.code = std::to_string(1001 + i);
  // Gives 32 administrative, 24 operative and, with 64 employees in all, 8 monthly employees.
  if (i < 32) {
    e.payroll = &kPayrolls[0];
    // Spreads the administrative staff over units 1 to 5 in turn: index 0 falls in cost centre
    // 1100, index 3 in 2100, index 5 in 1100 again.
    e.unit = &kUnits[1 + i % 5];
  } else if (i < 56) {
    e.payroll = &kPayrolls[1];
    // Gives units 6 to 8, the plant: index 36 has 36 % 3 = 0 and lands in cost centre 3100.
    e.unit = &kUnits[6 + i % 3];
  } else {
    e.payroll = &kPayrolls[2];
    e.unit = &kUnits[0];
  }
  // The monthly payroll has exactly one manager, index 56, and the others are directors; the
  // alternation by four below doesn't apply to it.
  if (e.payroll == &kPayrolls[2])
    e.oficio = i == 56 ? "GERENT" : "DIRECT";
  else
    e.oficio = std::string(e.unit->oficios[i % 4 == 0 ? 1 : 0]);
  // Adds 0 to 140 in steps of 35. Index 36 is divisible by four and so is a supervisor of its
  // unit: 2600 + 35 * (36 % 5) = 2635.
  e.salario = TradeOf(e.oficio).salario + 35.0 * (i % 5);
  // The day stays between 1 and 28, so it exists in every month, and the years run from 2012 to
  // 2024, so everyone was hired before the first loaded period. Index 9 gives month 10, day 1 + 63
  // % 28 = 8 and year 2021.
  e.ingreso = DateFromParts(1 + i % 12, 1 + (i * 7) % 28, 2012 + i % 13);
  e.retiro = 0;
  // An index missing from the list keeps 0, which means not retired wherever the date is tested.
  for (const Retirement& r : kRetirements)
    if (r.index == i) e.retiro = DateFromParts(r.month, r.day, r.year);
  return e;
}

std::vector<DemoEmployee> Employees() {
  std::vector<DemoEmployee> out;
  for (int i = 0; i < kEmployees; ++i) out.push_back(MakeEmployee(i));
  return out;
}

// A Spanish identity number: eight digits and the check letter.
std::string Dni(int i) {
  // The check letter is picked by the remainder of the number divided by 23, hence 23 letters in a
  // fixed order. For index 0 the number 12345678 leaves 14, which selects Z. The step of 731 keeps
  // the numbers distinct and, for 64 employees, within eight digits.
  static constexpr std::string_view kLetters = "TRWAGMYFPDXBNJZSQVHLCKE";
  long number = 12345678L + 731L * i;
  return std::to_string(number) + kLetters[static_cast<size_t>(number % 23)];
}

// ---------------------------------------------------------------------------
// Sections.

bool LoadPayrolls(DemoLoad& load) {
  // Writes payroll types, classes, the payrolls that pair them, and then their periods. The type
  // and class codes typed here are the ones kPayrolls refers to.
  DemoTable<model::TNM> tnm(load);
  struct {
    std::string_view code, descripcion;
    // The advance hours are the days of the period times the hours of a day: 15 * 8 = 120 for the
    // fortnight and 30 * 8 = 240 for the month.
    double dias, hrs_dia, hrs_anticipo;
  } const types[] = {{"01", "Quincenal", 15, 8, 120}, {"02", "Mensual", 30, 8, 240}};
  for (const auto& t : types) {
    auto& r = tnm.New();
    r.TIPO_NOM = t.code;
    r.DESCRIPCION = t.descripcion;
    r.DIAS_P = t.dias;
    r.HRS_DIA = t.hrs_dia;
    r.HRS_ANTICIPO = t.hrs_anticipo;
    if (!tnm.Add()) return false;
  }
  DemoTable<model::CNM> cnm(load);
  for (auto [code, text] : {std::pair{"01", "Administrativos"}, std::pair{"02", "Operativos"}}) {
    auto& r = cnm.New();
    r.CLASE_NOM = code;
    r.DESCRIPCION = text;
    r.BAS_PEN_V = "N";
    if (!cnm.Add()) return false;
  }
  DemoTable<model::NOM> nom(load);
  for (const Payroll& p : kPayrolls) {
    auto& r = nom.New();
    r.TIPO_NOM = p.tipo;
    r.CLASE_NOM = p.clase;
    r.DESCRIPCION = p.descripcion;
    r.MONEDA = kCurrency;
    r.Calendario = "C";
    if (!nom.Add()) return false;
  }
  // Periods of both years; all but the current one are closed.
  DemoTable<model::CPR> cpr(load);
  // Writes 120 periods: five per month over the three payrolls, for 24 months. Three of them, one
  // for each payroll, stay open.
  for (const Payroll& p : kPayrolls) {
    for (int year = kFirstYear; year <= kCurrentYear; ++year) {
      for (int month = 1; month <= 12; ++month) {
        for (int prd = 1; prd <= p.periods_per_month; ++prd) {
          auto& r = cpr.New();
          r.TIPO_NOM = p.tipo;
          r.CLASE_NOM = p.clase;
          r.ANO = std::to_string(year);
          r.MES = TwoDigits(month);
          r.PERIODO = TwoDigits(prd);
          // A copy, because the monthly branch changes its first letter.
          std::string month_name(kMonths[static_cast<size_t>(month - 1)]);
          if (p.periods_per_month == 1) {
            // Moves the first letter to upper case by its distance from 'a', so "enero" becomes
            // "Enero 2025" once the year is added. In the fortnightly text the month stands inside
            // the phrase and keeps its small letter.
            month_name[0] = static_cast<char>(month_name[0] - 'a' + 'A');
            r.DESCRIPCION = month_name + " " + std::to_string(year);
            r.F_INI = DateFromParts(month, 1, year);
            r.F_FIN = LastDayOfMonth(r.F_INI);
          } else {
            r.DESCRIPCION = (prd == 1 ? "1ª" : "2ª") + std::string(" quincena de ") + month_name + " " +
                            std::to_string(year);
            // The first fortnight runs from day 1 to 15 and the second from 16 to the end of the
            // month, whatever its length: in February 2025 that is 16 to 28.
            r.F_INI = DateFromParts(month, prd == 1 ? 1 : 16, year);
            r.F_FIN = prd == 1 ? DateFromParts(month, 15, year) : LastDayOfMonth(r.F_INI);
          }
          // Comparing with periods_per_month picks the last period of the month: the second for a
          // fortnightly payroll, the only one for the monthly payroll. It must agree with
          // CurrentPeriod, which LoadNovelties uses to place its rows.
          bool current = year == kCurrentYear && month == kCurrentMonth && prd == p.periods_per_month;
          // CIERRE and ESTADO are set together, so a period is either closed in both fields or
          // blank in both.
          r.CIERRE = current ? "" : "S";
          r.ESTADO = current ? "" : "D";
          r.MES_CONTABLE = TwoDigits(month);
          if (!cpr.Add()) return false;
        }
      }
    }
  }
  return true;
}

bool LoadBatches(DemoLoad& load) {
  DemoTable<model::ENV> env(load);
  struct {
    // Two of these codes are repeated elsewhere: "01" as kNoveltyBatch, and "PR" as the tip batch
    // that LoadVariables writes into VSY.
    std::string_view code, descripcion, automatico;
  } const batches[] = {
      {"01", "Novedades de nómina", "N"},
      {"02", "Novedades varias", "N"},
      {"AU", "Generación automática", "S"},
      {"PR", "Propinas", "N"},
      {"HO", "Honorarios", "N"},
  };
  for (const auto& b : batches) {
    auto& r = env.New();
    r.ENVIO = b.code;
    r.DESCRIPCION = b.descripcion;
    r.AUTOMATICO = b.automatico;
    r.POLITICA = "";
    if (!env.Add()) return false;
  }
  return true;
}

bool LoadStructures(DemoLoad& load) {
  // Writes the kinds first, then their values, the parent and child pairs, and last the kinds this
  // company records on its novelties.
  DemoTable<model::DTR> dtr(load);
  for (const auto& k : kKindDescriptions) {
    auto& r = dtr.New();
    r.INDICE = k[0];
    // Takes the flag from the same function that later chooses between DTX and DTS, so a kind
    // marked as per company also has its values in the per-company table.
    r.IND_CIA = PerCompany(k[0]) ? 1 : 0;
    r.DESCRIPCION = k[1];
    if (!dtr.Add()) return false;
  }
  DemoTable<model::DTS> dts(load);
  DemoTable<model::DTX> dtx(load);
  for (const StructureValue& v : kStructureValues) {
    if (PerCompany(v.kind)) {
      auto& r = dtx.New();
      r.INDICE = v.kind;
      r.CODIGO = v.code;
      r.COMPANIA = kCompany;
      r.DESCRIPCION = v.descripcion;
      if (!dtx.Add()) return false;
    } else {
      auto& r = dts.New();
      r.INDICE = v.kind;
      r.CODIGO = v.code;
      r.DESCRIPCION = v.descripcion;
      if (!dts.Add()) return false;
    }
  }
  // A second company with values of its own, so per-company lists differ.
  for (auto [code, text] : {std::pair{"1000", "Dirección general"}, std::pair{"3100", "Producción"}}) {
    // Company "02" reuses two cost centre codes of company "01", and gives 3100 another
    // description. A lookup that left out the company would therefore find two rows for these
    // codes.
    auto& r = dtx.New();
    r.INDICE = "Ccosto";
    r.CODIGO = code;
    r.COMPANIA = "02";
    r.DESCRIPCION = text;
    if (!dtx.Add()) return false;
  }
  // Parent and child values, as the units pair them: a parent with one child
  // fills it; a parent with several makes the child be checked under it.
  std::set<std::array<std::string_view, 4>> pairs;
  // Units share many pairs, and the set keeps one of each so that no pair is inserted twice. The
  // nine units offer 27 pairs, of which 20 differ: ADM with ADMFIN, for example, comes from 1000,
  // 1100 and 1110.
  for (const Unit& u : kUnits) {
    pairs.insert({"Division", u.division, "SubDivision", u.subdivision});
    pairs.insert({"Depto", u.dpto, "Area", u.area});
    pairs.insert({"Grupo", u.grupo, "Subgrupo", u.subgrupo});
  }
  DemoTable<model::DTUP> dtup(load);
  for (const auto& p : pairs) {
    // Division COM has a single child, COMNAC, while ADM has both ADMFIN and ADMRH, so the demo
    // covers the case of one child as well as that of several.
    auto& r = dtup.New();
    r.INDICEPAPA = p[0];
    r.CODIGOPAPA = p[1];
    r.INDICEHIJO = p[2];
    r.CODIGOHIJO = p[3];
    r.COMPANIA = kCompany;
    if (!dtup.Add()) return false;
  }
  DemoTable<model::TRC> trc(load);
  // Only the kinds listed get a row. Nivel, Sucursal, Seccion, ClaseEmpleado, Producto and Oficio
  // have values but aren't among the dimensions recorded for the company.
  for (std::string_view kind : kConfiguredKinds) {
    auto& r = trc.New();
    r.COMPANIA = kCompany;
    r.INDICE = kind;
    if (!trc.Add()) return false;
  }
  return true;
}

// The lookup tables of the other modules that the novelty windows open.
// Adds a code table's rows: each a code and its description.
template <typename R>
bool AddCodes(DemoLoad& load, CStringField R::*code, CStringField R::*description,
              std::initializer_list<std::pair<const char*, const char*>> rows) {
  // The two member pointers name the columns to fill, so one body serves tables whose code field
  // is called TURNO, MONEDA or COD_MOTIVO. The record type can't be worked out from the row list
  // and is spelled at each call.
  DemoTable<R> table(load);
  for (const auto& [value, text] : rows) {
    R& r = table.New();
    r.*code = value;
    r.*description = text;
    if (!table.Add()) return false;
  }
  return true;
}

// Many of these codes are referred to by the employee rows: turno, labour relation, union
// relation, contract and vacation type. A code removed here would leave those rows pointing at
// nothing.
bool LoadReferences(DemoLoad& load) {
  DemoTable<model::CCO> cco(load);
  DemoTable<model::DPT> dpt(load);
  DemoTable<model::ARE> are(load);
  // One pass fills three tables, each opened when its first value turns up; values of the other
  // kinds are skipped.
  for (const StructureValue& v : kStructureValues) {
    if (v.kind == "Ccosto") {
      auto& r = cco.New();
      r.CCOSTO = v.code;
      r.DESCRIPCION = v.descripcion;
      if (!cco.Add()) return false;
    } else if (v.kind == "Depto") {
      auto& r = dpt.New();
      r.DPTO = v.code;
      r.DESCRIPCION = v.descripcion;
      if (!dpt.Add()) return false;
    } else if (v.kind == "Area") {
      auto& r = are.New();
      r.AREA = v.code;
      r.DESCRIPCION = v.descripcion;
      if (!are.Add()) return false;
    }
  }
  DemoTable<model::OFI> ofi(load);
  // Built from kTrades, whereas the "Oficio" rows in DTS come from kStructureValues, which is why
  // the two lists must agree.
  for (const Trade& t : kTrades) {
    auto& r = ofi.New();
    r.OFICIO = t.code;
    r.DESCRIPCION = t.descripcion;
    r.PUNTOS = t.puntos;
    if (!ofi.Add()) return false;
  }
  using Pair = std::pair<const char*, const char*>;
  // The chain stops at the first table that fails, and AddCodes has by then recorded the error in
  // the load.
  bool ok =
      AddCodes<model::TUR>(load, &model::TUR::TURNO, &model::TUR::DESCRIPCION,
                           {Pair{"AD", "Administrativo 08:00 a 17:00"}, Pair{"T1", "Mañana 06:00 a 14:00"},
                            Pair{"T2", "Tarde 14:00 a 22:00"}, Pair{"T3", "Noche 22:00 a 06:00"}}) &&
      AddCodes<model::REL>(load, &model::REL::REL_LABORAL, &model::REL::DESCRIPCION,
                           {Pair{"LAB", "Relación laboral"}, Pair{"APR", "Contrato de aprendizaje"}}) &&
      AddCodes<model::RSI>(load, &model::RSI::REL_SINDICAL, &model::RSI::DESCRIPCION,
                           {Pair{"SIN", "Afiliado al sindicato"}, Pair{"NOS", "No sindicalizado"}}) &&
      AddCodes<model::CTB>(
          load, &model::CTB::TP_CONTR, &model::CTB::DESCRIPCION,
          {Pair{"IND", "Término indefinido"}, Pair{"FIJ", "Término fijo"}, Pair{"OBR", "Obra o labor"}}) &&
      AddCodes<model::MND>(load, &model::MND::MONEDA, &model::MND::DESCRIPCION,
                           {Pair{"EUR", "Euro"}, Pair{"USD", "Dólar estadounidense"}});
  if (!ok) return false;
  DemoTable<model::MNDC> mndc(load);
  // One rate from the first day of each December fortnight, so the two halves of the current month
  // convert differently.
  for (auto [day, rate] : {std::pair{1, 0.92}, std::pair{16, 0.93}}) {
    auto& r = mndc.New();
    r.FECHA = DateFromParts(kCurrentMonth, day, kCurrentYear);
    r.MONEDA = "USD";
    r.TASA = rate;
    r.MONEDA_NOM = kCurrency;
    if (!mndc.Add()) return false;
  }
  if (!AddCodes<model::TMT>(load, &model::TMT::COD_MOTIVO, &model::TMT::MOTIVO,
                            {Pair{"01", "Reorganización interna"}, Pair{"02", "Promoción"},
                             Pair{"03", "Solicitud del empleado"}}))
    return false;
  DemoTable<model::TVA> tva(load);
  auto& t = tva.New();
  // The same code that FillEmployee puts into TIPO_VAC for every employee.
  t.TIPO_VAC = "GEN";
  t.DESCRIPCION = "Vacaciones generales";
  t.BAS_PEN_V = "N";
  if (!tva.Add()) return false;
  // A vacation-return table: an advance is paid after a short or a long
  // vacation, not after one of six to fifteen days.
  struct ReturnRange {
    // Both ends belong to the range. The three ranges join without gap or overlap for whole days:
    // 5 days is still the short one, 6 begins the middle one, and 16 begins the long one.
    double from, to;
    uint8_t pays;
    const char* description;
  };
  DemoTable<model::TRV> trv(load);
  for (ReturnRange r :
       {ReturnRange{0, 5, 1, "Regreso corto: paga"}, ReturnRange{6, 15, 0, "Regreso medio: no paga"},
        ReturnRange{16, 30, 1, "Regreso largo: paga"}}) {
    auto& row = trv.New();
    row.TABLA = "VR1";
    row.DIAS_DESDE = r.from;
    row.DIAS_HASTA = r.to;
    row.PAGA = r.pays;
    row.DESCRIPCION = r.description;
    if (!trv.Add()) return false;
  }
  return true;
}

struct Concept {
  std::string_view code, descripcion, tipo;
  int prioridad;
  // The factors 1.25 of "0010" and 0.35 of "0012" are written again as literals where LoadMovement
  // and LoadNovelties compute amounts, and so is the 0.04 of "0720" and "0730" in LoadMovement.
  // Change them together, or the stored amounts no longer follow from the concept.
  double factor;
  std::string_view mod_prest, mod_ahorro, acumula;
};
// TIPO "D" is an earning (devengo), "C" a deduction (descuento).
constexpr Concept kConcepts[] = {
    {"0001", "Sueldo básico", "D", 10, 1, "N", "N", "S"},
    {"0010", "Horas extra diurnas", "D", 20, 1.25, "N", "N", "S"},
    {"0011", "Horas extra nocturnas", "D", 21, 1.75, "N", "N", "S"},
    {"0012", "Recargo nocturno", "D", 22, 0.35, "N", "N", "S"},
    {"0013", "Dominicales y festivos", "D", 23, 1.75, "N", "N", "S"},
    {"0020", "Comisiones por ventas", "D", 30, 0, "N", "N", "S"},
    {"0030", "Bonificación por productividad", "D", 31, 0, "N", "N", "S"},
    {"0040", "Auxilio de transporte", "D", 40, 0, "N", "N", "N"},
    {"0100", "Anticipo de quincena", "D", 50, 0.5, "N", "N", "N"},
    {"0200", "Incapacidad por enfermedad general", "D", 60, 0.6667, "N", "N", "S"},
    {"0210", "Vacaciones disfrutadas", "D", 61, 1, "N", "N", "S"},
    {"0300", "Propinas", "D", 70, 0, "N", "N", "S"},
    {"0308", "Propina especial", "D", 71, 0, "N", "N", "S"},
    {"0400", "Honorarios profesionales", "D", 80, 0, "N", "N", "N"},
    {"0410", "Retención en la fuente por honorarios", "C", 210, 0, "N", "N", "N"},
    {"0500", "Participación en utilidades", "D", 90, 0, "N", "N", "N"},
    {"0501", "Utilidades por cargas familiares", "D", 91, 0, "N", "N", "N"},
    {"0600", "Cuota de préstamo a empleados", "C", 200, 0, "S", "N", "N"},
    {"0610", "Ahorro voluntario", "C", 205, 0, "N", "S", "N"},
    {"0620", "Auxilio educativo", "D", 45, 0, "N", "N", "N"},
    {"0700", "Cuota sindical", "C", 220, 0, "N", "N", "N"},
    {"0710", "Embargo judicial", "C", 230, 0, "N", "N", "N"},
    {"0720", "Aporte a salud", "C", 240, 0.04, "N", "N", "N"},
    {"0730", "Aporte a pensión", "C", 241, 0.04, "N", "N", "N"},
};

bool LoadConcepts(DemoLoad& load) {
  // Writes the concepts, then the variables and the grouping that refer to them by code.
  DemoTable<model::CPT> cpt(load);
  for (const Concept& c : kConcepts) {
    auto& r = cpt.New();
    r.CONCEPTO = c.code;
    r.DESCRIPCION = c.descripcion;
    r.TIPO = c.tipo;
    r.PRIORIDAD = c.prioridad;
    r.POL_PERIOD = "";
    r.POL_DEF = "";
    r.POL_CONSOL = "";
    r.POL_RESTRIC = "";
    r.POL_FNOM = "";
    r.POL_PPTO = "";
    r.FACTOR = c.factor;
    r.MOD_PREST = c.mod_prest;
    r.MOD_AHORRO = c.mod_ahorro;
    r.ACUMULA = c.acumula;
    if (!cpt.Add()) return false;
  }
  // Per-concept variables: recording restrictions ("R" refuses, "M" only
  // informs), the balance module of the aid concept, the concepts that the
  // conversion carries over and the advance concept.
  struct {
    // One row per concept and variable. A concept may have several, as "0100" does with its
    // advance and vacation-return variables.
    std::string_view concepto, variable, dato;
  } const variables[] = {
      {"0001", "Cpt:Ngrab", "R"},   {"0720", "Cpt:Ngrab", "R"},    {"0730", "Cpt:Ngrab", "R"},
      {"0040", "Cpt:Ngrab", "M"},   {"0620", "SaldoModulo", "AX"}, {"0010", "NVN:NVNAMLQ", "S"},
      {"0011", "NVN:NVNAMLQ", "S"}, {"0012", "NVN:NVNAMLQ", "S"},  {"0013", "NVN:NVNAMLQ", "S"},
      {"0020", "NVN:NVNAMLQ", "S"}, {"0030", "NVN:NVNAMLQ", "S"},  {"0100", "NVN:MnjAnticipos", "S"},
      {"0100", "NVN:RevVaca", "S"},
  };
  DemoTable<model::CVR> cvr(load);
  for (const auto& v : variables) {
    auto& r = cvr.New();
    r.CONCEPTO = v.concepto;
    r.VARIABLE_ = v.variable;
    r.DATO = v.dato;
    if (!cvr.Add()) return false;
  }
  // The overtime grouping that the concept-grouping window starts on.
  DemoTable<model::AGC> agc(load);
  // The code "HEXT" is also the default of the variable "Kotru:GrbAgr" in kUserVariables; renaming
  // the grouping means changing it there and in the CAD rows below.
  auto& g = agc.New();
  g.AGRUPACION = "HEXT";
  g.DESCRIPCION = "Horas extras y recargos";
  if (!agc.Add()) return false;
  DemoTable<model::CAD> cad(load);
  // The four hourly surcharge concepts, each counted in full.
  for (std::string_view c : {"0010", "0011", "0012", "0013"}) {
    auto& r = cad.New();
    r.AGRUPACION = "HEXT";
    r.CONCEPTO = c;
    r.PORCENT = 100;
    if (!cad.Add()) return false;
  }
  return true;
}

// Fills the record without writing it. LoadEmployees passes the insert buffer; LoadNovelties
// passes a scratch record that it reuses without clearing, so each field assigned here must be
// assigned for every employee, never only under a condition.
void FillEmployee(model::EMP& r, const DemoEmployee& e) {
  const Unit& u = *e.unit;
  const int i = e.index;
  r.EMPLEADO = e.code;
  // Distinct full names: the surnames shift from one block of 32 to the next.
  const int block = i / 32;
  // Within a block both surnames follow from the index alone. Index 5 takes entries 35 % 32 = 3
  // and 58 % 32 = 26. Index 37 has the same given name, but its block shift leads to entries 272 %
  // 32 = 16 and 427 % 32 = 11, so the full names differ.
  r.APELLIDO = std::string(kSurnames[static_cast<size_t>((i * 7 + block * 13) % 32)]) + " " +
               std::string(kSurnames[static_cast<size_t>((i * 11 + 3 + block * 17) % 32)]);
  r.NOMBRE = kGivenNames[static_cast<size_t>(i % 32)];
  r.DOCTO_IDENT = Dni(i);
  r.TIPO_NOM = e.payroll->tipo;
  r.CLASE_NOM = e.payroll->clase;
  // Set from the same date as F_RETIRO, so the status and the retirement date can't disagree.
  r.ESTADO = e.retiro ? "R" : "";
  r.F_ANTIGUEDAD = e.ingreso;
  r.F_INGRESO = e.ingreso;
  r.F_RETIRO = e.retiro;
  r.CCOSTO = u.ccosto;
  r.DPTO = u.dpto;
  r.AREA = u.area;
  r.GRUPO = u.grupo;
  r.SUBGRUPO = u.subgrupo;
  r.UBICACION = u.ubicacion;
  r.OFICIO = e.oficio;
  r.DIVISION = u.division;
  r.TURNO = u.turno;
  r.HORARIO = u.horario;
  // Every sixteenth employee is an apprentice: indexes 15, 31, 47 and 63.
  r.REL_LABORAL = i % 16 == 15 ? "APR" : "LAB";
  r.REL_SINDICAL = e.operativo() ? "SIN" : "NOS";
  // The fixed term is tested first and wins. Index 34 has 34 % 7 = 6 and gets "OBR", but index 55,
  // which also leaves 6, has 55 % 4 = 3 and becomes "FIJ". Outside the plant only "FIJ" and "IND"
  // occur.
  r.CONTRATO = i % 4 == 3 ? "FIJ" : (e.operativo() && i % 7 == 6 ? "OBR" : "IND");
  r.NIVEL = u.nivel;
  r.SECCION = u.seccion;
  r.SUC_CIA = u.suc_cia;
  r.PROYECTO = u.proyecto;
  r.SUBDIVISION = u.subdivision;
  r.CLASE_EMP = u.clase_emp;
  r.DATO_EMP = i % 2 ? "D1" : "D2";
  r.PRODUCTO = u.producto;
  r.CODIGO_B = e.code;
  r.CLASIF_C = "C" + std::to_string(1 + i % 3);
  r.TERCERO = "EPS0" + std::to_string(1 + i % 3);
  r.CDGCIA = kCompany;
  r.TIPO_VAC = "GEN";
  r.SALARIO = e.salario;
}

bool LoadEmployees(DemoLoad& load, const std::vector<DemoEmployee>& employees) {
  // Each employee gets one EMP row, one EMPB row, two or three salary rows and one variable. The
  // four tables stay open side by side while the loop runs.
  DemoTable<model::EMP> emp(load);
  DemoTable<model::EMPB> empb(load);
  DemoTable<model::HSL> hsl(load);
  DemoTable<model::EMV> emv(load);
  for (const DemoEmployee& e : employees) {
    FillEmployee(emp.New(), e);
    if (!emp.Add()) return false;
    auto& b = empb.New();
    b.EMPLEADO = e.code;
    // The salary rows below carry the same CNSEMPB, which ties them to this row.
    b.CNSEMPB = "1";
    b.F_INICIO = e.ingreso;
    if (!empb.Add()) return false;
    // Salary history: the hiring salary, then the raises of January.
    std::vector<std::pair<int32_t, double>> salaries = {{e.ingreso, e.salario * 0.85}};
    // The history rises from 85 to 95 to 100 percent of the current salary. Index 0 earns 1650
    // now, so its rows are 1402.50 at hiring, 1567.50 from January 2025 and 1650 from January
    // 2026.
    int32_t raise_2025 = DateFromParts(1, 1, 2025), raise_2026 = DateFromParts(1, 1, 2026);
    // A raise is added only for someone hired before its date, so the rows stay in date order and
    // no two share a date.
    if (e.ingreso < raise_2025) salaries.push_back({raise_2025, e.salario * 0.95});
    // Employees who left before January 2026, indexes 9 and 22, don't get the second raise; their
    // history ends with the 2025 row.
    if (e.ingreso < raise_2026 && (e.retiro == 0 || e.retiro >= raise_2026))
      salaries.push_back({raise_2026, e.salario});
    for (const auto& [date, amount] : salaries) {
      auto& h = hsl.New();
      h.EMPLEADO = e.code;
      h.F_SALARIO = date;
      h.TPSALARIO = "F";
      h.SALARIO = Cents(amount);
      h.COD_HORA = "";
      h.CNSEMPB = "1";
      h.PORCDESAL = 0;
      h.PLUS = 0;
      h.OTRAMND = 0;
      h.MONEDA = kCurrency;
      h.TIPOTASA = "";
      h.CNSHSL = 0;
      if (!hsl.Add()) return false;
    }
    // Number of dependents, read by the profit sharing ("Koru:Depen").
    auto& v = emv.New();
    // The key must equal the default of "Koru:VarEMV" in kUserVariables, which names the employee
    // variable. The values run from 0 to 3, so the case without dependents is present too.
    v.EMPLEADO = e.code;
    v.VARIABLE = "Koru:Depen";
    v.VALOR = std::to_string(e.index % 4);
    if (!emv.Add()) return false;
  }
  return true;
}

// Two agreements: the plant's collective agreement for every operative
// employee, and the staff pact for half of the administrative ones.
bool LoadAgreements(DemoLoad& load, const std::vector<DemoEmployee>& employees) {
  // Writes the agreements, the code that each agreement gives to a concept, and the employees who
  // belong to one.
  DemoTable<model::CNV> cnv(load);
  for (auto [code, text] : {std::pair{"C01", "Convenio colectivo de planta 2025-2026"},
                            std::pair{"C02", "Pacto colectivo del personal administrativo"}}) {
    auto& r = cnv.New();
    r.CONVENIO = code;
    r.DESCRIPCION = text;
    if (!cnv.Add()) return false;
  }
  DemoTable<model::CPTV> cptv(load);
  struct {
    // The same concept can have a different code in each agreement: "0010" is HED-PLANTA in C01
    // and HED-ADM in C02.
    std::string_view convenio, concepto, codigo;
  } const concepts[] = {
      {"C01", "0010", "HED-PLANTA"},   {"C01", "0011", "HEN-PLANTA"},  {"C01", "0012", "RN-PLANTA"},
      {"C01", "0013", "DF-PLANTA"},    {"C01", "0030", "BONO-PLANTA"}, {"C01", "0100", "ANT-PLANTA"},
      {"C01", "0600", "PREST-PLANTA"}, {"C01", "0700", "SIND-PLANTA"}, {"C02", "0010", "HED-ADM"},
      {"C02", "0020", "COM-ADM"},      {"C02", "0030", "BONO-ADM"},    {"C02", "0040", "AUXT-ADM"},
      {"C02", "0100", "ANT-ADM"},      {"C02", "0600", "PREST-ADM"},   {"C02", "0610", "AHORRO-ADM"},
  };
  for (const auto& c : concepts) {
    auto& r = cptv.New();
    r.CONCEPTO = c.concepto;
    r.CONVENIO = c.convenio;
    r.CPTCONVENIO = c.codigo;
    if (!cptv.Add()) return false;
  }
  DemoTable<model::EMPV> empv(load);
  DemoTable<model::EMPZ> empz(load);
  // Counts the plant employees seen so far, to limit the EMPZ rows further down.
  int plant_rows = 0;
  for (const DemoEmployee& e : employees) {
    std::string convenio;
    // Puts the 24 operative employees in C01 and the 16 administrative ones with an even index in
    // C02. The rest, including the whole monthly payroll, belong to no agreement and are skipped.
    if (e.operativo()) {
      convenio = "C01";
    } else if (e.payroll == &kPayrolls[0] && e.index % 2 == 0) {
      convenio = "C02";
    } else {
      continue;
    }
    const Unit& u = *e.unit;
    auto& r = empv.New();
    r.EMPLEADO = e.code;
    r.CONVENIO = convenio;
    r.F_ANTIGUEDAD = e.ingreso;
    // Retired employees keep their membership row, marked in the same way as in EMP, so lists of
    // agreement employees also contain retired ones.
    r.F_RETIRO = e.retiro;
    r.ESTADO = e.retiro ? "R" : "";
    r.AREA = u.area;
    r.OFICIO = e.oficio;
    r.DPTO = u.dpto;
    r.CCOSTO = u.ccosto;
    r.GRUPO = u.grupo;
    r.SUBGRUPO = u.subgrupo;
    r.UBICACION = u.ubicacion;
    r.TIPO_NOM = e.payroll->tipo;
    r.CLASE_NOM = e.payroll->clase;
    r.TIPO = e.payroll->tipo;
    r.CLASE = e.payroll->clase;
    r.PROYECTO = u.proyecto;
    if (!empv.Add()) return false;
    // The first plant employees also have an agreement-employee row.
    if (convenio == "C01" && plant_rows++ < 6) {
      // The counter is tested after the agreement, so it advances only for C01 rows. The first six
      // plant employees, indexes 32 to 37, get this row.
      auto& z = empz.New();
      z.CNSEMPZ = 0;
      z.CONVENIO = convenio;
      z.EMPLEADO = e.code;
      if (!empz.Add()) return false;
    }
  }
  return true;
}

// Loans, savings and aids of a few employees, for the account lookups.
bool LoadAccounts(DemoLoad& load, const std::vector<DemoEmployee>& employees) {
  DemoTable<model::MSP> msp(load);
  DemoTable<model::LIB> lib(load);
  // One administrative and two operative employees, all still active.
  const int loan_holders[] = {2, 33, 41};
  for (int n = 0; n < 3; ++n) {
    const DemoEmployee& e = employees[static_cast<size_t>(loan_holders[n])];
    // Gives PR-0001 to PR-0003. The instalments below repeat the number to point at their loan.
    std::string number = "PR-000" + std::to_string(n + 1);
    auto& m = msp.New();
    m.N_PRESTAMO = number;
    m.EMPLEADO = e.code;
    m.DESCRIPCION = n == 1 ? "Préstamo de vivienda" : "Préstamo de libre inversión";
    // Each loan starts a month after the one before. The first is asked for on 1 March, approved
    // on 5 March and begins on 1 April.
    m.F_PRESTAMO = DateFromParts(3 + n, 1, kCurrentYear);
    m.F_APROBADO = DateFromParts(3 + n, 5, kCurrentYear);
    m.F_INICIO = DateFromParts(4 + n, 1, kCurrentYear);
    m.CLASE_PRE = n == 1 ? "VIV" : "LIB";
    m.VALOR = 1200.0 * (n + 1);
    m.MONTO_T = 1200.0 * (n + 1);
    if (!msp.Add()) return false;
    for (int q = 1; q <= 2; ++q) {
      // Two instalments per loan, on 15 and 31 December, so that the closed and the open fortnight
      // have one each. Each is a twelfth of the loan: 200 of 2400 for the second.
      auto& l = lib.New();
      l.N_PRESTAMO = number;
      l.CUOTA_P = "00" + std::to_string(q);
      l.CONCEPTO = "0600";
      l.FECHA = DateFromParts(kCurrentMonth, q == 1 ? 15 : 31, kCurrentYear);
      l.TP_ASOC = "";
      l.VALOR = 100.0 * (n + 1);
      l.ACUM_PAG = 0;
      // Only the third loan has an associated concept, so both cases can be seen.
      l.CPTO_ASOC = n == 2 ? "0700" : "";
      if (!lib.Add()) return false;
    }
  }
  DemoTable<model::CHE> che(load);
  auto& c = che.New();
  c.CLASE_AHE = "VOL";
  c.DESCRIPCION = "Ahorro voluntario";
  if (!che.Add()) return false;
  DemoTable<model::AHE> ahe(load);
  for (int n = 0; n < 2; ++n) {
    // Selects indexes 4 and 14.
    const DemoEmployee& e = employees[static_cast<size_t>(4 + 10 * n)];
    auto& a = ahe.New();
    a.N_AHORRO = "AH-000" + std::to_string(n + 1);
    a.EMPLEADO = e.code;
    a.CPTO = "0610";
    a.CLASE_AHE = "VOL";
    a.F_DEPOSITO = DateFromParts(1, 15, kCurrentYear);
    a.F_ULT_AHOR = DateFromParts(kCurrentMonth, 15, kCurrentYear);
    // The accumulated 1150 is 23 instalments of 50, which is the number of fortnight ends from 15
    // January to 15 December inclusive. Changing the instalment or the dates means changing the
    // total as well.
    a.VR_CUOTA = 50;
    a.ACUMULADO = 1150;
    if (!ahe.Add()) return false;
  }
  DemoTable<model::AXT> axt(load);
  auto& t = axt.New();
  t.AUXILIO = "EDU";
  t.DESCRIPCION = "Auxilio educativo";
  if (!axt.Add()) return false;
  DemoTable<model::AXE> axe(load);
  auto& x = axe.New();
  x.N_AUXILIO = "AX-0001";
  x.EMPLEADO = employees[6].code;
  x.AUXILIO = "EDU";
  x.F_INI = DateFromParts(2, 1, kCurrentYear);
  x.F_FIN = DateFromParts(11, 30, kCurrentYear + 1);
  // The aid has paid eleven quotas of 100, so 1300 of the 2400 are left.
  x.MONTO = 2400;
  x.CUOTA = 100;
  x.ACUMULADO = 1100;
  // The last insert decides the result; all the earlier ones have already returned on failure.
  return axe.Add();
}

// Fee contracts of three administrative employees, each with one payment
// made and one still to pay.
bool LoadFees(DemoLoad& load, const std::vector<DemoEmployee>& employees) {
  // For each teacher a contract, the subject taught under it and its two payments. The employee
  // code and CNSEMPH link the three levels, and ASIGNATRURA ties a payment to its subject.
  DemoTable<model::EMPH> emph(load);
  DemoTable<model::EMPM> empm(load);
  DemoTable<model::EMPP> empp(load);
  for (int index : {1, 7, 13}) {
    const DemoEmployee& e = employees[static_cast<size_t>(index)];
    const Unit& u = *e.unit;
    auto& h = emph.New();
    h.EMPLEADO = e.code;
    h.CNSEMPH = "1";
    h.F_INICIO = DateFromParts(9, 1, kCurrentYear);
    h.F_FIN = DateFromParts(12, 31, kCurrentYear);
    h.DESCRIPCION = "Docencia en formación interna";
    h.ESTADO = "A";
    if (!emph.Add()) return false;
    auto& m = empm.New();
    m.EMPLEADO = e.code;
    m.CNSEMPH = "1";
    m.ASIGNATRURA = "FORMACION";
    // The figures belong together: 40 per hour for 20 hours makes 800, which is the two payments
    // of 400 below, and ACUM_PAG holds the one already made.
    m.VALOR = 40;
    m.HORAS = 20;
    m.ACUM_PAG = 400;
    m.TIPO = "A";
    // The subject carries the cost distribution of the employee's unit, which gives the fee
    // criteria on EMPM fields values to match.
    m.AREA = u.area;
    m.DPTO = u.dpto;
    m.CCOSTO = u.ccosto;
    m.GRUPO = u.grupo;
    m.SUBGRUPO = u.subgrupo;
    m.UBICACION = u.ubicacion;
    m.NIVEL = u.nivel;
    m.SECCION = u.seccion;
    m.SUC_CIA = u.suc_cia;
    m.DIVISION = u.division;
    m.SUBDIVISION = u.subdivision;
    m.PROYECTO = u.proyecto;
    m.PRODUCTO = u.producto;
    m.CLASE_EMP = u.clase_emp;
    m.REL_LABORAL = "LAB";
    m.REL_SINDICAL = "NOS";
    if (!empm.Add()) return false;
    for (int n = 1; n <= 2; ++n) {
      auto& p = empp.New();
      // Made unique by the employee code and the payment number, as in "HON-1002-1".
      p.CNSEMPP = "HON-" + e.code + "-" + std::to_string(n);
      p.EMPLEADO = e.code;
      p.CNSEMPH = "1";
      p.ASIGNATRURA = "FORMACION";
      // The first payment, of 20 November, is marked "2" as made; the second, of 20 December, is
      // marked "1" as still to pay.
      p.ESTADO = n == 1 ? "2" : "1";
      p.VALOR = 400;
      p.F_PAGO = DateFromParts(n == 1 ? 11 : 12, 20, kCurrentYear);
      if (!empp.Add()) return false;
    }
  }
  return true;
}

// Both ends count: someone hired or retiring on the day itself is active. With a retirement on 30
// September 2026 the employee is active that day and no longer on 1 October. The test for 0 is
// needed because 0 would otherwise compare as a date long past.
bool ActiveOn(const DemoEmployee& e, int32_t day) {
  return e.ingreso <= day && (e.retiro == 0 || e.retiro >= day);
}

// Liquidated movement of the closed first fortnight of December 2026.
bool LoadMovement(DemoLoad& load, const std::vector<DemoEmployee>& employees) {
  DemoTable<model::MLQ> mlq(load);
  int32_t start = DateFromParts(kCurrentMonth, 1, kCurrentYear);
  for (const DemoEmployee& e : employees) {
    // Leaves out the monthly payroll, whose only December period is still open, and the retired.
    // The other 52 employees get their lines.
    if (e.payroll->tipo != "01" || !ActiveOn(e, start)) continue;
    double half = e.salario / 2;
    // A fortnight is half the salary for 120 hours. The hourly value used below is the salary
    // divided by 240, the 30 days of 8 hours of a month.
    std::vector<std::tuple<std::string_view, double, double>> lines = {{"0001", 120, half}};
    if (e.salario < 2000) lines.push_back({"0040", 0, 70});
    if (e.index % 3 == 0) lines.push_back({"0010", 3, e.salario / 240 * 1.25 * 3});
    if (e.operativo() && e.index % 4 == 1) lines.push_back({"0012", 8, e.salario / 240 * 0.35 * 8});
    // Both contributions are taken from the half salary alone, without overtime or transport aid.
    // A salary of 2005 gives 1002.50 * 0.04 = 40.10 for each. They are stored as positive amounts;
    // the concept's type says that they are deductions.
    lines.push_back({"0720", 0, half * 0.04});
    lines.push_back({"0730", 0, half * 0.04});
    for (const auto& [concepto, horas, valor] : lines) {
      auto& r = mlq.New();
      r.TIPO_NOM = e.payroll->tipo;
      r.CLASE_NOM = e.payroll->clase;
      r.ANO = std::to_string(kCurrentYear);
      r.MES = TwoDigits(kCurrentMonth);
      r.PERIODO = kClosedPeriod;
      r.EMPLEADO = e.code;
      r.CONCEPTO = concepto;
      r.HORAS = horas;
      // Rounding happens only here, once per line, so the formulas above work with the full value.
      r.VALOR = Cents(valor);
      r.OFICIO = e.oficio;
      r.CNSMLQ = 0;
      if (!mlq.Add()) return false;
    }
  }
  return true;
}

// Copies the employee's cost distribution into the novelty, as the novelty
// writers do.
void CopyDistribution(model::NVN& n, const model::EMP& emp) {
  // Needs an EMP already filled by FillEmployee. A dimension added to the novelty has to be copied
  // here as well, otherwise it stays blank in the demo rows.
  n.CCOSTO = emp.CCOSTO;
  n.TURNO = emp.TURNO;
  n.HORARIO = emp.HORARIO;
  n.OFICIO = emp.OFICIO;
  n.DPTO = emp.DPTO;
  n.AREA = emp.AREA;
  n.GRUPO = emp.GRUPO;
  n.SUBGRUPO = emp.SUBGRUPO;
  n.UBICACION = emp.UBICACION;
  n.NIVEL = emp.NIVEL;
  n.SECCION = emp.SECCION;
  n.SUC_CIA = emp.SUC_CIA;
  n.PROYECTO = emp.PROYECTO;
  n.DIVISION = emp.DIVISION;
  n.SUBDIVISION = emp.SUBDIVISION;
  n.CLASE_EMP = emp.CLASE_EMP;
  n.REL_LABORAL = emp.REL_LABORAL;
  n.REL_SINDICAL = emp.REL_SINDICAL;
  n.PRODUCTO = emp.PRODUCTO;
  n.DATO_EMP = emp.DATO_EMP;
}

// Novelties recorded by the clerk in batch "01" of the current period; the
// numbering row of "VEPA" ends at the last number given out.
bool LoadNovelties(DemoLoad& load, const std::vector<DemoEmployee>& employees) {
  DemoTable<model::NVN> nvn(load);
  // A scratch record that is never inserted; it only carries the distribution from FillEmployee to
  // CopyDistribution.
  model::EMP emp;
  // One counter for all payrolls, so a novelty number is unique over the whole load and not only
  // within a payroll.
  int numero = 0;
  for (const DemoEmployee& e : employees) {
    const Payroll& p = *e.payroll;
    // First day of the open period: the 1st for the monthly payroll, the 16th for the fortnightly
    // ones.
    int32_t start = DateFromParts(kCurrentMonth, p.periods_per_month == 1 ? 1 : 16, kCurrentYear);
    int32_t end = LastDayOfMonth(start);
    if (!ActiveOn(e, start)) continue;
    const int i = e.index;
    std::vector<std::tuple<std::string_view, double, double>> lines;
    double hour = e.salario / 240;
    // Even indexes get two to six overtime hours. Index 36 with a salary of 2635 gets 2 + 36 % 5 =
    // 3 hours, worth 2635 / 240 * 1.25 * 3 = 41.17 after rounding.
    if (i % 2 == 0) lines.push_back({"0010", 2.0 + i % 5, hour * 1.25 * (2 + i % 5)});
    if (i % 3 == 0) lines.push_back({"0030", 0, 50.0 + 10 * (i % 7)});
    if (e.operativo() && i % 4 == 1) lines.push_back({"0012", 8, hour * 0.35 * 8});
    // In the administrative payroll 3 and 4 are the remainders that lead to the two sales units,
    // so excluding 4 leaves commissions to cost centre 2100 alone.
    if (e.unit->dpto == "VEN" && i % 5 != 4) lines.push_back({"0020", 0, 120.0 + 15 * (i % 9)});
    // Makes sure that every employee of the monthly payroll has at least one novelty. Indexes 59
    // and 61 are neither even nor divisible by three and get their only line here.
    if (p.periods_per_month == 1 && lines.empty()) lines.push_back({"0030", 0, 300});
    FillEmployee(emp, e);
    int day = 0;
    for (const auto& [concepto, horas, valor] : lines) {
      auto& n = nvn.New();
      n.CNSNVN = 0;
      n.TIPO_NOM = p.tipo;
      n.CLASE_NOM = p.clase;
      // Raised before use, so the numbers start at 1 and the counter holds the last one given when
      // the loop ends.
      n.NUMERO = ++numero;
      n.ENVIO = kNoveltyBatch;
      n.ANO = std::to_string(kCurrentYear);
      n.MES = TwoDigits(kCurrentMonth);
      n.PERIODO = CurrentPeriod(p);
      n.EMPLEADO = e.code;
      n.CONCEPTO = concepto;
      n.CANTIDAD = 0;
      n.HORAS = horas;
      n.VALOR = Cents(valor);
      n.F_P_LIQ = end;
      n.OPERACION = " ";
      // The day falls between 17 and 21, inside the open period of every payroll. Advancing it for
      // each line puts an employee's novelties on different days: the two lines of index 36 are
      // dated 18 and 19.
      n.F_NOVEDAD = DateFromParts(kCurrentMonth, 17 + (i + day++) % 5, kCurrentYear);
      CopyDistribution(n, emp);
      n.MONEDA = "";
      n.OTRAMND = 0;
      n.USUARIO = kUser;
      if (!nvn.Add()) return false;
    }
  }
  DemoTable<model::CNS> cns(load);
  auto& c = cns.New();
  c.MODULO = "VEPA";
  // The next number is meant to follow this one, so it must be the final value of the counter. The
  // row is also the mark by which DemoPresent recognises the company; renaming its MODULO would
  // let a second load start.
  c.CONSECUTIVO = numero;
  return cns.Add();
}

// A user variable of the demo clerk: description, type and default as the
// windows that read it create it.
struct UserVariable {
  // The key is written unchanged into IDVARIABLE, so its spelling, odd or not, is the one that has
  // to be kept.
  std::string_view key, descripcion, tipo, defecto;
};
// The two texts used as TIPO; they are stored as they stand.
constexpr std::string_view kAlpha = "Alfanumerica";
constexpr std::string_view kNumeric = "Numerica";
// Some defaults name data from other sections: "HEXT" is the grouping and "0308" a concept from
// LoadConcepts, and "Koru:Depen" is the employee variable from LoadEmployees. An entry of
// kDemoValues has an effect only if its key is in this list.
constexpr UserVariable kUserVariables[] = {
    {"Koru:Anticipos", "Generacion de Anticipos", kAlpha, "N"},
    {"Koru:Honorarios", "Generacion de Honorarios", kAlpha, "N"},
    {"NvnOtraMoneda", "Permitir Grabar Novedades en Otras Monedas", kAlpha, "N"},
    {"Koru:Observacion", "Manejar observacion en el NVN", kAlpha, "N"},
    {"Lqe:EnvioDistr", "Envios para Distribucion de Liquidaciones Defintivas", kAlpha, ""},
    {"Vepa:CptoOficio", "Concepto Oficio", kAlpha, ""},
    {"Emp:Foto", "Foto del Empleado", kAlpha, ""},
    {"EmpXCia", "Empleados por Compania", kNumeric, "0"},
    {"EmpRet", "Ver Empleados Retirados por Condicion del Usuario ", kAlpha, ""},
    {"Emp:SegCtl", "Ver Empleados Selfservice por Condicion de Controles ", kAlpha, "N"},
    {"Vepa:AgrCptNvnP", "Agrupacion de Novedades de Propinas Manuales", kAlpha, ""},
    {"Vepa:AgrCptASE", "Agrupacion de conceptos de Propinas por Asociaciones", kAlpha, ""},
    {"Vepa:DivPropinas", "Divisor de Propinas", kNumeric, "100"},
    {"Vepa:AgrCptHrs", "Agrupacion de Horas Pagadas Propina Especial", kAlpha, ""},
    {"Vepa:CptPropE", "Concepto de Propina Especial", kAlpha, ""},
    {"Vepa:Archivo", "Ruta Archivo", kAlpha, ".\\PropTemporal.txt"},
    {"Vepa:SalfijoHrs", "Horas para empleados de salario fijo ", kNumeric, "192"},
    {"Vepa:Remision", "REMISION Para permitir Liquidar Retirados POR propinas ", kAlpha, "REM-DEMO"},
    {"Vepa:CptValNVN", "CONCEPTO de Propinas AL CUAL SE LE hace validacion de NVN ", kAlpha, "0308"},
    {"Koru:SoloPrdAbiertos", "Para Propinas Solo Ver Periodos Abiertos ", kAlpha, "N"},
    {"Vepa:WinNvCritDebug", "Visualizar la Generacion de Novedades segun Criterios", kNumeric, "0"},
    {"Koru:Redondeo", "Para redondear las Novedades segun criterios ", kAlpha, ""},
    {"Koru:TipCal", "Tipo de Calculo Utilidades", kAlpha, ""},
    {"Koru:TipAu", "Tipo Ausencias a Restar", kAlpha, ""},
    {"Koru:AgrupAU", "Agrupacion Ausencias", kAlpha, ""},
    {"Koru:TipCld", "Revisa Ausencias APE", kAlpha, "C"},
    {"Koru:AgrupAC", "Agrupacion Acumulados", kAlpha, ""},
    {"Koru:VarEMV", "Variable Trabajador", kAlpha, "Koru:Depen"},
    {"Koru:CptoUtil", "Concepto de Utilidades", kAlpha, ""},
    {"Koru:CptoUtil2", "Concepto de Utilidades", kAlpha, ""},
    {"Koru:GenAnticipos", "Visualizar la Generacion de Anticipos", kNumeric, ""},
    {"Koru:GenAnticiposEMP", "Visualizar la Generacion de Anticipos POR EMPLEADO", kAlpha, ""},
    {"Nvn:CtrolIncapac", "Control de Incapacidades mayores a este numero de Dias", kAlpha, ""},
    {"Sys:FormatFecha", "Formato Fecha Mssql=@D12 Oracle=@D10", kAlpha, "@D12"},
    {"Vepa:Mlq_NVN", "Visualizar Vepa:MLQ_NVN", kNumeric, ""},
    {"Koru:HonConcepto", "concepto de Honorarios", kAlpha, ""},
    {"Koru:HonDebug", "Debug Generación de Honorarios", kAlpha, ""},
    {"Koru:HonCptoRet", "concepto de Retencion Honorarios", kAlpha, ""},
    {"Koru:HonFactRet", "Factor de Retencion Honorarios", kNumeric, "10"},
    {"Kotru:GrbAgr", "Agrupación de Grabación ", kAlpha, "HEXT"},
};

// The demo clerk's values where they differ from the defaults, so that the
// advance and fee actions are offered and the fee and profit-sharing runs
// have their concepts.
constexpr std::string_view kDemoValues[][2] = {
    {"Koru:Anticipos", "S"},     {"Koru:Honorarios", "S"},  {"Koru:HonConcepto", "0400"},
    {"Koru:HonCptoRet", "0410"}, {"Koru:CptoUtil", "0500"}, {"Koru:CptoUtil2", "0501"},
};

// --- users and access rights --------------------------------------------------

// The application under which the suite keeps the module's rights.
constexpr std::string_view kApplication = "NOMINA";

// Every procedure key of the module, as each window spells it, and the
// shared library's security dialog.
constexpr std::string_view kProcedureKeys[] = {
    "Korum:TreeApp",   "vepa:Mno220",    "voxu:mnu",       "Vepa:FrmNVN",     "Vepa:BrwNVN",
    "Vepa:BrwNVNcor",  "Vepa:WinNVNGen", "Koru:SlcCPT",    "Vepa:SlcAHE",     "vepa:SLCaxE",
    "vepa:SLCMSP",     "vepa:SlcNVNgen", "Koru:SlcEMPV",   "Koru:SlcEMPn",    "vepa:Mno2203",
    "vepa:Mno2204",    "Vepa:Nom2202",   "vepa:winNvCrit", "KORU:WinSlcEMPf", "Koru:GenAnticipos",
    "Vepa:MLQ_NVN",    "Koru:FrmDTRV",   "Koru:BrwDTRV",   "Koru:FrmQCLDTRV", "Koru:WinClaDTRV",
    "Koru:BrwNVNDTRV", "Koru:WinClaHon", "Koru:BrwNVNHON", "Kapu:BrwCAD",     "Koru:SlcEMPDTRV",
    "ZEB045",          "nom2204v",
};

// What a query-only clerk may open: the menu, the hub and the lists, with
// none of the four flags, so every form opens for viewing only.
constexpr std::string_view kQueryKeys[] = {
    "Korum:TreeApp",  "vepa:Mno220",  "voxu:mnu",    "Vepa:BrwNVN", "Vepa:FrmNVN",
    "Vepa:WinNVNGen", "Koru:SlcCPT",  "Vepa:SlcAHE", "vepa:SLCaxE", "vepa:SLCMSP",
    "vepa:SlcNVNgen", "Koru:SlcEMPV", "vepa:Mno2203"};

struct DemoUser {
  // The group, not the user, is what the rights are recorded for: ZDE.SUJETO holds "NOMI" or
  // "CONS".
  std::string_view user, name, group;
};
// DEMO records novelties with every right; CONSULTA only looks; VISITA may
// open nothing of the module.
constexpr DemoUser kUsers[] = {{"DEMO", "Usuario de demostración", "NOMI"},
                               {"CONSULTA", "Consulta de novedades", "CONS"},
                               {"VISITA", "Visitante sin derechos", "VISI"}};

bool LoadAccess(DemoLoad& load) {
  // Writes the users, then the rights of their groups. No ZDE row is written for the group "VISI",
  // and that absence is what keeps its user out.
  DemoTable<model::ZUS> zus(load);
  for (const DemoUser& u : kUsers) {
    auto& r = zus.New();
    r.USUARIO = u.user;
    r.NOMBRE = u.name;
    r.GRUPO = u.group;
    r.COMPANIA = kCompany;
    r.CLAVE = "";  // set by the sign-in setup, never stored in the clear
    r.ACTIVO = 1;
    if (!zus.Add()) return false;
  }
  DemoTable<model::ZDE> zde(load);
  for (std::string_view key : kProcedureKeys) {
    auto& r = zde.New();
    r.APLICACION = kApplication;
    // The group of the user DEMO in kUsers. The two literals must stay equal, or that user loses
    // every right.
    r.SUJETO = "NOMI";
    r.PROCESO = key;
    r.A_ADI = 1;
    r.A_MOD = 1;
    r.A_BOR = 1;
    r.A_VERONLY = 0;
    if (!zde.Add()) return false;
  }
  for (std::string_view key : kQueryKeys) {
    // A row with all its flags at 0 isn't the same as no row: its presence lets the group open the
    // procedure, and the flags only add what may be done there.
    auto& r = zde.New();
    r.APLICACION = kApplication;
    r.SUJETO = "CONS";
    r.PROCESO = key;
    r.A_ADI = 0;
    r.A_MOD = 0;
    r.A_BOR = 0;
    r.A_VERONLY = 0;
    if (!zde.Add()) return false;
  }
  return true;
}

bool LoadVariables(DemoLoad& load) {
  DemoTable<model::VSV> vsv(load);
  // The key is passed apart from the variable because the per-user variants store a longer key
  // than the one in their list entry.
  auto add = [&](std::string key, const UserVariable& v) {
    // Starts from the default and replaces it when the full key is in kDemoValues.
    // "Koru:Anticipos" is thus stored with DEFECTO "N" and VALOR "S", and the original default
    // stays visible.
    std::string_view value = v.defecto;
    for (const auto& d : kDemoValues)
      if (d[0] == key) value = d[1];
    auto& r = vsv.New();
    r.IDVARIABLE = key;
    r.COMPANIA = kCompany;
    r.USUARIO = kUser;
    r.DESCRIPCION = v.descripcion;
    r.TIPO = v.tipo;
    r.DEFECTO = v.defecto;
    r.VALOR = value;
    return vsv.Add();
  };
  for (const UserVariable& v : kUserVariables)
    if (!add(std::string(v.key), v)) return false;
  // The per-user variants that the employee lists read after their base key.
  const UserVariable per_user[] = {
      {"Emp:Foto", "Verifica si el Usuario puede ver la foto", kAlpha, "S"},
      {"EmpRet", "Verifica si el Usuario Ve o No  Empleados Retirados ", kAlpha, "S"},
  };
  for (const UserVariable& v : per_user)
    if (!add(std::string(v.key) + std::string(kUser), v)) return false;

  DemoTable<model::VSY> vsy(load);
  auto& s = vsy.New();
  // Must be a batch code from LoadBatches.
  s.ENVIO_PROPINA = "PR";
  s.ORIGEN_BAS_PEN = "N";
  s.MODO_VAC = "N";
  s.CNSVSY = 0;
  return vsy.Add();
}

// The classification criteria of each entity. A structure dimension names its
// DTR kind (its text comes from DTR) and applies where TRC says the company
// keeps it; the other criteria have lookups of their own.
struct Criterion {
  // The field is a complete column expression with its table prefix. The name is filled only for
  // criteria that aren't structure dimensions, as the text of a dimension is looked up by its
  // kind.
  std::string_view kind, campo, nombre;
  bool dimension;
};
// The novelty's fourteen dimensions, in the order its form shows them.
constexpr Criterion kNoveltyCriteria[] = {
    {"Ccosto", "NVN.CCOSTO", "", true},
    {"Division", "NVN.DIVISION", "", true},
    {"SubDivision", "NVN.SUBDIVISION", "", true},
    {"Nivel", "NVN.NIVEL", "", true},
    {"Depto", "NVN.DPTO", "", true},
    {"Area", "NVN.AREA", "", true},
    {"Grupo", "NVN.GRUPO", "", true},
    {"Subgrupo", "NVN.SUBGRUPO", "", true},
    {"Ubicacion", "NVN.UBICACION", "", true},
    {"Proyecto", "NVN.PROYECTO", "", true},
    {"Sucursal", "NVN.SUC_CIA", "", true},
    {"Seccion", "NVN.SECCION", "", true},
    {"ClaseEmpleado", "NVN.CLASE_EMP", "", true},
    {"Producto", "NVN.PRODUCTO", "", true},
};
// The employee criteria of the transfer window, spelled as its criterion form
// knows them; "Nomina" compares type and class joined.
constexpr Criterion kEmployeeCriteria[] = {
    {"Empleado", "EMP.EMPLEADO", "Empleado", false},
    {"Nomina", "EMP.TIPO_NOM+EMP.CLASE_NOM", "Nómina (tipo y clase)", false},
    {"RelLaboral", "EMP.REL_LABORAL", "Relación laboral", false},
    {"RelSindical", "EMP.REL_SINDICAL", "Relación sindical", false},
    {"Oficio", "EMP.OFICIO", "Oficio", false},
    {"Turno", "EMP.TURNO", "Turno", false},
    {"ContratoTrabajo", "EMP.CONTRATO", "Contrato de trabajo", false},
    {"CCosto", "EMP.CCOSTO", "", true},
    {"Division", "EMP.DIVISION", "", true},
    {"SubDivision", "EMP.SUBDIVISION", "", true},
    {"Depto", "EMP.DPTO", "", true},
    {"Area", "EMP.AREA", "", true},
    {"Grupo", "EMP.GRUPO", "", true},
    {"Subgrupo", "EMP.SUBGRUPO", "", true},
    {"Ubicacion", "EMP.UBICACION", "", true},
    {"Proyecto", "EMP.PROYECTO", "", true},
    {"Nivel", "EMP.NIVEL", "", true},
    {"Seccion", "EMP.SECCION", "", true},
    {"Sucursal", "EMP.SUC_CIA", "", true},
    {"ClaseEmpleado", "EMP.CLASE_EMP", "", true},
    {"Producto", "EMP.PRODUCTO", "", true},
};
// The fee contracts' criteria; the fee window adds the subject itself.
constexpr Criterion kFeeCriteria[] = {
    {"Empleado", "EMPM.EMPLEADO", "Empleado", false},
    {"CCosto", "EMPM.CCOSTO", "", true},
    {"Area", "EMPM.AREA", "", true},
    {"Depto", "EMPM.DPTO", "", true},
    {"Proyecto", "EMPM.PROYECTO", "", true},
    {"RelLaboral", "EMPM.REL_LABORAL", "Relación laboral", false},
};

bool LoadCriteria(DemoLoad& load) {
  DemoTable<model::CLE> cle(load);
  // Takes the list as a reference to an array of any length, so the three lists of 14, 21 and 6
  // criteria can share this body.
  auto add = [&](std::string_view entity, const auto& criteria) {
    // Starts again for each entity, so the order of a list is the order stored, from 1 upwards.
    // Inserting a criterion in the middle renumbers those after it.
    int orden = 0;
    for (const Criterion& c : criteria) {
      auto& r = cle.New();
      r.ENTIDAD = entity;
      r.ORDEN = ++orden;
      r.CLASIFICA = c.kind;
      r.CAMPO = c.campo;
      r.NOMBRE = c.nombre;
      r.ESTRUCTURA = c.dimension ? 1 : 0;
      r.IND_BUSCA = 1;
      if (!cle.Add()) return false;
    }
    return true;
  };
  return add("NVN", kNoveltyCriteria) && add("EMP", kEmployeeCriteria) && add("EMPM", kFeeCriteria);
}

// The query-only clerk works for accounting: it sees the staff of the
// accounting cost centre and the earnings concepts only.
constexpr std::string_view kRestrictedUser = "CONSULTA";
// The cost centre of unit 1, which takes the administrative employees whose index is divisible by
// five: seven people, from code 1001 to 1031.
constexpr std::string_view kRestrictedCostCentre = "1100";
// Each of these must exist in kConcepts, where all five have type "D".
constexpr std::string_view kRestrictedConcepts[] = {"0001", "0010", "0011", "0040", "0100"};

bool LoadSelfService(DemoLoad& load, const std::vector<DemoEmployee>& employees) {
  // Each row permits one code of one table to the restricted user. With seven employees and five
  // concepts that makes twelve rows.
  DemoTable<model::ASV> asv(load);
  auto add = [&](std::string_view tabla, std::string_view codigo) {
    auto& r = asv.New();
    r.COMPANIA = kCompany;
    r.USUARIO = kRestrictedUser;
    r.TABLA = tabla;
    r.CODIGO = codigo;
    return asv.Add();
  };
  // The cost centre is tested first, so the insert runs only for matching employees and the return
  // is taken only when such an insert fails.
  for (const DemoEmployee& e : employees)
    if (e.unit->ccosto == kRestrictedCostCentre && !add("EMP", e.code)) return false;
  for (std::string_view c : kRestrictedConcepts)
    if (!add("CPT", c)) return false;
  return true;
}

// The general table of labours, which the novelty's LABOR field is checked
// against; the company defines no table of plots or equipment.
bool LoadGeneralTables(DemoLoad& load) {
  // The PLT row declares the table and the WAD rows hold its values; the code "LABOR" joins them
  // and must be the same in both.
  DemoTable<model::PLT> plt(load);
  auto& t = plt.New();
  t.CODIGO = "LABOR";
  t.DESCRIPCION = "Labores de planta";
  t.TIPO = "TGE";
  if (!plt.Add()) return false;
  DemoTable<model::WAD> wad(load);
  for (auto [valor, text] :
       {std::pair{"ENS", "Ensamble"}, std::pair{"MAN", "Mantenimiento"}, std::pair{"DES", "Despachos"}}) {
    auto& r = wad.New();
    r.CODIGO = "LABOR";
    r.VALOR = valor;
    r.DESCRIPCION = text;
    if (!wad.Add()) return false;
  }
  return true;
}

// The demo company is there when its numbering row is.
bool DemoPresent(Connection& conn, bool* present, std::string* error) {
  // Has a status of its own, because it runs before the load and its shared status exist.
  ErrorStatus status;
  model::CNS cns;
  FileManager manager(conn, cns, status);
  cns.Clear();
  // The key has to be in the buffer before the fetch, which looks the row up by the values found
  // there.
  cns.MODULO = "VEPA";
  if (manager.Open() != kLevelBenign) {
    *error = "cannot read the demo company's numbering row (CNS): " + status.file_message();
    return false;
  }
  // Three outcomes are told apart: a benign level means the row is there, a record-not-found code
  // means the company is absent, and anything else is an error. Treating every failure as absence
  // would start a load on a database that can't be read properly.
  int level = manager.TryFetch(cns.CNSLLAVE);
  manager.Close();
  if (level != kLevelBenign && status.code() != kRecordNotFound) {
    *error = "cannot read the demo company's numbering row (CNS): " + status.file_message();
    return false;
  }
  *present = level == kLevelBenign;
  return true;
}

}  // namespace

// Returns true both after loading and when the company was already there. On failure it returns
// false with the reason in error, which must point to a string, as it is written without a test.
bool LoadDemoData(Connection& conn, std::string* error) {
  // Begins before the presence check, so the check and the load belong to the same transaction.
  if (!conn.Begin()) {
    *error = "cannot start the demo transaction: " + conn.error().message;
    return false;
  }
  bool present = false;
  if (!DemoPresent(conn, &present, error)) {
    conn.Rollback();
    return false;
  }
  if (present) {
    // Nothing was written, so this only ends the transaction. Existing demo rows aren't refreshed:
    // a change to the lists above reaches only a database without the demo company.
    conn.Rollback();
    return true;
  }
  DemoLoad load(conn);
  // Computed once and passed by reference, so all the sections see the same people at the same
  // positions.
  const std::vector<DemoEmployee> employees = Employees();
  // Runs the sections in turn and skips the rest after the first that returns false. The numbering
  // row that marks the company as present is written midway, by LoadNovelties; it can serve as the
  // mark only because everything is committed together. A new section belongs in this chain,
  // before the commit.
  bool ok = LoadPayrolls(load) && LoadBatches(load) && LoadStructures(load) && LoadReferences(load) &&
            LoadConcepts(load) && LoadEmployees(load, employees) && LoadAgreements(load, employees) &&
            LoadAccounts(load, employees) && LoadFees(load, employees) && LoadMovement(load, employees) &&
            LoadNovelties(load, employees) && LoadVariables(load) && LoadAccess(load) && LoadCriteria(load) &&
            LoadSelfService(load, employees) && LoadGeneralTables(load);
  if (!ok) {
    *error = load.error();
    // Takes back the rows of the sections that had succeeded, including the numbering row, so a
    // later run finds no company and starts afresh.
    conn.Rollback();
    return false;
  }
  if (!conn.Commit()) {
    *error = "cannot commit the demo company: " + conn.error().message;
    return false;
  }
  return true;
}

}  // namespace koru
