// How notices reach the user: the modes, the tones and sound settings, the gate that decides at a
// minute whether a notice may be made, and the conversion of a user's own sound.
import { alertsOf, lookOf } from "./look.js";
import { nowMinute } from "./dates.js";
import { focusBannerInfo } from "./focus.js";
import { normalizeLook } from "./kest.js";

export const MODES = [
  ["kest", "С кестёнком"],
  ["windows", "Системные Linux"],
  ["inside", "Только в Sorvik"],
];

export const TONES = [
  ["system", "Системный"],
  ["croak", "Кваканье"],
  ["double", "Двойное кваканье"],
  ["drop", "Капля воды"],
  ["pond", "Всплеск в пруду"],
  ["bell", "Колокольчик"],
  ["bamboo", "Бамбук"],
  ["piano", "Пианино"],
  ["retro", "Ретро 8-bit"],
  ["custom", "Свой файл"],
  ["random", "Случайный из избранных"],
  ["silent", "Без звука"],
];
export const toneName = (tone) => TONES.find(([id]) => id === tone)?.[1] ?? tone;

export const KINDS = [
  ["task", "Задачи"],
  ["reminder", "Напоминания"],
  ["calendar", "Календари"],
  ["focus", "Фокус"],
];

export const DEFAULT_SOUNDS = Object.freeze({
  base: "system",
  volume: 80,
  favorites: Object.freeze(["croak", "drop", "bell"]),
});

export const soundsOf = (alerts) => alerts?.sounds ?? DEFAULT_SOUNDS;

const hasOwn = (sounds) => typeof sounds.custom === "string" && sounds.custom !== "";

// The tones a select offers: `custom` only while an own sound exists.
export const toneChoices = (sounds) => TONES.filter(([id]) => id !== "custom" || hasOwn(sounds));

// The tones that may be favourites.
export const favoriteChoices = (sounds) => toneChoices(sounds).filter(([id]) => id !== "silent" && id !== "random");

export function toggleFavorite(sounds, tone, on) {
  const list = sounds.favorites ?? [];
  if (on) return list.includes(tone) ? sounds : { ...sounds, favorites: [...list, tone] };
  if (!list.includes(tone) || list.length === 1) return sounds;
  return { ...sounds, favorites: list.filter((t) => t !== tone) };
}

export function setKindTone(sounds, kind, tone) {
  if (!tone) {
    if (!(kind in sounds)) return sounds;
    const { [kind]: _, ...rest } = sounds;
    return rest;
  }
  return { ...sounds, [kind]: tone };
}

export function removeOwnSound(sounds) {
  const { custom: _c, filename: _f, ...rest } = sounds;
  const favorites = (sounds.favorites ?? []).filter((t) => t !== "custom");
  const next = { ...rest, favorites: favorites.length ? favorites : ["croak"] };
  if (next.base === "custom") next.base = "system";
  for (const [kind] of KINDS) if (next[kind] === "custom") delete next[kind];
  return next;
}

export function withOwnSound(sounds, own) {
  return { ...sounds, custom: own.custom, filename: own.filename, base: "custom" };
}

// A play button is off for silence, and for everything but the system beep at volume 0.
export const playDisabled = (sounds, tone) => tone === "silent" || (tone !== "system" && sounds.volume === 0);

function inQuietHours(time, from, to) {
  return from < to ? from <= time && time < to : time >= from || time < to;
}

// Nothing when no notice may be made now; else whether it sounds and, for the mascot mode, the
// banner of a finished focus countdown.
export function notificationGate(workspace, now = Date.now()) {
  const design = workspace.design ?? {};
  const options = alertsOf(design);
  const minute = nowMinute(now);
  if (options.mode === "inside") return null;
  if (options.quiet && inQuietHours(minute.slice(11), options.from, options.to)) return null;
  const banner =
    options.mode === "kest"
      ? {
          focusEnd: true,
          focusInfo: focusBannerInfo(workspace),
          look: normalizeLook(workspace.personal?.kest ?? null),
          theme: lookOf(design).theme,
          options,
          minute,
          event: null,
          count: 1,
        }
      : null;
  return { sound: options.sound, banner };
}

export const OWN_SOUND_RATE = 16000;
const MAX_SAMPLES = 48000;
const MAX_SOUND_BYTES = 5242880;

function base64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

// The decoded channels (Float32Arrays at 16 kHz) as the stored sound: the first three seconds,
// the channels averaged, 16-bit little-endian, in Base64.
export function ownSoundData(channels) {
  const length = Math.min(channels.length ? Math.min(...channels.map((c) => c.length)) : 0, MAX_SAMPLES);
  if (length === 0) throw "В записи нет звука.";
  const bytes = new Uint8Array(length * 2);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < length; i += 1) {
    let sum = 0;
    for (const channel of channels) sum += channel[i];
    const sample = Math.max(-1, Math.min(1, sum / channels.length));
    view.setInt16(i * 2, Math.round(sample * 32767), true);
  }
  return base64(bytes);
}

// `decode` turns the file's bytes into channels at 16 kHz (the web view's audio decoder).
export async function decodeOwnSound(file, decode) {
  if (file.size > MAX_SOUND_BYTES) throw "Выберите аудиофайл до 5 МБ.";
  let channels;
  try {
    channels = await decode(await file.arrayBuffer());
  } catch {
    throw "Не удалось прочитать звук. Попробуйте WAV или MP3.";
  }
  return { custom: ownSoundData(channels), filename: String(file.name ?? "").slice(0, 100) };
}
