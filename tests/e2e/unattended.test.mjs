// Unattended calls over HTTP, as a program of the suite makes them: the
// action record with a user's password or an API token runs the hub once
// and answers the process-log lines; without credentials nothing runs.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { startServer } from "./lib.mjs";

// Code 14.1 (criteria generation) for the monthly payroll's December 2026
// batch 01, blank-padded to 66 characters.
const RECORD = "14.1" + "01  " + "01  " + "2026" + "12" + "02" + "01";
const record = RECORD.padEnd(66, " ");

async function call(server, authorization, body = record) {
  const headers = { "Content-Type": "application/octet-stream" };
  if (authorization) headers.Authorization = authorization;
  const res = await fetch(server.url + "/api/unattended", { method: "POST", headers, body });
  return { status: res.status, text: await res.text(), challenge: res.headers.get("www-authenticate") };
}

test("an unattended call runs with a password or a token and answers its log lines; 401 without", async () => {
  const server = await startServer();
  try {
    const log = path.join(server.work, "DEMO", "unattended", "RRU.LOG");
    for (const authorization of [
      undefined,
      "Basic " + Buffer.from("DEMO:wrong").toString("base64"),
      "Bearer " + "0".repeat(64),
    ]) {
      const refused = await call(server, authorization);
      assert.equal(refused.status, 401, String(authorization));
      assert.match(refused.challenge || "", /^Basic/);
    }
    assert.equal(fs.existsSync(log), false, "a refused call ran the hub");

    const basic = "Basic " + Buffer.from("DEMO:" + server.password).toString("base64");
    const byPassword = await call(server, basic);
    assert.equal(byPassword.status, 200, byPassword.text);
    assert.equal(byPassword.text, "Envio 01 ya generado - Revise Hay que extraerlo, Proceso no continuado\n");
    assert.ok(fs.existsSync(log), "the call writes the process log");

    const byToken = await call(server, "Bearer " + server.token);
    assert.equal(byToken.status, 200, byToken.text);
    assert.equal(byToken.text, byPassword.text, "each call answers only the lines it added");
  } finally {
    await server.stop();
  }
});
