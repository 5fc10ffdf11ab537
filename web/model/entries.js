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
