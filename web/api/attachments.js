// Attachments on the page: size limits, reading a chosen or pasted file with its thumbnail, the
// image header check that guards every decode, preview and download of a stored file.
import { newId } from "../model/ids.js";
import client from "./storage.js";

export const FILE_LIMIT = 20 * 1024 * 1024;
const BATCH_FILES = 64;
export const BATCH_BYTES = 40 * 1024 * 1024;
const HEADER_BYTES = 262144;
const MAX_SIDE = 16384;
const MAX_PIXELS = 24000000;
const BATCH_MESSAGE = "За один раз можно добавить до 64 файлов общим размером до 40 МБ.";

const IMAGE_TYPE = /^image\/(png|jpeg|gif|webp|bmp|avif)$/i;
export const isImageType = (mime) => typeof mime === "string" && IMAGE_TYPE.test(mime);

const tooBig = (name) => `${name} — файл больше 20 МБ.`;

export function checkBatch(files, waiting = []) {
  const all = [...waiting, ...files];
  const total = all.reduce((sum, file) => sum + (file.size ?? 0), 0);
  if (all.length > BATCH_FILES || total > BATCH_BYTES) throw new Error(BATCH_MESSAGE);
  const big = files.find((file) => file.size > FILE_LIMIT);
  if (big) throw new Error(tooBig(big.name));
}

let sizeFormat;
export function formatSize(bytes) {
  if (bytes < 1024) return `${bytes} Б`;
  if (bytes < 1048576) return `${Math.ceil(bytes / 1024)} КБ`;
  sizeFormat ??= new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 1 });
  return `${sizeFormat.format(bytes / 1048576)} МБ`;
}

// The size an image header claims, checked against the limits; false for anything unknown,
// malformed or read past the given bytes.
export function imageWithinLimits(bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const size = imageSize(b);
  if (!size) return false;
  const { width, height } = size;
  return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS;
}

class OutOfRange extends Error {}

function reader(b) {
  const need = (at, n) => {
    if (!Number.isInteger(at) || at < 0 || at + n > b.length) throw new OutOfRange();
  };
  return {
    u8: (at) => (need(at, 1), b[at]),
    u16be: (at) => (need(at, 2), (b[at] << 8) | b[at + 1]),
    u16le: (at) => (need(at, 2), b[at] | (b[at + 1] << 8)),
    u32be: (at) => (need(at, 4), ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0),
    u32le: (at) => (need(at, 4), (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0),
    ascii: (at, text) =>
      at >= 0 && at + text.length <= b.length && [...text].every((c, i) => b[at + i] === c.charCodeAt(0)),
  };
}

export function imageSize(b) {
  const r = reader(b);
  try {
    if (r.ascii(0, "\x89PNG") && r.ascii(12, "IHDR")) return { width: r.u32be(16), height: r.u32be(20) };
    if (r.ascii(0, "GIF")) return { width: r.u16le(6), height: r.u16le(8) };
    if (r.ascii(0, "BM")) return { width: r.u32le(18), height: Math.abs(r.u32le(22) | 0) };
    if (b.length >= 2 && b[0] === 0xff && b[1] === 0xd8) return jpegSize(r);
    if (r.ascii(0, "RIFF") && r.ascii(8, "WEBP")) {
      if (r.ascii(12, "VP8X")) return { width: 1 + (r.u32le(24) & 0xffffff), height: 1 + (r.u32le(27) & 0xffffff) };
      if (r.ascii(12, "VP8 ")) return { width: r.u16le(26) & 0x3fff, height: r.u16le(28) & 0x3fff };
      if (r.ascii(12, "VP8L")) {
        const bits = r.u32le(21);
        return { width: 1 + (bits & 0x3fff), height: 1 + ((bits >>> 14) & 0x3fff) };
      }
      return null;
    }
    if (r.ascii(4, "ftyp") && r.ascii(8, "avif")) {
      for (let at = 12; at + 16 <= b.length; at += 1) {
        if (r.ascii(at, "ispe")) return { width: r.u32be(at + 8), height: r.u32be(at + 12) };
      }
      return null;
    }
    return null;
  } catch (error) {
    if (error instanceof OutOfRange) return null;
    throw error;
  }
}

function jpegSize(r) {
  let at = 2;
  while (r.u8(at) === 0xff) {
    at += 1;
    while (r.u8(at) === 0xff) at += 1;
    const marker = r.u8(at);
    const length = r.u16be(at + 1);
    if (length < 2) return null;
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      return { height: r.u16be(at + 1 + 3), width: r.u16be(at + 1 + 5) };
    }
    at += 1 + length;
  }
  return null;
}

function readDataUrl(file) {
  return new Promise((resolve, reject) => {
    const fr = new FileReader();
    fr.onload = () => resolve(String(fr.result));
    fr.onerror = () => reject(new Error(`Не удалось прочитать ${file.name}`));
    fr.readAsDataURL(file);
  });
}

export function base64Bytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// A decoded picture drawn at `scale` over a background colour into `canvas`, as a JPEG data URL.
export function jpegData(image, width, height, scale, background, quality, canvas = document.createElement("canvas")) {
  canvas.width = Math.max(1, Math.round(width * scale));
  canvas.height = Math.max(1, Math.round(height * scale));
  const ctx = canvas.getContext("2d");
  ctx.fillStyle = background;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(image, 0, 0, canvas.width, canvas.height);
  return canvas.toDataURL("image/jpeg", quality);
}

// A JPEG thumbnail at most 720 × 560 on the dark card colour, or "" when anything fails. The
// picture loads from its data URL: the pages' policy admits no blob: images.
async function thumbnail(file, dataUrl) {
  try {
    const head = new Uint8Array(await file.slice(0, HEADER_BYTES).arrayBuffer());
    if (!imageWithinLimits(head)) return "";
    const url = dataUrl ?? URL.createObjectURL(file);
    try {
      const image = new Image();
      image.src = url;
      await image.decode();
      const { naturalWidth: width, naturalHeight: height } = image;
      if (width * height > MAX_PIXELS) throw new Error("Изображение слишком большое для миниатюры.");
      return jpegData(image, width, height, Math.min(1, 720 / width, 560 / height), "#22232b", 0.86);
    } finally {
      if (!dataUrl) URL.revokeObjectURL(url);
    }
  } catch {
    return "";
  }
}

export async function readAttachment(file, { makeThumb = thumbnail } = {}) {
  if (file.size > FILE_LIMIT) throw new Error(tooBig(file.name));
  let url;
  try {
    url = await readDataUrl(file);
  } catch {
    throw new Error(`Не удалось прочитать ${file.name}`);
  }
  const raw = url.slice(url.indexOf(",") + 1);
  const mime = file.type ?? "";
  const thumb = isImageType(mime) ? await makeThumb(file, url) : "";
  return { raw, attachment: { id: newId(), name: file.name, size: file.size, mime, thumb } };
}

export async function previewSource(attachment, local, fetch = client.fetchAttachment) {
  if (!attachment.mime || !isImageType(attachment.mime)) return attachment.thumb;
  const data = await fetch(attachment, local);
  if (!imageWithinLimits(base64Bytes(data.slice(0, 349524))))
    throw new Error("Для этого файла предпросмотр недоступен.");
  return `data:${attachment.mime};base64,${data}`;
}

export async function downloadAttachment(attachment, local, fetch = client.fetchAttachment) {
  const bytes = base64Bytes(await fetch(attachment, local));
  if (bytes.length !== attachment.size) throw new Error("Неверный размер вложения");
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = attachment.name;
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
