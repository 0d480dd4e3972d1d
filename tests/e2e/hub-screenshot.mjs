// Takes the picture of the novelty hub in docs/hub.png (or the file named
// on the command line): the demo company with agreements, a complete payroll
// context typed in, so that every control of the hub shows with its text.
//   node tests/e2e/hub-screenshot.mjs [out.png]     (KORU_BUILD: build folder)
import path from "node:path";

import { control, launchBrowser, openPage, root, signIn, startServer, typeAndAccept, windowNamed } from "./lib.mjs";
import { HUB, lookUp, openHub } from "./hub-steps.mjs";

const out = path.resolve(process.argv[2] || path.join(root, "docs", "hub.png"));
const server = await startServer({ agreements: true });
const browser = await launchBrowser();
try {
  const clerk = await openPage(browser, server);
  await signIn(clerk);
  const hub = await openHub(clerk);
  const page = clerk.page;
  await lookUp(clerk, hub, "?CallLookup:2", "Nómina Quincenal Administrativ");
  await lookUp(clerk, hub, "?CallLookup", "1ª quincena de marzo 2025");
  await typeAndAccept(hub, "?GLO:ENVIO", "01");
  await control(hub, "?ENV:DESCRIPCION").filter({ hasText: /\S/ }).waitFor();
  await typeAndAccept(hub, "?GLO:CONVENIO", "C01");
  await page.waitForFunction(() => document.querySelector('[data-label="?GLO:CONVENIO_H"]')?.value === "C01");
  await typeAndAccept(hub, "?GLO:CONVENIO_H", "C02");
  await control(hub, "Individual").waitFor({ state: "visible" });
  await control(hub, "Anticipos").waitFor({ state: "visible" });
  await page.locator(".toast").waitFor({ state: "detached" }).catch(() => {});
  // The menu tree stays behind the hub, as the clerk sees it.
  await windowNamed(page, HUB).locator(".win-title").click({ position: { x: 120, y: 8 } });
  await page.mouse.move(0, 0);
  await page.screenshot({ path: out });
  console.log("hub picture in " + out);
} finally {
  await browser.close();
  await server.stop();
}
