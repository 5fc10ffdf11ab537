// Inbox entries and notes: titles, picture references, saving and moving entries, the search over
// them, and the note helpers of the notes page (links, folders, finding and wrapping text).
import { newId } from "./ids.js";
import { normalizeText, queryWords } from "./search.js";
import { sameTask } from "./refs.js";

// One attachment id pattern everywhere: letters of either case, digits and hyphens.
const ATTACHMENT_ID = "[A-Za-z0-9-]+";
const PICTURE = new RegExp(`!\\[[^\\]]*\\]\\(attachment:${ATTACHMENT_ID}\\)`, "g");
const PICTURE_PARTS = new RegExp(`!\\[([^\\]]*)\\]\\(attachment:(${ATTACHMENT_ID})\\)`, "g");

export const withoutPictures = (text) =>
  String(text ?? "")
    .replace(PICTURE, "")
    .trim();

// The searched text of an entry, kept per record: records are never changed in place, so a
// changed entry is a new object with a text of its own.
const haystacks = new WeakMap();
function haystackOf(entry) {
  let text = haystacks.get(entry);
  if (text === undefined) {
    text = normalizeText([entry.title ?? "", entry.text ?? "", ...(entry.files ?? []).map((f) => f.name)].join(" "));
    haystacks.set(entry, text);
  }
  return text;
}

// Without query words every entry that is not deleted; otherwise those whose title, text and
// file names hold every word.
export function searchEntries(entries, query, includeDeleted = false) {
  const words = queryWords(query);
  return (entries ?? []).filter((entry) => {
    if (entry.deleted && !includeDeleted) return false;
    return holdsWords(entry, words);
  });
}

function holdsWords(entry, words) {
  if (!words.length) return true;
  const haystack = haystackOf(entry);
  for (const word of words) if (!haystack.includes(word)) return false;
  return true;
}

// What a hit shows: a note its title, an inbox entry its text without pictures, else its title.
export const entryLabel = (entry, note) =>
  note ? entry.title || withoutPictures(entry.text) : withoutPictures(entry.text) || entry.title || "";

// The title of an entry: its own, else its first line with pictures as their captions, else its
// first file's name, else "Без названия".
export function entryTitle(entry) {
  const own = String(entry.title ?? "").trim();
  if (own) return own;
  const line = String(entry.text ?? "")
    .split("\n")[0]
    .replace(PICTURE_PARTS, "$1")
    .trim();
  if (line) return line;
  return entry.files?.[0]?.name || "Без названия";
}

// Picture references as paragraph breaks, for previews and task descriptions.
export function stripImageLinks(text) {
  const source = String(text ?? "");
  if (!source.includes("attachment:")) return source.trim();
  return source
    .replace(PICTURE, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

// The workspace reminders of an entry: its own id, and the snoozed copies under it.
export const entryReminders = (reminders, id) =>
  (reminders ?? []).filter((r) => r.id === id || r.id.startsWith(id + "/later/"));

// The workspace with new personal data; the same workspace when nothing changed.
export const withPersonal = (workspace, personal) =>
  personal === workspace.personal ? workspace : { ...workspace, personal };

const placeFirst = (list, entry) => [entry, ...(list ?? []).filter((e) => e.id !== entry.id)];

export function saveEntry(personal, bucket, text, existing, now = Date.now()) {
  const trimmed = String(text ?? "").trim();
  if (!trimmed) return personal;
  const base = existing ?? { id: newId(), created: now, files: [], links: [] };
  const entry = { ...base, text: trimmed, updated: now, created: base.created ?? base.updated ?? now };
  return { ...personal, [bucket]: placeFirst(personal[bucket], entry) };
}

// From the inbox to the front of the notes, or back. A note going to the inbox keeps its title
// as the first paragraph and leaves its note-only fields behind.
export function moveEntry(personal, bucket, id) {
  const to = bucket === "inbox" ? "notes" : "inbox";
  const entry = (personal[bucket] ?? []).find((e) => e.id === id);
  if (!entry) return personal;
  let moved = entry;
  if (to === "inbox") {
    const { title, pinned: _p, folder: _f, deleted: _d, ...rest } = entry;
    const text =
      [String(title ?? "").trim(), String(entry.text ?? "").trim()].filter(Boolean).join("\n\n") || entryTitle(entry);
    moved = { ...rest, text };
  }
  return { ...personal, [bucket]: personal[bucket].filter((e) => e.id !== id), [to]: placeFirst(personal[to], moved) };
}

// The text cut at the references to pictures that have a thumbnail.
export function splitAtPictures(text, files) {
  const source = String(text ?? "");
  const byId = new Map((files ?? []).filter((f) => f.thumb).map((f) => [f.id, f]));
  const blocks = [];
  let start = 0;
  for (const match of source.matchAll(PICTURE_PARTS)) {
    const picture = byId.get(match[2]);
    if (!picture) continue;
    blocks.push({ start, text: source.slice(start, match.index), picture });
    start = match.index + match[0].length;
  }
  blocks.push({ start, text: source.slice(start) });
  return blocks;
}

// The ids of the files the text shows as pictures.
export function shownPictures(text, files) {
  return new Set(
    splitAtPictures(text, files)
      .map((b) => b.picture?.id)
      .filter(Boolean),
  );
}

// A file reference in a text: brackets, backslashes and line breaks in its name would end it early.
export const pictureReference = (file) => `![${String(file.name).replace(/[[\]\\\r\n]/g, "_")}](attachment:${file.id})`;

// The text without any picture reference to this file.
function dropPictureReferences(text, fileId) {
  return String(text ?? "").replace(PICTURE_PARTS, (whole, _alt, id) => (id === fileId ? "" : whole));
}

export function newNote(folder, time = Date.now()) {
  const note = { id: newId(), title: "", text: "", created: time, updated: time, links: [], files: [] };
  if (folder) note.folder = folder;
  return note;
}

// Changed fields with `undefined` as a value are removed from the note.
export function updateNote(personal, id, fields, time = Date.now()) {
  let found = false;
  const notes = (personal.notes ?? []).map((note) => {
    if (note.id !== id) return note;
    found = true;
    const next = { ...note, ...fields, updated: time };
    for (const [key, value] of Object.entries(fields)) if (value === undefined) delete next[key];
    return next;
  });
  return found ? { ...personal, notes } : personal;
}

export function toggleNoteLink(note, ref) {
  const links = note.links ?? [];
  return links.some((l) => sameTask(l, ref))
    ? links.filter((l) => !sameTask(l, ref))
    : [...links, { board: ref.board, task: ref.task }];
}

export const notesLinkedTo = (personal, ref) =>
  (personal?.notes ?? []).filter((note) => !note.deleted && (note.links ?? []).some((l) => sameTask(l, ref)));

// Folders depth first, each with its level; the excluded folder and its descendants left out.
export function folderTree(folders, excluded) {
  const list = folders ?? [];
  const ids = new Set(list.map((f) => f.id));
  const children = new Map();
  for (const folder of list) {
    const parent = folder.parent && ids.has(folder.parent) && folder.parent !== folder.id ? folder.parent : "";
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(folder);
  }
  const out = [];
  const seen = new Set();
  const walk = (parent, level) => {
    for (const folder of children.get(parent) ?? []) {
      if (folder.id === excluded || seen.has(folder.id)) continue;
      seen.add(folder.id);
      out.push({ folder, level });
      walk(folder.id, level + 1);
    }
  };
  walk("", 0);
  return out;
}

// The ids of a folder and everything below it.
export function folderAndBelow(folders, id) {
  const all = new Set([id]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const f of folders ?? []) {
      if (f.parent && all.has(f.parent) && !all.has(f.id)) {
        all.add(f.id);
        grew = true;
      }
    }
  }
  return all;
}

const withParent = (record, key, parent) => {
  const { [key]: _, ...rest } = record;
  return parent ? { ...rest, [key]: parent } : rest;
};

// A new or changed folder: replaces its old copy or is appended.
export function saveFolder(personal, folder) {
  const name = String(folder.name ?? "").trim();
  if (!name) return personal;
  const record = withParent({ id: folder.id ?? newId(), name }, "parent", folder.parent);
  const folders = personal.folders ?? [];
  const exists = folders.some((f) => f.id === record.id);
  return {
    ...personal,
    folders: exists ? folders.map((f) => (f.id === record.id ? record : f)) : [...folders, record],
  };
}

// Removes the folder; its sub-folders and notes move up to its parent.
export function deleteFolder(personal, folder) {
  const id = typeof folder === "string" ? folder : folder.id;
  const own = (personal.folders ?? []).find((f) => f.id === id);
  if (!own) return personal;
  const parent = own.parent;
  return {
    ...personal,
    folders: personal.folders
      .filter((f) => f.id !== id)
      .map((f) => (f.parent === id ? withParent(f, "parent", parent) : f)),
    notes: (personal.notes ?? []).map((n) => (n.folder === id ? withParent(n, "folder", parent) : n)),
  };
}

// Lower case one unit at a time, so that offsets in the result are offsets in the text.
function lowerUnits(text) {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  let out = "";
  for (const ch of text) {
    const l = ch.toLowerCase();
    out += l.length === ch.length ? l : ch;
  }
  return out;
}

export function findAll(text, query) {
  const needle = lowerUnits(String(query ?? ""));
  if (!needle) return [];
  const hay = lowerUnits(String(text ?? ""));
  const out = [];
  for (let at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + needle.length)) out.push(at);
  return out;
}

// Markers around a selection; in line mode at the start of every selected line.
export function wrapSelection(text, start, end, before, after, placeholder, lineMode = false) {
  const source = String(text ?? "");
  let s = Math.max(0, Math.min(start, source.length));
  let e = Math.max(s, Math.min(end, source.length));
  if (lineMode) {
    s = source.lastIndexOf("\n", s - 1) + 1;
    if (start === end) {
      const lineEnd = source.indexOf("\n", s);
      const stop = lineEnd < 0 ? source.length : lineEnd;
      if (stop > s) e = stop;
    }
  }
  const selected = source.slice(s, e);
  if (!selected) {
    const next = source.slice(0, s) + before + placeholder + after + source.slice(e);
    return { text: next, start: s + before.length, end: s + before.length + placeholder.length };
  }
  const body = lineMode
    ? selected
        .split("\n")
        .map((line) => before + line)
        .join("\n")
    : before + selected;
  const next = source.slice(0, s) + body + after + source.slice(e);
  return { text: next, start: s + before.length, end: s + body.length };
}

const LINE_MARKS = /^\s*(?:#{1,6}\s+|>\s*|[-*+]\s+(?:\[[ xX]\]\s+)?|\d+[.)]\s+(?:\[[ xX]\]\s+)?)/;

// The line under a note's title in the list.
export function notePreview(note) {
  const cut = stripImageLinks(note.text).slice(0, 512);
  let lines = cut.split("\n");
  if (!String(note.title ?? "").trim()) lines = lines.slice(1);
  const text = lines
    .map((line) => line.replace(LINE_MARKS, "").replaceAll("**", "").trim())
    .filter(Boolean)
    .join(" ");
  return text || note.files?.[0]?.name || "Нет текста";
}

// The notes of a group (`recent`, `pinned`, `loose`, `trash` or a folder id) under a query,
// newest first.
export function notesOf(notes, group, query) {
  const trash = group === "trash";
  const words = queryWords(query);
  // One pass over the notes: a search runs this on every key typed.
  const found = [];
  for (const n of notes ?? []) {
    if (!!n.deleted !== trash) continue;
    if (
      group === "pinned" ? !n.pinned : group === "loose" ? n.folder : !trash && group !== "recent" && n.folder !== group
    )
      continue;
    if (holdsWords(n, words)) found.push(n);
  }
  const when = (n) => n.deleted ?? n.updated ?? 0;
  return found.sort((a, b) => when(b) - when(a));
}

// Counts of the live notes per group and folder, and of the trash.
export function noteCounts(notes) {
  const counts = { recent: 0, pinned: 0, loose: 0, trash: 0, folders: new Map() };
  for (const n of notes ?? []) {
    if (n.deleted) {
      counts.trash += 1;
      continue;
    }
    counts.recent += 1;
    if (n.pinned) counts.pinned += 1;
    if (!n.folder) counts.loose += 1;
    else counts.folders.set(n.folder, (counts.folders.get(n.folder) ?? 0) + 1);
  }
  return counts;
}

// A changed note text; a blank text of a note with a derived title fixes the title as empty.
export function noteTextChange(note, text) {
  return !String(text).trim() && note.title === undefined ? { text, title: "" } : { text };
}

// A file gone from a note: its record and every picture reference to it.
export function removeNoteFile(personal, noteId, fileId, time = Date.now()) {
  const note = (personal.notes ?? []).find((n) => n.id === noteId);
  if (!note) return personal;
  return updateNote(
    personal,
    noteId,
    { files: (note.files ?? []).filter((f) => f.id !== fileId), text: dropPictureReferences(note.text, fileId) },
    time,
  );
}

// New files added to a note: the references of its pictures, on their own lines, replace the
// selection {start, end} of the text (the end of the text without one); `caret` is the offset
// after them. Without pictures the text stays as it was.
export function insertNoteFiles(personal, noteId, files, selection, time = Date.now()) {
  const note = (personal.notes ?? []).find((n) => n.id === noteId);
  const text = String(note?.text ?? "");
  const clamp = (n) => Math.max(0, Math.min(Number.isInteger(n) ? n : text.length, text.length));
  const start = clamp(selection?.start);
  const end = Math.max(start, clamp(selection?.end ?? selection?.start));
  if (!note) return { personal, caret: start };
  const refs = files
    .filter((f) => f.thumb)
    .map(pictureReference)
    .join("\n");
  const changed = refs ? { text: text.slice(0, start) + (start ? "\n" : "") + refs + "\n" + text.slice(end) } : {};
  const next = updateNote(personal, noteId, { files: [...(note.files ?? []), ...files], ...changed }, time);
  return { personal: next, caret: refs ? start + (start ? 1 : 0) + refs.length + 1 : end };
}

export function removeNote(personal, id) {
  const notes = personal.notes ?? [];
  return notes.some((n) => n.id === id) ? { ...personal, notes: notes.filter((n) => n.id !== id) } : personal;
}

// A new note put first in the notes.
export const addNote = (personal, note) => ({ ...personal, notes: [note, ...(personal.notes ?? [])] });
