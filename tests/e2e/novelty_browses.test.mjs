// A fee novelty edited in place in a real browser: the clerk opens the fee
// browse from the hub on the open period, changes the highlighted row in
// the list itself (the cell editor over its cell, Tab on to the next cell,
// Enter completes the row), and finds the change in the list.
import assert from "node:assert/strict";
import { test } from "node:test";

import { openHubOnBatch } from "./hub-steps.mjs";
import { control, pressButton, signIn, windowTitled, withClerk } from "./lib.mjs";

const BROWSE = "Consulta de Novedades de Honorarios";

// The label of the control that holds the focus.
async function focused(page) {
  return page.evaluate(() => {
    const holder = document.activeElement && document.activeElement.closest("[data-label]");
    return holder ? holder.dataset.label : "";
  });
}

async function waitFocus(page, label) {
  for (let i = 0; i < 100 && (await focused(page)) !== label; ++i) await page.waitForTimeout(50);
  assert.equal(await focused(page), label);
}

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
