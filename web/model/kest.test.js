import { describe, expect, test } from "vitest";
import { normalizeLook, petFeatures, petLabel, randomLook, SKIN_NAMES } from "./kest.js";

describe("normalizeLook", () => {
  test.each([
    ["nothing stored", null, { skin: "Мята", hat: "Кувшинка", face: "Улыбка", name: "Сорвик" }],
    [
      "an unknown skin and a name of spaces",
      { skin: "Золото", hat: "Очки", face: "Сонное", name: "   " },
      { skin: "Мята", hat: "Очки", face: "Сонное", name: "Сорвик" },
    ],
    [
      "a complete look",
      { skin: "Лайм", hat: "Без украшения", face: "Спокойное", name: "Квак" },
      { skin: "Лайм", hat: "Без украшения", face: "Спокойное", name: "Квак" },
    ],
    [
      "wrong types",
      { skin: 3, hat: null, face: "грусть", name: 7 },
      { skin: "Мята", hat: "Кувшинка", face: "Улыбка", name: "Сорвик" },
    ],
  ])("%s", (_, look, expected) => expect(normalizeLook(look)).toEqual(expected));
});

describe("the drawing", () => {
  const look = (face) => normalizeLook({ face });
  test.each([
    ["sleepy face", "Сонное", undefined, { eyes: "closed", mouth: "yawn", brows: "none" }, "Сорвик · зевает"],
    ["sleepy face, happy", "Сонное", "happy", { eyes: "happy", mouth: "wide" }, "Сорвик · радуется"],
    ["rest", "Улыбка", "rest", { eyes: "closed", mouth: "yawn" }, "Сорвик · зевает"],
    ["worried", "Улыбка", "worried", { eyes: "open", mouth: "frown", brows: "raised" }, "Сорвик · волнуется"],
    ["focus", "Улыбка", "focus", { mouth: "flat", brows: "lowered" }, "Сорвик · сосредоточен"],
    ["calm", "Спокойное", undefined, { eyes: "open", mouth: "flat" }, "Сорвик · Спокойное"],
    ["smile", "Улыбка", undefined, { eyes: "open", mouth: "smile" }, "Сорвик · Улыбка"],
  ])("%s", (_, face, reaction, features, label) => {
    expect(petFeatures(look(face), reaction)).toMatchObject(features);
    expect(petLabel(look(face), reaction)).toBe(label);
  });

  test("a random look never keeps the skin", () => {
    for (const skin of SKIN_NAMES) {
      for (const r of [0, 0.5, 0.9999]) expect(randomLook(normalizeLook({ skin }), () => r).skin).not.toBe(skin);
    }
  });
});
