// Correction of novelties in a real browser: from the hub's "Corrección "
// the clerk sees every novelty of the highlighted employee in the open
// period, whatever its batch, changes one through the novelty form and
// deletes another. A query-only clerk sees only the employees and concepts
// its self-service rules let it see, and the form opens for viewing only.
import assert from "node:assert/strict";
import { test } from "node:test";

import { openHubOnBatch } from "./hub-steps.mjs";
import { control, pressButton, query, signIn, typeAndAccept, windowTitled, withClerk } from "./lib.mjs";

const BROWSE = "Correción de Novedades";
const FORM = "Registrar Novedades de Nómina por Horas";
const PERIOD = "TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO = '02'";

// What employee 1001 holds in the open period: "batch/concept/value" in
// concept order.
function stored(db) {
  const rows = `SELECT ENVIO || '/' || CONCEPTO || '/' || VALOR FROM NVN WHERE ${PERIOD} AND EMPLEADO = '1001'`;
  return query(db, rows + " ORDER BY CONCEPTO").split("\n");
}

// Employee 1001 has the demo's 0010 and 0030 in batch 01 of the open
// period; this gives it 0020 in batch 02 as well, and lets the query-only
// clerk open the correction browse with none of the four flags. A clerk
// whose rights on the hub sum to 0 sees its lookups for viewing only, so
// this one has the hub's view-only flag and chooses the context in them.
function prepare(db) {
  query(
    db,
    "INSERT INTO NVN (TIPO_NOM, CLASE_NOM, ANO, MES, PERIODO, ENVIO, EMPLEADO, CONCEPTO, HORAS, VALOR, NUMERO) " +
      "VALUES ('01', '01', '2026', '12', '02', '02', '1001', '0020', 0, 10, 91001);" +
      "INSERT INTO ZDE (APLICACION, SUJETO, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) " +
      "VALUES ('NOMINA', 'CONS', 'Vepa:BrwNVNcor', 0, 0, 0, 0);" +
      "UPDATE ZDE SET A_VERONLY = 1 WHERE SUJETO = 'CONS' AND PROCESO = 'vepa:Mno220';",
  );
}

// "batch/concept" of every row of the novelty list, as shown.
async function novelties(browse) {
  const rows = await control(browse, "?List")
    .locator("tbody tr")
    .evaluateAll((trs) => trs.map((tr) => Array.from(tr.cells, (td) => td.textContent.trim())));
  return rows.filter((cells) => cells.length > 1).map((cells) => cells[0] + "/" + cells[1]);
}

async function waitNovelties(page, browse, expected) {
  let shown = [];
  for (let i = 0; i < 100; ++i) {
    shown = await novelties(browse);
    if (JSON.stringify(shown) === JSON.stringify(expected)) return;
    await page.waitForTimeout(50);
  }
  assert.deepEqual(shown, expected);
}

// Opens the correction browse from the hub on batch 01 of the open period
// and highlights employee 1001.
async function openCorrection(clerk) {
  const page = clerk.page;
  const hub = await openHubOnBatch(clerk, "01", "Novedades de nómina");
  await pressButton(hub, "Corrección");
  const browse = windowTitled(page, BROWSE);
  await browse.waitFor();
  const employee = control(browse, "?Browse:1").locator("tbody tr", { hasText: "1001" }).first();
  await employee.click();
  await control(browse, "?Browse:1").locator("tbody tr.selected", { hasText: "1001" }).waitFor();
  return browse;
}

async function pick(browse, batch, concept) {
  const row = control(browse, "?List")
    .locator("tbody tr")
    .filter({ has: browse.page().locator("td", { hasText: new RegExp(`^\\s*${batch}\\s*$`) }) })
    .filter({ has: browse.page().locator("td", { hasText: new RegExp(`^\\s*${concept}\\s*$`) }) })
    .first();
  await row.click();
  await control(browse, "?List").locator("tbody tr.selected", { hasText: concept }).waitFor();
}

test("a clerk corrects one novelty of another batch and deletes one, from the hub", async () => {
  await withClerk({ prepare }, async (clerk, server) => {
    const page = clerk.page;
    await signIn(clerk);
    const browse = await openCorrection(clerk);
    assert.equal(await control(browse, "Insertar").count(), 0, "nothing is inserted here");
    // Every batch of the period, in concept order.
    await waitNovelties(page, browse, ["01/0010", "02/0020", "01/0030"]);

    // The novelty of batch 02 through the form.
    await pick(browse, "02", "0020");
    await pressButton(browse, "Cambiar");
    let form = windowTitled(page, FORM);
    await form.waitFor();
    assert.equal((await control(form, "?NVN:ENVIO").innerText()).trim(), "02");
    assert.equal((await control(form, "?NVN:EMPLEADO").innerText()).trim(), "1001");
    await typeAndAccept(form, "?NVN:VALOR", "25");
    await pressButton(form, "Aceptar");
    await form.waitFor({ state: "detached" });
    await control(browse, "?List").locator("td", { hasText: /^\s*25\.00\s*$/ }).first().waitFor();
    assert.deepEqual(stored(server.db), ["01/0010/17.19", "02/0020/25.0", "01/0030/50.0"]);

    // The novelty 0030 of batch 01, deleted.
    await pick(browse, "01", "0030");
    await pressButton(browse, "Borrar");
    form = windowTitled(page, FORM);
    await form.waitFor();
    await pressButton(form, "Aceptar");
    await form.waitFor({ state: "detached" });
    await waitNovelties(page, browse, ["01/0010", "02/0020"]);
    assert.deepEqual(stored(server.db), ["01/0010/17.19", "02/0020/25.0"]);
    await pressButton(browse, "Salir");
    await browse.waitFor({ state: "detached" });
  });
});

test("a query-only clerk sees its own employees and concepts, and the form only for viewing", async () => {
  await withClerk({ prepare }, async (clerk, server) => {
    const page = clerk.page;
    await signIn(clerk, "CONSULTA");
    const browse = await openCorrection(clerk);
    // The accounting staff only (every fifth employee from 1001).
    const employees = await control(browse, "?Browse:1")
      .locator("tbody tr")
      .evaluateAll((trs) => trs.map((tr) => tr.cells[0]?.textContent.trim() || ""));
    const codes = employees.filter((code) => /^\d+$/.test(code));
    assert.ok(codes.length > 0);
    for (const code of codes) assert.equal((Number(code) - 1001) % 5, 0, `employee ${code} shown`);
    // 0020 and 0030 are not among its concepts.
    await waitNovelties(page, browse, ["01/0010"]);

    await pick(browse, "01", "0010");
    await pressButton(browse, "Cambiar");
    const form = windowTitled(page, FORM);
    await form.waitFor();
    // Every field of the row is locked; accepting only closes the form.
    for (const label of ["?NVN:CONCEPTO", "?NVN:HORAS", "?NVN:VALOR"])
      assert.equal(await control(form, label).isEditable(), false, label);
    await pressButton(form, "Aceptar");
    await form.waitFor({ state: "detached" });
    assert.deepEqual(stored(server.db), ["01/0010/17.19", "02/0020/10.0", "01/0030/50.0"]);
    await pressButton(browse, "Salir");
    await browse.waitFor({ state: "detached" });
  });
});
