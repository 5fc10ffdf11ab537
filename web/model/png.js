// A PNG of an opaque picture written in horizontal bands that can be encoded apart (in several
// workers at once) and joined: each band is filtered and deflated on its own, the bands' deflate
// streams are cut at byte boundaries so that they join into one, and each band becomes its own
// IDAT chunk. The zlib header opens the first band, and the checksum of all the rows, combined
// from the bands' own, closes the picture.
import { Deflate } from "fflate";

const MOD = 65521;
const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n += 1) {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

export function crc32(bytes, crc = 0) {
  let c = ~crc >>> 0;
  for (let i = 0; i < bytes.length; i += 1) c = CRC_TABLE[(c ^ bytes[i]) & 255] ^ (c >>> 8);
  return ~c >>> 0;
}

export function adler32(bytes, adler = 1) {
  let a = adler & 0xffff;
  let b = adler >>> 16;
  // 5552 bytes is the most that cannot overflow the sums between two reductions.
  for (let i = 0; i < bytes.length;) {
    const end = Math.min(bytes.length, i + 5552);
    for (; i < end; i += 1) {
      a += bytes[i];
      b += a;
    }
    a %= MOD;
    b %= MOD;
  }
  return ((b << 16) | a) >>> 0;
}

// The checksum of two pieces joined, from their checksums and the second one's length.
export function joinAdler(first, second, length) {
  const rem = length % MOD;
  const a1 = first & 0xffff;
  let a = a1 + (second & 0xffff) + MOD - 1;
  let b = ((rem * a1) % MOD) + (first >>> 16) + (second >>> 16) + MOD - rem;
  a %= MOD;
  b %= MOD;
  return ((b << 16) | a) >>> 0;
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; i += 1) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

// Rows of RGBA pixels as PNG rows of RGB: each row takes the "up" filter (the difference from the
// row above), the first row of a band none, as the band does not know the row above it.
function filterRows(rgba, width, from, to) {
  const stride = width * 3 + 1;
  const out = new Uint8Array((to - from) * stride);
  for (let y = from; y < to; y += 1) {
    const row = (y - from) * stride;
    const at = y * width * 4;
    if (y === 0) {
      for (let x = 0, o = row + 1; x < width * 4; x += 4, o += 3) {
        out[o] = rgba[at + x];
        out[o + 1] = rgba[at + x + 1];
        out[o + 2] = rgba[at + x + 2];
      }
      continue;
    }
    out[row] = 2;
    const above = at - width * 4;
    for (let x = 0, o = row + 1; x < width * 4; x += 4, o += 3) {
      out[o] = rgba[at + x] - rgba[above + x];
      out[o + 1] = rgba[at + x + 1] - rgba[above + x + 1];
      out[o + 2] = rgba[at + x + 2] - rgba[above + x + 2];
    }
  }
  return out;
}

// One band of `height` rows of RGBA pixels (`rgba`, `width` × `height`): its IDAT chunk, the
// checksum and length of its filtered rows. `first` and `last` say where the band lies in the
// picture; `progress(done)` hears the share of rows encoded so far.
export function encodeBand(rgba, width, height, { first = true, last = true, level = 1, progress } = {}) {
  const pieces = first ? [Uint8Array.of(0x78, 0x01)] : [];
  const deflate = new Deflate({ level }, (data) => pieces.push(data));
  let adler = 1;
  let length = 0;
  const step = Math.max(1, Math.floor((1 << 20) / (width * 3 + 1)));
  for (let y = 0; y < height; y += step) {
    const rows = filterRows(rgba, width, y, Math.min(height, y + step));
    adler = adler32(rows, adler);
    length += rows.length;
    const end = y + step >= height;
    deflate.push(rows, end && last);
    progress?.(Math.min(height, y + step) / height);
  }
  if (!height && last) deflate.push(new Uint8Array(0), true);
  if (!last) deflate.flush(true);
  const size = pieces.reduce((n, p) => n + p.length, 0);
  const data = new Uint8Array(size);
  let at = 0;
  for (const p of pieces) {
    data.set(p, at);
    at += p.length;
  }
  return { chunk: chunk("IDAT", data), adler, length };
}

// The whole file from its size and its bands in order, as pieces of a Blob.
export function pngParts(width, height, bands) {
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([8, 2, 0, 0, 0], 8);
  let adler = 1;
  for (const band of bands) adler = joinAdler(adler, band.adler, band.length);
  const sum = new Uint8Array(4);
  new DataView(sum.buffer).setUint32(0, adler);
  return [
    Uint8Array.from(SIGNATURE),
    chunk("IHDR", header),
    ...bands.map((b) => b.chunk),
    chunk("IDAT", sum),
    chunk("IEND", new Uint8Array(0)),
  ];
}
