// Dragging my-day blocks between the two columns, shared by the page and the layout editor:
// the dragged block, the drop gap under the pointer and the marks that show it.
import { useRef, useState } from "react";
import { dropIndex } from "../../model/day.js";

// `apply(block, side, position)` is called on a drop into a column.
export function useBlockDrag(apply) {
  const [moving, setMoving] = useState(null);
  const [gap, setGap] = useState(null);
  // The dragged block as the events see it: a quick drop may come before the state is drawn.
  const dragged = useRef(null);
  const lists = useRef({});
  const end = () => {
    dragged.current = null;
    setMoving(null);
    setGap(null);
  };
  const indexAt = (side, y) => {
    const rows = [...(lists.current[side]?.querySelectorAll("[data-day-block]") ?? [])];
    const middles = rows.map((row) => {
      const r = row.getBoundingClientRect();
      return r.top + r.height / 2;
    });
    return dropIndex(middles, y);
  };
  const over = (event, side) => {
    if (!dragged.current) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = "move";
    const index = indexAt(side, event.clientY);
    setGap((g) => (g?.side === side && g.index === index ? g : { side, index }));
  };
  return {
    moving,
    // The drop target: the column's element, whose blocks carry `data-day-block`.
    column: (side) => ({
      ref: (el) => {
        lists.current[side] = el;
      },
      onDragOver: (event) => over(event, side),
      onDragLeave: (event) => {
        if (!event.currentTarget.contains(event.relatedTarget)) setGap((g) => (g?.side === side ? null : g));
      },
      // Anywhere over the column, its middle included: the place comes from the drop's own point.
      onDrop: (event) => {
        event.preventDefault();
        if (dragged.current) apply(dragged.current, side, indexAt(side, event.clientY));
        end();
      },
    }),
    // The part a block is dragged by; a drag that starts on a button inside it is no block drag.
    handle: (id) => ({
      draggable: true,
      onDragStart: (event) => {
        if (event.target.closest?.("button")) return event.preventDefault();
        event.dataTransfer?.setData("text/plain", id);
        if (event.dataTransfer) event.dataTransfer.effectAllowed = "move";
        dragged.current = id;
        setMoving(id);
      },
      onDragEnd: end,
    }),
    active: (side) => gap?.side === side,
    // The classes of a block: dragged, or the one the gap is shown above or below.
    mark: (side, id, index, count) => {
      let classes = moving === id ? " movingDayBlock" : "";
      if (gap?.side === side && gap.index === index) classes += " insertAbove";
      else if (gap?.side === side && gap.index === count && index === count - 1) classes += " insertBelow";
      return classes;
    },
  };
}
