// The notes page: groups and nested folders, the list of the chosen group, and the open note.
import { memo, useCallback, useMemo, useState } from "react";
import {
  useDialogs,
  usePage,
  usePageHooks,
  usePageParams,
  useShell,
  useWorkspace,
} from "../../components/pageContext.jsx";
import { DayDialog } from "../../components/confirm.jsx";
import { Icon, IconButton } from "../../components/Icon.jsx";
import {
  addNote,
  deleteFolder,
  entryTitle,
  folderAndBelow,
  folderTree,
  newNote,
  noteCounts,
  notePreview,
  notesOf,
  saveFolder,
  withPersonal,
} from "../../model/entries.js";
import { NoteDocument } from "./NoteDocument.jsx";
import "./notes.css";
import { dayOf } from "../../model/dates.js";
import { shortDay } from "../../model/dateTexts.js";
import { useLatest } from "../../components/useLatest.js";
import { useRowWindow } from "../../components/rowWindow.js";

const SLICE = 60;
const GROUPS = [
  ["recent", "Недавние", "clock"],
  ["pinned", "Закреплённые", "star"],
  ["loose", "Без папки", "notes"],
];
const noteDate = (note) => shortDay(dayOf(note.deleted ?? note.updated ?? 0));

function FolderDialog({ personal, folder, close, saved }) {
  const [name, setName] = useState(folder?.name ?? "");
  const [parent, setParent] = useState(folder?.parent ?? "");
  const [asking, setAsking] = useState(false);
  const rows = folderTree(personal.folders, folder?.id);
  const submit = () => {
    if (!name.trim()) return;
    saved(saveFolder(personal, { id: folder?.id, name, parent }));
  };
  if (asking) {
    return (
      <DayDialog title="Удалить папку" close={() => setAsking(false)} className="folderDialog">
        <p>{"Удалить папку «" + folder.name + "»? Заметки и вложенные папки переместятся на уровень выше."}</p>
        <div className="row dialogFoot">
          <span className="fill" />
          <button type="button" onClick={() => setAsking(false)}>
            Назад
          </button>
          <button type="button" className="danger" onClick={() => saved(deleteFolder(personal, folder))}>
            Удалить папку
          </button>
        </div>
      </DayDialog>
    );
  }
  return (
    <DayDialog title={folder ? "Изменить папку" : "Новая папка"} close={close} className="folderDialog">
      <label className="field">
        <span>Название папки</span>
        <input
          aria-label="Название папки"
          value={name}
          autoFocus
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              submit();
            }
          }}
        />
      </label>
      <label className="field">
        <span>Родительская папка</span>
        <select aria-label="Родительская папка" value={parent} onChange={(event) => setParent(event.target.value)}>
          <option value="">Верхний уровень</option>
          {rows.map(({ folder: f, level }) => (
            <option key={f.id} value={f.id}>
              {"— ".repeat(level) + f.name}
            </option>
          ))}
        </select>
      </label>
      <div className="row dialogFoot">
        {folder ? (
          <button type="button" className="danger" onClick={() => setAsking(true)}>
            Удалить папку
          </button>
        ) : null}
        <span className="fill" />
        <button type="button" onClick={close}>
          Отмена
        </button>
        <button type="button" className="primary" disabled={!name.trim()} onClick={submit}>
          {folder ? "Сохранить" : "Создать папку"}
        </button>
      </div>
    </DayDialog>
  );
}

// The groups and folders; kept apart so that a search re-renders only the list.
const NotesNav = memo(function NotesNav({
  counts,
  tree,
  hidden,
  hasChildren,
  collapsed,
  group,
  hasFolders,
  create,
  chooseGroup,
  setFolderDialog,
  setCollapsed,
}) {
  const groupButton = (id, name, icon, count) => (
    <button
      key={id}
      type="button"
      className={"row noteGroup" + (group === id ? " on" : "")}
      aria-pressed={group === id}
      onClick={() => chooseGroup(id)}
    >
      <Icon name={icon} />
      <span className="fill">{name}</span>
      <span className="dim">{count}</span>
    </button>
  );
  return (
    <nav className="notesNav" aria-label="Папки заметок">
      <button type="button" className="primary" onClick={create}>
        <Icon name="plus" />
        Новая заметка
      </button>
      {GROUPS.map(([id, name, icon]) => groupButton(id, name, icon, counts[id]))}
      <div className="row notesFolders">
        <span className="fill dim">Папки</span>
        {hasFolders ? <IconButton name="plus" label="Новая папка" action={() => setFolderDialog({})} /> : null}
      </div>
      {tree
        .filter(({ folder: f }) => !hidden.has(f.id))
        .map(({ folder: f, level }) => (
          <div
            key={f.id}
            className={"row noteFolder" + (group === f.id ? " on" : "")}
            style={{ paddingLeft: Math.min(level * 13, 55) + "px" }}
          >
            {hasChildren.has(f.id) ? (
              <IconButton
                name={collapsed.has(f.id) ? "right" : "down"}
                label={(collapsed.has(f.id) ? "Развернуть " : "Свернуть ") + f.name}
                action={() =>
                  setCollapsed((old) => {
                    const next = new Set(old);
                    if (next.has(f.id)) next.delete(f.id);
                    else next.add(f.id);
                    return next;
                  })
                }
              />
            ) : null}
            <button type="button" className="row fill" aria-pressed={group === f.id} onClick={() => chooseGroup(f.id)}>
              <Icon name="folder" />
              <span className="fill clip">{f.name}</span>
              <span className="dim">{counts.folders.get(f.id) ?? 0}</span>
            </button>
            <IconButton
              name="edit"
              label={"Изменить папку · " + f.name}
              action={() => setFolderDialog({ folder: f })}
            />
          </div>
        ))}
      {hasFolders ? null : (
        <button type="button" onClick={() => setFolderDialog({})}>
          <Icon name="folder" />
          Создать папку
        </button>
      )}
      {groupButton("trash", "Корзина", "trash", counts.trash)}
    </nav>
  );
});

function listHeading(query, folder, group) {
  if (query) return "Результаты";
  if (folder) return folder.name;
  if (group === "trash") return "Корзина";
  if (group === "pinned") return "Закреплённые";
  if (group === "loose") return "Без папки";
  return "Все заметки";
}

// One row of the list; rows are of one height (ROW, with GAP between them) so that only those in
// view need drawing.
const ROW = 84;
const GAP = 4;
const NoteItem = memo(function NoteItem({ note, index, on, select, focus }) {
  return (
    <button
      type="button"
      className={"noteItem" + (on ? " on" : "")}
      style={{ top: index * (ROW + GAP) + "px", height: ROW + "px" }}
      onClick={() => select(note.id)}
      onFocus={() => focus(note.id)}
    >
      <span className="row">
        <strong className="fill clip">{entryTitle(note)}</strong>
        {note.pinned ? <Icon name="star" /> : null}
      </span>
      <span className="notePreview dim">{notePreview(note)}</span>
      <span className="row dim noteMeta">
        <span className="fill">{noteDate(note)}</span>
        {note.files?.length ? (
          <span>
            <Icon name="clip" />
            {note.files.length}
          </span>
        ) : null}
        {note.links?.length ? (
          <span>
            <Icon name="link" />
            {note.links.length}
          </span>
        ) : null}
      </span>
    </button>
  );
});

// The list of the chosen group: its heading, the first `shown` notes (those in view drawn) and
// the way to more.
function NotesList({ list, heading, empty, shown, more, selectedId, select }) {
  const count = Math.min(shown, list.length);
  const [focusedId, setFocusedId] = useState("");
  const focused = focusedId ? list.findIndex((n, i) => i < count && n.id === focusedId) : -1;
  const { scroller, rows, drawn } = useRowWindow({ count, pitch: ROW + GAP, focused });
  return (
    <div className="notesList" ref={scroller}>
      <h2 className="row">
        <span className="fill">{heading}</span>
        <span className="dim">{list.length}</span>
      </h2>
      {list.length ? (
        <div className="noteRows" ref={rows} style={{ height: count * (ROW + GAP) - GAP + "px" }}>
          {drawn.map((i) => (
            <NoteItem
              key={list[i].id}
              note={list[i]}
              index={i}
              on={list[i].id === selectedId}
              select={select}
              focus={setFocusedId}
            />
          ))}
        </div>
      ) : (
        <p className="dim">{empty}</p>
      )}
      {list.length > shown ? (
        <button type="button" className="more" onClick={more}>
          {"Показать ещё · " + (list.length - shown)}
        </button>
      ) : null}
    </div>
  );
}

// What the note area shows while no note is open.
function NoteNotice({ heading, listed, query, group, none, create }) {
  if (listed) {
    // The group on screen has notes: the notices of an empty group would contradict the list.
    return (
      <div className="empty noteNotice">
        <h2>{heading}</h2>
        <p>Выберите заметку в списке.</p>
      </div>
    );
  }
  const title = query
    ? "Нет совпадений"
    : group === "trash"
      ? "Корзина пуста"
      : none
        ? "Место для ваших идей"
        : "Здесь пока нет заметок";
  const text = query
    ? "Измените запрос или выберите другую папку."
    : group === "trash"
      ? "Здесь можно восстановить удалённые заметки."
      : none
        ? "Запишите мысль, вставьте скриншот или превратите выделенный текст в задачу."
        : group === "pinned"
          ? "Закрепите важные заметки звёздочкой."
          : "Создайте заметку или переместите сюда существующую.";
  return (
    <div className="empty noteNotice">
      <h2>{title}</h2>
      <p>{text}</p>
      {none ? (
        <button type="button" className="primary" onClick={create}>
          Создать заметку
        </button>
      ) : null}
    </div>
  );
}

export default function NotesPage({ clock = Date.now }) {
  const { workspace, update, save, status, retry } = useWorkspace();
  const { page, setPage } = usePage();
  const { open } = useDialogs();
  const { inside } = useShell();
  const { registerFind, registerCloseGuard } = usePageHooks();
  const { params, visit: noteVisit, setParams } = usePageParams();
  const personal = workspace.personal;
  const notes = useMemo(() => personal.notes ?? [], [personal.notes]);
  const folders = useMemo(() => personal.folders ?? [], [personal.folders]);
  const selectedId = params.note ?? "";
  const selected = (selectedId && notes.find((n) => n.id === selectedId)) || null;
  const query = page?.filter?.query ?? "";
  const [group, setGroup] = useState(() => (selected?.deleted ? "trash" : "recent"));
  const [shown, setShown] = useState(SLICE);
  const [collapsed, setCollapsed] = useState(() => new Set());
  const [folderDialog, setFolderDialog] = useState(null);
  const [created, setCreated] = useState("");
  const [visit, setVisit] = useState(noteVisit);

  // A note opened from elsewhere shows in its own group.
  if (noteVisit !== visit) {
    setVisit(noteVisit);
    if (selected) setGroup(selected.deleted ? "trash" : "recent");
  }

  const setPersonal = (next) => update(withPersonal(workspace, next));
  const select = useCallback((id) => setParams({ note: id }), [setParams]);
  const clearSearch = () => setPage((p) => (p.filter?.query ? { ...p, filter: { ...p.filter, query: "" } } : p));
  const chooseGroup = useCallback(
    (next) => {
      setGroup(next);
      setShown(SLICE);
      setParams({ note: "" });
      setPage((p) => ({ ...p, filter: { ...p.filter, query: "" } }));
    },
    [setPage, setParams],
  );
  const counts = useMemo(() => noteCounts(notes), [notes]);
  const tree = useMemo(() => folderTree(folders), [folders]);
  const hidden = useMemo(() => {
    const out = new Set();
    for (const id of collapsed) for (const below of folderAndBelow(folders, id)) if (below !== id) out.add(below);
    return out;
  }, [collapsed, folders]);
  const hasChildren = useMemo(() => new Set(folders.map((f) => f.parent).filter(Boolean)), [folders]);
  const list = useMemo(() => notesOf(notes, group, query), [notes, group, query]);
  const folder = folders.find((f) => f.id === group);

  const create = () => {
    const fresh = newNote(folder ? folder.id : "", clock());
    const note = group === "pinned" ? { ...fresh, pinned: true } : fresh;
    setPersonal(addNote(personal, note));
    if (group === "trash") setGroup("recent");
    setCreated(note.id);
    setParams({ note: note.id });
    setPage((p) => ({ ...p, filter: { ...p.filter, query: "" } }));
  };
  const latestCreate = useLatest(create);
  const createNote = useCallback(() => latestCreate.current(), [latestCreate]);
  const heading = listHeading(query, folder, group);

  return (
    <section className="page notesView" data-page="notes" aria-label="Заметки">
      <NotesNav
        counts={counts}
        tree={tree}
        hidden={hidden}
        hasChildren={hasChildren}
        collapsed={collapsed}
        group={group}
        hasFolders={folders.length > 0}
        create={createNote}
        chooseGroup={chooseGroup}
        setFolderDialog={setFolderDialog}
        setCollapsed={setCollapsed}
      />
      <NotesList
        list={list}
        heading={heading}
        empty={query ? "Ничего не найдено" : group === "trash" ? "Корзина пуста" : "Здесь пока нет заметок"}
        shown={shown}
        more={() => setShown(shown + SLICE)}
        selectedId={selectedId}
        select={select}
      />
      {/* One area per note: another note opens at its top, not where the last one was scrolled. */}
      <div className="noteArea" key={selected?.id ?? ""}>
        {selected ? (
          <NoteDocument
            key={selected.id}
            workspace={workspace}
            note={selected}
            status={status}
            retry={retry}
            open={open}
            inside={inside}
            save={save}
            justCreated={created === selected.id}
            clock={clock}
            registerFind={registerFind}
            registerCloseGuard={registerCloseGuard}
            update={(next) => {
              setPersonal(next);
              clearSearch();
            }}
            back={() => select("")}
            toRecent={(only) => (!only || group === only) && setGroup("recent")}
          />
        ) : (
          <NoteNotice
            heading={heading}
            listed={list.length > 0}
            query={query}
            group={group}
            none={!notes.length}
            create={create}
          />
        )}
      </div>
      {folderDialog ? (
        <FolderDialog
          personal={personal}
          folder={folderDialog.folder}
          close={() => setFolderDialog(null)}
          saved={(next) => {
            setPersonal(next);
            setFolderDialog(null);
            setGroup("recent");
            setCollapsed(new Set());
          }}
        />
      ) : null}
    </section>
  );
}
