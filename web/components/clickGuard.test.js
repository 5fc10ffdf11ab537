// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from "vitest";
import { DOUBLE_MS, installClickGuard } from "./clickGuard.js";

let remove = () => {};
afterEach(() => {
  remove();
  document.body.innerHTML = "";
});

// A press at `target` at time `at`: which of its events reached the page's own listeners.
function press(target, at, heard, x = 200) {
  for (const type of ["pointerdown", "mousedown", "mouseup", "click"]) {
    const event = new Event(type, { bubbles: true, cancelable: true });
    Object.defineProperty(event, "timeStamp", { value: at });
    Object.defineProperty(event, "clientX", { value: x });
    Object.defineProperty(event, "clientY", { value: 100 });
    target.dispatchEvent(event);
  }
  return heard.splice(0);
}

describe("a press after a dialog it closed", () => {
  test.each([
    ["the second press of a double click on the row beneath", DOUBLE_MS - 100, 202, true, []],
    [
      "a press well after the dialog went",
      DOUBLE_MS + 100,
      200,
      true,
      ["pointerdown", "mousedown", "mouseup", "click"],
    ],
    ["a quick press elsewhere", 100, 400, true, ["pointerdown", "mousedown", "mouseup", "click"]],
    ["a quick press while the dialog still stands", 100, 200, false, null],
  ])("%s", (_name, later, x, closes, wanted) => {
    remove = installClickGuard(document);
    document.body.innerHTML = `<div id="row"></div><dialog open><button>Сохранить</button></dialog>`;
    const row = document.getElementById("row");
    const dialog = document.querySelector("dialog");
    const button = dialog.querySelector("button");
    const heard = [];
    for (const type of ["pointerdown", "mousedown", "mouseup", "click"])
      document.body.addEventListener(type, (e) => heard.push(e.type));
    expect(press(button, 1000, heard)).toEqual(["pointerdown", "mousedown", "mouseup", "click"]);
    if (closes) dialog.remove();
    if (wanted) expect(press(row, 1000 + later, heard, x)).toEqual(wanted);
    else expect(press(button, 1000 + later, heard, x)).toEqual(["pointerdown", "mousedown", "mouseup", "click"]);
  });
});
