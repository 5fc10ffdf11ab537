// @vitest-environment happy-dom
import { afterEach, expect, test } from "vitest";
import { useEffect } from "react";
import { useLatest } from "./useLatest.js";
import { cleanup, render } from "./testkit.jsx";

afterEach(cleanup);

test("a handler made at the first render reads the value of the latest one, through the same ref", async () => {
  const refs = [];
  let handler = null;
  function Probe({ value }) {
    const latest = useLatest(value);
    refs.push(latest);
    useEffect(() => {
      handler = () => latest.current;
    }, [latest]);
    return null;
  }
  const view = await render(<Probe value="первое" />);
  expect(handler()).toBe("первое");
  const made = handler;
  await view.rerender(<Probe value="второе" />);
  expect(handler).toBe(made);
  expect(made()).toBe("второе");
  expect(new Set(refs).size).toBe(1);
});
