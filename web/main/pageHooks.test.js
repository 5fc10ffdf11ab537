import { expect, test, vi } from "vitest";
import { createPageHooks } from "./pageHooks.js";

test.each([
  ["find", "registerFind"],
  ["keys", "registerKeys"],
])("%s asks the latest handler first and stops at the one that takes the event", (ask, register) => {
  const hooks = createPageHooks();
  const older = vi.fn(() => true);
  const newer = vi.fn(() => false);
  hooks[register](older);
  const off = hooks[register](newer);
  const event = { code: "KeyF" };
  expect(hooks[ask](event)).toBe(true);
  expect(newer).toHaveBeenCalledWith(event);
  expect(older).toHaveBeenCalledTimes(1);
  off();
  hooks[register](() => true);
  expect(hooks[ask](event)).toBe(true);
  expect(newer).toHaveBeenCalledTimes(1);
  expect(older).toHaveBeenCalledTimes(1);
});

test("nothing registered: no page takes the event and nothing holds the window", () => {
  const hooks = createPageHooks();
  expect(hooks.find({})).toBe(false);
  expect(hooks.keys({})).toBe(false);
  expect(hooks.holdsClose()).toBe(false);
});

test("a close guard holds the window until it is taken back; only a true answer holds", () => {
  const hooks = createPageHooks();
  hooks.registerCloseGuard(() => undefined);
  const off = hooks.registerCloseGuard(() => true);
  expect(hooks.holdsClose()).toBe(true);
  off();
  expect(hooks.holdsClose()).toBe(false);
});

test("a hold outlives its page's reader and is seen by field; each set is heard", () => {
  const heard = vi.fn();
  const hooks = createPageHooks(heard);
  expect(hooks.holds.any("draft")).toBe(false);
  hooks.holds.of("diary").set({ writing: true });
  hooks.holds.of("diary").set({ draft: { id: "d" } });
  expect(hooks.holds.of("diary").get()).toEqual({ writing: true, draft: { id: "d" } });
  expect([hooks.holds.any("writing"), hooks.holds.any("draft"), hooks.holds.any("editing")]).toEqual([
    true,
    true,
    false,
  ]);
  hooks.holds.of("diary").set({ writing: false, draft: undefined });
  expect(hooks.holds.any("writing") || hooks.holds.any("draft")).toBe(false);
  expect(heard).toHaveBeenCalledTimes(3);
});
