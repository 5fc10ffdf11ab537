// The canvas page: one <canvas> that draws the shown sheet over a layer of the items that stay
// still, and the controller that turns gestures, keys and pastes into model operations.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { insideShell } from "../../api/window.js";
import { useDialogs, usePage, usePageHooks, useShell, useWorkspace } from "../../components/pageContext.jsx";
import { uiOf } from "../../model/look.js";
import { DEFAULT_CAMERA, fitCamera } from "../../model/canvasGeometry.js";
import { chooseSheet, currentSheet, searchItems, sheetsOf, withGroups } from "../../model/canvas.js";
import { createLayer, drawView } from "./draw.js";
import { CanvasController } from "./controller.js";
import { CardsPanel } from "./CanvasDialogs.jsx";
import {
  CanvasContext,
  CanvasFooter,
  CanvasFound,
  CanvasHeader,
  CanvasIntro,
  CanvasMessage,
  CanvasTools,
  SheetDialogs,
} from "./CanvasParts.jsx";
import "./canvas.css";
import { useLatest } from "../../components/useLatest.js";

const CREATION = new Set(["sticky", "text", "pen", "rect", "oval", "arrow", "line", "link"]);
const HINTS = {
  move: "Тяните за холст",
  arrow: "Тяните от одной карточки к другой",
  line: "Тяните от одной карточки к другой",
  pen: "Рисуйте с зажатой кнопкой мыши · Esc для выхода",
  rect: "Протяните мышью или щёлкните на холсте",
  oval: "Протяните мышью или щёлкните на холсте",
  sticky: "Щёлкните в нужном месте",
  text: "Щёлкните в нужном месте",
  link: "Щёлкните в нужном месте",
};
const IDLE_HINT = "Колесо — масштаб   ·   Пробел + мышь — сдвиг   ·   Ctrl+V — вставка";

// Drawing: at most one frame per change, with the latest scene; decoded pictures kept by their
// data URL while an item uses them.
function useDrawing(ctl, canvasRef, spaceRef, scene) {
  const [size, setSize] = useState({ width: 0, height: 0 });
  // The measured size is part of the scene: without it nothing is drawn.
  const sceneRef = useLatest({ ...scene, ...size });
  const [tools] = useState(() => {
    const layer = createLayer();
    const images = new Map();
    let request = 0;
    let version = 0;
    const draw = () => {
      request = 0;
      const canvas = canvasRef.current;
      const s = sceneRef.current;
      const c = ctl.current;
      if (!canvas || !s.width) return;
      const ratio = window.devicePixelRatio || 1;
      const w = Math.round(s.width * ratio);
      const h = Math.round(s.height * ratio);
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
      drawView(
        canvas.getContext("2d"),
        {
          ...s,
          camera: c.camera,
          ratio,
          images: picture,
          dark: !canvas.closest(".light"),
          rough: c.rough,
          version,
          live: c.drag?.live,
          liveKey: c.drag?.liveKey,
        },
        layer,
      );
    };
    const requestDraw = () => {
      if (!request) request = requestAnimationFrame(draw);
    };
    const picture = (data) => {
      let image = images.get(data);
      if (!image) {
        image = new Image();
        const arrived = () => {
          version += 1;
          requestDraw();
        };
        image.onload = arrived;
        image.onerror = () => {
          image.failed = true;
          arrived();
        };
        image.src = data;
        images.set(data, image);
      }
      return image;
    };
    const keep = (items) => {
      const used = new Set(items.filter((i) => i.content?.kind === "image").map((i) => i.content.data));
      for (const key of images.keys()) if (!used.has(key)) images.delete(key);
    };
    return { requestDraw, picture, keep, stop: () => cancelAnimationFrame(request) };
  });
  useLayoutEffect(() => tools.requestDraw());
  useEffect(() => tools.stop, [tools]);
  useEffect(() => tools.keep(scene.still), [tools, scene.still]);
  useLayoutEffect(() => {
    const element = spaceRef.current;
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [spaceRef]);
  return { size, ...tools };
}

// The page's listeners: keys through the main window, Space released, the wheel and pastes.
function useInput(ctl, canvasRef, registerKeys) {
  useEffect(() => registerKeys?.((event) => ctl.current.key(event)), [ctl, registerKeys]);
  useEffect(() => {
    const c = ctl.current;
    const canvas = canvasRef.current;
    const release = (event) => {
      if (!event || event.key === " " || event.type === "blur") c.space = false;
    };
    const wheel = (event) => c.wheel(event);
    const paste = (event) => c.paste(event);
    window.addEventListener("keyup", release);
    window.addEventListener("blur", release);
    canvas.addEventListener("wheel", wheel, { passive: false });
    document.addEventListener("paste", paste);
    return () => {
      window.removeEventListener("keyup", release);
      window.removeEventListener("blur", release);
      canvas.removeEventListener("wheel", wheel);
      document.removeEventListener("paste", paste);
      c.flushCamera();
    };
  }, [ctl, canvasRef]);
}

// The drawing itself: pointer gestures go to the controller.
function DrawingSurface({ canvasRef, ctl, label, panning }) {
  return (
    <canvas
      ref={canvasRef}
      tabIndex={0}
      role="img"
      aria-label={label}
      className={panning ? "panning" : ""}
      onPointerDown={(event) => ctl.current.pointerDown(event)}
      onPointerMove={(event) => ctl.current.pointerMove(event)}
      onPointerUp={(event) => ctl.current.finishDrag(event)}
      onPointerCancel={(event) => ctl.current.finishDrag(event, true)}
      onDoubleClick={(event) => ctl.current.doubleClick(event)}
      onContextMenu={(event) => event.preventDefault()}
    />
  );
}

export default function CanvasView() {
  const { workspace, commit } = useWorkspace();
  const { open, showNote } = useDialogs();
  const { page, setPage } = usePage();
  const { registerKeys } = usePageHooks();
  const inside = useShell().inside ?? insideShell;
  const sheet = currentSheet(workspace);
  const sheets = sheetsOf(workspace);
  const items = sheet.items;
  const ui = uiOf(workspace.design);
  const [tool, setTool] = useState("cursor");
  const [color, setColor] = useState(0);
  const [finish, setFinish] = useState("");
  const [selection, setSelection] = useState([]);
  const [dialog, setDialog] = useState(null);
  const [side, setSide] = useState(null);
  const [message, setMessage] = useState("");
  const [reading, setReading] = useState(false);
  const [preview, setPreview] = useState(null);
  const [frame, setFrame] = useState(null);
  const [dragging, setDragging] = useState("");
  const canvasRef = useRef(null);
  const spaceRef = useRef(null);
  const fileRef = useRef(null);
  const ctl = useRef(null);
  if (ctl.current === null) {
    ctl.current = new CanvasController(sheet.camera ?? DEFAULT_CAMERA, {
      setTool,
      setSelection,
      setDialog,
      setMessage,
      setReading,
      setPreview,
      setFrame,
      setDragging,
    });
  }
  const selected = new Set(selection);
  const selectedItems = items.filter((i) => selected.has(i.id));
  const drawing = useDrawing(ctl, canvasRef, spaceRef, {
    items: preview ?? items,
    still: items,
    grid: ui.grid,
    paper: ui.paper,
    selection: selected,
    frame,
    workspace,
  });
  const { size } = drawing;
  useLayoutEffect(() => {
    ctl.current.update({
      latest: workspace,
      commit,
      open,
      showNote,
      inside,
      tool,
      color,
      finish,
      selection,
      dialog,
      size,
      canvas: canvasRef.current,
      requestDraw: drawing.requestDraw,
      picture: drawing.picture,
    });
  });
  useInput(ctl, canvasRef, registerKeys);

  const query = page?.filter?.query ?? "";
  const found = query.trim() ? searchItems(items, workspace, query) : [];
  const chooseFound = (item) => {
    ctl.current.setCamera(fitCamera([item], size.width, size.height));
    setSelection(withGroups(items, [item.id]));
    setPage?.((p) => ({ ...p, filter: { ...p.filter, query: "" } }));
  };
  const hint =
    HINTS[tool] ??
    (selection.length ? "Выделено · " + selection.length + "   /   Shift для выбора нескольких" : IDLE_HINT);
  const intro = !items.length && tool === "cursor" && !dialog && !side && !query.trim();
  const contextShown = (CREATION.has(tool) || selectedItems.length > 0) && !side && !dragging;

  return (
    <section
      className="page freeCanvas"
      data-page="canvas"
      aria-label="Свободный холст"
      data-grid={ui.grid}
      data-reading-image={reading ? "" : undefined}
    >
      <CanvasHeader
        sheet={sheet}
        sheets={sheets}
        items={items}
        ctl={ctl}
        setDialog={setDialog}
        choose={(id) => ctl.current.showSheet(chooseSheet(ctl.current.latest, id, ctl.current.camera))}
      />
      <CanvasTools
        tool={tool}
        setTool={setTool}
        reading={reading}
        side={side}
        setSide={setSide}
        ctl={ctl}
        fileRef={fileRef}
      />
      <div
        className="canvasSpace"
        ref={spaceRef}
        onDragOver={(event) => event.preventDefault()}
        onDrop={(event) => ctl.current.drop(event)}
      >
        <DrawingSurface
          canvasRef={canvasRef}
          ctl={ctl}
          label={sheet.name + " · Объектов " + items.length}
          panning={tool === "move" || dragging === "pan"}
        />
        {intro ? <CanvasIntro ctl={ctl} setSide={setSide} /> : null}
        {query.trim() ? <CanvasFound found={found} workspace={workspace} choose={chooseFound} /> : null}
        {side ? (
          <CardsPanel
            workspace={workspace}
            tab={side}
            setTab={setSide}
            add={(content) => ctl.current.addCard(content)}
            close={() => setSide(null)}
          />
        ) : null}
        {contextShown ? (
          <CanvasContext
            selectedItems={selectedItems}
            tool={tool}
            color={color}
            finish={finish}
            setColor={setColor}
            setFinish={setFinish}
            ctl={ctl}
          />
        ) : null}
        <CanvasMessage message={message} ctl={ctl} clear={() => setMessage("")} />
      </div>
      <CanvasFooter hint={hint} ctl={ctl} />
      <SheetDialogs dialog={dialog} setDialog={setDialog} sheet={sheet} ctl={ctl} />
    </section>
  );
}
