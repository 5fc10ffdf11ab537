// A long list of rows of one height draws only the rows in view and a few beyond them. The first
// and the last row and the neighbours of the focused one are always drawn, so Tab and Shift+Tab
// go through the rows in order, into the list and out of it, as through the whole list.
import { useCallback, useLayoutEffect, useRef, useState } from "react";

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

// The rows a view `view` pixels high takes in of a list whose top is `top` pixels below the view's
// top, rows `pitch` pixels apart: the first (below zero while the list starts lower) and how many.
export function viewRows(top, view, pitch) {
  const at = Math.floor(-top / pitch);
  return { at, span: Math.max(0, Math.ceil((view - top) / pitch) - at) };
}

function scrollerOf(element) {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === "auto" || overflowY === "scroll") return node;
  }
  return null;
}

// `rows` goes on the box of the rows, `scroller` on the element that scrolls (left unset, the
// nearest scrolling ancestor of the rows is watched); `drawn` lists the indices to draw, `pitch`
// the distance between two rows' tops. `measure(box)` (optional) measures that distance on the
// drawn rows, `pitch` being the first guess. `start` rows are drawn before the first measure and
// `unlaid` where nothing is laid out (no height to measure).
export function useRowWindow({ count, pitch, focused = -1, measure, start = UNMEASURED, unlaid = start }) {
  const scroller = useRef(null);
  const rows = useRef(null);
  // The latest options, for the listeners bound once per list.
  const options = useRef({ measure, unlaid });
  useLayoutEffect(() => {
    options.current = { measure, unlaid };
  });
  const [view, setView] = useState({ at: 0, span: start, step: pitch });
  const step = useRef(pitch);
  // The element watched, found once per list rather than on every scroll.
  const watched = useRef(null);
  const update = useCallback(() => {
    const list = rows.current;
    const box = watched.current;
    const height = box?.clientHeight;
    const { measure: measured, unlaid: whole } = options.current;
    if (!list || !height) {
      setView((old) => (old.at === 0 && old.span === whole ? old : { ...old, at: 0, span: whole }));
      return;
    }
    step.current = measured ? measured(list) || step.current : pitch;
    const pitchNow = step.current;
    const { at, span } = viewRows(list.getBoundingClientRect().top - box.getBoundingClientRect().top, height, pitchNow);
    setView((old) =>
      old.at === at && old.span === span && Math.abs(old.step - pitchNow) < 0.5 ? old : { at, span, step: pitchNow },
    );
  }, [pitch]);
  useLayoutEffect(() => {
    const list = rows.current;
    const box = scroller.current ?? (list && scrollerOf(list));
    watched.current = box;
    if (!box) return undefined;
    box.addEventListener("scroll", update, { passive: true });
    const resized = typeof ResizeObserver === "function" ? new ResizeObserver(update) : null;
    resized?.observe(box);
    return () => {
      box.removeEventListener("scroll", update);
      resized?.disconnect();
    };
  }, [update]);
  // A shorter list may have pulled the scroller back up.
  useLayoutEffect(() => update(), [update, count]);
  return { scroller, rows, pitch: view.step, drawn: rowWindow({ at: view.at, span: view.span, count, focused }) };
}
