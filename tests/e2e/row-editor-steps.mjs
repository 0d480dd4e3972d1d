// Steps of the row editor of the novelty lists edited in place, which the
// transfer and fee browser tests take: from the employee's cell to the
// concept's, past the concept into the grouping list, and from the hours to
// the value that completes the row.
import { control, pressButton, waitFocus, windowTitled } from "./lib.mjs";

export const GROUPINGS = "Agrupación de Conceptos";

// Changes the highlighted row of `browse` and tabs from the employee's cell
// on to the concept's.
export async function changeUpToConcept(page, browse) {
  await pressButton(browse, "Cambiar");
  await waitFocus(page, "?EIP:NVN:EMPLEADO");
  for (const label of ["?EIP:NVN:F_P_LIQ", "?EIP:NVN:CONCEPTO"]) {
    await page.keyboard.press("Tab");
    await waitFocus(page, label);
  }
}

// Tab on a concept that the recording grouping does not hold: the grouping
// list opens; answers it.
export async function tabIntoGroupings(page) {
  await page.keyboard.press("Tab");
  const groupings = windowTitled(page, GROUPINGS);
  await groupings.waitFor();
  return groupings;
}

// Back in the hours' cell: Tab to the value, `value` typed, Enter completes
// the row and the editor closes.
export async function completeWithValue(page, browse, value) {
  await waitFocus(page, "?EIP:NVN:HORAS");
  await page.keyboard.press("Tab");
  await waitFocus(page, "?EIP:NVN:VALOR");
  await control(browse, "?EIP:NVN:VALOR").locator("xpath=self::input|.//input").first().fill(value);
  await page.keyboard.press("Enter");
  await control(browse, "?EIP:NVN:EMPLEADO").waitFor({ state: "hidden" });
}
