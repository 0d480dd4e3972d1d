// The page draws every control kind from the window text alone: the server
// is played by the test on the page's socket, so each kind, the tabs, a
// grouped list, a tree and a message box can be shown and their input
// checked without a procedure that happens to use them.
import assert from "node:assert/strict";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

import { launchBrowser, startServer } from "./lib.mjs";

const base = {
  parent: 0, text: "", tip: "", icon: "", value: "", picture: "", hidden: false, disabled: false,
  required: false, readonly: false, x: 0, y: 0, w: 0, h: 0, choices: [], selected_tab: 0,
  progress: 0, progress_low: 0, progress_high: 100,
};
let next = 1;
const c = (kind, label, more = {}) => ({ ...base, id: next++, kind, label, ...more });

const menu = c("menu", "?MENU", { text: "&Archivo" });
const item = c("item", "?ITEM", { parent: menu.id, text: "&Imprimir" });
const sheet = c("sheet", "?SHEET1");
const tab1 = c("tab", "?TAB1", { parent: sheet.id, text: "&General" });
const tab2 = c("tab", "?TAB2", { parent: sheet.id, text: "Otros &datos" });
sheet.selected_tab = tab1.id;
const controls = [
  menu,
  item,
  sheet,
  tab1,
  tab2,
  c("prompt", "?P1", { parent: tab1.id, text: "&Empleado :" }),
  c("entry", "?E1", { parent: tab1.id, value: "1001", picture: "@s10" }),
  c("entry", "?E2", { parent: tab1.id, value: "1.234,50", picture: "@n-14.2", readonly: true }),
  c("string", "?S1", { parent: tab1.id, value: "Ana Pérez Gómez" }),
  c("spin", "?SP1", { parent: tab1.id, value: "3" }),
  c("check", "?C1", { parent: tab1.id, text: "Activo", value: "1", true_value: "1", false_value: "0" }),
  c("droplist", "?D1", { parent: tab1.id, choices: ["Fija", "Variable"], value: "Variable" }),
  c("combo", "?CB1", { parent: tab1.id, choices: ["01", "02"], value: "01" }),
  c("text", "?T1", { parent: tab2.id, value: "Observaciones\nde dos líneas" }),
  c("progress", "?PR1", { parent: tab2.id, progress: 40 }),
  c("image", "?IMG1", { parent: tab2.id, text: "/etc/passwd", url: "" }),
];
const option = c("option", "?OPT1", { text: "Tipo", value: "B" });
controls.push(
  option,
  c("radio", "?R1", { parent: option.id, text: "Alta", true_value: "A" }),
  c("radio", "?R2", { parent: option.id, text: "Baja", true_value: "B" }),
  c("list", "?L1", {
    columns: [
      { heading: "Código", group: "Concepto", width: 30, align: "left" },
      { heading: "Nombre", group: "Concepto", width: 90, align: "left" },
      { heading: "Valor", group: "", width: 50, align: "decimal" },
    ],
    rows: [
      ["0100", "Salario básico", "1.500,00"],
      ["0200", "Horas extra", "  120,75"],
    ],
    selected_row: 1,
    tree: false,
  }),
  c("list", "?TREE", {
    columns: [{ heading: "Procedimiento", group: "", width: 100, align: "left" }],
    rows: [["Transacciones"], ["Grabación"], ["Consultas"], ["Informe oculto"]],
    levels: [1, 2, -1, 2],
    selected_row: 2,
    tree: true,
  }),
  c("button", "?OK", { text: "&Aceptar" }),
  c("button", "?Cancel", { text: "Cancelar" }),
  c("button", "?Hidden", { text: "Oculto", hidden: true }),
);
const win = { id: 7, title: "Todas las clases de control", width: 0, height: 0, hidden: false, focus: 0, alerts: [], controls };

test("every control kind, the tabs, a grouped list, a tree and a message box are drawn and answer", async () => {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.route("**/api/session", (route) =>
      route.fulfill({ contentType: "application/json", body: JSON.stringify({ user: "DEMO", csrf: "t" }) }),
    );
    const sent = [];
    let socket;
    await page.routeWebSocket(/\/ws$/, (ws) => {
      socket = ws;
      ws.onMessage((text) => sent.push(JSON.parse(text)));
      ws.send(JSON.stringify({ type: "window", window: win }));
    });
    await page.goto(server.url + "/");
    const drawn = page.locator("section.win");
    await drawn.waitFor();

    for (const control of controls) {
      if (control.kind === "item") continue; // inside its closed menu
      const e = drawn.locator(`[data-control="${control.id}"]`).first();
      assert.equal(await e.count(), 1, control.label);
    }
    assert.equal(await drawn.locator('[data-label="?Hidden"]').isVisible(), false);
    assert.equal(await drawn.locator('[data-label="?S1"]').innerText(), "Ana Pérez Gómez");
    assert.equal(await drawn.locator('[data-label="?E2"]').evaluate((e) => e.readOnly), true);
    assert.equal(await drawn.locator('[data-label="?C1"] input').isChecked(), true);
    assert.equal(await drawn.locator('[data-label="?R2"] input').isChecked(), true);
    assert.equal(await drawn.locator('[data-label="?IMG1"] img').count(), 0, "a path without a URL shows no image");
    // The grouped list has its group row over its headings, and a column
    // outside any group takes both rows; the decimal column is right-aligned.
    const list = drawn.locator('[data-label="?L1"]');
    assert.deepEqual(await list.locator("thead tr").first().locator("th").allInnerTexts(), ["Concepto", "Valor"]);
    assert.deepEqual(await list.locator("thead tr").nth(1).locator("th").allInnerTexts(), ["Código", "Nombre"]);
    assert.equal(await list.locator("tbody tr").nth(1).locator("td").nth(2).evaluate((e) => getComputedStyle(e).textAlign), "right");
    // The contracted tree row hides the deeper row below it.
    const tree = drawn.locator('[data-label="?TREE"]');
    assert.deepEqual(await tree.locator("tbody tr").allInnerTexts().then((t) => t.map((s) => s.replace(/^\W+/, "").trim())), [
      "Transacciones",
      "Grabación",
      "Consultas",
    ]);

    await page.screenshot({ path: path.join(os.tmpdir(), "koru-widgets.png") });
    // Input goes out as the protocol has it.
    await drawn.locator(".tabhead", { hasText: "Otros datos" }).click();
    await drawn.locator('[data-label="?E1"]').fill("1002");
    await drawn.locator('[data-label="?E1"]').press("Enter");
    await list.locator("tbody tr").nth(1).click();
    await tree.locator(".tree-toggle").nth(2).click();
    await drawn.locator('[data-label="?D1"]').selectOption({ label: "Fija" });
    const id = (label) => controls.find((x) => x.label === label).id;
    for (let i = 0; sent.length < 5 && i < 100; ++i) await page.waitForTimeout(50);
    assert.deepEqual(
      sent.map(({ csrf, ...m }) => m),
      [
        { type: "tab", window: 7, sheet: sheet.id, tab: tab2.id },
        { type: "accept", window: 7, control: id("?E1"), text: "1002" },
        { type: "select", window: 7, control: id("?L1"), row: 2 },
        { type: "field", window: 7, control: id("?TREE"), event: 0x0b, keycode: 3 },
        { type: "accept", window: 7, control: id("?D1"), text: "Fija" },
      ],
    );
    assert.ok(sent.every((m) => m.csrf === "t"), "every input carries the CSRF token");

    // A message box: modal, Spanish captions, the default button first in focus.
    socket.send(
      JSON.stringify({
        type: "message", thread: 3, text: "¿Desea grabar?|Se perderán los cambios", caption: "Atención",
        icon: "question", buttons: ["Yes", "No", "Cancel"], default: "No",
      }),
    );
    const box = page.locator(".msgbox");
    await box.waitFor();
    assert.deepEqual(await box.locator(".msgbox-buttons button").allInnerTexts(), ["Sí", "No", "Cancelar"]);
    assert.equal(await box.locator("button:focus").innerText(), "No");
    await page.screenshot({ path: path.join(os.tmpdir(), "koru-widgets-message.png") });
    await box.locator("button", { hasText: "Sí" }).click();
    await box.waitFor({ state: "detached" });
    assert.deepEqual(sent.at(-1), { type: "answer", thread: 3, button: "Yes", csrf: "t" });
  } finally {
    await browser.close();
    await server.stop();
  }
});
