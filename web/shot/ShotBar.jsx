// The screenshot's toolbar: the kinds of selection, the marking tools with their colour and size,
// undo and redo, and what to do with the selection.
import { useLayoutEffect, useRef } from "react";
import { Icon } from "../components/Icon.jsx";
import { SHOT_TOOLS, undoHistory } from "../components/shotGeometry.js";
import { KINDS, PALETTE, barPlace, hintText } from "./editing.js";

const HISTORY_TITLES = { undo: "Отменить · Ctrl+Z", redo: "Повторить · Ctrl+Y" };

function HistoryButton({ action, disabled, undo }) {
  const title = HISTORY_TITLES[action];
  return (
    <button
      type="button"
      className="ic"
      title={title}
      aria-label={title}
      disabled={disabled}
      onClick={() => undo(action)}
    >
      <Icon name={action} />
    </button>
  );
}

// The first row: the kind of selection or the tools, the history, moving the bar and closing.
function ModeDock({ state, setState, selection, chooseKind, chooseTool, undo, close }) {
  const { tool, kind, history } = state;
  return (
    <div className="shotDock" role="toolbar" aria-label="Снимок экрана">
      <img src="/sorvik.svg" width="26" height="26" alt="Sorvik" />
      {!selection || tool === "crop"
        ? KINDS.map(([id, name]) => (
            <button key={id} type="button" aria-pressed={kind === id && id !== "all"} onClick={() => chooseKind(id)}>
              {name}
            </button>
          ))
        : null}
      {selection ? (
        <>
          {SHOT_TOOLS.map((t) => (
            <button
              key={t.id}
              type="button"
              className="ic"
              title={t.name}
              aria-label={t.name}
              aria-pressed={tool === t.id}
              onClick={() => chooseTool(t.id)}
            >
              <Icon name={t.icon} />
            </button>
          ))}
          <span className="shotSep" />
          <HistoryButton action="undo" disabled={!history.past.length} undo={undo} />
          <HistoryButton action="redo" disabled={!history.future.length} undo={undo} />
        </>
      ) : history.future.length ? (
        <HistoryButton action="redo" undo={undo} />
      ) : null}
      <span className="shotSep" />
      <button
        type="button"
        className="ic"
        title="Перенести панель · Пробел"
        aria-label="Перенести панель · Пробел"
        onClick={() => setState((s) => ({ ...s, edge: s.edge === "top" ? "bottom" : "top" }))}
      >
        <Icon name="move" />
      </button>
      <button type="button" className="ic" title="Закрыть · Esc" aria-label="Закрыть · Esc" onClick={close}>
        <Icon name="close" />
      </button>
    </div>
  );
}

// Colour and size of the marking tool; blur and pixels take no colour, a cover no size.
function MarkOptions({ state, setState }) {
  const { tool } = state;
  return (
    <>
      {tool !== "blur" && tool !== "pixel" ? (
        <>
          {PALETTE.map((c) => (
            <button
              key={c}
              type="button"
              className={"swatch" + (state.color === c ? " on" : "")}
              title={c}
              aria-label={c}
              aria-pressed={state.color === c}
              style={{ background: c }}
              onClick={() => setState((s) => ({ ...s, color: c }))}
            />
          ))}
          <input
            type="color"
            aria-label="Свой цвет"
            title="Свой цвет"
            value={/^#[0-9a-f]{6}$/i.test(state.color) ? state.color : "#ffffff"}
            onChange={(event) => setState((s) => ({ ...s, color: event.target.value }))}
          />
        </>
      ) : null}
      {tool !== "cover" ? (
        <input
          type="range"
          min="1"
          max="16"
          value={state.size}
          title={"Размер · " + state.size}
          aria-label={"Размер · " + state.size}
          onChange={(event) => setState((s) => ({ ...s, size: Number(event.target.value) }))}
        />
      ) : null}
      <span className="shotSep" />
    </>
  );
}

// The second row, once something is selected: the tool's options and the selection's actions.
function ActionDock({ state, setState, act }) {
  return (
    <div className="shotDock">
      {state.tool !== "crop" ? <MarkOptions state={state} setState={setState} /> : null}
      <button
        type="button"
        className="ic"
        title="Закрепить поверх окон"
        aria-label="Закрепить поверх окон"
        onClick={() => act("pin")}
      >
        <Icon name="pushpin" />
      </button>
      <button type="button" onClick={() => act("send")}>
        Добавить в Sorvik
      </button>
      <button
        type="button"
        className="ic"
        title="Сохранить PNG · Ctrl+S"
        aria-label="Сохранить PNG · Ctrl+S"
        onClick={() => act("save")}
      >
        <Icon name="download" />
      </button>
      <button type="button" className="primary" title="Ctrl+C или Enter" onClick={() => act("copy")}>
        Копировать
      </button>
    </div>
  );
}

export function Bar({ state, setState, selection, message, act, close, select, frame, viewport, setPreview, onBox }) {
  const place = barPlace(state.monitor, state.edge, viewport, frame.picture);
  // Its box, for the size label to keep clear of it.
  const ref = useRef(null);
  useLayoutEffect(() => {
    const r = ref.current.getBoundingClientRect();
    const box = { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) };
    onBox?.((old) => (old && ["x", "y", "w", "h"].every((k) => old[k] === box[k]) ? old : box));
  });
  const style = { left: place.left, maxWidth: place.maxWidth, top: place.top, bottom: place.bottom };
  const chooseKind = (k) => {
    setPreview(null);
    setState((s) => ({ ...s, kind: k === "all" ? "area" : k, tool: "crop" }));
    if (k === "all") select(frame.picture);
    if (k === "screen" && frame.monitors.length === 1) select(frame.monitors[0]);
  };
  const chooseTool = (id) => {
    setPreview(null);
    setState((s) => ({ ...s, tool: id, kind: "area" }));
  };
  const undo = (action) => setState((s) => ({ ...s, history: undoHistory(s.history, action) }));
  const hint = hintText(state, selection);
  return (
    <div className="shotBar" style={style} ref={ref}>
      <ModeDock
        state={state}
        setState={setState}
        selection={selection}
        chooseKind={chooseKind}
        chooseTool={chooseTool}
        undo={undo}
        close={close}
      />
      {selection ? <ActionDock state={state} setState={setState} act={act} /> : null}
      {hint ? <div className="shotHint">{hint}</div> : null}
      {message ? (
        <div className="shotHint shotAlert" role="alert">
          {message}
        </div>
      ) : null}
    </div>
  );
}
