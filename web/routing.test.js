import { describe, expect, it } from "vitest";
import { chooseView } from "./routing.js";

describe("window routing", () => {
  it.each([
    [true, "shot-1", "Screenshot"],
    [true, "shot-", "Screenshot"],
    [true, "shot-abc", "Screenshot"],
    [true, "shot", "main"],
    [true, "main", "main"],
    [true, "quick", "main"],
    [true, "Shot-1", "main"],
    [false, "shot-1", "main"],
    [false, null, "main"],
  ])("inside %s, label %s: %s", (inside, label, view) => {
    expect(chooseView(inside, label)).toBe(view);
  });
});
