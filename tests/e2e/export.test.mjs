// The export of a list in a real browser, with the server started as
// `make run` starts it (a relative work folder): the dialog names the file
// as the clerk knows it, refuses a name that would leave the clerk's folder,
// and the written file comes to the browser as a download.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { openHubOnBatch } from "./hub-steps.mjs";
import { answerMessage, control, pressButton, signIn, windowTitled, withClerk } from "./lib.mjs";

const BROWSE = "Grabación de Novedades";

test("with a relative work folder the clerk exports a list inside the own folder and downloads it", async () => {
  await withClerk({ asMakeRun: true }, async (clerk, server) => {
    const page = clerk.page;
    await signIn(clerk);
    const hub = await openHubOnBatch(clerk, "01", /\S/);
    await pressButton(hub, "Individual");
    const browse = windowTitled(page, BROWSE);
    await browse.waitFor();

    await pressButton(browse, "Exportar");
    const dialog = windowTitled(page, "Exportar - " + BROWSE);
    await dialog.waitFor();
    await control(dialog, "?EXP:FORMATO").selectOption({ label: "Excel" });
    const file = dialog.locator('[data-label="?EXP:ARCHIVO"]');
    await page.waitForFunction(() => document.querySelector('[data-label="?EXP:ARCHIVO"]')?.value.endsWith(".xlsx"));
    const shown = (await file.inputValue()).trim();
    assert.equal(shown, "Vepa_BrwNVN.xlsx", "the file is named as the clerk knows it, with no server folder");

    // A name that would leave the clerk's folder is refused, and nothing is written there.
    for (const name of ["../../koru.db", "/tmp/koru-e2e-fuera.xlsx"]) {
      await file.fill(name);
      await file.press("Enter");
      await pressButton(dialog, "Exportar");
      assert.equal(await answerMessage(page), "Debe indicar un archivo dentro de su carpeta de trabajo");
    }
    assert.ok(fs.statSync(path.join(server.dir, "koru.db")).size > 0, "the database is intact");
    assert.ok(!fs.existsSync("/tmp/koru-e2e-fuera.xlsx"));

    await file.fill(shown);
    await file.press("Enter");
    const downloading = page.waitForEvent("download");
    await pressButton(dialog, "Exportar");
    const download = await downloading;
    assert.equal(download.suggestedFilename(), "Vepa_BrwNVN.xlsx");
    const bytes = fs.readFileSync(await download.path());
    assert.equal(bytes.subarray(0, 2).toString("latin1"), "PK", "an .xlsx is a zip");
    await dialog.waitFor({ state: "detached" });
    assert.ok(fs.existsSync(path.join(server.dir, "work", "DEMO", "Vepa_BrwNVN.xlsx")));
  });
});
