// Fee novelties edited in place in a real browser: the clerk opens the fee
// browse from the hub on the open period, changes the highlighted row in
// the list itself (the cell editor over its cell, Tab on to the next cell,
// Enter completes the row), and finds the change in the list. And the clerk
// runs the fees from the hub, corrects one in the list the run opens (past
// a fee concept that the recording grouping does not hold), reads the log,
// and runs again without paying anything twice.
import assert from "node:assert/strict";
import { test } from "node:test";

import { openHubOnBatch } from "./hub-steps.mjs";
import { changeUpToConcept, completeWithValue, tabIntoGroupings } from "./row-editor-steps.mjs";
import {
  answerMessage,
  control,
  nextFrame,
  pressButton,
  query,
  signIn,
  waitFocus,
  windowTitled,
  withClerk,
} from "./lib.mjs";

const BROWSE = "Consulta de Novedades de Honorarios";
const FEES = "Novedades para Honorarios";
const FEE_BATCH =
  "TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO = '02' AND ENVIO = 'HO'";

test("a clerk changes a fee novelty in place: Tab moves on, Enter completes", async () => {
  await withClerk({}, async (clerk) => {
    const page = clerk.page;
    await signIn(clerk);
    const hub = await openHubOnBatch(clerk, "01", /\S/);
    await pressButton(hub, "Consulta Envio");
    const browse = windowTitled(page, BROWSE);
    await browse.waitFor();
    const row = control(browse, "?Browse:1").locator("tbody tr").first();
    await row.waitFor();
    await row.click();
    await pressButton(browse, "Cambiar");

    // The employee's editor opens over the employee's cell of the row.
    const employee = control(browse, "?EIP:NVN:EMPLEADO");
    await employee.waitFor({ state: "visible" });
    await waitFocus(page, "?EIP:NVN:EMPLEADO");
    const cell = await row.locator("td").first().boundingBox();
    const editor = await employee.boundingBox();
    assert.ok(Math.abs(editor.x - cell.x) <= 8, `editor x ${editor.x}, cell x ${cell.x}`);
    const middle = editor.y + editor.height / 2;
    assert.ok(middle >= cell.y - 4 && middle <= cell.y + cell.height + 4, `editor y ${editor.y}, cell y ${cell.y}`);

    // Tab goes from cell to cell: the date, the concept, the hours.
    for (const label of ["?EIP:NVN:F_P_LIQ", "?EIP:NVN:CONCEPTO", "?EIP:NVN:HORAS"]) {
      await page.keyboard.press("Tab");
      await waitFocus(page, label);
    }
    const hours = control(browse, "?EIP:NVN:HORAS").locator("xpath=self::input|.//input").first();
    await hours.fill("6.5");
    await page.keyboard.press("Enter");
    await employee.waitFor({ state: "hidden" });
    await row.locator("td", { hasText: /^\s*6\.50\s*$/ }).first().waitFor();
    await pressButton(browse, "Salir");
    await browse.waitFor({ state: "detached" });
  });
});

// The text of the next file the server hands the page to open.
async function shownLog(clerk) {
  const file = await nextFrame(clerk, (f) => f.type === "file", 30000, "with the run's log");
  const response = await clerk.page.request.get(clerk.server.url + file.url);
  assert.ok(response.ok(), `${file.url}: ${response.status()}`);
  return response.text();
}

test("a clerk runs the fees from the hub and corrects one in the list they open", async () => {
  await withClerk({}, async (clerk, server) => {
    const page = clerk.page;
    await signIn(clerk);
    const hub = await openHubOnBatch(clerk, "HO", "Honorarios");
    await pressButton(hub, "Honorarios");
    const fees = windowTitled(page, FEES);
    await fees.waitFor();
    await pressButton(fees, "Continuar con Informe");
    assert.equal(await answerMessage(page), "No Indico Clasificacion");
    // The run wrote each pending payment as a fee with its withholding, and
    // the list shows them.
    const stored = () =>
      query(server.db, `SELECT EMPLEADO || '/' || CONCEPTO || '/' || VALOR FROM NVN WHERE ${FEE_BATCH} ORDER BY 1`);
    const written = ["1002/0400/400.0", "1002/0410/40.0", "1008/0400/400.0", "1008/0410/40.0"];
    written.push("1014/0400/400.0", "1014/0410/40.0");
    assert.deepEqual(stored().split("\n"), written);
    const browse = windowTitled(page, BROWSE);
    await browse.waitFor();
    const rows = control(browse, "?Browse:1").locator("tbody tr");
    const fee = rows
      .filter({ has: page.locator("td", { hasText: /^\s*1008\s*$/ }) })
      .filter({ has: page.locator("td", { hasText: /^\s*0400\s*$/ }) })
      .first();
    await fee.click();
    await changeUpToConcept(page, browse);
    // The fee concept is not in the recording grouping: leaving its cell
    // opens the grouping list; closed without a choice, the concept stands.
    const groupings = await tabIntoGroupings(page);
    await pressButton(groupings, "Salir");
    await groupings.waitFor({ state: "detached" });
    await completeWithValue(page, browse, "380");
    await rows.filter({ has: page.locator("td", { hasText: /^\s*380\.00\s*$/ }) }).first().waitFor();
    written[2] = "1008/0400/380.0";
    assert.deepEqual(stored().split("\n"), written);
    // Once the list is closed the run's log is handed to the page.
    let log = shownLog(clerk);
    await pressButton(browse, "Salir");
    await browse.waitFor({ state: "detached" });
    await fees.waitFor({ state: "detached" });
    assert.match(await log, /ADD NVN EMPLEADO 1008 VALOR 400 /);

    // Run again, the corrected fee is neither paid twice nor written over.
    await pressButton(hub, "Honorarios");
    await fees.waitFor();
    await pressButton(fees, "Continuar con Informe");
    assert.equal(await answerMessage(page), "No Indico Clasificacion");
    await browse.waitFor();
    assert.deepEqual(stored().split("\n"), written);
    log = shownLog(clerk);
    await pressButton(browse, "Salir");
    await browse.waitFor({ state: "detached" });
    const again = await log;
    assert.doesNotMatch(again, /ADD NVN/);
    assert.match(again, /EMPLEADO 1008 .*HON-1008-2/);
  });
});
