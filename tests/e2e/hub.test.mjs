// The clerk's first steps in a real browser: sign in, open the novelty hub
// from the menu tree, fix the payroll context through the three lookups and
// see the actions appear; input the server must refuse changes nothing.
import assert from "node:assert/strict";
import { test } from "node:test";

import { HUB, lookUp, openHub } from "./hub-steps.mjs";
import {
  control,
  forge,
  launchBrowser,
  openPage,
  nextFrame,
  signIn,
  typeAndAccept,
  windowData,
  windowNamed,
  withClerk,
} from "./lib.mjs";

const ACTIONS = ["Individual", "Global segun Criterios", "General", "Corrección"];

test("a clerk signs in, opens the hub from the menu tree and fixes the payroll context", async () => {
  await withClerk({}, async (clerk) => {
    const page = clerk.page;
    await signIn(clerk);
    assert.equal(await page.locator("#desktop-user").innerText(), "DEMO");
    const hub = await openHub(clerk);
    assert.match(await hub.locator(".win-title-text").innerText(), new RegExp("^" + HUB));
    for (const [label, text] of [
      ["?GLO:TIPO_NOM:PROMPT", "Nómina :"],
      ["?GLO:ANO:PROMPT", "Período de Proceso :"],
      ["?GLO:ENVIO_D:PROMPT", "Envio :"],
    ]) {
      assert.equal((await control(hub, label).innerText()).trim(), text);
    }
    // Nothing chosen yet: no action but "Traslados" and "Salir".
    for (const caption of ACTIONS) assert.equal(await control(hub, caption).isVisible(), false, caption);
    assert.ok(await control(hub, "Traslados").isVisible());
    assert.ok(await control(hub, "Salir").isVisible());

    // The payroll through its lookup, the period through its lookup, the
    // batch typed.
    await lookUp(clerk, hub, "?CallLookup:2", "Nómina Quincenal Administrativ");
    await page.waitForFunction(() =>
      document.querySelector('[data-label="?NOM:DESCRIPCION"]')?.textContent.includes("Nómina Quincenal"),
    );
    assert.equal(await control(hub, "?GLO:TIPO_NOM").inputValue(), "01");
    assert.equal(await control(hub, "?GLO:CLASE_NOM").inputValue(), "01");

    await lookUp(clerk, hub, "?CallLookup", "2ª quincena de enero 2025");
    await page.waitForFunction(() =>
      document.querySelector('[data-label="?CPR:DESCRIPCION"]')?.textContent.includes("2ª quincena de enero"),
    );
    assert.equal(await control(hub, "?GLO:ANO").inputValue(), "2025");
    assert.equal(await control(hub, "?GLO:MES").inputValue(), "01");
    assert.equal(await control(hub, "?GLO:PRD").inputValue(), "02");
    for (const caption of ACTIONS) assert.equal(await control(hub, caption).isVisible(), false, caption);

    await lookUp(clerk, hub, "?CallLookup:3", "Novedades varias");
    await page.waitForFunction(() =>
      document.querySelector('[data-label="?ENV:DESCRIPCION"]')?.textContent.includes("Novedades varias"),
    );
    for (const caption of ACTIONS) await control(hub, caption).waitFor({ state: "visible" });

    // A typed batch that is automatic: the warning, then only "Corrección ".
    await typeAndAccept(hub, "?GLO:ENVIO", "AU");
    const box = page.locator(".msgbox");
    await box.waitFor();
    assert.equal((await box.locator(".msgbox-caption").innerText()).trim(), "Atencion");
    assert.equal((await box.locator(".msgbox-text").innerText()).trim(), "Envio es Automatico");
    await box.locator("button", { hasText: "Aceptar" }).click();
    await box.waitFor({ state: "detached" });
    await page.waitForFunction(() =>
      document.querySelector('[data-label="?ENV:DESCRIPCION"]')?.textContent.includes("Generación automática"),
    );
    await control(hub, "?Button4").waitFor({ state: "hidden" });
    assert.ok(await control(hub, "Corrección").isVisible());
    assert.equal(await control(hub, "General").isVisible(), false);
  });
});

test("the server refuses input for hidden controls and unknown windows, and nothing changes", async () => {
  await withClerk({}, async (clerk, server) => {
    const page = clerk.page;
    await signIn(clerk);
    await openHub(clerk);
    const hub = windowData(clerk, HUB);
    const byLabel = new Map(hub.controls.map((c) => [c.label, c]));
    const individual = byLabel.get("?Button4");
    assert.equal(individual.hidden, true, "no context yet: the action is hidden");
    const windows = await page.locator("section.win").count();
    const framesBefore = clerk.frames.length;

    const refusals = [
      [{ type: "accept", window: hub.id, control: individual.id, text: null }, /hidden/],
      [{ type: "accept", window: 4242, control: 1, text: null }, /no such window/],
      [{ type: "select", window: hub.id, control: byLabel.get("?GLO:TIPO_NOM").id, row: 1 }, /./],
      [{ type: "accept", window: hub.id, control: byLabel.get("?GLO:TIPO_NOM").id, text: "01", csrf: "x" }, /CSRF/],
    ];
    for (const [message, reason] of refusals) {
      const refused = nextFrame(clerk, (f) => f.type === "error");
      await forge(clerk, message);
      const error = await refused;
      assert.match(error.text, reason, JSON.stringify(message));
    }
    // The page shows the refusal, and no window opened or changed.
    await page.locator(".toast-error").first().waitFor();
    assert.equal(await page.locator("section.win").count(), windows);
    const changed = clerk.frames.slice(framesBefore).filter((f) => f.type !== "error");
    assert.deepEqual(changed, [], "a refused input changed a window");
    assert.equal(await control(windowNamed(page, HUB), "?GLO:TIPO_NOM").inputValue(), "");

    // Another clerk cannot reach the first one's hub: its number names no
    // window of the other clerk's module.
    const other = await launchBrowser();
    try {
      const second = await openPage(other, server);
      await signIn(second, "CONSULTA");
      await second.page.locator(".win-frame, section.win").first().waitFor();
      const refused = nextFrame(second, (f) => f.type === "error");
      await forge(second, { type: "accept", window: hub.id, control: byLabel.get("?Close").id, text: null });
      assert.match((await refused).text, /no such window/);
    } finally {
      await other.close();
    }
    await page.waitForTimeout(300);
    assert.equal(await windowNamed(page, HUB).isVisible(), true, "the first clerk's hub is still open");
    assert.deepEqual(
      clerk.frames.slice(framesBefore).filter((f) => f.type !== "error"),
      [],
      "the other clerk's input reached the first clerk",
    );
  });
});
