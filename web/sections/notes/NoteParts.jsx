// The parts of an open note: its top bar, its modes and formats, the find bar, its text between
// pictures, its files and its links to tasks.
import { useRef } from "react";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { Markdown } from "../../components/Markdown.jsx";
import { confirmAction } from "../../components/confirm.jsx";
import { downloadAttachment, formatSize } from "../../api/attachments.js";
import { removeNote } from "../../model/entries.js";
import { resolveTask } from "../../model/refs.js";
import { errorText } from "../../model/errors.js";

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

// What a note in the trash offers: restoring it or deleting it for good.
function TrashActions({ note, personal, change, update, back, toRecent }) {
  return (
    <>
      <button
        type="button"
        onClick={() => {
          change({ deleted: undefined });
          toRecent();
        }}
      >
        Восстановить
      </button>
      <button
        type="button"
        className="danger"
        onClick={async () => {
          if (
            await confirmAction(
              "Удалить заметку навсегда? Текст и вложения будут удалены. Связанные задачи останутся на досках.",
              "Удалить навсегда",
            )
          ) {
            update(removeNote(personal, note.id));
            back();
          }
        }}
      >
        Удалить навсегда
      </button>
    </>
  );
}

function NoteActions({ note, change, back, toRecent, openFind, dialog, setDialog, toInbox, clock }) {
  return (
    <>
      <IconButton name="search" label="Найти в заметке" action={openFind} />
      <IconButton
        name="star"
        label={note.pinned ? "Открепить" : "Закрепить"}
        className={note.pinned ? "on" : ""}
        action={() => {
          change({ pinned: note.pinned ? undefined : true });
          if (note.pinned) toRecent("pinned");
        }}
      />
      <IconButton
        name="trash"
        label="В корзину"
        action={() => {
          change({ deleted: clock() });
          back();
        }}
      />
      <div className="menuHolder">
        <IconButton
          name="dots"
          label="Действия с заметкой"
          action={() => setDialog(dialog === "actions" ? "" : "actions")}
        />
        {dialog === "actions" ? (
          <div className="menu" role="menu">
            <button type="button" role="menuitem" onClick={() => setDialog("move")}>
              Переместить в папку
            </button>
            <button type="button" role="menuitem" onClick={toInbox}>
              Во входящие
            </button>
          </div>
        ) : null}
      </div>
    </>
  );
}

// `actions` are the props of the note's actions: those of the trash or those of a live note.
export function NoteTop({ note, personal, status, retry, back, setDialog, actions }) {
  const trash = !!note.deleted;
  const folderName = (personal.folders ?? []).find((f) => f.id === note.folder)?.name ?? "Без папки";
  const shownStatus = statusText(status);
  return (
    <div className="row noteTop">
      <IconButton name="left" label="К списку заметок" action={back} />
      <button type="button" title="Переместить в папку" disabled={trash} onClick={() => setDialog("move")}>
        <Icon name="folder" />
        {folderName}
      </button>
      <span className="fill dim noteStatus">
        {shownStatus === null ? (
          <button type="button" onClick={retry}>
            Повторить
          </button>
        ) : (
          shownStatus
        )}
      </span>
      {trash ? (
        <TrashActions note={note} personal={personal} back={back} {...actions} />
      ) : (
        <NoteActions note={note} back={back} setDialog={setDialog} {...actions} />
      )}
    </div>
  );
}

// The mode buttons, and while the text is edited the formats and the picture picker.
export function NoteModes({ rendered, source, trash, picturesBetween, setRendered, setSource, format, addFiles }) {
  const picker = useRef(null);
  return (
    <div className="row noteModes">
      <button
        type="button"
        aria-pressed={!rendered && !source}
        onClick={() => {
          setRendered(false);
          setSource(false);
        }}
      >
        Текст
      </button>
      <button type="button" aria-pressed={rendered} onClick={() => setRendered(true)}>
        Просмотр
      </button>
      {picturesBetween || source ? (
        <button
          type="button"
          aria-pressed={source && !rendered}
          onClick={() => {
            setRendered(false);
            setSource(true);
          }}
        >
          Markdown
        </button>
      ) : null}
      {!rendered && !trash ? (
        <span className="row noteFormats">
          {FORMATS.map((f) => (
            <button
              key={f[0]}
              type="button"
              title={f[0]}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => format(f)}
            >
              {f[0]}
            </button>
          ))}
          <button type="button" title="Вставить изображение" onClick={() => picker.current?.click()}>
            <Icon name="image" />
            Вставить изображение
          </button>
          <input
            ref={picker}
            type="file"
            accept="image/*"
            multiple
            hidden
            onChange={(event) => {
              const list = [...event.target.files];
              event.target.value = "";
              addFiles(list);
            }}
          />
        </span>
      ) : null}
    </div>
  );
}

// `search` is what the note's find gives: the query, the matches and the steps through them.
export function NoteFind({ search, field }) {
  const { find, match, matches, jump, closeFind, seek } = search;
  return (
    <div className="row noteFind">
      <input
        ref={field}
        aria-label="Найти в тексте…"
        placeholder="Найти в тексте…"
        value={find}
        onChange={(event) => seek(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            jump(event.shiftKey ? -1 : 1);
          } else if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            closeFind();
          }
        }}
      />
      <span className="dim findCounter">{findCounter(matches.length, match)}</span>
      <IconButton name="up" label="Предыдущее совпадение" action={() => jump(-1)} />
      <IconButton name="down" label="Следующее совпадение" action={() => jump(1)} />
      <IconButton name="close" label="Закрыть поиск по документу" action={closeFind} />
    </div>
  );
}

function NotePicture({ file, trash, view, remove }) {
  return (
    <div className="row notePicture">
      <button type="button" aria-label={"Открыть · " + file.name} onClick={() => view(file)}>
        <img src={file.thumb} alt={file.name} />
      </button>
      {trash ? null : <IconButton name="close" label={"Убрать · " + file.name} action={() => remove(file)} />}
    </div>
  );
}

// Pictures open in the viewer; other files download.
export function NoteFiles({ files, trash, view, remove, warn }) {
  return files.map((file) => (
    <div key={file.id} className="row noteFile">
      <button
        type="button"
        className="row fill"
        onClick={() => (file.thumb ? view(file) : downloadAttachment(file).catch((e) => warn(errorText(e))))}
      >
        <Icon name={file.thumb ? "image" : "clip"} />
        <span className="clip fill">{file.name}</span>
        <span className="dim">{formatSize(file.size ?? 0)}</span>
      </button>
      {trash ? null : <IconButton name="close" label={"Убрать · " + file.name} action={() => remove(file)} />}
    </div>
  ));
}

// The text in blocks between pictures, one field each; `bind(index, field)` keeps the fields
// known to the document, `focus(index)` tells which one has the focus.
export function NoteEditor({
  blocks,
  loose,
  source,
  illustrated,
  trash,
  bind,
  focus,
  edit,
  onPaste,
  onArrow,
  pictures,
}) {
  return (
    <div className={"noteEditor" + (illustrated ? " illustrated" : "")}>
      {blocks.map((block, index) => (
        <div key={index} className="noteBlock">
          <textarea
            ref={(el) => bind(index, el)}
            data-start={block.start}
            aria-label={index === 0 ? "Текст заметки" : "Продолжение заметки " + (index + 1)}
            value={block.text}
            readOnly={trash}
            placeholder={
              index === 0 && blocks.length === 1
                ? "Начните писать… Вставьте скриншот через Ctrl+V или выделите текст для создания задачи."
                : ""
            }
            rows={Math.max(3, block.text.split("\n").length + 1)}
            onFocus={() => focus(index)}
            onChange={(event) => edit(block, event.target.value)}
            onPaste={onPaste}
            onKeyDown={(event) => onArrow(event, index)}
          />
          {block.picture ? <NotePicture file={block.picture} trash={trash} {...pictures} /> : null}
        </div>
      ))}
      {source
        ? null
        : loose
            .filter((f) => f.thumb)
            .map((file) => <NotePicture key={file.id} file={file} trash={trash} {...pictures} />)}
    </div>
  );
}

export function NoteRendered({ text, files, loose, trash, inside, check, openLink, pictures }) {
  return (
    <>
      <Markdown
        text={text}
        files={files}
        className="markdown noteRendered"
        onPicture={(id) => pictures.view(files.find((f) => f.id === id) ?? null)}
        onCheck={(line) => {
          if (!trash) check(line);
        }}
        onLink={(url) => {
          if (inside) openLink(url);
        }}
      />
      {loose
        .filter((f) => f.thumb)
        .map((file) => (
          <NotePicture key={file.id} file={file} trash={trash} {...pictures} />
        ))}
    </>
  );
}

// The foot: linking tasks, a task from the selection, and the links with their tasks.
export function NoteFoot({ workspace, note, trash, rendered, open, change, setDialog, taskFromSelection }) {
  return (
    <div className="row noteFoot">
      {trash ? null : (
        <button type="button" onClick={() => setDialog("link")}>
          <Icon name="link" />
          Связать с задачей
        </button>
      )}
      {trash || rendered ? null : (
        <button type="button" onMouseDown={(event) => event.preventDefault()} onClick={taskFromSelection}>
          <Icon name="todo" />
          Задача из выделения
        </button>
      )}
      {(note.links ?? []).map((link) => {
        const found = resolveTask(workspace, link);
        const key = link.board + "/" + link.task;
        const lane = found && workspace.boards[found.board].cols[found.task.col];
        return (
          <span key={key} className="row noteLink">
            {found ? (
              <button
                type="button"
                onClick={() => open({ kind: "task", item: found.task, col: found.task.col, boardIndex: found.board })}
              >
                <Icon name={found.finished ? "check" : "target"} />
                {found.task.name}
                <span className="dim">{" · " + workspace.boards[found.board].name + " · " + lane.name}</span>
              </button>
            ) : (
              <span className="dim">Задача скрыта или удалена</span>
            )}
            {trash ? null : (
              <IconButton
                name="close"
                label={"Отвязать · " + (found?.task.name ?? "Задача")}
                action={() => change({ links: (note.links ?? []).filter((l) => l !== link) })}
              />
            )}
          </span>
        );
      })}
    </div>
  );
}
