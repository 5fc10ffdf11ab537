// A long list of rows of much the same height inside a scrolling page: only the rows the row
// window picks are drawn (those near the view, the first and the last, the focused one's
// neighbours), spacers standing in for the runs of rows between them. Scrolling or resizing draws
// the rows coming into view; Tab goes through every row in order. The distance between two rows
// is measured on the drawn ones. Without a laid-out page (no height to measure) all rows are drawn.
import { useState } from "react";
import { useRowWindow } from "./rowWindow.js";

// The rows a spacer stands for, or 0 for a drawn row.
const standsFor = (child) => Number(child.dataset?.rows) || 0;

// The index of each drawn row among the list's children, with its top on the page.
function drawnRows(list) {
  const found = [];
  let index = 0;
  for (const child of list.children) {
    const skipped = standsFor(child);
    if (skipped) index += skipped;
    else found.push({ index: index++, child });
  }
  return found;
}

// The distance between two rows' tops over the longest run of rows drawn one after another.
function measurePitch(list, gap) {
  const found = drawnRows(list);
  let best = null;
  for (let from = 0, k = 1; k <= found.length; k += 1) {
    if (k < found.length && found[k].index === found[k - 1].index + 1) continue;
    if (!best || k - from > best.to - best.from) best = { from, to: k };
    from = k;
  }
  if (!best) return 0;
  const first = found[best.from];
  const last = found[best.to - 1];
  if (last !== first) {
    const span = last.child.getBoundingClientRect().top - first.child.getBoundingClientRect().top;
    return span > 0 ? span / (last.index - first.index) : 0;
  }
  const height = first.child.getBoundingClientRect().height;
  return height ? height + gap : 0;
}

// `row(index)` draws one row; `pitch` is a first guess of the distance between two rows' tops,
// replaced by the measured one; `gap` is the list's gap between rows (as its style sets).
export function WindowedRows({ count, row, pitch = 40, gap = 0, className }) {
  const [focused, setFocused] = useState(-1);
  const {
    rows,
    drawn,
    pitch: step,
  } = useRowWindow({
    count,
    pitch,
    focused,
    measure: (list) => measurePitch(list, gap),
    // A few rows at first: the list's place on the page is known once it is laid out.
    start: 0,
    unlaid: count,
  });
  const onFocus = (event) => {
    const hit = drawnRows(event.currentTarget).find(({ child }) => child.contains(event.target));
    if (hit) setFocused(hit.index);
  };
  const parts = [];
  let next = 0;
  for (const index of drawn) {
    // A spacer between two runs takes the rows' place less the one gap the list adds after it.
    if (index > next) {
      const height = Math.max(0, (index - next) * step - gap);
      parts.push(<div key={"rows-gap-" + next} data-rows={index - next} aria-hidden="true" style={{ height }} />);
    }
    parts.push(row(index));
    next = index + 1;
  }
  return (
    <div ref={rows} className={className} onFocus={onFocus}>
      {parts}
    </div>
  );
}
