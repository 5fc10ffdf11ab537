// Geometry and undo helpers of the screenshot editor.

export const SHOT_TOOLS = [
  ["crop", "Кадрирование", "crop"],
  ["pen", "Карандаш", "pencil"],
  ["marker", "Маркер", "marker"],
  ["line", "Линия", "line"],
  ["arrow", "Стрелка", "arrow"],
  ["rect", "Прямоугольник", "rect"],
  ["oval", "Овал", "oval"],
  ["text", "Текст", "letter"],
  ["number", "Нумерация", "number"],
  ["blur", "Размытие", "blur"],
  ["pixel", "Пикселизация", "pixel"],
  ["cover", "Сплошная заливка", "cover"],
].map(([id, name, icon]) => ({ id, name, icon }));

export const clamp = (v, low, high) => Math.min(high, Math.max(low, v));

export function rectFrom(p, q) {
  return { x: Math.min(p.x, q.x), y: Math.min(p.y, q.y), w: Math.abs(q.x - p.x), h: Math.abs(q.y - p.y) };
}

// The part of the rectangle inside the bounds, relative to the bounds' corner (null when none).
export function clipRect(rect, bounds) {
  const left = Math.max(rect.x, bounds.x);
  const top = Math.max(rect.y, bounds.y);
  const right = Math.min(rect.x + rect.w, bounds.x + bounds.w);
  const bottom = Math.min(rect.y + rect.h, bounds.y + bounds.h);
  if (right <= left || bottom <= top) return null;
  return { x: left - bounds.x, y: top - bounds.y, w: right - left, h: bottom - top };
}

export function rectAt(rects, point) {
  return rects.find((r) => point.x >= r.x && point.x < r.x + r.w && point.y >= r.y && point.y < r.y + r.h) ?? null;
}

export function dragRect(rect, handle, start, now, bounds) {
  const dx = now.x - start.x;
  const dy = now.y - start.y;
  if (handle === "move") {
    return {
      ...rect,
      x: clamp(rect.x + dx, bounds.x, bounds.x + bounds.w - rect.w),
      y: clamp(rect.y + dy, bounds.y, bounds.y + bounds.h - rect.h),
    };
  }
  let left = rect.x;
  let top = rect.y;
  let right = rect.x + rect.w;
  let bottom = rect.y + rect.h;
  if (handle.includes("w")) left = clamp(left + dx, bounds.x, bounds.x + bounds.w);
  if (handle.includes("e")) right = clamp(right + dx, bounds.x, bounds.x + bounds.w);
  if (handle.includes("n")) top = clamp(top + dy, bounds.y, bounds.y + bounds.h);
  if (handle.includes("s")) bottom = clamp(bottom + dy, bounds.y, bounds.y + bounds.h);
  return rectFrom({ x: left, y: top }, { x: right, y: bottom });
}

export function undoHistory(state, action) {
  const { past, future } = state;
  if (action === "undo") {
    if (!past.length) return state;
    return { past: past.slice(0, -1), future: [past[past.length - 1], ...future] };
  }
  if (action === "redo") {
    if (!future.length) return state;
    return { past: [...past, future[0]], future: future.slice(1) };
  }
  return { past: [...past, action], future: [] };
}

export function lastCrop(operations) {
  for (let i = operations.length - 1; i >= 0; i -= 1) {
    const op = operations[i];
    if (op.type === "crop") return rectFrom(op.points[0], op.points[1]);
  }
  return null;
}

export const cropOperation = (rect) => ({
  type: "crop",
  points: [
    { x: rect.x, y: rect.y },
    { x: rect.x + rect.w, y: rect.y + rect.h },
  ],
  color: "",
  size: 0,
});
