// The page for clerks who type: two novelties recorded in the fast entry
// with the keyboard alone; the focus on opening, Escape, the locator's text
// replaced by typing; the frame's window list bringing a hidden menu tree
// back; a long list drawn a page at a time as the clerk scrolls.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { test } from "node:test";

import { HUB, TREE, lookUp, openHub } from "./hub-steps.mjs";
import { control, focusedLabel, pressButton, signIn, typeAndAccept, windowNamed, windowTitled, withClerk } from "./lib.mjs";

const FAST = "Grabación General de Novedades";
const BROWSE = "Grabación de Novedades";
const EMPLOYEE = "1001";

// Fixes the open period and batch 02 in the hub, as the capture test does.
async function openContext(clerk) {
  const page = clerk.page;
  const hub = await openHub(clerk);
  await lookUp(clerk, hub, "?CallLookup:2", "Nómina Quincenal Administrativ");
  const windows = page.locator("section.win");
  const count = await windows.count();
  await control(hub, "?CallLookup").click();
  const list = windows.nth(count);
  await list.locator('button[title="Final"]').click();
  await list.locator("tbody tr", { hasText: "2ª quincena de diciembre 2026" }).dblclick();
  await list.waitFor({ state: "detached" });
  await typeAndAccept(hub, "?GLO:ENVIO", "02");
  await control(hub, "?ENV:DESCRIPCION").filter({ hasText: "Novedades varias" }).waitFor();
  return hub;
}

// Moves on with Enter (which passes the buttons) to the field `label`,
// going round the window with Tab when it is behind.
async function reach(page, label) {
  for (let i = 0; i < 6 && (await focusedLabel(page)) !== label; ++i) await page.keyboard.press("Enter");
  for (let i = 0; i < 80 && (await focusedLabel(page)) !== label; ++i) await page.keyboard.press("Tab");
  assert.equal(await focusedLabel(page), label);
}

async function typeInto(page, label, text) {
  await reach(page, label);
  await page.keyboard.type(text);
  await page.keyboard.press("Enter");
}

test("a clerk records two novelties in the fast entry with the keyboard alone", async () => {
  await withClerk({}, async (clerk) => {
    const page = clerk.page;
    await signIn(clerk);
    const hub = await openContext(clerk);
    await pressButton(hub, "General");
    const fast = windowTitled(page, FAST);
    await fast.waitFor();
    const opened = clerk.sent.length;
    // The window opens with the focus in its first field that takes input.
    await page.waitForFunction(() => document.activeElement?.matches("section.win input"));
    const box = await fast.boundingBox();
    assert.ok(box.height <= 800 - 60, `the fast entry fits the screen: ${box.height}px tall`);

    for (const [concept, hours] of [
      ["0300", "2"],
      ["0010", "3"],
    ]) {
      await typeInto(page, "?A_NVN:EMPLEADO", EMPLOYEE);
      await control(fast, "?LOC:EMPAPELLIDO_NOMBRE").filter({ hasText: "García Sánchez" }).waitFor();
      // Enter moved on to the concept, past the lookup button.
      await page.waitForFunction(() => document.activeElement?.dataset.label === "?A_NVN:CONCEPTO");
      await page.keyboard.type(concept);
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.activeElement?.dataset.label === "?A_NVN:HORAS");
      await page.keyboard.type(hours);
      await page.keyboard.press("Enter");
      await page.keyboard.press("Alt+I"); // "&Insertar"
      const shown = `${hours}.0000`;
      await control(fast, "?LIST")
        .locator("tbody tr")
        .filter({ has: page.locator("td", { hasText: new RegExp(`^${concept}$`) }) })
        .filter({ has: page.locator("td", { hasText: new RegExp(`^${shown}$`) }) })
        .first()
        .waitFor();
    }
    const clicks = clerk.sent.slice(opened).filter((m) => m.type === "select");
    assert.deepEqual(clicks, [], "no row was clicked in the fast entry");
  });
});

test("Escape cancels, the locator's code is replaced by typing, the window list brings the hidden tree back", async () => {
  await withClerk({}, async (clerk) => {
    const page = clerk.page;
    await signIn(clerk);
    const hub = await openContext(clerk);

    // The browse: typing a code into the locator replaces the code there.
    await pressButton(hub, "Individual");
    const browse = windowTitled(page, BROWSE);
    await browse.waitFor();
    const locator = control(browse, "?EMP:EMPLEADO");
    await locator.fill("1002");
    await locator.press("Enter");
    // The list has moved to the code typed before the clerk goes on.
    await control(browse, "?Browse:1").locator("tbody tr.selected", { hasText: "1002" }).waitFor();
    await locator.focus();
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Tab");
    await page.waitForFunction(() => document.activeElement?.dataset.label === "?EMP:EMPLEADO");
    await page.keyboard.type(EMPLOYEE);
    assert.equal((await locator.inputValue()).trim(), EMPLOYEE);

    // Escape closes the browse, and the clerk is back in the hub.
    await page.keyboard.press("Escape");
    await browse.waitFor({ state: "detached" });
    await page.waitForFunction((title) => {
      const win = document.activeElement?.closest("section.win");
      return win && win.querySelector(".win-title-text").textContent.startsWith(title);
    }, HUB);

    // A lookup left with Escape takes the clerk back to the field it serves.
    const windows = page.locator("section.win");
    const count = await windows.count();
    await control(hub, "?GLO:ENVIO").click();
    await control(hub, "?CallLookup:3").click();
    const lookup = windows.nth(count);
    await lookup.waitFor();
    await page.keyboard.press("Escape");
    await lookup.waitFor({ state: "detached" });
    await page.waitForFunction(() => document.activeElement?.dataset.label === "?GLO:ENVIO");

    // The tree hides itself; the frame's window list shows it again.
    const tree = windowNamed(page, TREE);
    await control(tree, "?BUTTON4").click();
    await tree.waitFor({ state: "hidden" });
    await page.locator(".framebar .menu-head", { hasText: "Ventana" }).click();
    const entry = page.locator(".framebar .window-item", { hasText: TREE });
    assert.match(await entry.innerText(), /oculta/);
    await page.locator(".framebar .window-item", { hasText: HUB }).waitFor();
    await entry.click();
    await tree.waitFor({ state: "visible" });
    // Picking a shown window brings it to the front.
    const windowMenu = async (item) => {
      await page.locator(".framebar .menu-head", { hasText: "Ventana" }).click();
      await page.locator(".framebar .menu-item", { hasText: item }).first().click();
    };
    await windowMenu(HUB);
    await windowNamed(page, HUB).and(page.locator("section.win.active")).waitFor();

    // Tile sets the windows side by side; Cascade stacks them again.
    const boxes = async () => [await tree.boundingBox(), await windowNamed(page, HUB).boundingBox()];
    await windowMenu("Tile");
    let [a, b] = await boxes();
    const apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
    assert.ok(apart, `tiled windows do not overlap: ${JSON.stringify([a, b])}`);
    await windowMenu("Cascade");
    [a, b] = await boxes();
    assert.equal(b.x - a.x, 26);
    assert.equal(b.y - a.y, 26);
  });
});

test("a long list holds one page of rows and asks for the page the clerk scrolls to", async () => {
  await withClerk({}, async (clerk) => {
    const page = clerk.page;
    await signIn(clerk);
    await windowNamed(page, TREE).waitFor();
    const COUNT = 5000;
    const PAGE = 100;
    const listWindow = (first) => ({
      type: "window",
      window: {
        id: 9001,
        title: "Lista larga",
        width: 200,
        height: 140,
        hidden: false,
        focus: 0,
        alerts: [],
        controls: [
          {
            id: 1, kind: "list", label: "?List", parent: 0, text: "", tip: "", icon: "", value: "", picture: "",
            hidden: false, disabled: false, required: false, readonly: false, x: 4, y: 4, w: 190, h: 120,
            choices: [], selected_tab: 0, progress: 0, progress_low: 0, progress_high: 100,
            columns: [{ heading: "Fila", group: "", width: 60, align: "left" }],
            rows: Array.from({ length: PAGE }, (_, i) => [`fila ${first + i}`]),
            first_row: first, row_count: COUNT, selected_row: 0, tree: false,
          },
        ],
      },
    });
    clerk.toPage(listWindow(1));
    const win = windowTitled(page, "Lista larga");
    const rows = win.locator("tbody tr:not(.spacer)");
    await rows.first().waitFor();
    assert.equal(await rows.count(), PAGE);

    // Half way down: the page asks for the rows in view, and draws only them.
    await win.locator(".list-scroll").evaluate((s) => (s.scrollTop = s.scrollHeight / 2));
    let ask = null;
    for (let i = 0; i < 50 && !ask; ++i) {
      ask = clerk.sent.find((m) => m.type === "rows");
      if (!ask) await page.waitForTimeout(50);
    }
    assert.ok(ask, "the page asked for rows");
    assert.ok(ask.first > 2300 && ask.first < 2600, `asked from row ${ask.first}`);
    clerk.toPage(listWindow(ask.first));
    await win.locator("td", { hasText: new RegExp(`^fila ${ask.first}$`) }).waitFor();
    assert.equal(await rows.count(), PAGE);
    assert.ok(await win.locator("td", { hasText: /^fila 2500$/ }).isVisible());
  });
});

test("a clerk without rights is told so in a line, not shown an empty desktop", async () => {
  const prepare = (db) => spawnSync("sqlite3", [db, "DELETE FROM ZDE;"]);
  await withClerk({ prepare }, async (clerk) => {
    const page = clerk.page;
    await signIn(clerk);
    const refusal = page.locator(".msgbox", { hasText: "no tiene derechos para" });
    await refusal.waitFor();
    await refusal.locator("button", { hasText: /^(OK|Aceptar)$/ }).click();
    await page.locator("#empty-note", { hasText: "No tiene derecho" }).waitFor();
    assert.equal(await page.locator("#area section.win").count(), 0);
  });
});

test("Cut, Copy and Paste of the Edit menu act on the field, and a procedure's text reaches the clipboard", async () => {
  await withClerk({}, async (clerk, server, browser) => {
    await browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
    const page = clerk.page;
    await signIn(clerk);
    const tree = windowNamed(page, TREE);
    const find = control(tree, "?LOC:FIND");
    await find.fill("Consultas");
    await find.selectText();
    const edit = async (item) => {
      await page.locator(".framebar .menu-head", { hasText: "Editar" }).click();
      await page.locator(".framebar .menu-item", { hasText: item }).click();
    };
    const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
    await edit("Cut");
    await page.waitForFunction(async () => (await navigator.clipboard.readText()) === "Consultas");
    assert.equal(await find.inputValue(), "");
    await edit("Paste");
    await page.waitForFunction(() => document.querySelector('[data-label="?LOC:FIND"]').value === "Consultas");
    await find.evaluate((e) => e.setSelectionRange(0, 4));
    await edit("Copy");
    await page.waitForFunction(async () => (await navigator.clipboard.readText()) === "Cons");
    assert.equal(await find.inputValue(), "Consultas");

    // A statement the server copies for the clerk.
    clerk.toPage({ type: "clipboard", text: "SELECT * FROM EMP WHERE EMP.TIPO_NOM = '01'" });
    await page.waitForFunction(
      async () => (await navigator.clipboard.readText()) === "SELECT * FROM EMP WHERE EMP.TIPO_NOM = '01'",
    );
    assert.equal(await clipboard(), "SELECT * FROM EMP WHERE EMP.TIPO_NOM = '01'");
  });
});
