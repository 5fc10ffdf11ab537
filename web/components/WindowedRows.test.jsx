// @vitest-environment happy-dom
// Long lists drawn near the view only: the spacers standing in for the rows between the drawn
// runs, scrolling drawing the rows coming into view, Tab reaching rows not drawn before, and every
// row without a laid-out page.
import { afterEach, expect, test } from "vitest";
import { act } from "react";
import { cleanup, render } from "./testkit.jsx";
import { WindowedRows } from "./WindowedRows.jsx";

afterEach(cleanup);

const row = (i) => (
  <p key={i} className="item">
    {"Строка " + i}
  </p>
);
const button = (i) => (
  <button key={i} type="button" className="item">
    {"Строка " + i}
  </button>
);
const drawn = () => [...document.querySelectorAll(".item")].map((p) => Number(p.textContent.slice(7)));
const range = (from, to) => Array.from({ length: to - from }, (_, i) => from + i);

test("without a laid-out page every row is drawn", async () => {
  await render(
    <div style={{ overflowY: "auto" }}>
      <WindowedRows count={30} row={row} />
    </div>,
  );
  expect(drawn()).toEqual(range(0, 30));
});

// A view 400px high over rows 44px high with 6px between them; the list's top moves up as the
// view scrolls. `place()` lays the list's children out as a column with that gap would.
async function laidOut(count, draw) {
  const state = { scrolled: 0 };
  const box = (top, height = 0) => ({ top, bottom: top + height, height, left: 0, right: 0, width: 0 });
  const scroller = document.createElement("div");
  scroller.style.overflowY = "auto";
  Object.defineProperty(scroller, "clientHeight", { value: 400 });
  scroller.getBoundingClientRect = () => box(0, 400);
  document.body.append(scroller);
  const place = () => {
    const element = scroller.querySelector(".list");
    element.getBoundingClientRect = () => box(-state.scrolled);
    let top = -state.scrolled;
    for (const child of element.children) {
      const at = top;
      const height = child.dataset.rows ? Number.parseFloat(child.style.height) : 44;
      child.getBoundingClientRect = () => box(at, height);
      top += height + 6;
    }
  };
  const { createRoot } = await import("react-dom/client");
  const root = createRoot(scroller);
  await act(async () => root.render(<WindowedRows count={count} row={draw} pitch={50} gap={6} className="list" />));
  const scroll = async (to) => {
    state.scrolled = to;
    place();
    await act(async () => scroller.dispatchEvent(new Event("scroll")));
    place();
  };
  const spacers = () =>
    [...scroller.querySelectorAll("[data-rows]")].map((s) => [Number(s.dataset.rows), s.style.height]);
  const done = async () => {
    await act(async () => root.unmount());
    scroller.remove();
  };
  return { scroll, spacers, done };
}

test("in a scrolling view only the rows near it are drawn, and scrolling draws the next ones", async () => {
  const { scroll, spacers, done } = await laidOut(200, row);
  // The first pass draws a few rows; measured, the view's rows, a margin below them and the last.
  await scroll(0);
  expect(drawn()).toEqual([...range(0, 12), 199]);
  expect(spacers()).toEqual([[187, 187 * 50 - 6 + "px"]]);

  await scroll(5000);
  expect(drawn()).toEqual([0, ...range(96, 112), 199]);
  expect(spacers()).toEqual([
    [95, 95 * 50 - 6 + "px"],
    [87, 87 * 50 - 6 + "px"],
  ]);
  await done();
});

test("Tab and Shift+Tab from a drawn row reach the next row, drawn or not before", async () => {
  const { scroll, done } = await laidOut(200, button);
  await scroll(0);
  // What Tab or Shift+Tab would reach: the next or the previous control in the page's order.
  const step = async (by) => {
    const all = [...document.querySelectorAll(".item")];
    const next = all[all.indexOf(document.activeElement) + by];
    await act(async () => next.focus());
    return Number(next.textContent.slice(7));
  };
  await act(async () => [...document.querySelectorAll(".item")].at(11).focus());
  expect(drawn()).not.toContain(13);
  const forth = [];
  for (let k = 0; k < 8; k += 1) forth.push(await step(1));
  expect(forth).toEqual(range(12, 20));
  // Into the list from after it lands on the last row; back from there goes through 198, 197...
  await act(async () => [...document.querySelectorAll(".item")].at(-1).focus());
  const back = [];
  for (let k = 0; k < 3; k += 1) back.push(await step(-1));
  expect(back).toEqual([198, 197, 196]);
  await done();
});
