// The pieces of the canvas page around the drawing: header with the sheets, tool bar, intro,
// search results, context panel, status message, footer and the sheet dialogs.
import { useState, useSyncExternalStore } from "react";
import { ProgressBar } from "../../components/ProgressBar.jsx";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { CANVAS_COLORS, colorOf } from "../../model/canvasGeometry.js";
import {
  FINISHES,
  PICTURE_BUSY,
  TOOLS,
  addSheet,
  cardText,
  currentSheet,
  removeSheet,
  renameSheet,
  setColor,
  setFinish,
  toBack,
  toFront,
  toggleGroup,
  usesFinish,
} from "../../model/canvas.js";
import { NameDialog, RemoveDialog, TextDialog } from "./CanvasDialogs.jsx";

const TOOL_ICONS = {
  cursor: "cursor",
  move: "move",
  sticky: "pushpin",
  text: "letter",
  pen: "pencil",
  rect: "rect",
  oval: "oval",
  arrow: "arrow",
  line: "line",
  link: "link",
};

export function CanvasHeader({ sheet, sheets, items, ctl, choose, setDialog }) {
  return (
    <header className="canvasHeader row">
      <select aria-label="Выбрать холст" value={sheet.id} onChange={(event) => choose(event.target.value)}>
        {sheets.length ? (
          sheets.map((s) => (
            <option key={s.id} value={s.id}>
              {s.name}
            </option>
          ))
        ) : (
          <option value="">{sheet.name}</option>
        )}
      </select>
      <button type="button" onClick={() => setDialog({ kind: "new" })}>
        <Icon name="plus" />
        Новый холст
      </button>
      <IconButton name="edit" label="Переименовать холст" action={() => setDialog({ kind: "rename" })} />
      {sheets.length ? (
        <IconButton name="trash" label="Удалить холст" action={() => setDialog({ kind: "remove" })} />
      ) : null}
      <span className="fill" />
      <button
        type="button"
        title="Экспортировать весь холст в PNG"
        disabled={!items.length}
        onClick={() => ctl.current.exportPng()}
      >
        <Icon name="download" />
        PNG
      </button>
    </header>
  );
}

export function CanvasTools({ tool, setTool, reading, side, setSide, ctl, fileRef }) {
  return (
    <div className="canvasTools row" role="toolbar" aria-label="Инструменты">
      {TOOLS.map(([id, label]) => (
        <IconButton
          key={id}
          name={TOOL_ICONS[id]}
          label={label}
          aria-pressed={tool === id}
          action={() => setTool(id)}
        />
      ))}
      <IconButton
        name="image"
        label="Изображение или снимок"
        disabled={reading}
        action={() => fileRef.current?.click()}
      />
      <input
        ref={fileRef}
        type="file"
        accept="image/png,image/jpeg,image/webp,image/gif,image/bmp,image/avif"
        className="canvasFile"
        tabIndex={-1}
        aria-hidden="true"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (file) ctl.current.addPicture(file);
        }}
      />
      <IconButton
        name="list"
        label="Задачи и заметки"
        aria-pressed={!!side}
        action={() => setSide((s) => (s ? null : "task"))}
      />
    </div>
  );
}

export function CanvasIntro({ ctl, setSide }) {
  return (
    <div className="canvasIntro">
      <div className="canvasArt" aria-hidden="true">
        <Icon name="canvas" />
      </div>
      <h2>С чего начнём?</h2>
      <p>Добавьте стикер, свяжите задачи стрелками или вставьте снимок через Ctrl+V.</p>
      <div className="row">
        <button
          type="button"
          className="primary"
          onClick={() => ctl.current.openText("sticky", ctl.current.viewCentre())}
        >
          Добавить стикер
        </button>
        <button type="button" onClick={() => setSide("task")}>
          Задачи и заметки
        </button>
      </div>
    </div>
  );
}

export function CanvasFound({ found, workspace, choose }) {
  return (
    <div className="canvasPanel canvasFound" aria-label="Результаты поиска">
      <h3>Найдено · {found.length}</h3>
      <div className="canvasList">
        {found.slice(0, 40).map((item) => {
          const card = cardText(item, workspace);
          return (
            <button type="button" key={item.id} onClick={() => choose(item)}>
              {card.label ? <span>{card.label}</span> : null}
              <strong>{card.text || "Без текста"}</strong>
            </button>
          );
        })}
      </div>
    </div>
  );
}

// Colours, finishes and the actions on the selection.
export function CanvasContext({
  selectedItems,
  tool,
  color,
  finish,
  setColor: setCurrentColor,
  setFinish: setCurrentFinish,
  ctl,
}) {
  const single = selectedItems.length === 1 ? selectedItems[0] : null;
  const finishShown =
    selectedItems.some((i) => usesFinish(i.content?.kind)) || (!selectedItems.length && usesFinish(tool));
  const pictureOnly = single?.content?.kind === "image";
  const shared =
    selectedItems.length > 0 &&
    selectedItems[0].group &&
    selectedItems.every((i) => i.group === selectedItems[0].group);
  const currentColor = selectedItems.find((i) => i.content?.kind !== "image")?.color ?? color;
  const currentFinish =
    selectedItems.find((i) => usesFinish(i.content?.kind))?.finish ?? (selectedItems.length ? "" : finish);
  const edit = (operation, ...args) => ctl.current.editSelection(operation, ...args);
  const pickColor = (value) => {
    setCurrentColor(value);
    if (selectedItems.length) edit(setColor, value);
  };
  const pickFinish = (value) => {
    setCurrentFinish(value);
    if (selectedItems.length) edit(setFinish, value);
  };
  return (
    <div className="canvasContext" role="group" aria-label="Свойства">
      {!pictureOnly ? (
        <div className="canvasPalette row">
          <div className="canvasSwatches row">
            {CANVAS_COLORS.map(([hex, name], index) => (
              <button
                type="button"
                key={hex}
                className="canvasColor"
                title={name}
                aria-label={name}
                aria-pressed={currentColor === index}
                style={{ "--swatch": hex }}
                onClick={() => pickColor(index)}
              />
            ))}
          </div>
          <label className="canvasCustom" title="Свой цвет">
            <Icon name="paint" />
            <input
              type="color"
              aria-label="Свой цвет"
              value={colorOf(currentColor)}
              onChange={(event) => pickColor(event.target.value)}
            />
          </label>
        </div>
      ) : null}
      {finishShown ? (
        <div className="canvasFinishes row">
          {FINISHES.map(([id, label]) => (
            <button
              type="button"
              key={label}
              aria-pressed={(currentFinish ?? "") === id}
              onClick={() => pickFinish(id)}
            >
              {label}
            </button>
          ))}
        </div>
      ) : null}
      {selectedItems.length ? (
        <div className="row canvasActions">
          {single && ["sticky", "text", "rect", "oval", "link"].includes(single.content?.kind) ? (
            <button type="button" onClick={() => ctl.current.openText(single.content.kind, null, single)}>
              Изменить текст
            </button>
          ) : null}
          {single && ["link", "note", "task"].includes(single.content?.kind) ? (
            <button type="button" onClick={() => ctl.current.openItem(single)}>
              Открыть
            </button>
          ) : null}
          <button type="button" onClick={() => edit(toggleGroup)}>
            {shared ? "Разгруппировать" : "Сгруппировать"}
          </button>
          <button type="button" onClick={() => edit(toFront)}>
            На передний план
          </button>
          <button type="button" onClick={() => edit(toBack)}>
            На задний план
          </button>
          <button type="button" className="danger" onClick={() => ctl.current.removeSelected()}>
            Убрать с холста
          </button>
        </div>
      ) : null}
    </div>
  );
}

// What the controller shows apart from the page: the zoom and the export's progress.
function useWatched(ctl, read) {
  const [watched] = useState(() => ({
    watch: (listener) => ctl.current.watch(listener),
    read: () => read(ctl.current),
  }));
  return useSyncExternalStore(watched.watch, watched.read);
}

// The status message, or the export's progress while one runs.
export function CanvasMessage({ message, ctl, clear }) {
  const exporting = useWatched(ctl, (c) => c.exportShare);
  if (exporting !== null) return <CanvasExport share={exporting} />;
  if (!message) return null;
  return (
    <div className="canvasMessage" role="status">
      <span>{message}</span>
      {message !== PICTURE_BUSY ? <IconButton name="close" label="Скрыть сообщение" action={clear} /> : null}
    </div>
  );
}

export const EXPORT_BUSY = "Сохраняю холст в PNG…";

// The export under way: the share of the picture drawn and encoded.
function CanvasExport({ share }) {
  const percent = Math.floor(share * 100);
  return (
    <div className="canvasMessage canvasExport" role="status">
      <span>{EXPORT_BUSY}</span>
      <ProgressBar percent={percent} label="Сохранение в PNG" />
    </div>
  );
}

// The footer follows the zoom by itself: a turn of the wheel redraws it, not the whole page.
export function CanvasFooter({ hint, ctl }) {
  const zoom = useWatched(ctl, (c) => c.camera.zoom);
  return (
    <footer className="canvasFooter row">
      <span className="hint">{hint}</span>
      <span className="fill" />
      <IconButton name="minus" label="Уменьшить" action={() => ctl.current.zoomBy(1 / 1.2)} />
      <button
        type="button"
        title="Масштаб 100 %"
        aria-label="Масштаб 100 %"
        onClick={() => ctl.current.setCamera({ ...ctl.current.camera, zoom: 1 })}
      >
        {Math.round(zoom * 100)} %
      </button>
      <IconButton name="plus" label="Увеличить" action={() => ctl.current.zoomBy(1.2)} />
      <IconButton name="expand" label="Показать весь холст" action={() => ctl.current.fitAll()} />
    </footer>
  );
}

// The open dialog: an item's text, a new sheet, a sheet's name or its removal.
export function SheetDialogs({ dialog, setDialog, sheet, ctl }) {
  const close = () => setDialog(null);
  if (dialog?.kind === "text") {
    return (
      <TextDialog
        title={dialog.title}
        kind={dialog.textKind}
        initial={dialog.initial}
        submit={(content) => ctl.current.submitText(content)}
        close={close}
      />
    );
  }
  const show = (make, reset = true) => {
    setDialog(null);
    const c = ctl.current;
    c.showSheet(make(c.latest), reset);
  };
  if (dialog?.kind === "new") {
    return (
      <NameDialog
        title="Новый холст"
        action="Создать"
        close={close}
        submit={(name) => show((ws) => addSheet(ws, name, currentSheet(ws).id ? ctl.current.camera : undefined))}
      />
    );
  }
  if (dialog?.kind === "rename") {
    return (
      <NameDialog
        title="Название холста"
        action="Сохранить"
        initial={sheet.name}
        close={close}
        submit={(name) => show((ws) => renameSheet(ws, name), false)}
      />
    );
  }
  if (dialog?.kind === "remove")
    return <RemoveDialog sheet={sheet} close={close} submit={() => show((ws) => removeSheet(ws, sheet.id))} />;
  return null;
}
