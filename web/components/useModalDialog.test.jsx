// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act, useLayoutEffect } from "react";
import { DialogFrame } from "./DialogFrame.jsx";
import { clickedOutside, escapeCloses, useModalDialog } from "./useModalDialog.js";
import { byText, cleanup, click, render } from "./testkit.jsx";

afterEach(cleanup);

function Probe({ onCancel, open, closeOnUnmount }) {
  const ref = useModalDialog(onCancel, { open, closeOnUnmount });
  return (
    <dialog ref={ref} className="probe">
      <p>в диалоге</p>
      <input type="file" />
    </dialog>
  );
}

const cancel = (dialog) => {
  const event = new Event("cancel", { cancelable: true });
  dialog.dispatchEvent(event);
  return event;
};

describe("useModalDialog", () => {
  test("shows the dialog modally and turns a cancel into the caller's close", async () => {
    const onCancel = vi.fn();
    const { container } = await render(<Probe onCancel={onCancel} />);
    const dialog = container.querySelector("dialog.probe");
    expect(dialog.open).toBe(true);
    const event = await act(async () => cancel(dialog));
    expect(event.defaultPrevented).toBe(true);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  test("a cancel that comes as soon as the dialog shows, before the page's later effects, closes it", async () => {
    // A dialog shown in a render of its own (a lazy one, once its module came) is open before
    // the passive effects run; a cancel then must not be lost.
    function CancelAtOnce() {
      useLayoutEffect(() => {
        const dialog = document.querySelector("dialog.probe");
        if (dialog?.open) cancel(dialog);
      }, []);
      return null;
    }
    const onCancel = vi.fn();
    await render(
      <>
        <Probe onCancel={onCancel} />
        <CancelAtOnce />
      </>,
    );
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  test("a file chooser's own cancel, bubbling up from its field, leaves the dialog alone", async () => {
    const onCancel = vi.fn();
    const { container } = await render(<Probe onCancel={onCancel} />);
    const dialog = container.querySelector("dialog.probe");
    const event = new Event("cancel", { bubbles: true, cancelable: true });
    await act(async () => dialog.querySelector("input").dispatchEvent(event));
    expect(event.defaultPrevented).toBe(false);
    expect(onCancel).not.toHaveBeenCalled();
    expect(dialog.open).toBe(true);
  });

  test("the latest close runs after a re-render, and a shut host opens only when asked", async () => {
    const first = vi.fn();
    const second = vi.fn();
    const { container, rerender } = await render(<Probe onCancel={first} open={false} />);
    const dialog = container.querySelector("dialog.probe");
    expect(dialog.open).toBe(false);
    await rerender(<Probe onCancel={second} open />);
    expect(dialog.open).toBe(true);
    await act(async () => cancel(dialog));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  test.each([
    [true, false],
    [false, true],
  ])("closeOnUnmount %s leaves the dialog open %s after unmount", async (closeOnUnmount, stillOpen) => {
    const { container, unmount } = await render(<Probe onCancel={() => {}} closeOnUnmount={closeOnUnmount} />);
    const dialog = container.querySelector("dialog.probe");
    await unmount();
    expect(dialog.open).toBe(stillOpen);
  });
});

describe("clickedOutside", () => {
  const dialog = document.createElement("dialog");
  const box = (rect) => ({ getBoundingClientRect: () => rect });
  const inner = document.createElement("p");
  test.each([
    [
      "left of the box",
      { target: dialog, clientX: 5, clientY: 50 },
      { left: 10, right: 100, top: 10, bottom: 100, width: 90, height: 90 },
      true,
    ],
    [
      "below the box",
      { target: dialog, clientX: 50, clientY: 150 },
      { left: 10, right: 100, top: 10, bottom: 100, width: 90, height: 90 },
      true,
    ],
    [
      "inside the box",
      { target: dialog, clientX: 50, clientY: 50 },
      { left: 10, right: 100, top: 10, bottom: 100, width: 90, height: 90 },
      false,
    ],
    [
      "a box of no size",
      { target: dialog, clientX: 0, clientY: 0 },
      { left: 0, right: 0, top: 0, bottom: 0, width: 0, height: 0 },
      true,
    ],
    [
      "on a child",
      { target: inner, clientX: 5, clientY: 5 },
      { left: 10, right: 100, top: 10, bottom: 100, width: 90, height: 90 },
      false,
    ],
  ])("a click %s", (_, event, rect, outside) => {
    Object.assign(dialog, box(rect));
    expect(clickedOutside(event, dialog)).toBe(outside);
  });
});

describe("Escape on a drop-down", () => {
  // A select as this WebKit has it: no `:open` selector, so asking for it throws.
  const select = (open) => {
    const el = document.createElement("select");
    el.matches = (selector) => {
      if (selector !== ":open") return Element.prototype.matches.call(el, selector);
      if (open === undefined) throw new SyntaxError("':open' is not a valid selector.");
      return open;
    };
    return el;
  };
  const escape = (target) => ({
    key: "Escape",
    target,
    repeat: false,
    defaultPrevented: false,
    preventDefault: vi.fn(),
    stopPropagation: vi.fn(),
  });

  test.each([
    ["an engine without the selector", false, undefined, true],
    ["a closed drop-down", true, false, true],
    ["an open drop-down", true, true, false],
  ])("%s (selector known: %s)", (_, supported, open, closes) => {
    vi.stubGlobal("CSS", { supports: (text) => supported && text === "selector(:open)" });
    try {
      const close = vi.fn();
      const event = escape(select(open));
      escapeCloses(event, close);
      expect(close).toHaveBeenCalledTimes(closes ? 1 : 0);
      expect(event.preventDefault).toHaveBeenCalledTimes(closes ? 1 : 0);
      expect(event.stopPropagation).toHaveBeenCalledTimes(closes ? 1 : 0);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("DialogFrame", () => {
  test("Escape, the close button and a cancel close it; a backdrop click only when asked", async () => {
    const close = vi.fn();
    const { container, rerender } = await render(
      <DialogFrame title="Окно" close={close}>
        <p>тело</p>
      </DialogFrame>,
    );
    const dialog = container.querySelector("dialog");
    expect(dialog.querySelector("h2").textContent).toBe("Окно");
    expect(dialog.getAttribute("aria-labelledby")).toBe(dialog.querySelector("h2").id);
    await act(async () =>
      dialog.querySelector("p").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })),
    );
    await click(dialog.querySelector("button[aria-label='Закрыть']"));
    await act(async () => cancel(dialog));
    expect(close).toHaveBeenCalledTimes(3);
    await click(dialog);
    expect(close).toHaveBeenCalledTimes(3);
    await rerender(
      <DialogFrame title="Окно" close={close} outside unsaved>
        <p>тело</p>
      </DialogFrame>,
    );
    expect(dialog.hasAttribute("data-unsaved")).toBe(true);
    await click(dialog);
    expect(close).toHaveBeenCalledTimes(4);
  });

  test.each([
    [
      "the first field, not the close button",
      <>
        <input type="checkbox" aria-label="Флажок" />
        <input aria-label="Название" />
      </>,
      "Название",
    ],
    [
      "the field React was asked to focus",
      <>
        <input aria-label="Название" />
        <textarea aria-label="Описание" autoFocus />
      </>,
      "Описание",
    ],
  ])("the focus starts on %s", async (_, body, name) => {
    await render(
      <DialogFrame title="Окно" close={() => {}}>
        {body}
      </DialogFrame>,
    );
    expect(document.activeElement.getAttribute("aria-label")).toBe(name);
  });

  test("with onSubmit the body is a form that submits", async () => {
    const onSubmit = vi.fn((event) => event.preventDefault());
    const { container } = await render(
      <DialogFrame title="Форма" close={() => {}} onSubmit={onSubmit}>
        <button type="submit">Сохранить</button>
      </DialogFrame>,
    );
    const form = container.querySelector("dialog > form");
    expect(form.querySelector("h2").textContent).toBe("Форма");
    await act(async () => form.requestSubmit(byText(form, "button", "Сохранить")));
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });
});
