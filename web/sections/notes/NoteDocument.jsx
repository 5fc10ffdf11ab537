// One open note: its title, its text in blocks between pictures, as one Markdown source or
// rendered, the search inside it, its files and its links to tasks.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { ImageViewer } from "../../components/ImageViewer.jsx";
import { Markdown } from "../../components/Markdown.jsx";
import { confirmAction } from "../../components/confirm.jsx";
import { checkBatch, downloadAttachment, formatSize, previewSource, readAttachment } from "../../api/attachments.js";
import { pastedFiles } from "../../api/clipboard.js";
import { openNoteLink } from "../../api/commands.js";
import client from "../../api/storage.js";
import {
  entryTitle, findAll, insertNoteFiles, moveEntry, noteTextChange, removeNote, removeNoteFile, shownPictures, splitAtPictures,
  updateNote, wrapSelection,
} from "../../model/entries.js";
import { toggleCheckLine } from "../../model/markdown.js";
import { resolveTask } from "../../model/refs.js";
import { uiOf } from "../../model/look.js";
import { FragmentDialog, LinkDialog, MoveDialog, ReadingDialog } from "./NoteDialogs.jsx";

const errorText = (error) => (typeof error === "string" ? error : error?.message ?? String(error));
const SAMPLE_LINK = "https://example.com";

export const FORMATS = [
  ["Заголовок", "## ", "", "Заголовок", true],
  ["Полужирный", "**", "**", "текст", false],
  ["Курсив", "*", "*", "текст", false],
  ["Список", "- ", "", "Пункт", true],
  ["Чек-лист", "- [ ] ", "", "Пункт", true],
  ["Ссылка", "[", "](" + SAMPLE_LINK + ")", "Текст ссылки", false],
  ["Код", "`", "`", "код", false],
  ["Таблица", "\n| ", " | Статус |\n| --- | --- |\n| Задача | В работе |\n", "Название", false],
];

function statusText(status) {
  if (status === undefined) return "Предпросмотр";
  if (status === "saving") return "Сохраняю…";
  if (status === "retry") return null;
  return status ? "Сохранено" : "Предпросмотр";
}

export function findCounter(count, index) {
  if (!count) return "0";
  return index < 0 ? "Найдено · " + count : index + 1 + " / " + count;
}

export function NoteDocument({ workspace, note, update, save, status, retry, open, inside, justCreated, back, toRecent, registerFind, registerCloseGuard, clock = Date.now }) {
  const personal = workspace.personal;
  const trash = !!note.deleted;
  const [rendered, setRendered] = useState(() => !justCreated && uiOf(workspace.design).notePreview);
  const [source, setSource] = useState(false);
  const [dialog, setDialog] = useState("");
  const [viewing, setViewing] = useState(null);
  const [warning, setWarning] = useState("");
  const [fragment, setFragment] = useState("");
  const [find, setFind] = useState(undefined);
  const [match, setMatch] = useState(-1);
  const fields = useRef(new Map());
  const focused = useRef(null);
  const pending = useRef(null);
  const titleField = useRef(null);
  const findField = useRef(null);
  const picker = useRef(null);

  const text = String(note.text ?? "");
  const files = useMemo(() => note.files ?? [], [note.files]);
  const blocks = useMemo(() => (source ? [{ start: 0, text }] : splitAtPictures(text, files)), [source, text, files]);
  const inline = useMemo(() => shownPictures(text, files), [text, files]);
  const loose = files.filter((f) => !inline.has(f.id));
  const picturesBetween = inline.size > 0;
  const illustrated = !source && (blocks.length > 1 || loose.some((f) => f.thumb));

  useEffect(() => {
    if (justCreated) titleField.current?.focus();
  }, [justCreated]);
  useLayoutEffect(() => {
    const want = pending.current;
    if (!want) return;
    pending.current = null;
    const field = fields.current.get(want.block);
    if (!field) return;
    field.focus();
    field.setSelectionRange(want.start, want.end);
  });

  const change = (fieldsChanged) => update(updateNote(personal, note.id, fieldsChanged, clock()));
  const setText = (next) => change(noteTextChange(note, next));
  const editBlock = (block, value) => setText(text.slice(0, block.start) + value + text.slice(block.start + block.text.length));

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
    const done = wrapSelection(block.text, field.selectionStart, field.selectionEnd, before, after, placeholder, lineMode);
    pending.current = { block: index, start: done.start, end: done.end };
    editBlock(block, done.text);
  };

  const addFiles = async (list) => {
    if (!list.length || trash) return;
    const at = selection().start;
    setDialog("reading");
    try {
      checkBatch(list);
      const read = [];
      for (const file of list) read.push(await readAttachment(file));
      client.registerUploads(read.map((r) => r.attachment), Object.fromEntries(read.map((r) => [r.attachment.id, r.raw])));
      const done = insertNoteFiles(personal, note.id, read.map((r) => r.attachment), at, clock());
      update(done.personal);
    } catch (error) {
      setWarning(errorText(error));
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
      setWarning(errorText(error));
    }
  };

  const removeFile = async (file) => {
    if (await confirmAction("Убрать файл из заметки?", "Убрать")) update(removeNoteFile(personal, note.id, file.id, clock()));
  };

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
    field.focus();
    field.setSelectionRange(m.at, m.at + find.length);
    const line = text.slice(0, blocks[m.index].start + m.at).split("\n").length;
    const height = parseFloat(getComputedStyle(field).lineHeight) || 20;
    if (illustrated) field.scrollIntoView?.({ block: "center" });
    else field.scrollTop = Math.max(0, line * height - field.clientHeight / 2);
    findField.current?.focus();
  };

  const openFind = () => {
    setRendered(false);
    setFind((old) => old ?? "");
    setMatch(-1);
    setTimeout(() => findField.current?.focus(), 0);
  };
  const latestFind = useRef(openFind);
  useLayoutEffect(() => {
    latestFind.current = openFind;
  });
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
  }, [registerFind]);
  // Pictures still being read hold the window open.
  const reading = dialog === "reading";
  useEffect(() => (reading ? registerCloseGuard?.(() => true) : undefined), [reading, registerCloseGuard]);
  const closeFind = () => {
    setFind(undefined);
    setMatch(-1);
    fields.current.get(focused.current?.index ?? 0)?.focus();
  };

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

  const folderName = (personal.folders ?? []).find((f) => f.id === note.folder)?.name ?? "Без папки";
  const shownStatus = statusText(status);
  const keys = (event) => {
    if ((event.ctrlKey || event.metaKey) && (event.code === "KeyB" || event.code === "KeyI")) {
      event.preventDefault();
      format(FORMATS[event.code === "KeyB" ? 1 : 2]);
    }
  };
  const arrows = (event, index) => {
    const field = event.currentTarget;
    const atStart = field.selectionStart === 0 && field.selectionEnd === 0;
    const atEnd = field.selectionStart === field.value.length && field.selectionEnd === field.value.length;
    if ((event.key === "ArrowUp" || event.key === "ArrowLeft") && atStart && index > 0) {
      event.preventDefault();
      const prev = fields.current.get(index - 1);
      prev?.focus();
      prev?.setSelectionRange(prev.value.length, prev.value.length);
    } else if ((event.key === "ArrowDown" || event.key === "ArrowRight") && atEnd && index < blocks.length - 1) {
      event.preventDefault();
      const next = fields.current.get(index + 1);
      next?.focus();
      next?.setSelectionRange(0, 0);
    }
  };

  const pictureRow = (file) => (
    <div key={file.id} className="row notePicture">
      <button type="button" aria-label={"Открыть · " + file.name} onClick={() => setViewing(file)}><img src={file.thumb} alt={file.name} /></button>
      {trash ? null : <IconButton name="close" label={"Убрать · " + file.name} action={() => removeFile(file)} />}
    </div>
  );
  const fileRows = (list) => list.map((file) => (
    <div key={file.id} className="row noteFile">
      <button type="button" className="row fill" onClick={() => (file.thumb ? setViewing(file) : downloadAttachment(file).catch((e) => setWarning(errorText(e))))}>
        <Icon name={file.thumb ? "image" : "clip"} /><span className="clip fill">{file.name}</span><span className="dim">{formatSize(file.size ?? 0)}</span>
      </button>
      {trash ? null : <IconButton name="close" label={"Убрать · " + file.name} action={() => removeFile(file)} />}
    </div>
  ));

  return (
    <article className="noteDocument" aria-label={entryTitle(note)} onKeyDown={keys}>
      <div className="row noteTop">
        <IconButton name="left" label="К списку заметок" action={back} />
        <button type="button" title="Переместить в папку" disabled={trash} onClick={() => setDialog("move")}><Icon name="folder" />{folderName}</button>
        <span className="fill dim noteStatus">
          {shownStatus === null ? <button type="button" onClick={retry}>Повторить</button> : shownStatus}
        </span>
        {trash ? (
          <>
            <button type="button" onClick={() => {
              change({ deleted: undefined });
              toRecent();
            }}>Восстановить</button>
            <button type="button" className="danger" onClick={async () => {
              if (await confirmAction("Удалить заметку навсегда? Текст и вложения будут удалены. Связанные задачи останутся на досках.", "Удалить навсегда")) {
                update(removeNote(personal, note.id));
                back();
              }
            }}>Удалить навсегда</button>
          </>
        ) : (
          <>
            <IconButton name="search" label="Найти в заметке" action={openFind} />
            <IconButton name="star" label={note.pinned ? "Открепить" : "Закрепить"} className={note.pinned ? "on" : ""}
              action={() => {
                change({ pinned: note.pinned ? undefined : true });
                if (note.pinned) toRecent("pinned");
              }} />
            <IconButton name="trash" label="В корзину" action={() => {
              change({ deleted: clock() });
              back();
            }} />
            <div className="menuHolder">
              <IconButton name="dots" label="Действия с заметкой" action={() => setDialog(dialog === "actions" ? "" : "actions")} />
              {dialog === "actions" ? (
                <div className="menu" role="menu">
                  <button type="button" role="menuitem" onClick={() => setDialog("move")}>Переместить в папку</button>
                  <button type="button" role="menuitem" onClick={toInbox}>Во входящие</button>
                </div>
              ) : null}
            </div>
          </>
        )}
      </div>
      {warning ? (
        <p role="alert" className="row alertLine"><span className="fill">{warning}</span><IconButton name="close" label="Скрыть сообщение" action={() => setWarning("")} /></p>
      ) : null}
      <input ref={titleField} className="noteTitle" aria-label="Название заметки" value={note.title ?? ""} readOnly={trash}
        placeholder={note.title === undefined ? entryTitle(note) : "Без названия"}
        onChange={(event) => change({ title: event.target.value })}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            fields.current.get(0)?.focus();
          }
        }} />
      <div className="row noteModes">
        <button type="button" aria-pressed={!rendered && !source} onClick={() => {
          setRendered(false);
          setSource(false);
        }}>Текст</button>
        <button type="button" aria-pressed={rendered} onClick={() => setRendered(true)}>Просмотр</button>
        {picturesBetween || source ? <button type="button" aria-pressed={source && !rendered} onClick={() => {
          setRendered(false);
          setSource(true);
        }}>Markdown</button> : null}
        {!rendered && !trash ? (
          <span className="row noteFormats">
            {FORMATS.map((f) => <button key={f[0]} type="button" title={f[0]} onMouseDown={(event) => event.preventDefault()} onClick={() => format(f)}>{f[0]}</button>)}
            <button type="button" title="Вставить изображение" onClick={() => picker.current?.click()}><Icon name="image" />Вставить изображение</button>
            <input ref={picker} type="file" accept="image/*" multiple hidden onChange={(event) => {
              const list = [...event.target.files];
              event.target.value = "";
              addFiles(list);
            }} />
          </span>
        ) : null}
      </div>
      {find !== undefined ? (
        <div className="row noteFind">
          <input ref={findField} aria-label="Найти в тексте…" placeholder="Найти в тексте…" value={find}
            onChange={(event) => {
              setFind(event.target.value);
              setMatch(-1);
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                jump(event.shiftKey ? -1 : 1);
              } else if (event.key === "Escape") {
                event.preventDefault();
                event.stopPropagation();
                closeFind();
              }
            }} />
          <span className="dim findCounter">{findCounter(matches.length, match)}</span>
          <IconButton name="up" label="Предыдущее совпадение" action={() => jump(-1)} />
          <IconButton name="down" label="Следующее совпадение" action={() => jump(1)} />
          <IconButton name="close" label="Закрыть поиск по документу" action={closeFind} />
        </div>
      ) : null}
      {rendered ? (
        <>
          <Markdown text={text} files={files} className="markdown noteRendered"
            onPicture={(id) => setViewing(files.find((f) => f.id === id) ?? null)}
            onCheck={(line) => {
              if (!trash) setText(toggleCheckLine(text, line));
            }}
            onLink={(url) => {
              if (inside) openNoteLink(url).catch((e) => setWarning(errorText(e)));
            }} />
          {loose.filter((f) => f.thumb).map(pictureRow)}
        </>
      ) : (
        <div className={"noteEditor" + (illustrated ? " illustrated" : "")}>
          {blocks.map((block, index) => (
            <div key={index} className="noteBlock">
              <textarea ref={(el) => (el ? fields.current.set(index, el) : fields.current.delete(index))} data-start={block.start}
                aria-label={index === 0 ? "Текст заметки" : "Продолжение заметки " + (index + 1)} value={block.text} readOnly={trash}
                placeholder={index === 0 && blocks.length === 1 ? "Начните писать… Вставьте скриншот через Ctrl+V или выделите текст для создания задачи." : ""}
                rows={Math.max(3, block.text.split("\n").length + 1)}
                onFocus={() => (focused.current = { index })} onChange={(event) => editBlock(block, event.target.value)}
                onPaste={onPaste} onKeyDown={(event) => arrows(event, index)} />
              {block.picture ? pictureRow(block.picture) : null}
            </div>
          ))}
          {source ? null : loose.filter((f) => f.thumb).map(pictureRow)}
        </div>
      )}
      {fileRows(source ? files : files.filter((f) => !f.thumb))}
      <div className="row noteFoot">
        {trash ? null : <button type="button" onClick={() => setDialog("link")}><Icon name="link" />Связать с задачей</button>}
        {trash || rendered ? null : <button type="button" onMouseDown={(event) => event.preventDefault()} onClick={taskFromSelection}><Icon name="todo" />Задача из выделения</button>}
        {(note.links ?? []).map((link) => {
          const found = resolveTask(workspace, link);
          const key = link.board + "/" + link.task;
          const lane = found && workspace.boards[found.board].cols[found.task.col];
          return (
            <span key={key} className="row noteLink">
              {found ? (
                <button type="button" onClick={() => open({ kind: "task", item: found.task, col: found.task.col, boardIndex: found.board })}>
                  <Icon name={found.finished ? "check" : "target"} />{found.task.name}
                  <span className="dim">{" · " + workspace.boards[found.board].name + " · " + lane.name}</span>
                </button>
              ) : <span className="dim">Задача скрыта или удалена</span>}
              {trash ? null : <IconButton name="close" label={"Отвязать · " + (found?.task.name ?? "Задача")}
                action={() => change({ links: (note.links ?? []).filter((l) => l !== link) })} />}
            </span>
          );
        })}
      </div>
      {dialog === "move" ? <MoveDialog personal={personal} note={note} close={() => setDialog("")} choose={(folder) => {
        change({ folder: folder || undefined });
        setDialog("");
        toRecent();
      }} /> : null}
      {dialog === "link" ? <LinkDialog workspace={workspace} note={note} close={() => setDialog("")} toggle={(links) => change({ links })} clock={clock} /> : null}
      {dialog === "create" ? <FragmentDialog workspace={workspace} note={note} fragment={fragment} save={save} close={() => setDialog("")} clock={clock} /> : null}
      {dialog === "reading" ? <ReadingDialog /> : null}
      {viewing ? <ImageViewer attachment={viewing} close={() => setViewing(null)} preview={previewSource} download={downloadAttachment} formatSize={formatSize} /> : null}
    </article>
  );
}

