// One open note: its title, its text in blocks between pictures, as one Markdown source or
// rendered, the search inside it, its files and its links to tasks.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { IconButton } from "../../components/Icon.jsx";
import { ImageViewer } from "../../components/ImageViewer.jsx";
import { confirmAction } from "../../components/confirm.jsx";
import { checkBatch, downloadAttachment, formatSize, previewSource, readAttachment } from "../../api/attachments.js";
import { pastedFiles } from "../../api/clipboard.js";
import { openNoteLink } from "../../api/commands.js";
import client from "../../api/storage.js";
import {
  entryTitle,
  findAll,
  insertNoteFiles,
  moveEntry,
  noteTextChange,
  removeNoteFile,
  shownPictures,
  splitAtPictures,
  updateNote,
  wrapSelection,
} from "../../model/entries.js";
import { toggleCheckLine } from "../../model/markdown.js";
import { uiOf } from "../../model/look.js";
import { FragmentDialog, LinkDialog, MoveDialog, ReadingDialog } from "./NoteDialogs.jsx";
import { FORMATS, NoteEditor, NoteFiles, NoteFind, NoteFoot, NoteModes, NoteRendered, NoteTop } from "./NoteParts.jsx";
import { errorText } from "../../model/errors.js";
import { useLatest } from "../../components/useLatest.js";
import { useCloseGuard } from "../../components/pageContext.jsx";

export { FORMATS, findCounter } from "./NoteParts.jsx";

// Where the line holding `offset` lies in a text field, in the field's scrolled coordinates:
// measured on a hidden copy of the text before it, laid out with the field's width, font, line
// height and inner spacing, so that wrapped lines count as the field draws them.
export function caretLine(field, offset) {
  const style = getComputedStyle(field);
  const copy = document.createElement("div");
  for (const name of [
    "fontFamily",
    "fontSize",
    "fontWeight",
    "fontStyle",
    "fontVariant",
    "letterSpacing",
    "wordSpacing",
    "lineHeight",
    "textIndent",
    "textTransform",
    "tabSize",
    "wordBreak",
    "paddingTop",
    "paddingRight",
    "paddingBottom",
    "paddingLeft",
  ])
    copy.style[name] = style[name];
  const inner = field.clientWidth - parseFloat(style.paddingLeft || "0") - parseFloat(style.paddingRight || "0");
  Object.assign(copy.style, {
    position: "absolute",
    visibility: "hidden",
    top: "0",
    left: "0",
    boxSizing: "content-box",
    width: Math.max(0, inner) + "px",
    border: "0",
    whiteSpace: "pre-wrap",
    overflowWrap: "break-word",
  });
  copy.textContent = field.value.slice(0, offset);
  const mark = document.createElement("span");
  mark.textContent = "\u200b";
  copy.append(mark);
  document.body.append(copy);
  const line = { top: mark.offsetTop, height: mark.offsetHeight };
  copy.remove();
  return line;
}

function scrollingParent(element) {
  for (let el = element.parentElement; el; el = el.parentElement) {
    const overflow = getComputedStyle(el).overflowY;
    if ((overflow === "auto" || overflow === "scroll") && el.scrollHeight > el.clientHeight) return el;
  }
  return document.scrollingElement;
}

// Centres the line of `offset`: inside the field, and with pictures between blocks in the
// editor's scrolled area, where the field is one of several; what the area cannot scroll (near
// its ends) the field's own scrolling makes up for.
function centreCaret(field, offset, illustrated) {
  const line = caretLine(field, offset);
  const middle = line.top + line.height / 2;
  field.scrollTop = Math.max(0, middle - field.clientHeight / 2);
  if (!illustrated) return;
  const area = scrollingParent(field);
  if (!area) return;
  const whole = area === document.scrollingElement;
  const box = whole ? { top: 0 } : area.getBoundingClientRect();
  const target = box.top + (whole ? 0 : area.clientTop) + (whole ? innerHeight : area.clientHeight) / 2;
  const onScreen = () => field.getBoundingClientRect().top + field.clientTop + middle - field.scrollTop;
  area.scrollTop += onScreen() - target;
  field.scrollTop += onScreen() - target;
}

// The search inside the note over its blocks. Ctrl+F of the main window and the window's own
// "find-in-note" open it; `showText()` leaves the rendered view, where nothing can be selected.
function useNoteFind({ blocks, illustrated, fields, focused, focus, findField, registerFind, showText }) {
  const [find, setFind] = useState(undefined);
  const [match, setMatch] = useState(-1);
  const matches = useMemo(() => {
    if (find === undefined || !find) return [];
    return blocks.flatMap((block, index) => findAll(block.text, find).map((at) => ({ index, at })));
  }, [find, blocks]);

  const jump = (delta) => {
    if (!matches.length) return;
    const next = match < 0 ? (delta > 0 ? 0 : matches.length - 1) : (match + delta + matches.length) % matches.length;
    setMatch(next);
    const m = matches[next];
    const field = fields.current.get(m.index);
    if (!field) return;
    // The match is selected in its field without focusing it: the find field keeps the keys, and a
    // selection made in a focused field would be revealed later, scrolling the note away from it.
    // Closing the find bar goes back to this field and its selection.
    field.setSelectionRange(m.at, m.at + find.length);
    focus(m.index);
    findField.current?.focus({ preventScroll: true });
    centreCaret(field, m.at, illustrated);
  };

  const openFind = () => {
    showText();
    setFind((old) => old ?? "");
    setMatch(-1);
    setTimeout(() => findField.current?.focus(), 0);
  };
  const latestFind = useLatest(openFind);
  useEffect(() => {
    const onFind = () => latestFind.current();
    window.addEventListener("find-in-note", onFind);
    // Ctrl+F in the main window opens this note's own find.
    const stop = registerFind?.(() => {
      onFind();
      return true;
    });
    return () => {
      window.removeEventListener("find-in-note", onFind);
      stop?.();
    };
  }, [registerFind, latestFind]);

  const closeFind = () => {
    setFind(undefined);
    setMatch(-1);
    fields.current.get(focused.current?.index ?? 0)?.focus();
  };
  const seek = (value) => {
    setFind(value);
    setMatch(-1);
  };
  return { find, match, matches, jump, openFind, closeFind, seek };
}

// Files pasted or picked go in at the cursor, read while a wait is shown; removing one asks first.
function useNoteFiles({
  personal,
  note,
  trash,
  inside,
  update,
  clock,
  selection,
  placeCaret,
  dialog,
  setDialog,
  warn,
  registerCloseGuard,
}) {
  // Pictures still being read hold the window open, and the window's notice actions back.
  const reading = dialog === "reading";
  useEffect(() => (reading ? registerCloseGuard?.(() => true) : undefined), [reading, registerCloseGuard]);
  const notesHold = useCloseGuard("notes");
  useEffect(() => {
    if (!reading) return undefined;
    notesHold.set({ busy: true });
    return () => notesHold.set({ busy: false });
  }, [reading, notesHold]);
  const addFiles = async (list) => {
    if (!list.length || trash) return;
    const picked = selection();
    setDialog("reading");
    try {
      checkBatch(list);
      const read = [];
      for (const file of list) read.push(await readAttachment(file));
      client.registerUploads(
        read.map((r) => r.attachment),
        Object.fromEntries(read.map((r) => [r.attachment.id, r.raw])),
      );
      const done = insertNoteFiles(
        personal,
        note.id,
        read.map((r) => r.attachment),
        picked,
        clock(),
      );
      update(done.personal);
      placeCaret(done.caret, done.personal.notes.find((n) => n.id === note.id)?.text);
    } catch (error) {
      warn(errorText(error));
    } finally {
      setDialog("");
    }
  };
  const onPaste = async (event) => {
    if (trash || event.clipboardData?.getData?.("text")) return;
    try {
      const list = await pastedFiles(event, { inside });
      await addFiles(list);
    } catch (error) {
      warn(errorText(error));
    }
  };
  const removeFile = async (file) => {
    if (await confirmAction("Убрать файл из заметки?", "Убрать"))
      update(removeNoteFile(personal, note.id, file.id, clock()));
  };
  return { addFiles, onPaste, removeFile };
}

// Arrow keys at the very start or end of a block go on into the block before or after it.
function crossBlocks(event, prev, next) {
  const field = event.currentTarget;
  const atStart = field.selectionStart === 0 && field.selectionEnd === 0;
  const atEnd = field.selectionStart === field.value.length && field.selectionEnd === field.value.length;
  if ((event.key === "ArrowUp" || event.key === "ArrowLeft") && atStart && prev) {
    event.preventDefault();
    prev.focus();
    prev.setSelectionRange(prev.value.length, prev.value.length);
  } else if ((event.key === "ArrowDown" || event.key === "ArrowRight") && atEnd && next) {
    event.preventDefault();
    next.focus();
    next.setSelectionRange(0, 0);
  }
}

// The note's text in blocks and the fields that edit them: the focused block, whole-text
// selections, formatting and a selection restored once the new text is drawn.
function useNoteEdits({ personal, note, files, source, trash, update, clock }) {
  const fields = useRef(new Map());
  const focused = useRef(null);
  const pending = useRef(null);
  const text = String(note.text ?? "");
  const blocks = useMemo(() => (source ? [{ start: 0, text }] : splitAtPictures(text, files)), [source, text, files]);

  useLayoutEffect(() => {
    let want = pending.current;
    if (!want) return;
    // A caret given in the whole text waits for that text, then lands in the block that holds it.
    if (want.caret !== undefined) {
      if (want.text !== text) return;
      const index = Math.max(
        0,
        blocks.findLastIndex((b) => b.start <= want.caret),
      );
      const at = Math.min(want.caret - blocks[index].start, blocks[index].text.length);
      want = { block: index, start: at, end: at };
    }
    pending.current = null;
    const field = fields.current.get(want.block);
    if (!field) return;
    field.focus();
    field.setSelectionRange(want.start, want.end);
  });
  const placeCaret = (caret, next) => (pending.current = { caret, text: next });

  const change = (fieldsChanged) => update(updateNote(personal, note.id, fieldsChanged, clock()));
  const setText = (next) => change(noteTextChange(note, next));
  const editBlock = (block, value) =>
    setText(text.slice(0, block.start) + value + text.slice(block.start + block.text.length));

  // Whole-text offsets of the focused field's selection, or the end of the text.
  const selection = () => {
    const f = focused.current;
    const field = f && fields.current.get(f.index);
    const block = f && blocks[f.index];
    if (!field || !block) return { start: text.length, end: text.length };
    return { start: block.start + field.selectionStart, end: block.start + field.selectionEnd };
  };

  const format = ([, before, after, placeholder, lineMode]) => {
    const index = focused.current?.index ?? 0;
    const block = blocks[index];
    const field = fields.current.get(index);
    if (!block || !field || trash) return;
    const done = wrapSelection(
      block.text,
      field.selectionStart,
      field.selectionEnd,
      before,
      after,
      placeholder,
      lineMode,
    );
    pending.current = { block: index, start: done.start, end: done.end };
    editBlock(block, done.text);
  };

  const keys = (event) => {
    if ((event.ctrlKey || event.metaKey) && (event.code === "KeyB" || event.code === "KeyI")) {
      event.preventDefault();
      format(FORMATS[event.code === "KeyB" ? 1 : 2]);
    }
  };
  const bind = (index, el) => (el ? fields.current.set(index, el) : fields.current.delete(index));
  const onArrow = (event, index) => crossBlocks(event, fields.current.get(index - 1), fields.current.get(index + 1));
  const focus = (index) => (focused.current = { index });
  return {
    text,
    blocks,
    fields,
    focused,
    change,
    setText,
    editBlock,
    selection,
    placeCaret,
    format,
    keys,
    bind,
    onArrow,
    focus,
  };
}

export function NoteDocument({
  workspace,
  note,
  update,
  save,
  status,
  retry,
  open,
  inside,
  justCreated,
  back,
  toRecent,
  registerFind,
  registerCloseGuard,
  clock = Date.now,
}) {
  const personal = workspace.personal;
  const trash = !!note.deleted;
  const [rendered, setRendered] = useState(() => !justCreated && uiOf(workspace.design).notePreview);
  const [source, setSource] = useState(false);
  const [dialog, setDialog] = useState("");
  const [viewing, setViewing] = useState(null);
  const [warning, setWarning] = useState("");
  const [fragment, setFragment] = useState("");
  const findField = useRef(null);

  const files = useMemo(() => note.files ?? [], [note.files]);
  const edits = useNoteEdits({ personal, note, files, source, trash, update, clock });
  const { text, blocks, fields, change, setText, editBlock, selection, format } = edits;
  const inline = useMemo(() => shownPictures(text, files), [text, files]);
  const loose = files.filter((f) => !inline.has(f.id));
  const illustrated = !source && (blocks.length > 1 || loose.some((f) => f.thumb));

  const { addFiles, onPaste, removeFile } = useNoteFiles({
    personal,
    note,
    trash,
    inside,
    update,
    clock,
    selection,
    placeCaret: edits.placeCaret,
    dialog,
    setDialog,
    warn: setWarning,
    registerCloseGuard,
  });
  const search = useNoteFind({ ...edits, illustrated, findField, registerFind, showText: () => setRendered(false) });

  const taskFromSelection = () => {
    const { start, end } = selection();
    const picked = text.slice(start, end);
    if (!picked.trim()) {
      setWarning("Выделите текст в редакторе. Первая строка станет названием задачи.");
      return;
    }
    setFragment(picked);
    setDialog("create");
  };

  const toInbox = () => {
    setDialog("");
    update(moveEntry(personal, "notes", note.id));
    back();
  };
  const pictures = { view: setViewing, remove: removeFile };
  const actions = trash
    ? { change, update, toRecent }
    : { change, toRecent, clock, dialog, openFind: search.openFind, toInbox };

  return (
    <article className="noteDocument" aria-label={entryTitle(note)} onKeyDown={edits.keys}>
      <div className="noteHead">
        <NoteTop
          note={note}
          personal={personal}
          status={status}
          retry={retry}
          back={back}
          setDialog={setDialog}
          actions={actions}
        />
        {warning ? <NoteWarning text={warning} hide={() => setWarning("")} /> : null}
        <NoteTitle
          note={note}
          trash={trash}
          focus={justCreated}
          change={change}
          next={() => fields.current.get(0)?.focus()}
        />
        <NoteModes
          rendered={rendered}
          source={source}
          trash={trash}
          picturesBetween={inline.size > 0}
          setRendered={setRendered}
          setSource={setSource}
          format={format}
          addFiles={addFiles}
        />
        {search.find !== undefined ? <NoteFind search={search} field={findField} /> : null}
      </div>
      {rendered ? (
        <NoteRendered
          text={text}
          files={files}
          loose={loose}
          trash={trash}
          inside={inside}
          pictures={pictures}
          check={(line) => setText(toggleCheckLine(text, line))}
          openLink={(url) => openNoteLink(url).catch((e) => setWarning(errorText(e)))}
        />
      ) : (
        <NoteEditor
          blocks={blocks}
          loose={loose}
          source={source}
          illustrated={illustrated}
          trash={trash}
          bind={edits.bind}
          pictures={pictures}
          focus={edits.focus}
          edit={editBlock}
          onPaste={onPaste}
          onArrow={edits.onArrow}
        />
      )}
      <NoteFiles files={source ? files : files.filter((f) => !f.thumb)} trash={trash} warn={setWarning} {...pictures} />
      <NoteFoot
        workspace={workspace}
        note={note}
        trash={trash}
        rendered={rendered}
        open={open}
        change={change}
        setDialog={setDialog}
        taskFromSelection={taskFromSelection}
      />
      <NoteOverlays
        workspace={workspace}
        note={note}
        dialog={dialog}
        setDialog={setDialog}
        change={change}
        toRecent={toRecent}
        save={save}
        fragment={fragment}
        clock={clock}
        viewing={viewing}
        setViewing={setViewing}
      />
    </article>
  );
}

// The note's dialogs and the picture viewer.
function NoteOverlays({
  workspace,
  note,
  dialog,
  setDialog,
  change,
  toRecent,
  save,
  fragment,
  clock,
  viewing,
  setViewing,
}) {
  const close = () => setDialog("");
  return (
    <>
      {dialog === "move" ? (
        <MoveDialog
          personal={workspace.personal}
          note={note}
          close={close}
          choose={(folder) => {
            change({ folder: folder || undefined });
            setDialog("");
            toRecent();
          }}
        />
      ) : null}
      {dialog === "link" ? (
        <LinkDialog
          workspace={workspace}
          note={note}
          close={close}
          toggle={(links) => change({ links })}
          clock={clock}
        />
      ) : null}
      {dialog === "create" ? (
        <FragmentDialog workspace={workspace} note={note} fragment={fragment} save={save} close={close} clock={clock} />
      ) : null}
      {dialog === "reading" ? <ReadingDialog /> : null}
      {viewing ? (
        <ImageViewer
          attachment={viewing}
          close={() => setViewing(null)}
          preview={previewSource}
          download={downloadAttachment}
          formatSize={formatSize}
        />
      ) : null}
    </>
  );
}

// The title field; a just-created note starts here, and Enter goes on into the text.
function NoteTitle({ note, trash, focus, change, next }) {
  const titleField = useRef(null);
  useEffect(() => {
    if (focus) titleField.current?.focus();
  }, [focus]);
  return (
    <input
      ref={titleField}
      className="noteTitle"
      aria-label="Название заметки"
      value={note.title ?? ""}
      readOnly={trash}
      placeholder={note.title === undefined ? entryTitle(note) : "Без названия"}
      onChange={(event) => change({ title: event.target.value })}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          next();
        }
      }}
    />
  );
}

function NoteWarning({ text, hide }) {
  return (
    <p role="alert" className="row alertLine">
      <span className="fill">{text}</span>
      <IconButton name="close" label="Скрыть сообщение" action={hide} />
    </p>
  );
}
