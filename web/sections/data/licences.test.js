// The licence list the panel shows is built from the installed packages.
import { expect, test } from "vitest";
import texts from "virtual:sorvik-licences";

test("the built module holds the installed texts", () => {
  const by = (name) => texts.find((text) => text.startsWith(name + "\n"));
  expect(by("react")).toContain("MIT License");
  expect(by("OpenSSL")).toContain("Apache");
  expect(by("SQLCipher")).toContain("ZETETIC LLC");
  expect(by("ical.js")).toContain("Mozilla Public License");
});
