// The window's inbox entry editor: any page, a search hit or a reminder's answer opens an entry
// in it, and its result is committed into the personal record.
import { useCallback, useLayoutEffect, useRef, useState } from "react";
import client from "../../api/storage.js";
import { newId } from "../../model/ids.js";
import { saveEntry, withPersonal } from "../../model/entries.js";
import { EntryEditor } from "./EntryEditor.jsx";

// `latest()` reads the workspace in hand.
export function useEntryEditor({ latest, commit, showNote, inside, now, uploads = client }) {
  const [editing, setEditing] = useState(null);
  const note = useRef(showNote);
  useLayoutEffect(() => {
    note.current = showNote;
  });
  // `edit(entry, bucket)`: a note opens on the notes page; an inbox entry, or none for a new
  // one, opens in the editor.
  const edit = useCallback((entry = null, bucket = "inbox") => {
    if (bucket === "notes" && entry) return note.current(entry.id);
    setEditing({ entry });
  }, []);
  const save = (text, files, added) => {
    const moment = now();
    const { entry } = editing;
    const base = entry ? { ...entry, files } : { id: newId(), created: moment, files, links: [] };
    uploads.registerUploads(files, added);
    const workspace = latest();
    commit(withPersonal(workspace, saveEntry(workspace.personal, "inbox", text, base, moment)));
    setEditing(null);
  };
  const element = editing ? (
    <EntryEditor
      key={editing.entry?.id ?? ""}
      bucket="inbox"
      entry={editing.entry}
      inside={inside}
      close={() => setEditing(null)}
      save={save}
    />
  ) : null;
  return { edit, open: !!editing, element };
}
