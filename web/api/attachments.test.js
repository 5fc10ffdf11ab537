// @vitest-environment happy-dom
import { describe, expect, test, vi } from "vitest";
import {
  checkBatch,
  downloadAttachment,
  formatSize,
  imageWithinLimits,
  previewSource,
  readAttachment,
} from "./attachments.js";
import { pastedFiles } from "./clipboard.js";

const MiB = 1048576;
const sized = (name, size) => ({ name, size });

// A header of `length` bytes; parts are [offset, DataView setter or "ascii" or "raw", value].
function header(length, parts, little) {
  const b = new Uint8Array(length);
  const view = new DataView(b.buffer);
  for (const [at, kind, value] of parts) {
    if (kind === "ascii") [...value].forEach((c, i) => (b[at + i] = c.charCodeAt(0)));
    else if (kind === "raw") b.set(value, at);
    else view[kind](at, value, little);
  }
  return b;
}
const bytes = (length, parts) => header(length, parts, false);
const littleEndian = (length, parts) => header(length, parts, true);
const u32be = "setUint32";
const png = (w, h) =>
  bytes(24, [
    [0, "raw", [0x89, 0x50, 0x4e, 0x47]],
    [12, "ascii", "IHDR"],
    [16, u32be, w],
    [20, u32be, h],
  ]);
const jpeg = (w, h, lead = []) =>
  new Uint8Array([0xff, 0xd8, ...lead, 0xff, 0xff, 0xc0, 0x00, 0x11, 0x08, h >> 8, h & 255, w >> 8, w & 255, 3]);

describe("imageWithinLimits", () => {
  test.each([
    ["a PNG", png(800, 600), true],
    ["a PNG 20 000 wide", png(20000, 10), false],
    ["a PNG of 25 megapixels", png(5000, 5000), false],
    ["a PNG of 24 megapixels exactly", png(6000, 4000), true],
    ["a PNG of zero width", png(0, 10), false],
    ["a cut PNG", png(800, 600).slice(0, 22), false],
    [
      "a GIF",
      littleEndian(10, [
        [0, "ascii", "GIF89a"],
        [6, "setUint16", 320],
        [8, "setUint16", 200],
      ]),
      true,
    ],
    [
      "a bottom-up BMP",
      littleEndian(26, [
        [0, "ascii", "BM"],
        [18, "setUint32", 640],
        [22, "setInt32", -480],
      ]),
      true,
    ],
    ["a JPEG", jpeg(1024, 768), true],
    ["a JPEG after an APP0 segment and fill bytes", jpeg(1024, 768, [0xff, 0xe0, 0x00, 0x04, 0x00, 0x00]), true],
    ["a JPEG whose DHT comes first", jpeg(100, 100, [0xff, 0xc4, 0x00, 0x02]), true],
    ["a JPEG with a segment length below 2", new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x01]), false],
    ["a JPEG cut in its frame", jpeg(100, 100).slice(0, 9), false],
    [
      "a WebP VP8X",
      littleEndian(32, [
        [0, "ascii", "RIFF"],
        [8, "ascii", "WEBPVP8X"],
        [24, "setUint32", 1919],
        [27, "setUint32", 1079],
      ]),
      true,
    ],
    [
      "a WebP VP8",
      littleEndian(30, [
        [0, "ascii", "RIFF"],
        [8, "ascii", "WEBPVP8 "],
        [26, "setUint16", 640],
        [28, "setUint16", 480],
      ]),
      true,
    ],
    [
      "a WebP VP8L",
      littleEndian(25, [
        [0, "ascii", "RIFF"],
        [8, "ascii", "WEBPVP8L"],
        [21, "setUint32", 99 | (49 << 14)],
      ]),
      true,
    ],
    [
      "an unknown WebP chunk",
      littleEndian(30, [
        [0, "ascii", "RIFF"],
        [8, "ascii", "WEBPALPH"],
      ]),
      false,
    ],
    [
      "an AVIF",
      bytes(48, [
        [4, "ascii", "ftypavif"],
        [20, "ascii", "ispe"],
        [28, u32be, 1200],
        [32, u32be, 900],
      ]),
      true,
    ],
    ["an AVIF without ispe", bytes(48, [[4, "ascii", "ftypavif"]]), false],
    ["text", new TextEncoder().encode("hello world"), false],
    ["nothing", new Uint8Array(0), false],
  ])("%s", (_, header, expected) => expect(imageWithinLimits(header)).toBe(expected));
});

test.each([
  [1023, "1023 Б"],
  [1024, "1 КБ"],
  [1025, "2 КБ"],
  [1572864, "1,5 МБ"],
  [20 * MiB, "20 МБ"],
  [1048576 + 1, "1 МБ"],
])("formatSize(%i) = %s", (n, text) => expect(formatSize(n)).toBe(text));

describe("checkBatch", () => {
  test.each([
    ["64 small files", Array.from({ length: 64 }, (_, i) => sized(`f${i}`, 10)), [], null],
    [
      "a 65th file",
      Array.from({ length: 64 }, (_, i) => sized(`f${i}`, 10)),
      [sized("w", 1)],
      "За один раз можно добавить до 64 файлов общим размером до 40 МБ.",
    ],
    [
      "two files of 20 MiB and a byte",
      [sized("a", 20 * MiB + 1), sized("b", 20 * MiB + 1)],
      [],
      "За один раз можно добавить до 64 файлов общим размером до 40 МБ.",
    ],
    ["a file of exactly 20 MiB", [sized("a", 20 * MiB)], [], null],
    ["one byte more", [sized("big.bin", 20 * MiB + 1)], [], "big.bin — файл больше 20 МБ."],
    [
      "40 MiB with the waiting ones",
      [sized("a", 20 * MiB)],
      [sized("w", 20 * MiB + 1)],
      "За один раз можно добавить до 64 файлов общим размером до 40 МБ.",
    ],
  ])("%s", (_, files, waiting, message) => {
    if (message) expect(() => checkBatch(files, waiting)).toThrow(message);
    else expect(() => checkBatch(files, waiting)).not.toThrow();
  });
});

describe("reading, preview and download", () => {
  test("a file becomes Base64 and an attachment record with a new id", async () => {
    const file = new File([new Uint8Array([1, 2, 3, 250])], "data.bin", { type: "application/octet-stream" });
    const { raw, attachment } = await readAttachment(file);
    expect(raw).toBe("AQID+g==");
    expect(attachment).toMatchObject({ name: "data.bin", size: 4, mime: "application/octet-stream", thumb: "" });
    expect(attachment.id).toMatch(/^[0-9a-f-]{36}$/);
  });

  test("a file over 20 MiB is refused before it is read; only images get a thumbnail", async () => {
    const big = { name: "huge.iso", size: 20 * MiB + 1, type: "" };
    await expect(readAttachment(big)).rejects.toThrow("huge.iso — файл больше 20 МБ.");
    const makeThumb = vi.fn(async () => "data:image/jpeg;base64,AA==");
    const image = new File([png(10, 10)], "a.png", { type: "image/PNG" });
    expect((await readAttachment(image, { makeThumb })).attachment.thumb).toBe("data:image/jpeg;base64,AA==");
    await readAttachment(new File(["x"], "a.svg", { type: "image/svg+xml" }), { makeThumb });
    expect(makeThumb).toHaveBeenCalledTimes(1);
  });

  const base64 = (b) => btoa(String.fromCharCode(...b));

  test("preview shows images whose header passes, the thumb for other files, and refuses huge images", async () => {
    const fetch = async (a) => ({ ok: base64(png(100, 100)), huge: base64(png(5000, 5000)) })[a.id];
    expect(await previewSource({ id: "ok", mime: "image/png", thumb: "" }, {}, fetch)).toBe(
      "data:image/png;base64," + base64(png(100, 100)),
    );
    expect(await previewSource({ id: "doc", mime: "application/pdf", thumb: "data:t" }, {}, fetch)).toBe("data:t");
    await expect(previewSource({ id: "huge", mime: "image/png", thumb: "" }, {}, fetch)).rejects.toThrow(
      "Для этого файла предпросмотр недоступен.",
    );
  });

  test("a download with the wrong length is refused; the right one offers the bytes under the name", async () => {
    const fetch = async () => base64(new Uint8Array([1, 2, 3]));
    await expect(downloadAttachment({ id: "x", name: "a.bin", size: 4 }, {}, fetch)).rejects.toThrow(
      "Неверный размер вложения",
    );
    const clicks = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function () {
      clicks.push([this.download, this.href.startsWith("blob:")]);
    });
    await downloadAttachment({ id: "x", name: "a.bin", size: 3 }, {}, fetch);
    expect(clicks).toEqual([["a.bin", true]]);
    click.mockRestore();
  });
});

describe("pasted files", () => {
  test("the event's own files win; without them, inside the shell, the native clipboard is read", async () => {
    const own = new File(["a"], "own.txt");
    const read = vi.fn(async () => [{ name: "image.png", mime: "image/png", data: btoa("PNGDATA") }]);
    expect(await pastedFiles({ clipboardData: { files: [own] } }, { inside: true, read })).toEqual([own]);
    expect(read).not.toHaveBeenCalled();
    const files = await pastedFiles({ clipboardData: { files: [] } }, { inside: true, read });
    expect(files.map((f) => [f.name, f.type, f.size])).toEqual([["image.png", "image/png", 7]]);
    expect(await pastedFiles({ clipboardData: { files: [] } }, { inside: false, read })).toEqual([]);
    expect(read).toHaveBeenCalledTimes(1);
  });
});
