// An advance run in a real browser: from the hub's "Anticipos" the clerk
// starts the run over a payroll grown by 500 employees, watches the run's
// progress bars climb while the run yields every hundred employees, and is
// handed the run's log when it ends (the browser downloads RRU.LOG); the
// batch is then written whole with its control row.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { test } from "node:test";

import { openHubOnBatch } from "./hub-steps.mjs";
import { pressButton, signIn, windowTitled, withClerk } from "./lib.mjs";

const TITLE = "Generacion de Anticipos";
const BATCH = "TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO = '02' AND ENVIO = '02'";
// Employees added to the demo's administrative payroll: enough for several
// turns of a hundred employees, so that the screen sees the bar between them.
const ADDED = 500;

function query(db, sql) {
  return execFileSync("sqlite3", [db, sql], { encoding: "utf8" }).trim();
}

// Copies of the demo's employee 1001, salary history included, under the
// codes 30001 on, each with a surname of its own.
function addEmployees(db) {
  query(
    db,
    `CREATE TEMP TABLE added AS
       WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ADDED})
       SELECT i, CAST(30000 + i AS TEXT) AS code FROM n;
     CREATE TEMP TABLE emp_copy AS SELECT EMP.*, added.i AS copy_i, added.code AS copy_code
       FROM EMP, added WHERE EMP.EMPLEADO = '1001';
     UPDATE emp_copy SET EMPLEADO = copy_code, CODIGO_B = copy_code, DOCTO_IDENT = 'E' || copy_code,
       APELLIDO = 'Anticipo ' || substr('000' || copy_i, -4);
     ALTER TABLE emp_copy DROP COLUMN copy_i;
     ALTER TABLE emp_copy DROP COLUMN copy_code;
     INSERT INTO EMP SELECT * FROM emp_copy;
     CREATE TEMP TABLE hsl_copy AS SELECT HSL.*, added.code AS copy_code FROM HSL, added WHERE HSL.EMPLEADO = '1001';
     UPDATE hsl_copy SET EMPLEADO = copy_code, CNSHSL = NULL;
     ALTER TABLE hsl_copy DROP COLUMN copy_code;
     INSERT INTO HSL SELECT * FROM hsl_copy;`,
  );
}

// Records in the page every value each progress bar of the run's windows
// shows, in order, as the page draws them: bar label -> values.
async function watchProgress(page, title) {
  await page.evaluate((title) => {
    const seen = (window.__progressSeen = {});
    const record = () => {
      for (const win of document.querySelectorAll("section.win")) {
        if (!win.querySelector(".win-title-text")?.textContent.startsWith(title)) continue;
        for (const bar of win.querySelectorAll("progress")) {
          const values = (seen[bar.closest("[data-label]")?.dataset.label || "?"] ||= []);
          if (values[values.length - 1] !== bar.value) values.push(bar.value);
        }
      }
    };
    new MutationObserver(record).observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
  }, title);
}

test("an advance run shows its progress bar moving and then its log", async () => {
  await withClerk({ prepare: addEmployees }, async (clerk, server) => {
    const page = clerk.page;
    await signIn(clerk);
    const hub = await openHubOnBatch(clerk, "02", "Novedades varias");
    await pressButton(hub, "Anticipos");
    const run = windowTitled(page, TITLE);
    await run.waitFor();

    await watchProgress(page, TITLE);
    const logHanded = page.waitForEvent("download", { timeout: 60000 });
    await pressButton(run, "Aceptar");
    // The log comes when the run has ended: by then the bar has moved.
    const log = await logHanded;
    const seen = await page.evaluate(() => window.__progressSeen);
    const drawn = JSON.stringify(seen);
    // The progress window's bar and the run window's own both climb.
    for (const bar of ["?Progreso", "?GLO:TREG"]) {
      const moving = (seen[bar] || []).filter((v) => v > 0 && v < 100);
      assert.ok(new Set(moving).size >= 3, `${bar} did not move: ${drawn}`);
      for (let i = 1; i < moving.length; ++i) assert.ok(moving[i] > moving[i - 1], `${bar} went back: ${drawn}`);
    }

    assert.equal(log.suggestedFilename(), "RRU.LOG");
    const lines = fs.readFileSync(await log.path(), "latin1").split(/\r?\n/);
    assert.match(lines[0], /^Para la Generacion de Anticipos KORU:GENANTICIPOS /);
    assert.ok(lines.some((l) => /^ Nomina 0101 Periodo 20261202 /.test(l)), lines.slice(0, 6).join("\n"));
    await run.waitFor({ state: "detached" });

    // Every added employee has its advances, and the control row counts them all.
    const added = `EMPLEADO BETWEEN '30001' AND '${30000 + ADDED}'`;
    assert.equal(Number(query(server.db, `SELECT COUNT(DISTINCT EMPLEADO) FROM NVN WHERE ${BATCH} AND ${added}`)), ADDED);
    const rows = Number(query(server.db, `SELECT COUNT(*) FROM NVN WHERE ${BATCH}`));
    assert.equal(Number(query(server.db, `SELECT NUMERO FROM TEV WHERE ${BATCH}`)), rows);
  });
});
