// The report and query windows from the menu tree in a real browser: the
// query window fixes the open period through its lookups and opens the query
// list; the report window offers its report types, empties the bounds when
// the type changes and refuses to run with a blank field; a report of the
// demo's report batch goes to the preview, which pages through its images
// and hands over the PDF.
import assert from "node:assert/strict";
import fs from "node:fs";
import { test } from "node:test";

import { TREE } from "./hub-steps.mjs";
import {
  answerMessage,
  chooseRow,
  control,
  pressButton,
  signIn,
  nextFrame,
  typeAndAccept,
  windowData,
  windowNamed,
  windowTitled,
  withClerk,
} from "./lib.mjs";

const QUERY = "Definición de Consulta de Novedades";
const REPORT = "Informes de Novedades";

const PREVIEW = "Vista Previa";

// Fixes the payroll and the period through the window's lookups: payroll
// type "01" alone names no payroll row yet, so the payroll select opens and
// the row of `payroll` gives the class `payrollClass`; the year opens the
// periods of the payroll, and the open one of December 2026 is on the last
// page.
async function choosePeriod(page, win, payroll, payrollClass) {
  const windows = page.locator("section.win");
  const count = await windows.count();
  await typeAndAccept(win, "?GLO:TIPO_NOM", "01");
  const payrolls = windows.nth(count);
  await payrolls.waitFor();
  await chooseRow(payrolls, payroll);
  await payrolls.waitFor({ state: "detached" });
  await page.waitForFunction((expected) => {
    const c = document.querySelector('[data-label="?GLO:CLASE_NOM"]');
    const input = c && (c.matches("input") ? c : c.querySelector("input"));
    return input && input.value.trim() === expected;
  }, payrollClass);
  await typeAndAccept(win, "?GLO:ANO", "2026");
  const periods = windows.nth(count);
  await periods.waitFor();
  await periods.locator('button[title="Final"]').click();
  await periods.locator("tbody tr", { hasText: "2ª quincena de diciembre 2026" }).dblclick();
  await periods.waitFor({ state: "detached" });
}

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
    await choosePeriod(page, query, "Nómina Quincenal Administrativ", "01");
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

test("a report goes to the preview, pages to page 2 and hands over the PDF", async () => {
  await withClerk({}, async (clerk) => {
    const page = clerk.page;
    await signIn(clerk);
    const report = await openFromTree(clerk, "Informes de Novedades", REPORT);
    await choosePeriod(page, report, "Nómina Quincenal Operativa", "02");
    const types = control(report, "?GLO:TIPO_INF").locator("xpath=self::select|.//select").first();
    await types.selectOption({ label: "Envio" });
    await typeAndAccept(report, "?GLO:DESDE", "03");
    await typeAndAccept(report, "?GLO:HASTA", "03");
    await pressButton(report, "Informes");
    const device = windowTitled(page, "Dispositivo de Salida");
    await device.waitFor();
    await control(device, "?ZEB:DESTINO").locator("xpath=self::select|.//select").first().selectOption({ label: "Pantalla" });
    await pressButton(device, "Aceptar");

    const preview = windowTitled(page, PREVIEW);
    await preview.waitFor();
    const pageText = control(preview, "?PreviewPageText");
    const image = control(preview, "?PreviewPage").locator("img");
    await image.waitFor();
    const first = (await pageText.innerText()).trim();
    const pages = Number(/^Página 1 de (\d+)$/.exec(first)?.[1]);
    assert.ok(pages >= 2, first);
    const firstImage = await image.getAttribute("src");
    // The page's image, as the browser drew it.
    const imageLoaded = () =>
      page.waitForFunction(() => {
        const img = document.querySelector('[data-label="?PreviewPage"] img');
        return img && img.complete && img.naturalWidth > 0;
      });
    await imageLoaded();

    await pressButton(preview, "?PreviewNext");
    await pageText.filter({ hasText: /^Página 2 de/ }).waitFor();
    await imageLoaded();
    const secondImage = await control(preview, "?PreviewPage").locator("img").getAttribute("src");
    assert.notEqual(secondImage, firstImage);
    assert.ok(secondImage.startsWith("/files/"), secondImage);
    // The image's path on the server never reaches the page.
    const sent = windowData(clerk, PREVIEW).controls.find((c) => c.label === "?PreviewPage");
    assert.deepEqual([sent.text, sent.page, sent.url], ["", true, secondImage]);
    const shown = await page.evaluate(async (src) => {
      const r = await fetch(src);
      return { status: r.status, type: r.headers.get("content-type") };
    }, secondImage);
    assert.deepEqual(shown, { status: 200, type: "image/png" });
    // Outside the clerk's session the page image is not served.
    const stranger = await fetch(clerk.server.url + secondImage);
    assert.equal(stranger.status, 401);

    const handed = nextFrame(clerk, (f) => f.type === "file" && f.name === "nom2204v.pdf");
    await pressButton(preview, "Imprimir");
    const file = await handed;
    const pdf = await page.evaluate(async (url) => {
      const r = await fetch(url);
      const text = new TextDecoder("latin1").decode(await r.arrayBuffer());
      return { start: text.slice(0, 5), count: /\/Count (\d+)/.exec(text)?.[1] };
    }, file.url);
    assert.deepEqual(pdf, { start: "%PDF-", count: String(pages) });

    // The window's menu exports the printed rows: an Excel file, downloaded.
    await preview.locator(".menu-head", { hasText: "Archivo" }).click();
    await preview.locator(".menu-item", { hasText: "Exportacion" }).click();
    const dialog = windowTitled(page, "Exportar - Report the NVN");
    await dialog.waitFor();
    await control(dialog, "?EXP:FORMATO").selectOption({ label: "Excel" });
    await page.waitForFunction(() => document.querySelector('[data-label="?EXP:ARCHIVO"]')?.value.endsWith(".xlsx"));
    const downloading = page.waitForEvent("download");
    await pressButton(dialog, "Exportar");
    const download = await downloading;
    await dialog.waitFor({ state: "detached" });
    const xlsx = fs.readFileSync(await download.path());
    assert.equal(xlsx.subarray(0, 2).toString("latin1"), "PK");

    await pressButton(preview, "Cerrar");
    await preview.waitFor({ state: "detached" });
    await report.waitFor();
  });
});
