// The screenshot window: the frozen capture with its editor, the send dialog and the pinned view.
// The window holds no workspace; the main window answers over "shot-message".
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { destroyWindow, listen, onFrame, startDragging } from "../api/window.js";
import * as commands from "../api/commands.js";
import { installTooltips } from "../components/tooltips.js";
import { cropOperation, lastCrop, rectAt, undoHistory } from "../components/shotGeometry.js";
import {
  cropDragRect,
  decodeFrame,
  extendOperation,
  keepsOperation,
  keyAction,
  monitorAt,
  pinPlace,
  pressAction,
  selectionHandles,
  selects,
  sizeLabelPlace,
  startState,
  textPlace,
  toPicture,
} from "./editing.js";
import { boxBlur, cropCanvas, drawOperation, drawPreview, encodePng, encodeRgba } from "./marks.js";
import { ShotSendDialog } from "./ShotSend.jsx";
import { Bar } from "./ShotBar.jsx";
import "./shot.css";
import { errorText } from "../model/errors.js";

installTooltips();

const toMain = (payload) => commands.shotMessage("main", payload);

async function failAndClose(text) {
  try {
    await toMain({ failure: text });
  } catch {
    // closing all the same
  }
  await destroyWindow().catch(() => {});
}

export default function ShotWindow() {
  const [shot, setShot] = useState(null);
  const [pinned, setPinned] = useState(null);
  const [choices, setChoices] = useState(null);
  // The main window's answers, for whichever send dialog listens.
  const [results] = useState(() => {
    const listeners = new Set();
    return {
      listen: (fn) => (listeners.add(fn), () => listeners.delete(fn)),
      tell: (answer) => listeners.forEach((fn) => fn(answer)),
    };
  });

  // A spare window waits for its shot: the blur's loops are compiled meanwhile, not at the
  // user's first blur, and the editor is laid out over a blank stand-in of the screen, so that
  // the shot only has to draw its picture.
  const [rehearsal, setRehearsal] = useState(null);
  useEffect(() => {
    const id = setTimeout(() => {
      for (let i = 0; i < 4; i += 1) boxBlur(new Uint8ClampedArray(128 * 96 * 4), 128, 96, 2 + i);
      setRehearsal(standIn());
    }, 200);
    return () => clearTimeout(id);
  }, []);

  useEffect(() => {
    let live = true;
    const offs = [];
    const keep = (off) => (live ? offs.push(off) : off());
    const fail = (error) => failAndClose("Не удалось открыть снимок. " + errorText(error));
    const show = (bytes) => {
      performance.mark("shot-frame");
      const frame = decodeFrame(bytes);
      setPinned(null);
      setShot((old) => ({ frame, serial: (old?.serial ?? 0) + 1 }));
    };
    const load = async () => {
      try {
        performance.mark("shot-asked");
        const bytes = await commands.shotFrame();
        if (!live || !bytes || bytes.byteLength === 0) return;
        show(bytes);
      } catch (error) {
        fail(error);
      }
    };
    // The frame in shared memory, without a fetch; a frame it cannot take comes by "shot-ready".
    offs.push(
      onFrame((buffer) => {
        if (!live) return false;
        performance.mark("shot-asked");
        performance.mark("shot-shared");
        show(buffer);
        return true;
      }),
    );
    listen("shot-message", ({ payload }) => {
      if (payload && typeof payload === "object" && "choices" in payload) setChoices(payload.choices);
      else results.tell(payload);
    }).then(keep, fail);
    listen("shot-ready", load).then((off) => {
      keep(off);
      load();
    }, fail);
    return () => {
      live = false;
      offs.forEach((off) => off());
    };
  }, [results]);

  if (pinned) return <PinnedShot picture={pinned} />;
  // The first shot takes over the rehearsal's editor (the same key), later ones start anew.
  const frame = shot?.frame ?? rehearsal;
  if (!frame) return null;
  return (
    <Editor
      key={shot?.serial ?? 1}
      frame={frame}
      rehearsal={!shot}
      choices={choices}
      results={results}
      pin={setPinned}
    />
  );
}

// A blank frame of the screen's size, the capture's likely size, without pixels.
function standIn() {
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round((window.screen?.width || 1920) * ratio));
  const h = Math.max(1, Math.round((window.screen?.height || 1080) * ratio));
  const picture = { x: 0, y: 0, w, h };
  return { mode: "area", picture, monitors: [picture], windows: [], pointer: { x: 0, y: 0 }, pixels: null };
}

function useViewport() {
  const read = () => ({ w: window.innerWidth || 1, h: window.innerHeight || 1 });
  const [viewport, setViewport] = useState(read);
  const take = useCallback(
    () =>
      setViewport((old) => {
        const next = read();
        return old.w === next.w && old.h === next.h ? old : next;
      }),
    [],
  );
  useEffect(() => {
    window.addEventListener("resize", take);
    return () => window.removeEventListener("resize", take);
  }, [take]);
  return [viewport, take];
}

// Presses, drags and releases on the surface: selections and marks.
function useSurface({
  frame,
  state,
  setState,
  selection,
  viewport,
  blocked,
  apply,
  select,
  setMessage,
  setPreview,
  setTextPoint,
  overlayRef,
}) {
  const picture = frame.picture;
  const drag = useRef(null);
  const [drawing, setDrawing] = useState(false);
  // The window's size as it is now: its resize may reach the page after the first press.
  const pointOf = (event) =>
    toPicture(
      { x: event.clientX, y: event.clientY },
      { w: window.innerWidth || viewport.w, h: window.innerHeight || viewport.h },
      picture,
    );
  const clearOverlay = () => {
    const o = overlayRef.current;
    o?.getContext("2d").clearRect(0, 0, o.width, o.height);
  };

  const onPointerDown = (event) => {
    if (event.button !== 0 || blocked || drag.current) return;
    const point = pointOf(event);
    const handle = event.target.closest?.("[data-handle]")?.dataset.handle ?? null;
    const monitor = monitorAt(frame, point);
    if (monitor) setState((s) => ({ ...s, monitor }));
    const action = pressAction(frame, state, point, handle);
    if (!action) return;
    if (action.select) select(action.select);
    else if (action.message) setMessage(action.message);
    else if (action.op.type === "text") {
      // Keeps the press from moving the focus back to the surface after the text box took it.
      event.preventDefault();
      setTextPoint(point);
    } else if (action.op.type === "number") apply(action.op);
    else {
      drag.current = { start: point, handle: action.handle, selection: action.selection, op: action.op };
      try {
        event.currentTarget.setPointerCapture(event.pointerId);
      } catch {
        // a pointer the engine no longer knows: the drag goes on without capture
      }
      setDrawing(true);
      setMessage("");
    }
  };

  const moveTo = (point) => {
    const d = drag.current;
    if (d.op.type === "crop") {
      setPreview(cropDragRect(d, point, picture));
      return;
    }
    d.op = extendOperation(d.op, point);
    const o = overlayRef.current;
    const ctx = o.getContext("2d");
    ctx.clearRect(0, 0, o.width, o.height);
    drawPreview(ctx, d.op);
  };

  const onPointerMove = (event) => {
    const point = pointOf(event);
    if (drag.current) {
      moveTo(point);
      return;
    }
    if (selection && state.tool !== "crop") return;
    const found =
      state.kind === "window"
        ? rectAt(frame.windows, point)
        : state.kind === "screen"
          ? rectAt(frame.monitors, point)
          : null;
    setPreview((old) => (sameRect(old, found) ? old : found));
  };

  const onPointerEnd = (event) => {
    const d = drag.current;
    if (!d) return;
    const point = pointOf(event);
    moveTo(point);
    drag.current = null;
    setDrawing(false);
    setPreview(null);
    clearOverlay();
    if (event.type === "pointercancel") return;
    if (d.op.type === "crop") {
      const rect = cropDragRect(d, point, picture);
      if (selects(rect)) select(rect);
    } else if (keepsOperation(d.op)) apply(d.op);
  };

  return { drawing, onPointerDown, onPointerMove, onPointerUp: onPointerEnd, onPointerCancel: onPointerEnd };
}

const sameRect = (a, b) => a === b || (!!a && !!b && a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h);

// Copy, save, pin and send of the selection.
function useActions({ live, canvasRef, setMessage, setBusy, setSending, pin }) {
  return async (what) => {
    const { selection, busy, drawing, textPoint, state } = live.current;
    if (!selection || busy || drawing || textPoint) return;
    if (what === "send") {
      setSending(true);
      toMain("choices").catch((error) => setMessage(errorText(error)));
      return;
    }
    setMessage("");
    setBusy(true);
    try {
      if (what === "copy") {
        // Read straight from the picture's own canvas, which is kept for reading.
        const ctx = canvasRef.current.getContext("2d", { willReadFrequently: true });
        await commands.shotCopy(encodeRgba(ctx.getImageData(selection.x, selection.y, selection.w, selection.h)));
        await destroyWindow();
        return;
      }
      const piece = cropCanvas(canvasRef.current, selection);
      if (what === "save") {
        const png = await encodePng(piece);
        if (await commands.shotSave(png)) await destroyWindow();
      } else if (what === "pin") {
        await commands.shotPresent(pinPlace({ w: piece.width, h: piece.height }, selection, state.monitor));
        pin(piece);
      }
    } catch (error) {
      setMessage(errorText(error));
    } finally {
      setBusy(false);
    }
  };
}

function useEditorKeys(live, { close, select, setState, act, picture }) {
  useEffect(() => {
    const onKey = (event) => {
      const { busy, drawing, selection, textPoint, sending } = live.current;
      if (busy || drawing) return;
      const field = event.target instanceof HTMLElement && event.target.closest("input, textarea, select");
      const action = keyAction(event, { selection, typing: !!textPoint, sending, field: !!field });
      if (!action) return;
      event.preventDefault();
      event.stopPropagation();
      if (action === "close") close();
      else if (action === "all") select(picture);
      else if (action === "undo" || action === "redo")
        setState((s) => ({ ...s, history: undoHistory(s.history, action) }));
      else if (action === "bar") setState((s) => ({ ...s, edge: s.edge === "top" ? "bottom" : "top" }));
      else if (action.startsWith("tool:")) setState((s) => ({ ...s, tool: action.slice(5), kind: "area" }));
      else act(action);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [live, close, select, setState, act, picture]);
}

// The picture and every mark but the crops, again whenever the marks change.
function usePicture(canvasRef, frame, past, rehearsal) {
  const baseRef = useRef(null);
  const picture = frame.picture;
  useLayoutEffect(() => {
    const ctx = canvasRef.current.getContext("2d", { willReadFrequently: true });
    if (rehearsal) {
      // The canvas takes its memory and the page its layout now, while nobody waits.
      ctx.putImageData(new ImageData(1, 1), 0, 0);
      canvasRef.current.getBoundingClientRect();
      return;
    }
    if (baseRef.current?.frame !== frame)
      baseRef.current = { frame, image: new ImageData(frame.pixels, picture.w, picture.h) };
    const start = performance.now();
    ctx.putImageData(baseRef.current.image, 0, 0);
    const drawn = performance.now();
    for (const op of past) if (op.type !== "crop") drawOperation(ctx, op);
    // For the benchmarks: the picture, then the marks over it.
    performance.measure("shot-picture", { start, end: drawn });
    performance.measure("shot-marks", { start: drawn });
  }, [canvasRef, frame, past, picture, rehearsal]);
}

function Editor({ frame, rehearsal, choices, results, pin }) {
  const picture = frame.picture;
  const canvasRef = useRef(null);
  const overlayRef = useRef(null);
  const [state, setState] = useState(() => startState(frame));
  const [begun, setBegun] = useState(frame);
  if (begun !== frame) {
    // The shot's frame took the rehearsal's place: the editing starts from it.
    setBegun(frame);
    setState(startState(frame));
  }
  const [viewport, takeViewport] = useViewport();
  const [message, setMessage] = useState("");
  const [preview, setPreview] = useState(null);
  const [textPoint, setTextPoint] = useState(null);
  const [sending, setSending] = useState(false);
  const [barBox, setBarBox] = useState(null);
  const [busy, setBusy] = useState(false);
  const past = state.history.past;
  const selection = lastCrop(past);

  const apply = useCallback((op) => {
    setMessage("");
    setPreview(null);
    setTextPoint(null);
    setState((s) => ({ ...s, history: undoHistory(s.history, op) }));
  }, []);
  const select = useCallback(
    (rect) => {
      if (!(rect.w > 0 && rect.h > 0)) return;
      apply(cropOperation(rect));
      setState((s) => ({ ...s, tool: "arrow", kind: "area" }));
    },
    [apply],
  );
  const surface = useSurface({
    frame,
    state,
    setState,
    selection,
    viewport,
    blocked: busy || !!textPoint || sending,
    apply,
    select,
    setMessage,
    setPreview,
    setTextPoint,
    overlayRef,
  });
  const drawing = surface.drawing;
  const live = useRef({});
  useLayoutEffect(() => {
    live.current = { state, selection, busy, drawing, textPoint, sending };
  });

  usePicture(canvasRef, frame, past, rehearsal);

  useEffect(() => {
    if (rehearsal) return undefined;
    let stop = false;
    performance.mark("shot-drawn");
    commands.shotPresent(null).then(
      () => {
        performance.mark("shot-presented");
        if (stop) return;
        takeViewport();
        requestAnimationFrame(() => performance.mark("shot-shown"));
      },
      (error) => failAndClose(errorText(error)),
    );
    return () => {
      stop = true;
    };
  }, [takeViewport, rehearsal]);

  const act = useActions({ live, canvasRef, setMessage, setBusy, setSending, pin });
  const close = useCallback(() => {
    const { textPoint: typing, sending: isSending } = live.current;
    if (typing) setTextPoint(null);
    else if (isSending) setSending(false);
    else destroyWindow().catch(() => {});
  }, []);
  useEditorKeys(live, { close, select, setState, act, picture });

  const sx = viewport.w / picture.w;
  const sy = viewport.h / picture.h;
  const shown = preview ?? selection;
  const toWindow = (r) => ({ left: r.x * sx, top: r.y * sy, width: r.w * sx, height: r.h * sy });
  const { drawing: _drawing, ...handlers } = surface;
  const barShown = !drawing && !textPoint && !sending;

  return (
    <div className="shell shot" onContextMenu={(event) => event.preventDefault()}>
      <div className="shotSurface" {...handlers}>
        <canvas ref={canvasRef} width={picture.w} height={picture.h} />
        <canvas ref={overlayRef} className="shotOverlay" width={picture.w} height={picture.h} />
        {shown ? (
          <div className="shotArea" style={toWindow(shown)}>
            <SizeLabel rect={shown} box={toWindow(shown)} viewport={viewport} bar={barShown ? barBox : null} />
            {selection && !drawing && !preview
              ? selectionHandles({ x: 0, y: 0, w: shown.w * sx, h: shown.h * sy }).map((h) => (
                  <div
                    key={h.name}
                    className={"shotHandle " + h.name}
                    data-handle={h.name}
                    style={{ left: h.x, top: h.y }}
                  />
                ))
              : null}
          </div>
        ) : (
          <div className="shotShade" />
        )}
      </div>
      {barShown ? (
        <Bar
          onBox={setBarBox}
          state={state}
          setState={setState}
          selection={selection}
          message={message}
          act={act}
          close={close}
          select={select}
          frame={frame}
          viewport={viewport}
          setPreview={setPreview}
        />
      ) : null}
      {textPoint ? (
        <TextForm
          point={textPoint}
          state={state}
          scale={{ x: sx, y: sy }}
          apply={apply}
          cancel={() => setTextPoint(null)}
        />
      ) : null}
      {sending ? (
        <ShotSendDialog
          monitor={toWindow(state.monitor)}
          makePicture={() => cropCanvas(canvasRef.current, selection)}
          choices={choices}
          results={results}
          close={() => setSending(false)}
        />
      ) : null}
    </div>
  );
}

function SizeLabel({ rect, box, viewport, bar }) {
  const place = sizeLabelPlace({ x: box.left, y: box.top, w: box.width, h: box.height }, viewport, bar);
  const className = ["shotSize", place.inside ? "inside" : "", place.right ? "right" : "", place.below ? "below" : ""]
    .filter(Boolean)
    .join(" ");
  return (
    <div className={className} data-handle="move" title="Переместить выделение">
      {rect.w} × {rect.h}
    </div>
  );
}

function TextForm({ point, state, scale, apply, cancel }) {
  const [text, setText] = useState("");
  const box = useRef(null);
  // The box takes the keyboard at once, and again after the click that opened it has ended.
  useEffect(() => {
    box.current?.focus();
    const again = requestAnimationFrame(() => box.current?.focus());
    return () => cancelAnimationFrame(again);
  }, []);
  const place = textPlace(point, state.monitor);
  const submit = (event) => {
    event?.preventDefault();
    const value = text.trim();
    if (!value) return;
    apply({ type: "text", points: [point, point], size: state.size, color: state.color, text: value });
  };
  return (
    <form
      className="shotText"
      style={{ left: place.x * scale.x, top: place.y * scale.y }}
      onSubmit={submit}
      onPointerDown={(event) => event.stopPropagation()}
    >
      <textarea
        ref={box}
        autoFocus
        required
        placeholder="Текст · Enter"
        aria-label="Текст"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) submit(event);
        }}
      />
      <div className="row">
        <button type="submit" className="primary">
          Добавить текст
        </button>
        <button type="button" onClick={cancel}>
          Отмена
        </button>
      </div>
    </form>
  );
}

export function PinnedShot({ picture }) {
  const ref = useRef(null);
  const [toast, setToast] = useState("");
  const timer = useRef(0);
  useLayoutEffect(() => {
    ref.current.getContext("2d").drawImage(picture, 0, 0);
  }, [picture]);
  const copy = useCallback(async () => {
    clearTimeout(timer.current);
    setToast("");
    try {
      const ctx = picture.getContext("2d");
      await commands.shotCopy(encodeRgba(ctx.getImageData(0, 0, picture.width, picture.height)));
      setToast("Скопировано");
      timer.current = setTimeout(() => setToast(""), 1200);
    } catch (error) {
      setToast(errorText(error));
    }
  }, [picture]);
  useEffect(() => {
    const onKey = (event) => {
      if (event.key === "Escape") {
        event.preventDefault();
        destroyWindow().catch(() => {});
      } else if ((event.ctrlKey || event.metaKey) && event.code === "KeyC") {
        event.preventDefault();
        copy();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      clearTimeout(timer.current);
    };
  }, [copy]);
  const shell = useRef(null);
  // Focused from the start: the dock with "Закрыть" shows while the window has the focus.
  useEffect(() => shell.current?.focus(), []);
  return (
    <div ref={shell} className="shell shotPinned" tabIndex={-1} onContextMenu={(event) => event.preventDefault()}>
      <canvas
        ref={ref}
        width={picture.width}
        height={picture.height}
        onPointerDown={(event) => {
          if (event.button === 0) startDragging().catch(() => {});
        }}
      />
      <div className="shotDock">
        <button type="button" onClick={copy}>
          Копировать
        </button>
        <button type="button" onClick={() => destroyWindow().catch(() => {})}>
          Закрыть
        </button>
      </div>
      {toast ? (
        <div className="shotToast" role="status">
          {toast}
        </div>
      ) : null}
    </div>
  );
}
