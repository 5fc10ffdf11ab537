// Drag hit-testing over the board: the lanes' and cards' rectangles are read once when a drag
// starts; every pointer move then finds its lane and slot by binary search.

// The first index whose value is above `y` in an ascending list (its length when none is).
export function firstAbove(values, y) {
  let low = 0;
  let high = values.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (values[mid] > y) high = mid;
    else low = mid + 1;
  }
  return low;
}

// Reads the layout of the lanes inside `root` (the element of class `board`).
export function measureBoard(root) {
  const lanes = [];
  for (const el of root.querySelectorAll(".lane")) {
    const rect = el.getBoundingClientRect();
    const cards = [...el.querySelectorAll("[data-task]")];
    const mids = [];
    const tops = [];
    const ids = [];
    let end = rect.top;
    for (const card of cards) {
      const r = card.getBoundingClientRect();
      mids.push(r.top + r.height / 2);
      tops.push(r.top);
      ids.push(card.dataset.task);
      end = r.bottom;
    }
    // Where a card dropped after the last one goes: below it, or under the head of an empty lane.
    if (cards.length === 0) end = (el.querySelector(".cards")?.getBoundingClientRect().top ?? rect.top) + 4;
    else end += 8;
    lanes.push({
      col: Number(el.dataset.col),
      left: rect.left,
      right: rect.right,
      top: rect.top,
      bottom: rect.bottom,
      mids,
      tops,
      end,
      ids,
    });
  }
  lanes.sort((a, b) => a.left - b.left);
  return { lanes, lefts: lanes.map((l) => l.left), scrollX: root.scrollLeft, scrollY: root.scrollTop };
}

// The drop target under the point (in the coordinates of the measurement), or null.
export function dropTarget(layout, x, y, dragId) {
  const i = firstAbove(layout.lefts, x) - 1;
  const lane = layout.lanes[i];
  if (!lane || x >= lane.right || y < lane.top || y >= lane.bottom) return null;
  let slot = firstAbove(lane.mids, y);
  if (lane.ids[slot] === dragId) slot += 1;
  const before = lane.ids[slot];
  return before === undefined ? { col: lane.col } : { col: lane.col, before };
}

export const sameTarget = (a, b) => a === b || (!!a && !!b && a.col === b.col && a.before === b.before);
