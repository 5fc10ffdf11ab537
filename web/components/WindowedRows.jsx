// A long list of rows of much the same height inside a scrolling page: only the rows near the view
// are drawn, the others stand in as padding of the list, so a page of many rows is built and
// laid out at the cost of the few one sees. Scrolling or resizing draws the rows coming into view;
// every row stays reachable. Without a laid-out page (no height to measure) all rows are drawn.
import { useLayoutEffect, useRef, useState } from "react";

// Rows drawn beyond each edge of the view, so tabbing or a short scroll lands on drawn rows.
const MARGIN = 4;

function scrollerOf(element) {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === "auto" || overflowY === "scroll") return node;
  }
  return null;
}

// The rows [from, to) to draw for a list whose top is `top` pixels below the top of a view
// `view` pixels high, with rows `pitch` pixels apart.
export function rowsInView(count, top, view, pitch) {
  const from = Math.max(0, Math.min(count, Math.floor(-top / pitch) - MARGIN));
  const to = Math.max(from, Math.min(count, Math.ceil((view - top) / pitch) + MARGIN));
  return [from, to];
}

// `row(index)` draws one row; `pitch` is a first guess of the distance between two rows' tops,
// replaced by the measured one; `gap` is the list's gap between rows (as its style sets).
export function WindowedRows({ count, row, pitch = 40, gap = 0, className }) {
  const list = useRef(null);
  const measured = useRef(pitch);
  // The rows drawn and the distance between two rows' tops, measured once rows are drawn.
  // At first only a few rows: the list's place on the page is known once it is laid out.
  const [shown, setShown] = useState(() => {
    const [from, to] = rowsInView(count, 0, 0, pitch);
    return { from, to, step: pitch };
  });

  useLayoutEffect(() => {
    const element = list.current;
    const scroller = element && scrollerOf(element);
    const all = (s) => (s.from === 0 && s.to === count ? s : { ...s, from: 0, to: count });
    if (!scroller) return setShown(all);
    const update = () => {
      const view = scroller.clientHeight;
      if (!view) return setShown(all);
      const rows = element.children;
      if (rows.length > 1) {
        const span = rows[rows.length - 1].getBoundingClientRect().top - rows[0].getBoundingClientRect().top;
        if (span > 0) measured.current = span / (rows.length - 1);
      } else if (rows.length === 1) measured.current = rows[0].getBoundingClientRect().height + gap || measured.current;
      const step = measured.current;
      const top = element.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
      const [from, to] = rowsInView(count, top, view, step);
      setShown((s) => (from === s.from && to === s.to && Math.abs(step - s.step) < 0.5 ? s : { from, to, step }));
    };
    update();
    scroller.addEventListener("scroll", update, { passive: true });
    const resized = typeof ResizeObserver === "function" ? new ResizeObserver(update) : null;
    resized?.observe(scroller);
    return () => {
      scroller.removeEventListener("scroll", update);
      resized?.disconnect();
    };
  }, [count, gap]);

  const from = Math.min(shown.from, count);
  const to = Math.min(shown.to, count);
  const rows = [];
  for (let index = from; index < to; index += 1) rows.push(row(index));
  const bottom = (count - to) * shown.step - (to > from ? 0 : gap);
  return (
    <div ref={list} className={className} style={{ paddingTop: from * shown.step, paddingBottom: Math.max(0, bottom) }}>
      {rows}
    </div>
  );
}
