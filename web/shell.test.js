import { describe, expect, it, vi } from "vitest";
import { createShell } from "./shell.js";

function fakeNative(label = "main") {
  const handlers = new Map();
  return {
    label,
    on(name, fn) {
      if (!handlers.has(name)) handlers.set(name, new Set());
      handlers.get(name).add(fn);
      return () => handlers.get(name).delete(fn);
    },
    deliver(name, json) {
      for (const fn of handlers.get(name) ?? []) fn({ event: name, payload: JSON.parse(json) });
    },
    count: (name) => handlers.get(name)?.size ?? 0,
  };
}

function reply(status, body, type = "application/json") {
  return new Response(body, { status, headers: { "Content-Type": type } });
}

describe("shell", () => {
  it.each([
    ["a plain browser", undefined, true],
    ["a shell that says nothing of it", fakeNative(), true],
    ["a shell with a compositor", { ...fakeNative(), composited: true }, true],
    ["a shell without a compositor", { ...fakeNative(), composited: false }, false],
  ])("tells whether a clear window is blended: %s", (_, native, composited) => {
    expect(createShell({ native, request: vi.fn() }).composited).toBe(composited);
  });

  it("reports a plain browser as outside the shell and calls nothing", async () => {
    const request = vi.fn();
    const shell = createShell({ native: undefined, request });
    expect(shell.inside).toBe(false);
    expect(shell.label).toBe(null);
    await expect(shell.invoke("storage", {})).rejects.toMatch(/not inside/);
    await expect(shell.listen("focus-state", () => {})).rejects.toMatch(/not inside/);
    expect(request).not.toHaveBeenCalled();
  });

  it("sends JSON arguments and raw bytes in their own forms", async () => {
    const request = vi.fn(async () => reply(200, "null"));
    const shell = createShell({ native: fakeNative(), request });
    expect(shell.inside).toBe(true);
    expect(shell.label).toBe("main");
    await shell.invoke("watch_focus", { deadline: 5 });
    await shell.invoke("shot_save", new Uint8Array([1, 2, 3]));
    await shell.invoke("quick_show");
    const [json, bytes, none] = request.mock.calls;
    expect(json[0]).toBe("ipc://localhost/watch_focus");
    expect(json[1]).toMatchObject({ method: "POST", body: '{"deadline":5}' });
    expect(json[1].headers["Content-Type"]).toBe("application/json");
    expect(bytes[1].headers["Content-Type"]).toBe("application/octet-stream");
    expect(bytes[1].body).toEqual(new Uint8Array([1, 2, 3]));
    expect(none[1].body).toBe("{}");
  });

  it("resolves JSON and binary answers and rejects with the refusal text", async () => {
    const answers = [
      reply(200, '{"b":[1,"ü"]}'),
      reply(200, new Uint8Array([9, 8]), "application/octet-stream"),
      reply(400, '"Нет доступа"'),
    ];
    const shell = createShell({ native: fakeNative(), request: async () => answers.shift() });
    await expect(shell.invoke("a")).resolves.toEqual({ b: [1, "ü"] });
    const bytes = await shell.invoke("b");
    expect(new Uint8Array(bytes)).toEqual(new Uint8Array([9, 8]));
    await expect(shell.invoke("c")).rejects.toBe("Нет доступа");
  });

  it("a failed connection rejects with a text", async () => {
    const shell = createShell({
      native: fakeNative(),
      request: async () => {
        throw new TypeError("Load failed");
      },
    });
    await expect(shell.invoke("storage", {})).rejects.toBe("Load failed");
  });

  it("listens once the shell confirms and stops listening", async () => {
    const native = fakeNative();
    const calls = [];
    const shell = createShell({
      native,
      request: async (url, init) => {
        calls.push([url, init.body]);
        return reply(200, "null");
      },
    });
    const seen = [];
    const stop = await shell.listen("focus-state", (e) => seen.push(e.payload));
    native.deliver("focus-state", '{"x":"</script>\u2028"}');
    await stop();
    await stop();
    native.deliver("focus-state", "1");
    expect(seen).toEqual([{ x: "</script>\u2028" }]);
    expect(calls).toEqual([
      ["ipc://localhost/__shell/listen", '{"event":"focus-state"}'],
      ["ipc://localhost/__shell/unlisten", '{"event":"focus-state"}'],
    ]);
  });

  it("a refused listen leaves no handler behind", async () => {
    const native = fakeNative("quick");
    const shell = createShell({ native, request: async () => reply(400, '"no"') });
    await expect(shell.listen("x", () => {})).rejects.toBe("no");
    expect(native.count("x")).toBe(0);
  });

  it("destroys the window after a close request unless the handler prevents it", async () => {
    for (const prevent of [false, true]) {
      const native = fakeNative();
      const urls = [];
      const shell = createShell({
        native,
        request: async (url) => {
          urls.push(url);
          return reply(200, "null");
        },
      });
      await shell.onCloseRequested(async (event) => {
        if (prevent) event.preventDefault();
      });
      native.deliver("close-requested", "null");
      await new Promise((r) => setTimeout(r, 0));
      expect(urls.includes("ipc://localhost/__shell/destroy")).toBe(!prevent);
    }
  });
});
