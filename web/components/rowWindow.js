// A long list of rows of one height draws only the rows in view and a few beyond them. The first
// and the last row and the neighbours of the focused one are always drawn, so Tab and Shift+Tab
// go through the rows in order, into the list and out of it, as through the whole list.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

// Rows above and below the view: a scroll of a few rows draws nothing new.
const EXTRA = 4;
// Rows in view until the list is measured (and where nothing is laid out, as in tests).
const UNMEASURED = 24;

// The indices to draw, ascending: `at` is the first row in view, `span` the rows the view holds.
export function rowWindow({ at, span, count, focused = -1, extra = EXTRA }) {
  const picked = new Set();
  const add = (i) => {
    if (i >= 0 && i < count) picked.add(i);
  };
  for (let i = Math.max(0, at - extra); i < Math.min(count, at + span + extra); i += 1) add(i);
  add(0);
  add(count - 1);
  if (focused >= 0) for (let i = focused - 1; i <= focused + 1; i += 1) add(i);
  return [...picked].sort((a, b) => a - b);
}

// `scroller` goes on the element that scrolls, `rows` on the box of the rows (its height is
// `count * pitch`), `onScroll` on the scroller; `drawn` lists the indices to draw.
export function useRowWindow({ count, pitch, focused = -1 }) {
  const scroller = useRef(null);
  const rows = useRef(null);
  const [view, setView] = useState({ at: 0, span: UNMEASURED });
  const measure = useCallback(() => {
    const box = scroller.current;
    const list = rows.current;
    if (!box || !list || !box.clientHeight) return;
    const offset = list.getBoundingClientRect().top - box.getBoundingClientRect().top;
    const at = Math.max(0, Math.floor(-offset / pitch));
    const span = Math.ceil(box.clientHeight / pitch) + 1;
    setView((old) => (old.at === at && old.span === span ? old : { at, span }));
  }, [pitch]);
  // A shorter list may have pulled the scroller back up.
  useLayoutEffect(() => measure(), [measure, count]);
  useEffect(() => {
    const box = scroller.current;
    if (!box || typeof ResizeObserver !== "function") return undefined;
    const watch = new ResizeObserver(measure);
    watch.observe(box);
    return () => watch.disconnect();
  }, [measure]);
  return { scroller, rows, onScroll: measure, drawn: rowWindow({ ...view, count, focused }) };
}
