import { readFileSync } from "node:fs";
import { expect, test } from "vitest";
import { labels, platform, version } from "virtual:sorvik-identity";
import { shortVersion } from "../../web/model/version.js";
import { platformName } from "./identity.js";

test.each([
  ["linux", "x64", "Linux x64"],
  ["linux", "arm64", "Linux arm64"],
  ["win32", "x64", "Windows x64"],
  ["sunos", "x64", "sunos x64"],
])("the platform of %s on %s is %s", (system, arch, name) => {
  expect(platformName(system, arch)).toBe(name);
});

test("the pages get the version of package.json and the labels the native side reads", () => {
  const read = (path) => JSON.parse(readFileSync(new URL(path, import.meta.url), "utf8"));
  expect(version).toBe(read("../../package.json").version);
  expect(version).toMatch(/^\d+\.\d+\.\d+$/);
  expect(shortVersion).toBe(version.split(".").slice(0, 2).join("."));
  expect(labels).toEqual(read("../../src/host/labels.json"));
  expect(Object.isFrozen(labels)).toBe(true);
  expect(platform).toBe(platformName(process.platform, process.arch));
});
