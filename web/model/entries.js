// Inbox entries and notes: the search over them and their shown texts.
import { normalizeText, queryWords } from "./search.js";

const PICTURE = /!\[[^\]]*\]\(attachment:[a-z0-9-]+\)/g;

export const withoutPictures = (text) => String(text ?? "").replace(PICTURE, "").trim();

// Without query words every entry that is not deleted; otherwise those whose title, text and
// file names hold every word.
export function searchEntries(entries, query, includeDeleted = false) {
  const words = queryWords(query);
  return (entries ?? []).filter((entry) => {
    if (entry.deleted && !includeDeleted) return false;
    if (!words.length) return true;
    const haystack = normalizeText([entry.title ?? "", entry.text ?? "", ...(entry.files ?? []).map((f) => f.name)].join(" "));
    return words.every((word) => haystack.includes(word));
  });
}

// What a hit shows: a note its title, an inbox entry its text without pictures, else its title.
export const entryLabel = (entry, note) => (note ? entry.title || withoutPictures(entry.text) : withoutPictures(entry.text) || entry.title || "");

// The title of an entry: its own, else its first line with pictures as their captions, else its
// first file's name, else "Без названия".
export function entryTitle(entry) {
  const own = String(entry.title ?? "").trim();
  if (own) return own;
  const line = String(entry.text ?? "").split("\n")[0].replace(/!\[([^\]]*)\]\(attachment:[^)]*\)/g, "$1").trim();
  if (line) return line;
  return entry.files?.[0]?.name ?? "Без названия";
}

export const notesLinkedTo = (notes, boardId, taskId) =>
  (notes ?? []).filter((note) => !note.deleted && (note.links ?? []).some((l) => l.board === boardId && l.task === taskId));
