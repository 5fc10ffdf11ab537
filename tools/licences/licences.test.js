// The licence list is read from the installed packages when the front-end is built.
import { mkdtempSync, mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { BUNDLED, NATIVE, collectLicences } from "./licences.js";

function fakeTree({ skip = "" } = {}) {
  const root = mkdtempSync(join(tmpdir(), "licences-"));
  const doc = join(root, "doc");
  const common = join(root, "common");
  const modules = join(root, "node_modules");
  mkdirSync(common);
  writeFileSync(join(common, "LGPL-2.1"), "LGPL TEXT");
  for (const [name, [pkg]] of NATIVE) {
    if (pkg === skip) continue;
    mkdirSync(join(doc, pkg), { recursive: true });
    writeFileSync(join(doc, pkg, "copyright"), `${name} copyright, see /usr/share/common-licenses/LGPL-2.1.\n`);
  }
  for (const name of BUNDLED) {
    mkdirSync(join(modules, name), { recursive: true });
    writeFileSync(
      join(modules, name, "package.json"),
      JSON.stringify({ version: "1.0.0", license: "MIT", author: "A. Author" }),
    );
    if (name !== "saxes") writeFileSync(join(modules, name, "LICENSE"), `${name} licence text`);
  }
  const amalgamation = join(modules, "@journeyapps/sqlcipher/deps/sqlcipher-amalgamation");
  mkdirSync(amalgamation, { recursive: true });
  writeFileSync(
    join(amalgamation, "sqlite3.c"),
    [
      "** version 3.51.3.  By combining",
      "** The author disclaims copyright to this source code.  In place of",
      "**    May you share freely, never taking more than you give.",
      "/*",
      "** SQLCipher",
      "** Copyright (c) 2008, ZETETIC LLC",
      "*/",
    ].join("\n"),
  );
  return { doc, common, modules };
}

test("every text comes from its file, each named on its first line; shared licences follow once", () => {
  const list = collectLicences(fakeTree());
  expect(list.map((text) => text.split("\n")[0])).toEqual([
    "SQLCipher",
    ...NATIVE.map(([name]) => name),
    ...BUNDLED,
    "LGPL-2.1",
  ]);
  expect(list[0]).toContain("Copyright (c) 2008, ZETETIC LLC");
  expect(list[0]).toContain("The author disclaims copyright to this source code.");
  expect(list.find((t) => t.startsWith("GTK\n"))).toContain("GTK copyright");
  expect(list.find((t) => t.startsWith("react\n"))).toContain("react licence text");
  expect(list.find((t) => t.startsWith("saxes\n"))).toContain("names the licence MIT, author A. Author");
  expect(list.at(-1)).toContain("LGPL TEXT");
});

test("a missing copyright file stops the build", () => {
  expect(() => collectLicences(fakeTree({ skip: "libssl3" }))).toThrow(/OpenSSL/);
});
