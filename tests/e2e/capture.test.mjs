// The main road of novelty capture in a real browser: the clerk fixes the
// open period in the hub, records a novelty through the form of the
// novelty browse and another through the fast entry, finds both in the
// browse and exports its list to an .xlsx file that the browser downloads.
// With KORU_SHOTS=1 it also takes the pictures of the form and of the fast
// entry into docs/.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { openHubOnBatch } from "./hub-steps.mjs";
import { control, pressButton, root, signIn, typeAndAccept, windowTitled, withClerk } from "./lib.mjs";

const BROWSE = "Grabación de Novedades";
const FORM = "Registrar Novedades de Nómina por Horas";
const FAST = "Grabación General de Novedades";
const EMPLOYEE = "1001";
const shots = process.env.KORU_SHOTS === "1";

// The cells of every row of a window's list, as shown.
async function rowsOf(win, label) {
  return control(win, label)
    .locator("tbody tr")
    .evaluateAll((trs) => trs.map((tr) => Array.from(tr.cells, (td) => td.textContent.trim())));
}

// Waits until some row of the list holds every one of `cells`.
async function rowShown(win, label, cells) {
  const list = control(win, label);
  let row = list.locator("tbody tr");
  for (const cell of cells) row = row.filter({ has: win.page().locator("td", { hasText: new RegExp(`^${cell}$`) }) });
  await row.first().waitFor();
}

// A picture of one window, drawn whole on a tall page and in front.
async function picture(page, win, file) {
  await page.setViewportSize({ width: 1280, height: 1400 });
  await win.locator(".win-title").click({ position: { x: 60, y: 8 } });
  await page.mouse.move(0, 0);
  await win.screenshot({ path: path.join(root, "docs", file) });
  await page.setViewportSize({ width: 1280, height: 860 });
}

// Exports the browse's list as Excel and answers the download.
async function exportToExcel(page, browse) {
  await pressButton(browse, "Exportar");
  const dialog = windowTitled(page, "Exportar - " + BROWSE);
  await dialog.waitFor();
  await control(dialog, "?EXP:FORMATO").selectOption({ label: "Excel" });
  await page.waitForFunction(() => document.querySelector('[data-label="?EXP:ARCHIVO"]')?.value.endsWith(".xlsx"));
  const downloading = page.waitForEvent("download");
  await pressButton(dialog, "Exportar");
  const download = await downloading;
  await dialog.waitFor({ state: "detached" });
  return download;
}

async function openBrowse(page, hub) {
  await pressButton(hub, "Individual");
  const browse = windowTitled(page, BROWSE);
  await browse.waitFor();
  // The clerk highlights the employee.
  await control(browse, "?Browse:1").locator("tbody tr", { hasText: EMPLOYEE }).first().click();
  await control(browse, "?Browse:1").locator("tbody tr.selected", { hasText: EMPLOYEE }).waitFor();
  return browse;
}

test("a clerk records a novelty in the form and one in the fast entry, sees both and exports the list", async () => {
  await withClerk({}, async (clerk) => {
    const page = clerk.page;
    await signIn(clerk);
    const hub = await openHubOnBatch(clerk, "02", "Novedades varias");

    // The form, opened from the browse on the highlighted employee.
    let browse = await openBrowse(page, hub);
    assert.deepEqual(await rowsOf(browse, "?List"), [], "batch 02 of the employee starts empty");
    await pressButton(browse, "Insertar");
    const form = windowTitled(page, FORM);
    await form.waitFor();
    assert.equal((await control(form, "?NVN:EMPLEADO").innerText()).trim(), EMPLOYEE);
    assert.equal((await control(form, "?NVN:ENVIO").innerText()).trim(), "02");
    await typeAndAccept(form, "?NVN:CONCEPTO", "0010");
    // Hours its picture cannot read are refused: the field shows what the
    // form holds, and the clerk is back in it.
    const hours = control(form, "?NVN:HORAS");
    await hours.fill("doce");
    await hours.press("Enter");
    await page.locator(".toast-error").first().waitFor();
    await page.waitForFunction(
      () => document.activeElement?.dataset.label === "?NVN:HORAS" && document.activeElement.value.trim() === "0.0000",
    );
    await typeAndAccept(form, "?NVN:HORAS", "4");
    await page.waitForFunction(() => document.querySelector('[data-label="?NVN:HORAS"]')?.value.trim() === "4.0000");
    if (shots) await picture(page, form, "form.png");
    await pressButton(form, "Aceptar");
    await form.waitFor({ state: "detached" });
    await rowShown(browse, "?List", ["0010", "4.0000"]);

    // The list to an .xlsx file, which the browser downloads.
    const download = await exportToExcel(page, browse);
    assert.match(download.suggestedFilename(), /\.xlsx$/);
    const bytes = fs.readFileSync(await download.path());
    assert.equal(bytes.subarray(0, 2).toString("latin1"), "PK", "an .xlsx is a zip");
    assert.ok(bytes.includes("xl/worksheets/"), "the zip holds a worksheet");
    // The same export again replaces the file the clerk already has, and
    // downloads it without a question.
    const again = await exportToExcel(page, browse);
    assert.equal(again.suggestedFilename(), download.suggestedFilename());
    assert.equal(await page.locator(".msgbox").count(), 0);
    await pressButton(browse, "Salir");
    await browse.waitFor({ state: "detached" });

    // The fast entry: employee, concept and hours, then insert.
    await pressButton(hub, "General");
    const fast = windowTitled(page, FAST);
    await fast.waitFor();
    await typeAndAccept(fast, "?A_NVN:EMPLEADO", EMPLOYEE);
    await control(fast, "?LOC:EMPAPELLIDO_NOMBRE").filter({ hasText: "García Sánchez" }).waitFor();
    await typeAndAccept(fast, "?A_NVN:CONCEPTO", "0300");
    // A concept taken moves the clerk on to the hours.
    await page.waitForFunction(() => document.activeElement?.dataset.label === "?A_NVN:HORAS");
    await typeAndAccept(fast, "?A_NVN:HORAS", "2");
    await control(fast, "?LOC:CPTDESCRIPCION").filter({ hasText: "Propinas" }).waitFor();
    await pressButton(fast, "Insertar");
    await rowShown(fast, "?LIST", [EMPLOYEE, "0300", "02", "2.0000"]);
    if (shots) await picture(page, fast, "fast-entry.png");
    await pressButton(fast, "Salir");
    await fast.waitFor({ state: "detached" });

    // Both novelties in the browse.
    browse = await openBrowse(page, hub);
    await rowShown(browse, "?List", ["0010", "4.0000"]);
    await rowShown(browse, "?List", ["0300", "2.0000"]);
    const rows = await rowsOf(browse, "?List");
    assert.equal(rows.length, 2, JSON.stringify(rows));
    await pressButton(browse, "Salir");
    await browse.waitFor({ state: "detached" });
  });
});
