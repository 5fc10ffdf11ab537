// Rendering for component tests: a root in the document, act around every step.
import { act } from "react";
import { createRoot } from "react-dom/client";

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const mounted = [];

// Unmounts every root rendered so far (run after each test).
export async function cleanup() {
  while (mounted.length) await mounted.pop()();
  document.body.replaceChildren();
  document.body.className = "";
}

export async function render(element) {
  const container = document.createElement("div");
  container.id = "mk";
  document.body.append(container);
  const root = createRoot(container);
  await act(async () => root.render(element));
  let gone = false;
  const unmount = async () => {
    if (gone) return;
    gone = true;
    await act(async () => root.unmount());
    container.remove();
  };
  mounted.push(unmount);
  return {
    container,
    rerender: (next) => act(async () => root.render(next)),
    unmount,
  };
}

export const step = (fn) =>
  act(async () => {
    await fn?.();
  });

// Lets pending promises and lazy modules settle.
export async function settle(times = 5) {
  for (let i = 0; i < times; i += 1) await act(() => new Promise((ok) => setTimeout(ok, 0)));
}

export const byText = (root, selector, text) =>
  [...root.querySelectorAll(selector)].find((el) => el.textContent.trim() === text) ?? null;

export async function click(el) {
  if (!el) throw new Error("nothing to click");
  await act(async () => el.dispatchEvent(new MouseEvent("click", { bubbles: true })));
}

// Settles until the check holds (lazy modules load and keys are derived in their own time), at
// most fifteen seconds: a loaded machine must not turn a slow step into a failure.
export async function until(check, what = "the condition") {
  const end = Date.now() + 15000;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await act(() => new Promise((ok) => setTimeout(ok, 10)));
  }
}
