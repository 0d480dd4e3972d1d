// Steps on the novelty hub that several browser tests and the hub's picture
// take: opening it from the menu tree and choosing in its lookups.
import { chooseRow, control, pressButton, typeAndAccept, windowNamed } from "./lib.mjs";

export const HUB = "Grabación de Novedades de Nómina";
export const TREE = "Modulo de Novedad de nómina";

// Opens the hub from the menu tree and answers its drawn window.
export async function openHub(clerk) {
  const page = clerk.page;
  const tree = windowNamed(page, TREE);
  await pressButton(tree, "Expandir Todo");
  await tree.locator("td", { hasText: /^Grabación de Novedades$/ }).first().waitFor();
  await chooseRow(tree, /^Grabación de Novedades$/);
  const hub = windowNamed(page, HUB);
  await hub.waitFor();
  return hub;
}

// Presses a lookup button of the hub and chooses the row showing `rowText`
// in the selection list it opens; waits for the list to close.
export async function lookUp(clerk, hub, buttonLabel, rowText) {
  const windows = clerk.page.locator("section.win");
  const count = await windows.count();
  await control(hub, buttonLabel).click();
  const list = windows.nth(count);
  await list.waitFor();
  await chooseRow(list, rowText);
  await list.waitFor({ state: "detached" });
}

// The hub's period lookup starts at the oldest period: the open one, the
// second fortnight of December 2026, is on its last page.
export async function chooseOpenPeriod(clerk, hub) {
  const windows = clerk.page.locator("section.win");
  const count = await windows.count();
  await control(hub, "?CallLookup").click();
  const list = windows.nth(count);
  await list.waitFor();
  await list.locator('button[title="Final"]').click();
  const row = list.locator("tbody tr", { hasText: "2ª quincena de diciembre 2026" });
  await row.dblclick();
  await list.waitFor({ state: "detached" });
}

// Opens the hub on the fortnightly payroll's open period and batch `batch`,
// and waits until the hub shows the batch's description `description`.
export async function openHubOnBatch(clerk, batch, description) {
  const hub = await openHub(clerk);
  await lookUp(clerk, hub, "?CallLookup:2", "Nómina Quincenal Administrativ");
  await chooseOpenPeriod(clerk, hub);
  await typeAndAccept(hub, "?GLO:ENVIO", batch);
  await control(hub, "?ENV:DESCRIPCION").filter({ hasText: description }).waitFor();
  return hub;
}
