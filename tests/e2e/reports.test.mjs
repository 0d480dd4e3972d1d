// The report and query windows from the menu tree in a real browser: the
// query window fixes the open period through its lookups and opens the query
// list; the report window offers its report types, empties the bounds when
// the type changes and refuses to run with a blank field.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TREE } from "./hub-steps.mjs";
import {
  answerMessage,
  chooseRow,
  control,
  pressButton,
  signIn,
  typeAndAccept,
  windowNamed,
  withClerk,
} from "./lib.mjs";

const QUERY = "Definición de Consulta de Novedades";
const REPORT = "Informes de Novedades";

async function openFromTree(clerk, entry, title) {
  const tree = windowNamed(clerk.page, TREE);
  await pressButton(tree, "Expandir Todo");
  await tree.locator("td", { hasText: new RegExp("^" + entry + "$") }).first().waitFor();
  await chooseRow(tree, new RegExp("^" + entry + "$"));
  const win = windowNamed(clerk.page, title);
  await win.waitFor();
  return win;
}

test("the query window fixes the open period and opens the query list", async () => {
  await withClerk({}, async (clerk) => {
    const page = clerk.page;
    await signIn(clerk);
    const query = await openFromTree(clerk, "Consultar Novedades", QUERY);
    // A payroll type alone names no payroll row yet: the payroll select
    // opens, and the chosen row gives the class.
    const windows = page.locator("section.win");
    const count = await windows.count();
    await typeAndAccept(query, "?GLO:TIPO_NOM", "01");
    const payrolls = windows.nth(count);
    await payrolls.waitFor();
    await chooseRow(payrolls, "Nómina Quincenal Administrativ");
    await payrolls.waitFor({ state: "detached" });
    await page.waitForFunction(() => {
      const c = document.querySelector('[data-label="?GLO:CLASE_NOM"]');
      const input = c && (c.matches("input") ? c : c.querySelector("input"));
      return input && input.value.trim() === "01";
    });
    // The year opens the periods of the payroll; the open one is on the last page.
    await typeAndAccept(query, "?GLO:ANO", "2026");
    const periods = windows.nth(count);
    await periods.waitFor();
    await periods.locator('button[title="Final"]').click();
    await periods.locator("tbody tr", { hasText: "2ª quincena de diciembre 2026" }).dblclick();
    await periods.waitFor({ state: "detached" });
    await pressButton(query, "Consultar");
    const list = windowNamed(page, "Consulta de Novedades");
    await list.waitFor();
    await list.locator("tbody tr").first().waitFor();
    assert.ok((await list.locator("tbody tr").count()) > 5);
  });
});

test("the report window offers the report types and refuses a blank field", async () => {
  await withClerk({}, async (clerk) => {
    const page = clerk.page;
    await signIn(clerk);
    const report = await openFromTree(clerk, "Informes de Novedades", REPORT);
    const types = control(report, "?GLO:TIPO_INF").locator("xpath=self::select|.//select").first();
    const options = await types.locator("option").allInnerTexts();
    assert.equal(options.length, 17);
    assert.deepEqual(options.slice(0, 3), ["Empleado", "Concepto", "Envio"]);
    await typeAndAccept(report, "?GLO:DESDE", "1001");
    await types.selectOption({ label: "Concepto" });
    await page.waitForFunction(() => {
      const c = document.querySelector('[data-label="?GLO:DESDE"]');
      const input = c && (c.matches("input") ? c : c.querySelector("input"));
      return input && input.value.trim() === "";
    });
    await pressButton(report, "Informes");
    assert.equal(await answerMessage(page), "Indique campos de Pantalla");
    await report.waitFor();
  });
});
