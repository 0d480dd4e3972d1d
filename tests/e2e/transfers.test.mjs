// A transfer recorded in a real browser: the clerk opens the transfer browse
// from the menu tree, inserts a transfer through its form (the previous
// value is proposed from the employee as soon as the kind is given), finds it
// in the list, changes it, and finds the change. Then, from the hub's
// "Traslados", the clerk chooses the transferred level as a criterion, lists
// the batch's novelties and corrects one of the employee's in place.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TREE, openHubOnBatch } from "./hub-steps.mjs";
import { changeUpToConcept, completeWithValue, tabIntoGroupings } from "./row-editor-steps.mjs";
import {
  chooseRow,
  control,
  pressButton,
  query,
  signIn,
  typeAndAccept,
  windowNamed,
  windowTitled,
  withClerk,
} from "./lib.mjs";

const BROWSE = "Registro de Traslados por Empleado";
const CRITERIA = "Novedades por Traslados";
const NOVELTIES = "Consulta de Novedades de Traslados";
const BATCH =
  "TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO = '02' AND ENVIO = '01'";

// Waits until a row of the browse holds every one of `cells`.
async function rowShown(win, cells) {
  let row = control(win, "?Browse:1").locator("tbody tr");
  for (const cell of cells)
    row = row.filter({ has: win.page().locator("td", { hasText: new RegExp(`^\\s*${cell}\\s*$`) }) });
  await row.first().waitFor();
  return row.first();
}

test("a clerk records a transfer, changes it, and corrects the employee's novelty in place", async () => {
  await withClerk({}, async (clerk, server) => {
    const page = clerk.page;
    await signIn(clerk);
    const tree = windowNamed(page, TREE);
    await pressButton(tree, "Expandir Todo");
    await chooseRow(tree, /^Traslados de Empleados$/);
    const browse = windowTitled(page, BROWSE);
    await browse.waitFor();
    // The demo's chain of one employee is listed.
    await rowShown(browse, ["1002", "Ccosto"]);

    await pressButton(browse, "Insertar");
    let form = windowTitled(page, "Insertando Traslados");
    await form.waitFor();
    await typeAndAccept(form, "?DTRV:CODIGOENTIDAD", "1001");
    await control(form, "?LOC:NOMBRE").filter({ hasText: /\S/ }).waitFor();
    await typeAndAccept(form, "?DTRV:INDICE", "Nivel");
    // The employee's own level is proposed as the previous value.
    const previous = control(form, "?DTRV:DATOINDICEA").locator("xpath=self::input|.//input").first();
    await assert.doesNotReject(async () => {
      for (let i = 0; i < 50 && (await previous.inputValue()) === ""; ++i) await page.waitForTimeout(100);
    });
    assert.notEqual(await previous.inputValue(), "");
    await typeAndAccept(form, "?DTRV:DATOINDICE", "N5");
    await control(form, "?LOC:DESINDICE").filter({ hasText: "Directivo" }).waitFor();
    await typeAndAccept(form, "?DTRV:COD_MOTIVO", "02");
    await control(form, "?TMT:MOTIVO").filter({ hasText: "Promoción" }).waitFor();
    await pressButton(form, "Aceptar");
    await form.waitFor({ state: "detached" });
    const row = await rowShown(browse, ["1001", "Nivel", "N5"]);

    await row.click();
    await pressButton(browse, "Cambiar");
    form = windowTitled(page, "Cambiando Traslados");
    await form.waitFor();
    await typeAndAccept(form, "?DTRV:DATOINDICE", "N4");
    await pressButton(form, "Aceptar");
    await form.waitFor({ state: "detached" });
    await rowShown(browse, ["1001", "Nivel", "N4"]);
    await pressButton(browse, "Salir");
    await browse.waitFor({ state: "detached" });
    const before = query(server.db, "SELECT DATOINDICEA FROM DTRV WHERE CODIGOENTIDAD = '1001' AND INDICE = 'Nivel'");

    // The transfer window from the hub: the level the employee left, as the
    // criterion with the first priority.
    const hub = await openHubOnBatch(clerk, "01", "Novedades de nómina");
    await pressButton(hub, "Traslados");
    const criteria = windowTitled(page, CRITERIA);
    await criteria.waitFor();
    await control(criteria, "?LIST1").locator("tbody tr", { hasText: /^\s*0\s*Nivel/ }).first().click();
    await pressButton(criteria, "Indicar Clasificacion");
    const criterion = windowTitled(page, "Asignar Clasificacion");
    await criterion.waitFor();
    assert.equal((await control(criterion, "?QCL:CLASIFICA").innerText()).trim(), "Nivel");
    await typeAndAccept(criterion, "?QCL:CNS", "1");
    await typeAndAccept(criterion, "?QCL:DESDE", before);
    await pressButton(criterion, "Aceptar");
    await criterion.waitFor({ state: "detached" });
    await control(criteria, "?LIST1").locator("tbody tr", { hasText: before }).first().waitFor();
    await pressButton(criteria, "Continuar con Informe");

    // The batch's novelties; the employee's 0030 changed in the list itself.
    const novelties = windowTitled(page, NOVELTIES);
    await novelties.waitFor();
    const novelty = await rowShown(novelties, ["1001", "0030"]);
    await novelty.click();
    await changeUpToConcept(page, novelties);
    // 0030 is not a concept of the recording grouping: leaving the cell
    // opens the grouping list, which offers the grouping's concepts.
    const groupings = await tabIntoGroupings(page);
    const offered = groupings.locator("tbody tr", { hasText: "0011" }).first();
    await offered.waitFor();
    assert.ok((await offered.boundingBox()).width > 100, "the grouping list is drawn with its columns");
    await offered.dblclick();
    await groupings.waitFor({ state: "detached" });
    await page.waitForFunction(() => document.querySelector('[data-label="?EIP:NVN:CONCEPTO"]')?.value === "0011");
    await completeWithValue(page, novelties, "75");
    await rowShown(novelties, ["1001", "0011", "75.00"]);
    const stored = `SELECT CONCEPTO || '/' || VALOR FROM NVN WHERE ${BATCH} AND EMPLEADO = '1001' ORDER BY CONCEPTO`;
    assert.deepEqual(query(server.db, stored).split("\n"), ["0010/17.19", "0011/75.0"]);
    await pressButton(novelties, "Salir");
    await novelties.waitFor({ state: "detached" });
    await criteria.waitFor({ state: "detached" });
  });
});
