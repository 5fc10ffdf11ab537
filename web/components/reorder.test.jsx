// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { act } from "react";
import { useReorderDrag } from "./reorder.jsx";
import { cleanup, render } from "./testkit.jsx";

afterEach(cleanup);

function Lanes({ move, clicked = () => {} }) {
  const drag = useReorderDrag("column", move);
  return (
    <div className="board">
      {["А", "Б", "В"].map((name, i) => (
        <section key={name} className={"lane" + drag.mark(i)} data-col={i}>
          <div className="laneHead" {...drag.handles(i, name)} onClick={clicked}>
            <h3>{name}</h3>
            <button type="button">меню</button>
          </div>
        </section>
      ))}
      {drag.ghost}
    </div>
  );
}

const pointer = (type, el, x, y) =>
  act(async () => {
    el.dispatchEvent(
      new PointerEvent(type, {
        bubbles: true,
        clientX: x,
        clientY: y,
        button: 0,
        isPrimary: true,
        pointerId: 3,
        pointerType: "mouse",
      }),
    );
  });

test("a lane head dragged onto another lane moves it once, marks both, and swallows the click", async () => {
  const move = vi.fn();
  const clicked = vi.fn();
  const { container: c } = await render(<Lanes move={move} clicked={clicked} />);
  const lanes = [...c.querySelectorAll(".lane")];
  document.elementFromPoint = (x) => lanes[Math.min(2, Math.floor(x / 100))];
  const head = lanes[0].querySelector(".laneHead");
  await pointer("pointerdown", head, 10, 10);
  await pointer("pointermove", head, 13, 12);
  expect(c.querySelector(".reorderGhost")).toBeNull();
  // What the press began to select goes as the drag starts, and nothing is selected during it.
  window.getSelection().selectAllChildren(c);
  await pointer("pointermove", head, 250, 12);
  expect([window.getSelection().toString(), document.body.classList.contains("reordering")]).toEqual(["", true]);
  expect(lanes[0].className).toBe("lane moving");
  expect(lanes[2].className).toBe("lane dropAfter");
  expect(c.querySelector(".reorderGhost").textContent).toBe("А");
  await pointer("pointerup", head, 250, 12);
  expect(document.body.classList.contains("reordering")).toBe(false);
  expect(move).toHaveBeenCalledTimes(1);
  expect(move).toHaveBeenCalledWith(0, 2);
  await act(async () => head.dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 })));
  expect(clicked).not.toHaveBeenCalled();
  await act(async () => head.dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 })));
  expect(clicked).toHaveBeenCalledTimes(1);
});

test("a press on a button inside the handle, or Escape during the drag, moves nothing", async () => {
  const move = vi.fn();
  const { container: c } = await render(<Lanes move={move} />);
  const lanes = [...c.querySelectorAll(".lane")];
  document.elementFromPoint = (x) => lanes[Math.min(2, Math.floor(x / 100))];
  const head = lanes[2].querySelector(".laneHead");
  await pointer("pointerdown", head.querySelector("button"), 210, 10);
  await pointer("pointermove", head, 20, 10);
  await pointer("pointerup", head, 20, 10);
  await pointer("pointerdown", head, 210, 10);
  await pointer("pointermove", head, 20, 10);
  expect(lanes[0].className).toBe("lane dropBefore");
  await act(async () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
  expect(document.body.classList.contains("reordering")).toBe(false);
  await pointer("pointerup", head, 20, 10);
  expect(move).not.toHaveBeenCalled();
});
