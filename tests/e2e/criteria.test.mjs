// Criteria generation in a real browser: from the hub's "Global segun
// Criterios" through the launcher to the criteria window, a type N batch
// from a value, its rows and its control row in the database.
import assert from "node:assert/strict";
import { test } from "node:test";

import { HUB, lookUp, openHub } from "./hub-steps.mjs";
import { answerMessage, control, pressButton, query, signIn, typeAndAccept, withClerk } from "./lib.mjs";

const TITLE = "Novedades segun Criterios";
const BATCH = "TIPO_NOM = '01' AND CLASE_NOM = '01' AND ANO = '2026' AND MES = '12' AND PERIODO = '02' AND ENVIO = '02'";

// Signs in, fixes the open fortnight of the administrative payroll and
// batch 02 in the hub, presses "Global segun Criterios", checks that the
// launcher offers the general policy and takes the concept, and answers the
// criteria window it opens.
async function openCriteriaWindow(clerk) {
  const page = clerk.page;
  await signIn(clerk);
  const hub = await openHub(clerk);
  await lookUp(clerk, hub, "?CallLookup:2", "Nómina Quincenal Administrativ");
  await page.waitForFunction(() =>
    document.querySelector('[data-label="?NOM:DESCRIPCION"]')?.textContent.includes("Nómina Quincenal"),
  );
  // The period lookup starts at the oldest period: the open one is on its
  // last page.
  const windows = page.locator("section.win");
  const count = await windows.count();
  await control(hub, "?CallLookup").click();
  const periods = windows.nth(count);
  await periods.waitFor();
  await periods.locator('button[title="Final"]').click();
  await periods.locator("tbody tr", { hasText: "2ª quincena de diciembre 2026" }).dblclick();
  await periods.waitFor({ state: "detached" });
  await typeAndAccept(hub, "?GLO:ENVIO", "02");
  await control(hub, "?ENV:DESCRIPCION").filter({ hasText: "Novedades varias" }).waitFor();
  await pressButton(hub, "Global segun Criterios");

  // The launcher: the general policy for a batch without one.
  const launcher = windows.last();
  await launcher.locator(".win-title-text", { hasText: TITLE }).waitFor();
  assert.equal((await control(launcher, "?LOC:DLL").innerText()).trim(), "Politica general de Criterios");
  await typeAndAccept(launcher, "?GLO:CONCEPTO", "0011");
  await pressButton(launcher, "Aceptar");
  // The criteria window opens over it, with type N.
  await page.locator('section.win [data-label="?LOC:DIAS"]').waitFor();
  return windows.last();
}

// Waits until neither the criteria window nor the launcher is open.
async function runEnded(page) {
  await page.waitForFunction(
    (title) =>
      ![...document.querySelectorAll("section.win .win-title-text")].some((t) => t.textContent.startsWith(title)),
    TITLE,
    { timeout: 30000 },
  );
}

test("a clerk generates a type N batch from the hub and it is written whole with its control row", async () => {
  await withClerk({}, async (clerk, server) => {
    const page = clerk.page;
    const criteria = await openCriteriaWindow(clerk);
    await typeAndAccept(criteria, "?LOC:VALOR", "1000");
    await pressButton(criteria, "Aceptar");

    // Both windows close after the run; the hub stays.
    await runEnded(page);
    assert.ok(await page.locator(".win-title-text", { hasText: HUB }).first().isVisible());
    const rows = Number(query(server.db, `SELECT COUNT(*) FROM NVN WHERE ${BATCH}`));
    assert.ok(rows > 0, "no novelty written");
    assert.equal(query(server.db, `SELECT COUNT(*) FROM NVN WHERE ${BATCH} AND (CONCEPTO <> '0011' OR VALOR <> 1000)`), "0");
    assert.equal(Number(query(server.db, `SELECT NUMERO FROM TEV WHERE ${BATCH}`)), rows);
  });
});

test("a clerk generates a type F batch after its confirmation list, shown a page at a time", async () => {
  await withClerk({}, async (clerk, server) => {
    const page = clerk.page;
    const windows = page.locator("section.win");
    const criteria = await openCriteriaWindow(clerk);

    // Type F; accepting the factor asks for the classification, left empty.
    const type = control(criteria, "?LOC:TIPONVN").locator("xpath=self::select|.//select").first();
    await type.selectOption("F");
    await control(criteria, "?LOC:DIAS").waitFor({ state: "hidden" });
    await typeAndAccept(criteria, "?LOC:FACTOR", "12.5");
    const classification = windows.last();
    await classification.locator(".win-title-text", { hasText: "Clasificacion" }).waitFor();
    await pressButton(classification, "Aceptar");
    await classification.locator(".win-title-text", { hasText: "Clasificacion" }).waitFor({ state: "detached" });
    await pressButton(criteria, "Aceptar");
    assert.equal(await answerMessage(page), "No Indico Clasificacion - Revise");

    // The confirmation list, then the run.
    const list = windows.last();
    await list.locator(".win-title-text", { hasText: "Empleados Seleccionados por Factor" }).waitFor();
    const employees = Number(
      query(server.db, "SELECT COUNT(*) FROM EMP WHERE TIPO_NOM = '01' AND CLASE_NOM = '01' AND (ESTADO = '' OR ESTADO IS NULL)"),
    );
    const shown = await control(list, "?List1").locator("tbody tr").count();
    assert.ok(shown > 0 && shown <= employees, `rows shown: ${shown} of ${employees}`);
    await pressButton(list, "Continuar");
    await runEnded(page);
    assert.equal(Number(query(server.db, `SELECT COUNT(*) FROM NVN WHERE ${BATCH} AND VALOR = 12.5`)), employees);
    assert.equal(Number(query(server.db, `SELECT NUMERO FROM TEV WHERE ${BATCH}`)), employees);
  });
});
