// The sealed diary: each diary is one vault in the personal data's shelf, its contents one
// AES-GCM block and each attachment a blob of its own, under a data key that is either wrapped
// with a key derived from the user's code or, for a diary without a code, kept beside it.
// Only the web platform's cryptography is used; keys never leave their key objects except for
// the moment a raw key has to be wrapped or stored, and those bytes are zeroed at once.
import { dayParts } from "./dates.js";
import { longDate } from "./dateTexts.js";
import { newId } from "./ids.js";

const ITERATIONS = 600000;
const LABEL = "sorvik.diary.v1:";
const SALT_BYTES = 16;
const IV_BYTES = 12;
const KEY_BYTES = 32;
const SEAL_BYTES = 28;
export const DIARY_FILE_LIMIT = 20971520 - SEAL_BYTES;

export const DIARY_TEXTS = {
  short: "Введите не менее 4 символов.",
  long: "Максимум 256 символов.",
  version: "Для этого дневника нужна другая версия Sorvik.",
  unlock: "Не удалось открыть дневник. Проверьте PIN-код или пароль и язык ввода.",
  broken: "Нарушена целостность данных дневника. Проверьте резервную копию.",
  check: "Проверьте целостность дневника и его вложений.",
  mismatch: "Данные не соответствуют дневнику.",
  size: "Не совпадает размер вложения.",
  rewrap: "Для установки PIN-кода нужен новый ключ дневника.",
  noLegacy: "Нет дневников для переноса.",
  tooBig: "Вложение с учётом шифрования должно быть меньше 20 МБ.",
};

export const JOURNAL_COLORS = ["#ad94ff", "#f595aa", "#efa463", "#57caa6", "#75b8ff", "#d593e3"];
export const JOURNAL_ICONS = ["book", "moon", "sun", "leaf", "heart", "star", "plane", "coffee", "target"];
export const JOURNAL_FONTS = ["Segoe UI", "Georgia", "Consolas"];
export const JOURNAL_SIZES = [14, 15, 16, 17, 18, 20, 22, 24, 28];
export const IDLE_CHOICES = [1, 3, 5, 10, 15, 30, 60];
export const DEFAULT_NAME = "Мой дневник";

const subtle = () => globalThis.crypto.subtle;
const random = (n) => globalThis.crypto.getRandomValues(new Uint8Array(n));
const fail = (text) => new Error(text);
const ascii = (text) => new TextEncoder().encode(LABEL + text);

// Standard Base64 of bytes, in blocks so that large files do not overflow the argument list.
export function toBase64(bytes) {
  if (typeof bytes.toBase64 === "function") return bytes.toBase64();
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

export function fromBase64(text) {
  if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function checkDiaryCode(code) {
  const text = String(code ?? "");
  if ([...text.trim()].length < 4) throw fail(DIARY_TEXTS.short);
  if ([...text].length > 256) throw fail(DIARY_TEXTS.long);
}

export function isDiaryDay(day) {
  if (typeof day !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(day)) return false;
  return day >= "1900-01-01" && day <= "9998-12-31" && dayParts(day) !== null;
}

const isVault = (value) => !!value && typeof value === "object" && !Array.isArray(value);

export function normalizeShelf(value) {
  if (value && value.version === 2) return value;
  const shelf = { version: 2, books: [] };
  if (isVault(value)) shelf.legacy = value;
  return shelf;
}

export function diaryFileIds(value) {
  const shelf = normalizeShelf(value);
  const out = [...(shelf.legacy?.files ?? [])];
  for (const slot of shelf.books ?? []) out.push(...(slot.vault?.files ?? []));
  return out;
}

// One entry per distinct attachment id of the pages and then the draft.
export function vaultFileList(contents) {
  const seen = new Set();
  const out = [];
  const pages = [...(contents.pages ?? []), ...(contents.draft ? [contents.draft] : [])];
  for (const page of pages) {
    for (const file of page.files ?? []) {
      if (seen.has(file.id)) continue;
      seen.add(file.id);
      out.push({
        id: file.id,
        name: "diary.bin",
        size: file.size + SEAL_BYTES,
        thumb: "",
        mime: "application/octet-stream",
      });
    }
  }
  return out;
}

const DEFAULT_TEMPLATES = [
  ["Итоги дня", "Что сегодня запомнилось?\n\n\nЧто далось непросто?\n\n\nЧто хочется сделать завтра?\n\n"],
  ["Благодарность", "Сегодня я благодарен за…\n\n1. \n2. \n3. "],
  ["Утренние страницы", "Как я себя чувствую?\n\n\nЧто для меня сегодня важно?\n\n\nЧем я могу себя порадовать?\n\n"],
];

export function newJournal(name) {
  return {
    id: newId(),
    name,
    color: JOURNAL_COLORS[0],
    icon: JOURNAL_ICONS[0],
    font: "Segoe UI",
    size: 17,
    template: "",
    lined: false,
  };
}

export function newPage(journal, day, templates = [], now = Date.now()) {
  const template = templates.find((t) => t.id === journal.template);
  return {
    id: newId(),
    book: journal.id,
    day,
    created: now,
    updated: now,
    title: "",
    text: template ? template.text : "",
    tags: [],
    star: false,
    mood: 0,
    energy: 0,
    files: [],
  };
}

export { longDate };

export function pageHeading(page) {
  const title = String(page.title ?? "").trim();
  if (title) return title;
  const first = String(page.text ?? "")
    .trim()
    .split("\n")[0]
    .trim();
  if (first) return [...first].slice(0, 100).join("");
  return "Запись за " + longDate(page.day);
}

// ---- primitives ----

async function encrypt(key, bytes, purpose) {
  const iv = random(IV_BYTES);
  const sealed = new Uint8Array(
    await subtle().encrypt({ name: "AES-GCM", iv, additionalData: ascii(purpose) }, key, bytes),
  );
  const out = new Uint8Array(IV_BYTES + sealed.length);
  out.set(iv);
  out.set(sealed, IV_BYTES);
  return out;
}

async function decrypt(key, bytes, purpose) {
  if (bytes.length < SEAL_BYTES) throw fail(DIARY_TEXTS.broken);
  try {
    const plain = await subtle().decrypt(
      { name: "AES-GCM", iv: bytes.subarray(0, IV_BYTES), additionalData: ascii(purpose) },
      key,
      bytes.subarray(IV_BYTES),
    );
    return new Uint8Array(plain);
  } catch {
    throw fail(DIARY_TEXTS.broken);
  }
}

const importDataKey = (raw, extractable) =>
  subtle().importKey("raw", raw, { name: "AES-GCM" }, extractable, ["encrypt", "decrypt"]);

// A fresh data key: extractable only while its raw bytes are taken for wrapping or storing.
async function makeDataKey(withRaw) {
  const temporary = await subtle().generateKey({ name: "AES-GCM", length: 256 }, true, ["encrypt", "decrypt"]);
  const raw = new Uint8Array(await subtle().exportKey("raw", temporary));
  try {
    const kept = await withRaw(raw);
    return { key: await importDataKey(raw, false), kept };
  } finally {
    raw.fill(0);
  }
}

export async function deriveWrappingKey(code, salt) {
  const base = await subtle().importKey("raw", new TextEncoder().encode(code), "PBKDF2", false, ["deriveKey"]);
  return subtle().deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt, iterations: ITERATIONS },
    base,
    { name: "AES-GCM", length: 256 },
    false,
    ["wrapKey", "unwrapKey"],
  );
}

// The raw key bytes wrapped under a key from the code: {salt, wrapped} in Base64.
async function wrapRaw(code, raw) {
  checkDiaryCode(code);
  const salt = random(SALT_BYTES);
  const wrapping = await deriveWrappingKey(code, salt);
  const carrier = await importDataKey(raw, true);
  const iv = random(IV_BYTES);
  const sealed = new Uint8Array(
    await subtle().wrapKey("raw", carrier, wrapping, { name: "AES-GCM", iv, additionalData: ascii("key") }),
  );
  const wrapped = new Uint8Array(IV_BYTES + sealed.length);
  wrapped.set(iv);
  wrapped.set(sealed, IV_BYTES);
  return { salt: toBase64(salt), wrapped: toBase64(wrapped) };
}

export async function wrapDataKey(code, key) {
  const raw = new Uint8Array(await subtle().exportKey("raw", key));
  try {
    return await wrapRaw(code, raw);
  } finally {
    raw.fill(0);
  }
}

export async function unwrapDataKey(vault, code, extractable = false) {
  if (vault?.version !== 1) throw fail(DIARY_TEXTS.version);
  try {
    if (!vault.salt) {
      if (code) throw fail(DIARY_TEXTS.unlock);
      const raw = fromBase64(vault.wrapped);
      try {
        if (raw.length !== KEY_BYTES) throw fail(DIARY_TEXTS.unlock);
        return await importDataKey(raw, extractable);
      } finally {
        raw.fill(0);
      }
    }
    const wrapping = await deriveWrappingKey(String(code ?? ""), fromBase64(vault.salt));
    const bytes = fromBase64(vault.wrapped);
    return await subtle().unwrapKey(
      "raw",
      bytes.subarray(IV_BYTES),
      wrapping,
      { name: "AES-GCM", iv: bytes.subarray(0, IV_BYTES), additionalData: ascii("key") },
      { name: "AES-GCM" },
      extractable,
      ["encrypt", "decrypt"],
    );
  } catch {
    throw fail(DIARY_TEXTS.unlock);
  }
}

// The same data key under a new code; only for a diary that already has one.
export async function rewrapDataKey(vault, current, next) {
  if (!vault.salt) throw fail(DIARY_TEXTS.rewrap);
  checkDiaryCode(next);
  const open = await unwrapDataKey(vault, current, true);
  const raw = new Uint8Array(await subtle().exportKey("raw", open));
  try {
    return { wrapped: await wrapRaw(next, raw), key: await importDataKey(raw, false) };
  } finally {
    raw.fill(0);
  }
}

// ---- vaults ----

export async function sealVault(wrappedKey, key, contents) {
  const body = await encrypt(key, new TextEncoder().encode(JSON.stringify(contents)), "index");
  return {
    version: 1,
    body: toBase64(body),
    salt: wrappedKey.salt,
    wrapped: wrappedKey.wrapped,
    files: vaultFileList(contents),
  };
}

function contentsFit(vault, contents) {
  const journals = contents?.journals;
  if (!Array.isArray(journals) || journals.length === 0 || !Array.isArray(contents.pages)) return false;
  const books = new Set(journals.map((j) => j?.id));
  if (!contents.pages.every((p) => p && isDiaryDay(p.day) && books.has(p.book))) return false;
  const stored = new Map((vault.files ?? []).map((f) => [f.id, f.size]));
  const list = vaultFileList(contents);
  return list.length === (vault.files ?? []).length && list.every((f) => stored.get(f.id) === f.size);
}

export async function openVault(vault, code) {
  const key = await unwrapDataKey(vault, code);
  let contents;
  try {
    const plain = await decrypt(key, fromBase64(vault.body), "index");
    contents = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(plain));
  } catch {
    throw fail(DIARY_TEXTS.broken);
  }
  if (!contentsFit(vault, contents)) throw fail(DIARY_TEXTS.check);
  return { key, contents };
}

export async function openSlot(slot, code) {
  const opened = await openVault(slot.vault, code);
  const journals = opened.contents.journals;
  if (journals.length !== 1 || journals[0].id !== slot.id) throw fail(DIARY_TEXTS.mismatch);
  return opened;
}

export async function createDiary(code, name) {
  const journal = newJournal(String(name ?? "").trim() || DEFAULT_NAME);
  const contents = {
    journals: [journal],
    pages: [],
    idle: 5,
    templates: DEFAULT_TEMPLATES.map(([templateName, text]) => ({ id: newId(), name: templateName, text })),
  };
  const { key, kept } = await makeDataKey((raw) => (code ? wrapRaw(code, raw) : { salt: "", wrapped: toBase64(raw) }));
  return { vault: await sealVault(kept, key, contents), key, contents };
}

// ---- attachments ----

export async function encryptDiaryFile(key, file) {
  if (file.size > DIARY_FILE_LIMIT) throw fail(DIARY_TEXTS.tooBig);
  const bytes = new Uint8Array(await file.arrayBuffer());
  try {
    const id = "diary-" + newId();
    const blob = await encrypt(key, bytes, id);
    return {
      attachment: { id, name: file.name, size: bytes.length, mime: file.type ?? "", thumb: "" },
      blob: toBase64(blob),
    };
  } finally {
    bytes.fill(0);
  }
}

export async function decryptDiaryFile(key, attachment, blob) {
  let bytes;
  try {
    bytes = fromBase64(blob);
  } catch {
    throw fail(DIARY_TEXTS.broken);
  }
  const plain = await decrypt(key, bytes, attachment.id);
  if (plain.length !== attachment.size) {
    plain.fill(0);
    throw fail(DIARY_TEXTS.size);
  }
  return plain;
}

// Pages with every attachment moved from the old key to the new one under new ids; a file that
// several pages share keeps one new id. The new blobs go into `uploads`.
export async function reencryptPages(pages, oldKey, newKey, fetchBlob, uploads) {
  const moved = new Map();
  const out = [];
  for (const page of pages) {
    const files = [];
    for (const file of page.files ?? []) {
      if (!moved.has(file.id)) {
        const plain = await decryptDiaryFile(oldKey, file, await fetchBlob(file));
        try {
          const id = "diary-" + newId();
          uploads[id] = toBase64(await encrypt(newKey, plain, id));
          moved.set(file.id, id);
        } finally {
          plain.fill(0);
        }
      }
      files.push({ ...file, id: moved.get(file.id) });
    }
    out.push({ ...page, files });
  }
  return out;
}

// The contents under a brand-new data key: wrapped with the code, or stored raw without one.
export async function rekeyDiary(contents, oldKey, code, fetchBlob) {
  if (code) checkDiaryCode(code);
  const uploads = {};
  const { key, kept } = await makeDataKey((raw) => (code ? wrapRaw(code, raw) : { salt: "", wrapped: toBase64(raw) }));
  const all = [...contents.pages, ...(contents.draft ? [contents.draft] : [])];
  const moved = await reencryptPages(all, oldKey, key, fetchBlob, uploads);
  const next = { ...contents, pages: moved.slice(0, contents.pages.length) };
  if (contents.draft) next.draft = moved[moved.length - 1];
  return { vault: await sealVault(kept, key, next), key, contents: next, uploads };
}

export async function changeDiaryCode(slot, current, next, showName, fetchBlob) {
  const opened = await openSlot(slot, current ?? "");
  let vault;
  let session;
  let uploads = {};
  if (slot.vault.salt && next) {
    const { wrapped, key } = await rewrapDataKey(slot.vault, current ?? "", next);
    vault = { ...slot.vault, salt: wrapped.salt, wrapped: wrapped.wrapped };
    session = { key, contents: opened.contents };
  } else {
    const rekeyed = await rekeyDiary(opened.contents, opened.key, next || "", fetchBlob);
    vault = rekeyed.vault;
    uploads = rekeyed.uploads;
    session = { key: rekeyed.key, contents: rekeyed.contents };
  }
  const out = { id: slot.id, vault };
  if (!next || showName) out.name = session.contents.journals[0].name;
  return { slot: out, uploads, session };
}

export async function migrateLegacyDiary(value, code, fetchBlob) {
  const shelf = normalizeShelf(value);
  const legacy = shelf.legacy;
  if (!legacy || !legacy.salt) throw fail(DIARY_TEXTS.noLegacy);
  const opened = await openVault(legacy, code);
  const { journals, pages, draft } = opened.contents;
  const draftBook = draft ? (pages.find((p) => p.id === draft.id)?.book ?? draft.book) : undefined;
  const slots = [];
  const uploads = {};
  let session = null;
  let first = null;
  for (const journal of journals) {
    const contents = {
      journals: [journal],
      pages: pages.filter((p) => p.book === journal.id),
      idle: opened.contents.idle,
      templates: opened.contents.templates,
    };
    if (draft && draftBook === journal.id) contents.draft = draft;
    let vault;
    let mine;
    if (journals.length === 1) {
      vault = legacy;
      mine = { key: opened.key, contents: opened.contents };
    } else {
      const rekeyed = await rekeyDiary(contents, opened.key, code, fetchBlob);
      Object.assign(uploads, rekeyed.uploads);
      vault = rekeyed.vault;
      mine = { key: rekeyed.key, contents: rekeyed.contents };
    }
    slots.push({ id: journal.id, vault });
    first ??= { id: journal.id, session: mine };
    if (contents.draft) session = { id: journal.id, session: mine };
  }
  const chosen = session ?? first;
  return {
    shelf: { version: 2, books: [...(shelf.books ?? []), ...slots] },
    uploads,
    id: chosen.id,
    session: chosen.session,
  };
}
