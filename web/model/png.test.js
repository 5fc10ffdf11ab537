import { inflateSync } from "node:zlib";
import { describe, expect, test } from "vitest";
import { adler32, crc32, encodeBand, joinAdler, pngParts } from "./png.js";

// A picture that compresses poorly and shows any row or channel out of place.
function picture(width, height) {
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; i += 1) rgba.set([(i * 7) & 255, (i * 13 + 5) & 255, (i >> 3) & 255, 255], i * 4);
  return rgba;
}

// The file read back with the engine of Node: its size and its RGB rows.
function readBack(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let at = 8;
  let width = 0;
  let height = 0;
  const data = [];
  const types = [];
  while (at < bytes.length) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    const body = bytes.subarray(at + 8, at + 8 + length);
    expect(view.getUint32(at + 8 + length)).toBe(crc32(bytes.subarray(at + 4, at + 8 + length)));
    types.push(type);
    if (type === "IHDR") [width, height] = [view.getUint32(at + 8), view.getUint32(at + 12)];
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * 3;
  const out = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x += 1) {
      const v = raw[y * (stride + 1) + 1 + x];
      const up = y ? out[(y - 1) * stride + x] : 0;
      out[y * stride + x] = (v + (filter === 2 ? up : 0)) & 255;
    }
  }
  return { width, height, rgb: out, types };
}

const rgbOf = (rgba) => rgba.filter((_, i) => i % 4 !== 3);

function encode(rgba, width, height, cuts, level) {
  const bounds = [0, ...cuts, height];
  const bands = bounds.slice(1).map((end, i) => {
    const start = bounds[i];
    return encodeBand(rgba.subarray(start * width * 4, end * width * 4), width, end - start, {
      first: i === 0,
      last: i === bounds.length - 2,
      level,
    });
  });
  const parts = pngParts(width, height, bands);
  return new Uint8Array(Buffer.concat(parts));
}

describe("a PNG written in bands", () => {
  test.each([
    ["one band", 37, 23, [], 1],
    ["two bands", 37, 23, [11], 1],
    ["four uneven bands, more compressed", 64, 40, [1, 2, 30], 6],
    ["bands of more rows than one deflate step", 700, 900, [450], 1],
  ])("%s read back as the picture", (_, width, height, cuts, level) => {
    const rgba = picture(width, height);
    const back = readBack(encode(rgba, width, height, cuts, level));
    expect([back.width, back.height]).toEqual([width, height]);
    expect(back.types.filter((t) => t === "IDAT")).toHaveLength(cuts.length + 2);
    expect(Buffer.from(back.rgb).equals(Buffer.from(rgbOf(rgba)))).toBe(true);
  });

  test("the checksums of two pieces join into the checksum of the whole", () => {
    const bytes = picture(300, 80);
    for (const cut of [0, 1, 5552, 40000, bytes.length]) {
      const whole = adler32(bytes);
      expect(joinAdler(adler32(bytes.subarray(0, cut)), adler32(bytes.subarray(cut)), bytes.length - cut)).toBe(whole);
    }
  });
});
