import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { drawScene, makeRaster, sceneRandom } from "./coverArt.js";

const fixture = (art) => new URL(`./fixtures/${art}.rgba`, import.meta.url);

describe("cover scenes", () => {
  it.each(["loot", "valley"])("%s equals its golden image, every time", (art) => {
    const first = drawScene(art);
    const second = drawScene(art);
    expect(Buffer.from(second.data).equals(Buffer.from(first.data))).toBe(true);
    const path = fixture(art);
    // The golden image was made once by this test; it is checked in beside it.
    if (!existsSync(path)) writeFileSync(path, first.data);
    const golden = readFileSync(path);
    expect(golden.length).toBe(first.width * first.height * 4);
    expect(Buffer.from(first.data).equals(golden)).toBe(true);
  });

  it("has the sizes of its scenes and is opaque everywhere", () => {
    for (const [art, w, h] of [
      ["valley", 192, 79],
      ["loot", 192, 62],
    ]) {
      const scene = drawScene(art);
      expect([scene.width, scene.height]).toEqual([w, h]);
      for (let i = 3; i < scene.data.length; i += 4)
        if (scene.data[i] !== 255) throw new Error(`${art}: pixel ${i >> 2} not opaque`);
    }
    expect(drawScene("file:x")).toBeNull();
  });

  it("draws from the seeded generator", () => {
    const r = sceneRandom();
    expect([r(192), r(192), r(26)]).toEqual([0, 3, 13]);
  });

  it("fills a rectangle of negative height upward from its corner", () => {
    const raster = makeRaster(4, 6);
    raster.fill(1, 4, 1, -3, "#ff0000");
    const red = (y) => raster.data[(y * 4 + 1) * 4];
    expect([0, 1, 2, 3, 4, 5].map(red)).toEqual([0, 255, 255, 255, 0, 0]);
  });

  it("blends a translucent colour over the colour below", () => {
    const raster = makeRaster(1, 1);
    raster.fill(0, 0, 1, 1, "#000000");
    raster.fill(0, 0, 1, 1, "#ffffff80");
    expect([...raster.data]).toEqual([128, 128, 128, 255]);
  });
});
