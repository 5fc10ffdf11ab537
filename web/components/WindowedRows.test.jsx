// @vitest-environment happy-dom
// Long lists drawn near the view only: which rows a view takes in, the padding standing in for
// the others, scrolling drawing the rows coming into view, and every row without a laid-out page.
import { afterEach, expect, test } from "vitest";
import { act } from "react";
import { cleanup, render } from "./testkit.jsx";
import { WindowedRows, rowsInView } from "./WindowedRows.jsx";

afterEach(cleanup);

test.each([
  // count, list top in the view, view height, pitch → rows drawn
  [100, 0, 400, 40, [0, 14]],
  [100, -2000, 400, 40, [46, 64]],
  [100, -3900, 400, 40, [93, 100]],
  [100, 1000, 400, 40, [0, 0]],
  [100, 500, 400, 40, [0, 2]],
  [5, 0, 400, 40, [0, 5]],
  [0, 0, 400, 40, [0, 0]],
])("%i rows at %i in a view of %i, %i apart: %j", (count, top, view, pitch, rows) => {
  expect(rowsInView(count, top, view, pitch)).toEqual(rows);
});

const row = (i) => (
  <p key={i} className="item">
    {"Строка " + i}
  </p>
);
const drawn = () => [...document.querySelectorAll(".item")].map((p) => Number(p.textContent.slice(7)));

test("without a laid-out page every row is drawn", async () => {
  await render(
    <div style={{ overflowY: "auto" }}>
      <WindowedRows count={30} row={row} />
    </div>,
  );
  expect(drawn()).toEqual(Array.from({ length: 30 }, (_, i) => i));
});

test("in a scrolling view only the rows near it are drawn, and scrolling draws the next ones", async () => {
  // A view 400px high over rows 50px apart; the list's top moves up as the view scrolls.
  let scrolled = 0;
  const box = (top, height = 0) => ({ top, bottom: top + height, height, left: 0, right: 0, width: 0 });
  const scroller = document.createElement("div");
  scroller.style.overflowY = "auto";
  Object.defineProperty(scroller, "clientHeight", { value: 400 });
  scroller.getBoundingClientRect = () => box(0, 400);
  document.body.append(scroller);
  const place = (element) => {
    if (!element) return;
    element.getBoundingClientRect = () => box(-scrolled);
    const first = Number.parseFloat(element.style.paddingTop) || 0;
    [...element.children].forEach((child, k) => {
      child.getBoundingClientRect = () => box(-scrolled + first + k * 50, 44);
    });
  };
  const { createRoot } = await import("react-dom/client");
  const root = createRoot(scroller);
  const Placed = () => <WindowedRows count={200} row={row} pitch={50} gap={6} className="list" />;
  await act(async () => root.render(<Placed />));
  // The first pass draws a few rows; measured, the view's rows and a margin below them.
  place(scroller.querySelector(".list"));
  await act(async () => scroller.dispatchEvent(new Event("scroll")));
  expect(drawn()).toEqual(Array.from({ length: 12 }, (_, i) => i));
  const list = scroller.querySelector(".list");
  expect(list.style.paddingTop).toBe("0px");
  expect(list.style.paddingBottom).toBe((200 - 12) * 50 + "px");

  scrolled = 5000;
  place(list);
  await act(async () => scroller.dispatchEvent(new Event("scroll")));
  expect(drawn()).toEqual(Array.from({ length: 16 }, (_, i) => 96 + i));
  expect(list.style.paddingTop).toBe(96 * 50 + "px");
  expect(list.style.paddingBottom).toBe((200 - 112) * 50 + "px");
  await act(async () => root.unmount());
  scroller.remove();
});
