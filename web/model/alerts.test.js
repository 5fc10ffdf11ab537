import { describe, expect, test } from "vitest";
import {
  decodeOwnSound,
  notificationGate,
  ownSoundData,
  playDisabled,
  removeOwnSound,
  toggleFavorite,
} from "./alerts.js";
import { at, board, deepFreeze, workspace } from "./testkit.js";

const ws = (alerts, extra = {}) =>
  deepFreeze(
    workspace([board()], {
      design: {
        intro: "done",
        theme: "ocean",
        alerts: { mode: "kest", sound: true, quiet: false, from: "22:00", to: "08:00", ...alerts },
        ...extra,
      },
    }),
  );

describe("notificationGate", () => {
  test.each([
    ["22:00–08:00 at 23:30", "22:00", "08:00", at(2025, 3, 14, 23, 30), false],
    ["22:00–08:00 at 07:59", "22:00", "08:00", at(2025, 3, 14, 7, 59), false],
    ["22:00–08:00 at 08:00", "22:00", "08:00", at(2025, 3, 14, 8, 0), true],
    ["22:00–08:00 at 21:59", "22:00", "08:00", at(2025, 3, 14, 21, 59), true],
    ["09:00–17:00 at 12:00", "09:00", "17:00", at(2025, 3, 14, 12, 0), false],
    ["09:00–17:00 at 17:00", "09:00", "17:00", at(2025, 3, 14, 17, 0), true],
    ["09:00–17:00 at 08:59", "09:00", "17:00", at(2025, 3, 14, 8, 59), true],
    ["10:00–10:00 at 10:00", "10:00", "10:00", at(2025, 3, 14, 10, 0), false],
    ["10:00–10:00 at 03:17", "10:00", "10:00", at(2025, 3, 14, 3, 17), false],
    // The clock-change nights read the local time of day in either zone.
    ["01:00–03:30 on the spring-forward night at 03:15", "01:00", "03:30", at(2025, 3, 30, 3, 15), false],
    ["01:00–03:30 on the spring-forward night at 03:30", "01:00", "03:30", at(2025, 3, 30, 3, 30), true],
    ["22:00–08:00 on the fall-back morning at 07:59", "22:00", "08:00", at(2025, 10, 26, 7, 59), false],
    ["22:00–08:00 on the fall-back morning at 08:00", "22:00", "08:00", at(2025, 10, 26, 8, 0), true],
  ])("quiet %s", (_, from, to, now, allowed) => {
    expect(!!notificationGate(ws({ quiet: true, from, to }), now)).toBe(allowed);
  });

  test("quiet hours off allow every minute; mode inside allows none", () => {
    expect(notificationGate(ws({ quiet: false, from: "10:00", to: "10:00" }), at(2025, 3, 14, 10))).not.toBeNull();
    expect(notificationGate(ws({ mode: "inside" }), at(2025, 3, 14, 12))).toBeNull();
    expect(notificationGate(ws({ mode: "kest" }, { notifications: false }), at(2025, 3, 14, 12))).toBeNull();
  });

  test("the mascot mode carries the focus banner; the system mode only the sound", () => {
    const now = at(2025, 3, 14, 12, 5);
    const gate = notificationGate(ws({ sound: false }), now);
    expect(gate.sound).toBe(false);
    expect(gate.banner).toMatchObject({
      focusEnd: true,
      event: null,
      count: 1,
      minute: "2025-03-14T12:05",
      theme: "ocean",
      look: { skin: "Мята", name: "Сорвик" },
      focusInfo: { rest: false },
      options: { mode: "kest" },
    });
    expect(notificationGate(ws({ mode: "windows" }), now)).toEqual({ sound: true, banner: null });
  });
});

describe("own sound", () => {
  const file = (size, name = "звук.wav") => ({ size, name, arrayBuffer: async () => new ArrayBuffer(8) });
  const decodeBytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));

  test("a 10-second stereo file keeps 3 s of mono, the channels averaged", async () => {
    const left = new Float32Array(160000).fill(0.5);
    const right = new Float32Array(160000).fill(-0.25);
    left[1] = 2;
    right[1] = 2;
    const own = await decodeOwnSound(file(5242880, "x".repeat(120)), async () => [left, right]);
    const bytes = decodeBytes(own.custom);
    expect(bytes.length).toBe(96000);
    const view = new DataView(bytes.buffer);
    expect(view.getInt16(0, true)).toBe(Math.round(0.125 * 32767));
    // Clamped to 1 before scaling.
    expect(view.getInt16(2, true)).toBe(32767);
    expect(own.filename).toBe("x".repeat(100));
  });

  test.each([
    ["one byte over 5 MB", file(5242881), async () => [new Float32Array(10)], "Выберите аудиофайл до 5 МБ."],
    [
      "an undecodable file",
      file(100),
      async () => {
        throw new Error("EncodingError");
      },
      "Не удалось прочитать звук. Попробуйте WAV или MP3.",
    ],
    ["a file without samples", file(100), async () => [new Float32Array(0)], "В записи нет звука."],
  ])("%s fails", async (_, f, decode, text) => {
    await expect(decodeOwnSound(f, decode)).rejects.toBe(text);
  });

  test("negative full scale is written low byte first", () => {
    expect([...decodeBytes(ownSoundData([Float32Array.of(-1)]))]).toEqual([0x01, 0x80]);
  });
});

describe("sound settings", () => {
  test("removing the only favourite own sound leaves croak and the system base", () => {
    const sounds = deepFreeze({
      base: "custom",
      volume: 80,
      favorites: ["custom"],
      custom: "AAA=",
      filename: "a.wav",
      task: "custom",
      focus: "bell",
    });
    expect(removeOwnSound(sounds)).toEqual({ base: "system", volume: 80, favorites: ["croak"], focus: "bell" });
  });

  test("the last favourite stays", () => {
    const one = deepFreeze({ base: "system", volume: 80, favorites: ["drop"] });
    expect(toggleFavorite(one, "drop", false)).toBe(one);
    expect(toggleFavorite(one, "bell", true).favorites).toEqual(["drop", "bell"]);
  });

  test.each([
    ["system", 0, false],
    ["croak", 0, true],
    ["croak", 5, false],
    ["silent", 80, true],
  ])("play %s at volume %i disabled: %s", (tone, volume, disabled) => {
    expect(playDisabled({ volume }, tone)).toBe(disabled);
  });
});
