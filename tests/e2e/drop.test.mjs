// Files dragged from another program onto the main window reach its page as
// one file-drop report with their absolute paths.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { launchApp } from "./support/app.mjs";
import { sleep, waitFor } from "./support/processes.mjs";
import { makeProfile } from "./support/profile.mjs";
import { dragFiles, findWindow } from "./support/x11.mjs";

let app;
before(async () => {
  app = await launchApp({ profile: makeProfile("drop") });
});
after(async () => {
  await app?.quit();
});

test("dragging two files onto the main window reports both absolute paths in one drop", async () => {
  const folder = join(app.profile.dir, "to drop");
  mkdirSync(folder);
  const files = [join(folder, "first file.txt"), join(folder, "second.pdf")];
  for (const file of files) writeFileSync(file, "e2e");

  await app.script(`
    const shell = await import("./shell.js");
    globalThis.e2eReports = [];
    for (const name of ["drag-over", "drag-leave", "file-drop"]) {
      shell.listen(name, (payload) => globalThis.e2eReports.push({ name, payload }));
    }
    // The page's own drag events still arrive beside the reports.
    globalThis.e2eDomEvents = [];
    for (const type of ["dragenter", "drop"]) {
      document.addEventListener(type, (event) => {
        event.preventDefault();
        globalThis.e2eDomEvents.push(type);
      });
    }
    document.addEventListener("dragover", (event) => event.preventDefault());
    return null;`);

  const main = findWindow("Quorvel", app.pid);
  const target = { x: main.x + Math.round(main.width / 2), y: main.y + Math.round(main.height / 2) };
  const reported = async (name) => (await app.script("return globalThis.e2eReports;")).some((report) => report.name === name);
  await dragFiles(files, [[target.x - 20, target.y - 10], [target.x, target.y]], {
    beforeRelease: () => waitFor(() => reported("drag-over"), { what: "the drag-over report" }),
  });

  await waitFor(() => reported("file-drop"), { what: "the file-drop report" });
  await sleep(300); // a leave report, wrongly sent, would arrive by now
  const reports = await app.script("return globalThis.e2eReports;");
  assert.deepEqual(
    reports.map((report) => report.name),
    ["drag-over", "file-drop"],
  );
  assert.deepEqual(reports[1].payload.paths, files);
  const domEvents = await app.script("return globalThis.e2eDomEvents;");
  assert.ok(domEvents.includes("dragenter") && domEvents.includes("drop"), `DOM drag events: ${domEvents}`);
});
