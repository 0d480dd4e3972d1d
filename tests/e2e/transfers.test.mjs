// A transfer recorded in a real browser: the clerk opens the transfer browse
// from the menu tree, inserts a transfer through its form (the previous
// value is proposed from the employee as soon as the kind is given), finds it
// in the list, changes it, and finds the change.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TREE } from "./hub-steps.mjs";
import { chooseRow, control, pressButton, signIn, typeAndAccept, windowNamed, windowTitled, withClerk } from "./lib.mjs";

const BROWSE = "Registro de Traslados por Empleado";

// Waits until a row of the browse holds every one of `cells`.
async function rowShown(win, cells) {
  let row = control(win, "?Browse:1").locator("tbody tr");
  for (const cell of cells) row = row.filter({ has: win.page().locator("td", { hasText: new RegExp(`^${cell}$`) }) });
  await row.first().waitFor();
  return row.first();
}

test("a clerk records a transfer and changes it", async () => {
  await withClerk({}, async (clerk) => {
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
  });
});
