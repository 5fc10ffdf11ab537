// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from "vitest";
import { Icon, IconButton } from "./Icon.jsx";
import { ConfirmHost, DayDialog, confirmAction } from "./confirm.jsx";
import { ColorPicker } from "./ColorPicker.jsx";
import { MarkDialog } from "./habitMarks.jsx";
import { newHabit } from "../model/habits.js";
import { ICON_PATHS } from "./icons.js";
import { byText, cleanup, click, render, settle, step } from "./testkit.jsx";

afterEach(cleanup);

describe("icons", () => {
  test("an unknown name draws the board icon; the button carries its label", async () => {
    const view = await render(
      <>
        <Icon name="nope" />
        <IconButton name="close" label="Закрыть" className="x" />
      </>,
    );
    const [svg] = view.container.querySelectorAll("svg");
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.getAttribute("viewBox")).toBe("0 0 24 24");
    expect(svg.getAttribute("stroke-width")).toBe("1.8");
    expect(svg.querySelector("path").getAttribute("d")).toBe(ICON_PATHS.board);
    const button = view.container.querySelector("button");
    expect([button.type, button.className, button.title, button.getAttribute("aria-label")]).toEqual([
      "button",
      "ic x",
      "Закрыть",
      "Закрыть",
    ]);
    expect(Object.keys(ICON_PATHS)).toHaveLength(98);
  });

  test.each([
    ["grip", 6],
    ["dots", 3],
  ])("%s is drawn from %i dots", async (name, count) => {
    const view = await render(<Icon name={name} />);
    expect(view.container.querySelectorAll("circle")).toHaveLength(count);
  });
});

describe("the confirmation question", () => {
  test("the action answers true; a second question meanwhile answers false at once", async () => {
    const view = await render(<ConfirmHost />);
    let first;
    await step(() => {
      first = confirmAction("Удалить доску?");
    });
    expect(await confirmAction("Ещё вопрос?")).toBe(false);
    const dialog = view.container.querySelector("dialog.confirmation");
    expect(dialog.getAttribute("role")).toBe("alertdialog");
    expect(byText(dialog, "button", "Удалить").className).toBe("danger");
    expect(byText(dialog, "button", "Отмена")).not.toBeNull();
    await click(byText(dialog, "button", "Удалить"));
    expect(await first).toBe(true);
    expect(view.container.querySelector("dialog.confirmation")).toBeNull();
  });

  test.each([
    ["Не сохранять", "Продолжить", "danger"],
    ["Применить", "Отмена", "primary"],
    ["Понятно", null, "primary"],
  ])("with the action %s the cancel reads %s", async (action, cancel, kind) => {
    const view = await render(<ConfirmHost />);
    let answer;
    await step(() => {
      answer = confirmAction("Вопрос", action);
    });
    const dialog = view.container.querySelector("dialog.confirmation");
    expect(dialog.querySelectorAll("button")).toHaveLength(cancel ? 2 : 1);
    if (cancel) expect(byText(dialog, "button", cancel)).not.toBeNull();
    expect(byText(dialog, "button", action).className).toBe(kind);
    await step(() => dialog.dispatchEvent(new Event("cancel", { cancelable: true })));
    expect(await answer).toBe(false);
  });

  test("a question asked from a dialog answers false when that dialog closed meanwhile", async () => {
    const view = await render(
      <>
        <DayDialog title="Задача" close={() => {}}>
          <input id="inside" />
        </DayDialog>
        <ConfirmHost />
      </>,
    );
    const owner = view.container.querySelector("dialog.dayDialog");
    owner.querySelector("#inside").focus();
    let answer;
    await step(() => {
      answer = confirmAction("Удалить?");
    });
    owner.close();
    await click(byText(view.container.querySelector("dialog.confirmation"), "button", "Удалить"));
    expect(await answer).toBe(false);
  });

  test("without a host the answer is false", async () => {
    expect(await confirmAction("Удалить?")).toBe(false);
  });

  test("Escape on the body cancels the topmost dialog", async () => {
    let closed = 0;
    const view = await render(
      <>
        <DayDialog title="Окно" unsaved close={() => (closed += 1)} />
        <ConfirmHost />
      </>,
    );
    const dialog = view.container.querySelector("dialog.dayDialog");
    expect(dialog.hasAttribute("data-unsaved")).toBe(true);
    document.body.focus();
    await step(() => document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    await step(() =>
      document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, repeat: true })),
    );
    expect(closed).toBe(1);
    await settle(1);
  });
});

describe("the colour picker", () => {
  test("a colour outside the palette fills and titles the custom control; no swatch is pressed", async () => {
    const view = await render(<ColorPicker value="#123456" onChange={() => {}} />);
    const custom = view.container.querySelector(".customColor");
    expect(custom.title).toBe("#123456");
    expect(custom.style.background).toBeTruthy();
    expect(view.container.querySelectorAll("[aria-pressed=true]")).toHaveLength(0);
    await view.rerender(<ColorPicker value="" onChange={() => {}} />);
    expect(view.container.querySelector("[aria-pressed=true]").title).toBe("Авто");
    expect(view.container.querySelector(".customColor").title).toBe("Свой цвет");
    expect(view.container.querySelector("input[type=color]").value).toBe("#8062ee");
  });
});

describe("the habit mark dialog", () => {
  test.each([
    ["minutes", "", "Итого за день · "],
    ["steps", "", "Итого за день · "],
    ["count", "стаканов", "Итого за день · стаканов"],
    ["minutes", "мин", "Итого за день · мин"],
  ])("a %s habit with the unit %j names its field %j", async (kind, unit, label) => {
    const habit = newHabit("2025-03-01", kind, "Привычка", 1, unit);
    await render(<MarkDialog habit={habit} date="2025-03-01" save={() => {}} close={() => {}} />);
    expect(document.querySelector("dialog label.field span").textContent).toBe(label);
  });
});
