// @vitest-environment happy-dom
import { Suspense } from "react";
import { afterEach, expect, test, vi } from "vitest";
import { cleanup, render, until } from "../components/testkit.jsx";
import { lazyView } from "./lazyView.js";

afterEach(cleanup);

const Page = ({ text }) => <p className="page">{text}</p>;

// The page inside a boundary that counts how often its loading text was shown.
async function show(View) {
  const Loading = vi.fn(() => <p>Загрузка…</p>);
  const view = await render(
    <Suspense fallback={<Loading />}>
      <View text="Финансы" />
    </Suspense>,
  );
  await until(() => view.container.querySelector(".page"), "the page");
  return { text: view.container.textContent, fallbacks: Loading.mock.calls.length };
}

test.each([
  ["loaded ahead, it shows at once without the loading text", true, 0],
  ["loaded on first use, the loading text shows meanwhile", false, 1],
])("%s", async (_, ahead, fallbacks) => {
  const load = vi.fn(async () => ({ default: Page }));
  const View = lazyView(load);
  if (ahead) await View.warm({});
  expect(await show(View)).toEqual({ text: "Финансы", fallbacks });
  expect(load).toHaveBeenCalledTimes(1);
});

test("warming hands the workspace to the module's prepare; a module without one is only loaded", async () => {
  const prepare = vi.fn(async () => "ready");
  const workspace = { personal: {} };
  expect(await lazyView(async () => ({ default: Page, prepare })).warm(workspace)).toBe("ready");
  expect(prepare).toHaveBeenCalledWith(workspace);
  expect(await lazyView(async () => ({ default: Page })).warm(workspace)).toBeUndefined();
});

test("a load that failed ahead is tried again when the page is shown", async () => {
  const load = vi.fn(async () => ({ default: Page })).mockRejectedValueOnce(new Error("no chunk"));
  const View = lazyView(load);
  await View.warm({});
  expect((await show(View)).text).toBe("Финансы");
  expect(load).toHaveBeenCalledTimes(2);
});
