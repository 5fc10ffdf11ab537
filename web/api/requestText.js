// The JSON text of a storage request, assembled from texts cached by record identity: records
// are never changed in place, so an unchanged board, task or note is not written out again.
// The result equals JSON.stringify of the same value.

const cache = new WeakMap();

// Nodes at this depth are cached whole; above it they are assembled from their members, and
// the ones at CACHED_DEPTH are cached too, so one changed task rewrites only itself and the
// lists that hold it.
const LEAF_DEPTH = 4;
const CACHED_DEPTH = 2;

function skipped(value) {
  return value === undefined || typeof value === "function" || typeof value === "symbol";
}

function text(value, depth) {
  if (value === null || typeof value !== "object" || typeof value.toJSON === "function") return JSON.stringify(value);
  if (depth >= LEAF_DEPTH) {
    let known = cache.get(value);
    if (known === undefined) {
      known = JSON.stringify(value);
      cache.set(value, known);
    }
    return known;
  }
  if (depth === CACHED_DEPTH) {
    const known = cache.get(value);
    if (known !== undefined) return known;
  }
  // Concatenation, not join: join copies every member's text into one flat string, while
  // concatenated texts stay shared until the request is sent.
  let out;
  if (Array.isArray(value)) {
    out = "[";
    for (let i = 0; i < value.length; i += 1) {
      const item = value[i];
      if (i > 0) out += ",";
      out += skipped(item) ? "null" : text(item, depth + 1);
    }
    out += "]";
  } else {
    out = "{";
    let first = true;
    for (const key of Object.keys(value)) {
      const member = value[key];
      if (skipped(member)) continue;
      if (!first) out += ",";
      first = false;
      out += JSON.stringify(key) + ":" + text(member, depth + 1);
    }
    out += "}";
  }
  if (depth === CACHED_DEPTH) cache.set(value, out);
  return out;
}

// {"request":{"type":"save","workspace":{...workspace, uploads}}} as text. The uploads (Base64
// texts) sit one level below the workspace, so they are never cached.
export function saveRequestText(workspace, uploads) {
  const body = text(uploads ? { ...workspace, uploads } : workspace, 0);
  return '{"request":{"type":"save","workspace":' + body + "}}";
}

export const jsonText = (value) => text(value, 0);
