// Reordering lanes or boards by dragging their heads.
import { useCallback, useEffect, useRef, useState } from "react";
import { useLatest } from "../components/useLatest.js";

const THRESHOLD = 6;
const EDGE = 35;
const STEP = 18;

function scrollNear(container, x, y, horizontal) {
  if (!container) return;
  const r = container.getBoundingClientRect();
  if (horizontal) {
    if (x - r.left < EDGE) container.scrollLeft -= STEP;
    else if (r.right - x < EDGE) container.scrollLeft += STEP;
  } else if (y - r.top < EDGE) container.scrollTop -= STEP;
  else if (r.bottom - y < EDGE) container.scrollTop += STEP;
}

// The item index under the point, or, for lanes over the gaps of their container, the lane
// the gap leads to.
function targetAt(kind, x, y, from) {
  const attr = kind === "column" ? "data-col" : "data-board";
  const hit = document.elementFromPoint?.(x, y);
  const item = hit?.closest?.(`[${attr}]`);
  if (item) return Number(item.getAttribute(attr));
  if (kind !== "column" || !hit?.classList?.contains("board")) return null;
  const lanes = [...hit.querySelectorAll("[data-col]")];
  if (!lanes.length) return null;
  const next = lanes.find((lane) => lane.getBoundingClientRect().left > x);
  if (!next) return Number(lanes[lanes.length - 1].getAttribute(attr));
  const index = Number(next.getAttribute(attr));
  const position = lanes.indexOf(next);
  return index > from && position > 0 ? Number(lanes[position - 1].getAttribute(attr)) : index;
}

// While a head is dragged nothing on the page gets selected, and what the press began to
// select is dropped.
function holdSelection(on) {
  document.body?.classList.toggle("reordering", on);
  window.getSelection?.()?.removeAllRanges();
}

export function useReorderDrag(kind, move) {
  const [drag, setDrag] = useState(null);
  const state = useRef(null);
  const swallow = useRef(false);
  // The latest callback, for handlers that outlive the render that made them.
  const moveRef = useLatest(move);

  const cancel = useCallback(() => {
    if (state.current?.moving) holdSelection(false);
    state.current = null;
    setDrag(null);
  }, []);

  useEffect(
    () => () => {
      if (state.current?.moving) holdSelection(false);
    },
    [],
  );

  useEffect(() => {
    if (!drag) return undefined;
    const onKey = (event) => {
      if (event.key === "Escape") cancel();
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("blur", cancel);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("blur", cancel);
    };
  }, [drag, cancel]);

  const handles = (index, label) => ({
    onPointerDown: (event) => {
      if (event.button !== 0 || event.isPrimary === false || event.pointerType === "touch") return;
      const handle = event.currentTarget;
      const button = event.target.closest?.("button");
      if (button && button !== handle && handle.contains(button)) return;
      swallow.current = false;
      const capture = handle.querySelector?.("h2, h3, .laneName") ?? handle;
      try {
        capture.setPointerCapture?.(event.pointerId);
      } catch {
        // A pointer the engine no longer knows: the drag still follows the handle's events.
      }
      state.current = {
        from: index,
        pointerId: event.pointerId,
        x: event.clientX,
        y: event.clientY,
        moving: false,
        label,
        target: index,
        capture,
      };
    },
    onPointerMove: (event) => {
      const s = state.current;
      if (!s || event.pointerId !== s.pointerId) return;
      if (!s.moving && Math.hypot(event.clientX - s.x, event.clientY - s.y) < THRESHOLD) return;
      if (!s.moving) holdSelection(true);
      s.moving = true;
      const container = kind === "column" ? handle(event).closest?.(".board") : handle(event).closest?.("aside");
      scrollNear(container, event.clientX, event.clientY, kind === "column");
      const target = targetAt(kind, event.clientX, event.clientY, s.from);
      if (target !== null) s.target = target;
      setDrag({ from: s.from, target: s.target, label: s.label, x: event.clientX, y: event.clientY });
    },
    onPointerUp: (event) => {
      const s = state.current;
      if (!s || event.pointerId !== s.pointerId) return;
      state.current = null;
      setDrag(null);
      if (!s.moving) return;
      holdSelection(false);
      swallow.current = true;
      if (s.target !== s.from) moveRef.current(s.from, s.target);
    },
    onPointerCancel: cancel,
    onLostPointerCapture: () => {
      if (state.current && !state.current.moving) state.current = null;
    },
    onClickCapture: (event) => {
      if (!swallow.current) return;
      swallow.current = false;
      // A keyboard click is never the end of a drag.
      if (event.detail === 0) return;
      event.preventDefault();
      event.stopPropagation();
    },
  });

  const mark = (index) => {
    if (!drag) return "";
    if (index === drag.from) return " moving";
    if (index === drag.target) return drag.target > drag.from ? " dropAfter" : " dropBefore";
    return "";
  };

  const ghost = drag ? (
    <div
      className="reorderGhost"
      aria-hidden="true"
      style={{
        left: Math.max(4, Math.min(drag.x + 10, window.innerWidth - 222)) + "px",
        top: Math.min(drag.y + 12, window.innerHeight - 48) + "px",
      }}
    >
      {drag.label}
    </div>
  ) : null;

  return { handles, mark, ghost };
}

const handle = (event) => event.currentTarget;
