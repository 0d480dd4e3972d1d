// Helpers of the browser tests: a koru serve child over a fresh demo
// database, headless Chromium through playwright-core, and the clerk's
// gestures (sign in, find a control, type and accept, press a button,
// answer a message box). Every window frame the server sends and every
// text the page sends is recorded, and a test may send forged texts on the
// page's own socket.
import { execFileSync, spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");

export const TIMEOUT = 15000;

// The koru program of the build folder in KORU_BUILD (default build/).
export function koruProgram() {
  const build = process.env.KORU_BUILD || path.join(root, "build");
  const program = path.resolve(root, build, "koru");
  if (!fs.existsSync(program)) throw new Error(`koru not built: ${program} (set KORU_BUILD)`);
  return program;
}

// Chromium from KORU_CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  if (process.env.KORU_CHROMIUM) return process.env.KORU_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        /* not here */
      }
    }
  }
  throw new Error("chromium not found on PATH; set KORU_CHROMIUM");
}

function runKoru(args, env) {
  const out = spawnSync(koruProgram(), args, { env: { ...process.env, ...env }, encoding: "utf8" });
  if (out.status !== 0) throw new Error(`koru ${args.join(" ")} failed: ${out.stderr || out.stdout}`);
  return out.stdout;
}

// A fresh demo database and a koru serve child on a free loopback port,
// with its own work folder. Options: photos (a folder), agreements (the
// payroll works with agreements), prepare(db) run before the server starts,
// asMakeRun (started in its folder with a relative database and work
// folder, as `make run` starts it).
// stop() ends the child and removes the folder; it also runs when the test
// process exits, whatever happens.
export async function startServer(options = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "koru-e2e-"));
  const db = path.join(dir, "koru.db");
  const password = "e2e-" + Math.random().toString(36).slice(2, 12);
  runKoru(["db", "init", "--db", db, "--demo"], { KORU_DEMO_PASSWORD: password });
  const tokenLine = runKoru(["token", "--db", db, "--user", "DEMO"]);
  const token = tokenLine.trim().split(/\s+/).pop();
  if (options.prepare) await options.prepare(db);
  const work = path.join(dir, "work");
  fs.mkdirSync(work);
  const [dbArg, workArg] = options.asMakeRun ? ["koru.db", "work"] : [db, work];
  const args = ["serve", "--db", dbArg, "--listen", "127.0.0.1:0", "--work", workArg, "--web", path.join(root, "web")];
  if (options.photos) args.push("--photos", options.photos);
  if (options.agreements) args.push("--agreements");
  const child = spawn(koruProgram(), args, { stdio: ["ignore", "pipe", "pipe"], cwd: options.asMakeRun ? dir : undefined });
  let log = "";
  child.stderr.on("data", (d) => (log += d));
  const kill = () => {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
  };
  process.once("exit", kill);
  const port = await new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error("koru serve did not start: " + out + log)), TIMEOUT);
    child.stdout.on("data", (d) => {
      out += d;
      const m = /serving on [^\s:]+:(\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`koru serve ended (${code}): ${out}${log}`));
    });
  });
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const ended = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      const timer = setTimeout(kill, 5000);
      await ended;
      clearTimeout(timer);
    }
    process.removeListener("exit", kill);
    fs.rmSync(dir, { recursive: true, force: true });
  };
  return { url: `http://127.0.0.1:${port}`, port, dir, db, work, password, token, stop, log: () => log };
}

// Headless Chromium with a new empty profile. close() ends it and removes
// the profile.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "koru-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-dev-shm-usage", // a small /dev/shm in a container crashes the renderer
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    args,
    viewport: { width: 1280, height: 860 },
    timeout: TIMEOUT * 2,
  });
  context.setDefaultTimeout(TIMEOUT);
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page of the browser whose socket to the server is watched: `frames`
// holds every parsed text from the server, `sent` every text of the page,
// and forge(message) sends a text on the page's socket as if the page did.
export async function openPage(browser, server) {
  const page = browser.context.pages()[0] || (await browser.context.newPage());
  const clerk = { page, server, frames: [], sent: [], waiters: [], socket: null };
  const record = (message) => {
    clerk.frames.push(message);
    for (const w of clerk.waiters.slice()) {
      if (w.test(message)) {
        clerk.waiters.splice(clerk.waiters.indexOf(w), 1);
        w.resolve(message);
      }
    }
  };
  await page.routeWebSocket(/\/ws$/, (ws) => {
    const upstream = ws.connectToServer();
    clerk.socket = upstream;
    // A text to the page as if the server sent it.
    clerk.toPage = (message) => ws.send(JSON.stringify(message));
    ws.onMessage((text) => {
      clerk.sent.push(JSON.parse(text));
      upstream.send(text);
    });
    upstream.onMessage((text) => {
      ws.send(text);
      try {
        record(JSON.parse(text));
      } catch {
        /* not JSON: the page shows it as such */
      }
    });
  });
  await page.goto(server.url + "/");
  return clerk;
}

// The next frame from the server that passes `test`, from now on.
export function nextFrame(clerk, test, timeout = TIMEOUT, what = String(test)) {
  return new Promise((resolve, reject) => {
    // The timer ends with the wait, so that it never holds the test process.
    const timer = setTimeout(() => {
      const at = clerk.waiters.indexOf(waiter);
      if (at < 0) return;
      clerk.waiters.splice(at, 1);
      reject(new Error(`no frame ${what} within ${timeout} ms`));
    }, timeout);
    const waiter = {
      test,
      resolve: (message) => {
        clearTimeout(timer);
        resolve(message);
      },
    };
    clerk.waiters.push(waiter);
  });
}

// Sends a text on the page's socket that the page itself did not make.
export async function forge(clerk, message) {
  if (!clerk.socket) throw new Error("the page has no socket");
  const csrf = await clerk.page.evaluate(async () => (await (await fetch("/api/session")).json()).csrf);
  clerk.socket.send(JSON.stringify({ csrf, ...message }));
}

export async function signIn(clerk, user = "DEMO", password = clerk.server.password) {
  const page = clerk.page;
  await page.locator("#signin-user").fill(user);
  await page.locator("#signin-password").fill(password);
  await page.locator("#signin-form button[type=submit]").click();
  await page.locator("#desktop").waitFor({ state: "visible" });
}

// The latest state the server sent of the window whose title starts with
// `title`, or null.
export function windowData(clerk, title) {
  for (let i = clerk.frames.length - 1; i >= 0; --i) {
    const f = clerk.frames[i];
    if (f.type === "window" && String(f.window.title).startsWith(title)) return f.window;
  }
  return null;
}

// The drawn window whose title starts with `title`.
export function windowNamed(page, title) {
  return page.locator("section.win").filter({ has: page.locator(".win-title-text", { hasText: title }) }).last();
}

// The drawn window whose title is exactly `title` (another window's title
// may start with it).
export function windowTitled(page, title) {
  const exact = new RegExp("^\\s*" + title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + "\\s*$");
  return page.locator("section.win").filter({ has: page.locator(".win-title-text", { hasText: exact }) }).last();
}

// A control of a window: by its label ("?GLO:TIPO_NOM") or by its caption
// as shown ("Expandir Todo", blanks around it ignored).
export function control(win, label) {
  const quoted = (text) => '"' + text.replace(/\\/g, "\\\\").replace(/"/g, '\\"') + '"';
  if (label.startsWith("?")) return win.locator(`[data-label=${quoted(label)}]`).first();
  return win.locator(`[data-caption=${quoted(label.trim())}]`).first();
}

// The text field of a control (the control itself or its input).
function input(win, label) {
  const c = control(win, label);
  return c.locator("xpath=self::input|self::textarea|.//input|.//textarea").first();
}

// Types `text` into a field and accepts it with Enter.
export async function typeAndAccept(win, label, text) {
  const field = input(win, label);
  await field.fill(text);
  await field.press("Enter");
}

export async function pressButton(win, caption) {
  const button = control(win, caption);
  await button.waitFor({ state: "visible" });
  await button.click();
}

// Waits for a message box, answers it with the button of that caption
// (default: its default button) and answers its text.
export async function answerMessage(page, caption) {
  const box = page.locator(".msgbox").first();
  await box.waitFor({ state: "visible" });
  const text = (await box.locator(".msgbox-text").innerText()).trim();
  const button = caption
    ? box.locator(".msgbox-buttons button", { hasText: caption }).first()
    : box.locator(".msgbox-buttons button.primary").first();
  await button.click();
  await box.waitFor({ state: "detached" });
  return text;
}

// The label of the control that holds the focus, or "".
export function focusedLabel(page) {
  return page.evaluate(() => document.activeElement?.closest("[data-label]")?.dataset.label || "");
}

// Waits until the control labelled `label` holds the focus.
export async function waitFocus(page, label) {
  for (let i = 0; i < 100 && (await focusedLabel(page)) !== label; ++i) await page.waitForTimeout(50);
  if ((await focusedLabel(page)) !== label) throw new Error(`focus on ${await focusedLabel(page)}, not ${label}`);
}

// The text sqlite3 prints for a statement on the test's database.
export function query(db, sql) {
  return execFileSync("sqlite3", [db, sql], { encoding: "utf8" }).trim();
}

// Double-clicks the row of a list whose first cell is `text`.
export async function chooseRow(win, text) {
  const row = win.locator("tbody tr").filter({ has: win.page().locator("td", { hasText: text }) }).first();
  await row.dblclick();
}

// Starts a server and a browser for one test; `run` gets them, and both are
// ended whatever happens.
export async function withClerk(options, run) {
  const server = await startServer(options);
  let browser;
  let clerk;
  try {
    browser = await launchBrowser();
    clerk = await openPage(browser, server);
    await run(clerk, server, browser);
  } catch (e) {
    // What the page showed when it failed, for the one who reads the report.
    if (clerk) {
      const shot = path.join(os.tmpdir(), `koru-e2e-failure-${process.pid}-${Date.now()}.png`);
      if (await clerk.page.screenshot({ path: shot }).then(() => true, () => false)) e.message += "\nscreenshot: " + shot;
    }
    const log = server.log();
    if (log) e.message += "\n--- koru serve stderr ---\n" + log;
    throw e;
  } finally {
    if (browser) await browser.close();
    await server.stop();
  }
}
