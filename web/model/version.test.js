import { expect, test } from "vitest";
import { version } from "./version.js";

test("version is semantic", () => {
  expect(version).toMatch(/^\d+\.\d+\.\d+$/);
});
