// What the benchmarks share: the database under measure (a temporary SQLite
// file or a PostgreSQL schema of its own), a failed step, and medians.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/emp.h"
#include "model/nvn.h"
#include "platform/data/column_codec.h"
#include "platform/sql/connection.h"

namespace koru {

// A step that could not be measured; main reports it and cleans up.
[[noreturn]] inline void Fail(const std::string& what) { throw std::runtime_error(what); }

inline double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The floor of a run: `rows` novelties, row i (from 1) filled by
// `fill(nvn, i)`, inserted into NVN by one prepared statement in one
// transaction. Rows per second.
template <typename Fill>
double InsertFloor(Connection& conn, int rows, Fill fill) {
  model::NVN nvn;
  std::string names, params;
  std::vector<const Field*> written;
  for (const Field* f : nvn.fields()) {
    if (f == &nvn.CNSNVN) continue;
    written.push_back(f);
    names += (names.empty() ? "" : ", ") + f->name();
    params += (params.empty() ? "" : ", ") + conn.Placeholder(static_cast<int>(written.size()));
  }
  auto start = std::chrono::steady_clock::now();
  if (!conn.Begin()) Fail("BEGIN: " + conn.error().message);
  auto insert = conn.Prepare("INSERT INTO NVN (" + names + ") VALUES (" + params + ")");
  if (!insert) Fail("floor insert: " + conn.error().message);
  for (int i = 1; i <= rows; ++i) {
    fill(nvn, i);
    for (size_t c = 0; c < written.size(); ++c)
      insert->Bind(static_cast<int>(c + 1), ToColumnValue(*written[c], nvn.IsKeyComponent(written[c])));
    if (insert->Next() == Statement::Step::kError) Fail("floor insert: " + insert->error().message);
    insert->Reset();
  }
  if (!conn.Commit()) Fail("COMMIT: " + conn.error().message);
  return rows / (Ms(std::chrono::steady_clock::now() - start) / 1000);
}

// The database under measure: a temporary SQLite file, or a PostgreSQL
// schema of its own.
class BenchDatabase {
 public:
  static std::unique_ptr<BenchDatabase> Sqlite(const std::filesystem::path& folder, const std::string& file) {
    auto db = std::unique_ptr<BenchDatabase>(new BenchDatabase);
    db->engine_ = "SQLite";
    db->location_ = (folder / file).string();
    return db;
  }
  static std::unique_ptr<BenchDatabase> Postgres(const std::string& server,
                                                 const std::string& schema_prefix) {
    auto db = std::unique_ptr<BenchDatabase>(new BenchDatabase);
    db->engine_ = "PostgreSQL";
    db->server_ = server;
    db->schema_ = schema_prefix + std::to_string(::getpid());
    auto admin = db->ConnectTo(server);
    if (!admin->Execute("DROP SCHEMA IF EXISTS " + db->schema_ + " CASCADE") ||
        !admin->Execute("CREATE SCHEMA " + db->schema_))
      Fail("cannot create the schema: " + admin->error().message);
    db->location_ = server + (server.find('?') == std::string::npos ? "?" : "&") +
                    "options=-csearch_path%3D" + db->schema_;
    return db;
  }
  ~BenchDatabase() {
    if (schema_.empty()) return;
    std::string error;
    if (auto admin = koru::Connect(server_, &error))
      admin->Execute("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
  }

  std::unique_ptr<Connection> Connect() const { return ConnectTo(location_); }
  const std::string& location() const { return location_; }
  const std::string& engine() const { return engine_; }

 private:
  BenchDatabase() = default;
  static std::unique_ptr<Connection> ConnectTo(const std::string& location) {
    std::string error;
    auto conn = koru::Connect(location, &error);
    if (!conn) Fail("cannot connect to " + location + ": " + error);
    return conn;
  }

  std::string engine_, location_, server_, schema_;
};

// The column list of EMP and a select list that copies an employee's row
// with the columns of `replaced` standing for their SQL (a placeholder or a
// literal; cast to VARCHAR on PostgreSQL): for INSERT INTO EMP (columns)
// SELECT copied FROM EMP WHERE ... Fails when a replaced column is missing.
struct EmployeeCopy {
  std::string columns, copied;
};
inline EmployeeCopy CopyEmployeeColumns(Connection& conn,
                                        const std::map<std::string, std::string>& replaced) {
  const bool sqlite = conn.engine() == Engine::kSqlite;
  model::EMP emp;
  EmployeeCopy copy;
  size_t found = 0;
  for (const Field* f : emp.fields()) {
    const std::string& name = f->name();
    copy.columns += (copy.columns.empty() ? "" : ", ") + name;
    std::string source = name;
    if (auto it = replaced.find(name); it != replaced.end()) {
      ++found;
      source = sqlite ? it->second : "CAST(" + it->second + " AS VARCHAR)";
    }
    copy.copied += (copy.copied.empty() ? "" : ", ") + source;
  }
  if (found != replaced.size()) Fail("the employee record lacks a copied column");
  return copy;
}

// Copies the demo's employee 1001 `count` times, as B100000, B100001, ...
// with surnames scattered over "Apellido 0" to "Apellido count-1" and the
// columns of `literals` set to their SQL literals.
inline void CopyDemoEmployee(Connection& conn, size_t count, std::map<std::string, std::string> literals) {
  literals["EMPLEADO"] = conn.Placeholder(1);
  literals["DOCTO_IDENT"] = conn.Placeholder(1);
  literals["APELLIDO"] = conn.Placeholder(2);
  auto [columns, copied] = CopyEmployeeColumns(conn, literals);
  auto stmt = conn.Prepare("INSERT INTO EMP (" + columns + ") SELECT " + copied +
                           " FROM EMP WHERE EMPLEADO = '1001'");
  if (!stmt) Fail("prepare employee copy: " + conn.error().message);
  for (size_t i = 0; i < count; ++i) {
    stmt->Bind(1, Value{"B" + std::to_string(100000 + i)});
    stmt->Bind(2, Value{"Apellido " + std::to_string((i * 7919) % count)});
    if (stmt->Next() == Statement::Step::kError) Fail("employee copy: " + stmt->error().message);
    stmt->Reset();
  }
}

// A benchmark's main: runs `measure(db, work)` on a temporary SQLite file and,
// when KORU_BENCH_PG names a server, on a PostgreSQL schema of its own, each
// with an empty work folder; removes the temporary folder at the end. The
// exit status: 1 when a step could not be measured.
inline int MeasureOnEachEngine(
    const std::string& name,
    const std::function<void(BenchDatabase&, const std::filesystem::path&)>& measure) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
  std::filesystem::path folder;
  std::error_code ec;
  try {
    folder = std::filesystem::temp_directory_path() / ("koru-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "sqlite");
    {
      auto db = BenchDatabase::Sqlite(folder, name + ".db");
      measure(*db, folder / "sqlite");
    }
    if (const char* pg = std::getenv("KORU_BENCH_PG"); pg && *pg) {
      std::filesystem::create_directories(folder / "pg");
      auto db = BenchDatabase::Postgres(pg, "koru_" + name + "_");
      measure(*db, folder / "pg");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    std::filesystem::remove_all(folder, ec);
    return 1;
  }
  std::filesystem::remove_all(folder, ec);
  return 0;
}

}  // namespace koru
