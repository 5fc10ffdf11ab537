// @vitest-environment happy-dom
// The commit path and the reload after a restore, seen through what a page reads from the window.
import { afterEach, expect, test, vi } from "vitest";
import MainWindow from "./MainWindow.jsx";
import { demoWorkspace } from "../model/demo.js";
import { taskDetails } from "../model/records.js";
import { cleanup, click, render, settle, step, until } from "../components/testkit.jsx";
import { processEntry } from "../model/capture.js";
import { WAIT_TEXT } from "./quickInput.js";

const seen = {};
// The board page as a stand-in that records what it reads from the window (and its props: none).
vi.mock("../sections/board/BoardView.jsx", async () => {
  const { useCloseGuard, useDialogs, useShell, usePageHooks, useWorkspace } =
    await import("../components/pageContext.jsx");
  return {
    default: function BoardStandIn(props) {
      const notes = useCloseGuard("notes");
      seen.board = { props, notes, ...useWorkspace(), ...useShell(), ...usePageHooks(), ...useDialogs() };
      return <div data-page="board" />;
    },
  };
});
vi.mock("../sections/data/DataPanel.jsx", () => ({
  default: (props) => {
    seen.data = props;
    return <div className="dataPanel" />;
  },
}));

afterEach(cleanup);

const NOW = new Date(2025, 2, 14, 12).getTime();

function host() {
  const requests = [];
  return {
    inside: true,
    label: "main",
    requests,
    call: vi.fn(async (request) => {
      requests.push(request);
      return null;
    }),
    listen: vi.fn(async () => () => {}),
    onCloseRequested: vi.fn(async () => () => {}),
    commands: {},
    now: () => NOW,
  };
}

function start() {
  const ws = demoWorkspace(NOW);
  return {
    ...ws,
    design: { ...ws.design, intro: "done", trackingSince: "2025-03-01T09:00" },
    personal: { ...ws.personal, start: "board" },
  };
}

const moveFirstToDone = (ws) => {
  const board = ws.boards[0];
  const done = board.cols.findIndex((c) => c.stage === "done");
  return {
    ...ws,
    boards: [{ ...board, items: [{ ...board.items[0], col: done }, ...board.items.slice(1)] }, ...ws.boards.slice(1)],
  };
};

test("a commit that finishes a task cheers, records history and is saved", async () => {
  const h = host();
  const view = await render(
    <MainWindow initial={{ workspace: start(), warning: "", portable: false, imported: false }} host={h} />,
  );
  await until(() => seen.board);
  await step(() => seen.board.commit(moveFirstToDone(seen.board.workspace)));
  await settle();
  expect(view.container.querySelector(".kestJoy[role=status]").textContent).toBe("Задача выполнена!");
  // The cheer is the mascot, glad, beside the message.
  await until(() => view.container.querySelector(".kestJoy svg.pet"));
  expect(view.container.querySelector(".kestJoy svg.pet").getAttribute("data-reaction")).toBe("happy");
  const saved = h.requests.filter((r) => r.type === "save");
  expect(saved).toHaveLength(1);
  expect(saved[0].workspace.boards[0].items[0].details.history.map((m) => m.kind)).toContain("finished");
  expect(seen.board.workspace).toBe(saved[0].workspace);
  // The window hands its pages nothing as props.
  expect(seen.board.props).toEqual({});
});

test("the mascot switched off: no cheer", async () => {
  const ws = start();
  const quiet = { ...ws, design: { ...ws.design, alerts: { ...ws.design.alerts, showPet: false } } };
  const view = await render(
    <MainWindow initial={{ workspace: quiet, warning: "", portable: false, imported: false }} host={host()} />,
  );
  await until(() => seen.board);
  await step(() => seen.board.commit(moveFirstToDone(seen.board.workspace)));
  expect(view.container.querySelector(".kestJoy")).toBeNull();
});

test.each([
  [false, false, "Данные и настройки восстановлены."],
  [false, true, "Включён режим Portable."],
  [true, false, "Включён обычный режим."],
])("a reload from the data panel (portable %s → %s) says %s", async (before, after, text) => {
  const view = await render(
    <MainWindow initial={{ workspace: start(), warning: "", portable: before, imported: false }} host={host()} />,
  );
  await until(() => seen.board);
  await step(() => seen.board.storage());
  await until(() => seen.data);
  const restored = { ...start(), boards: start().boards.slice(0, 1) };
  await step(() => seen.data.onLoad(restored, after));
  await settle();
  expect(view.container.querySelector("[role=status]").textContent).toContain(text);
  expect(view.container.querySelector(".dataPanel")).toBeNull();
  expect(seen.board.workspace.boards).toHaveLength(1);
  seen.data = undefined;
});

test("the settings dialog opens the data panel, and a restore closes both", async () => {
  const h = host();
  h.commands = { startupStatus: vi.fn(async () => "off") };
  const view = await render(
    <MainWindow initial={{ workspace: start(), warning: "", portable: false, imported: false }} host={h} />,
  );
  await until(() => seen.board);
  seen.data = undefined;
  await click([...view.container.querySelectorAll(".navitem")].find((b) => b.textContent === "Настройки"));
  const settings = await until(() => view.container.querySelector("dialog.settings"), "the settings dialog");
  await click([...settings.querySelectorAll("button")].find((b) => b.textContent === "Данные и резервные копии"));
  await until(() => seen.data, "the data panel");
  await step(() => seen.data.onLoad(start(), false));
  await settle();
  expect(view.container.querySelector("dialog.settings")).toBeNull();
  expect(view.container.querySelector(".dataPanel")).toBeNull();
});

test("a page's registered find, keys and close guard come before the window's own", async () => {
  const h = host();
  let onClose = null;
  h.onCloseRequested = vi.fn(async (handler) => {
    onClose = handler;
    return () => {};
  });
  const view = await render(
    <MainWindow initial={{ workspace: start(), warning: "", portable: false, imported: false }} host={h} />,
  );
  await until(() => seen.board);
  const ctrlF = () =>
    step(() =>
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "f", code: "KeyF", ctrlKey: true, cancelable: true })),
    );
  const find = vi.fn(() => true);
  const offFind = seen.board.registerFind(find);
  await ctrlF();
  expect(find).toHaveBeenCalledTimes(1);
  expect(view.container.querySelector(".row.find")).toBeNull();
  offFind();
  const keys = vi.fn((event) => event.code === "KeyF");
  const offKeys = seen.board.registerKeys(keys);
  await ctrlF();
  expect(keys).toHaveBeenCalledTimes(1);
  expect(view.container.querySelector(".row.find")).toBeNull();
  offKeys();
  await ctrlF();
  expect(view.container.querySelector(".row.find")).not.toBeNull();

  const offGuard = seen.board.registerCloseGuard(() => true);
  const held = { preventDefault: vi.fn() };
  await step(() => onClose(held));
  expect(held.preventDefault).toHaveBeenCalled();
  offGuard();
  const free = { preventDefault: vi.fn() };
  await step(() => onClose(free));
  expect(free.preventDefault).not.toHaveBeenCalled();
});

// A task due today that repeats every day by the calendar: the day's jobs make tomorrow's copy
// once the day turns.
function repeatingToday() {
  const ws = start();
  const board = ws.boards[0];
  const first = board.items[0];
  const item = {
    ...first,
    col: board.cols.findIndex((c) => c.stage !== "done"),
    due: "2025-03-14",
    details: { ...taskDetails(first), repeat: { unit: "day", step: 1, anchor: 14, until: "", mode: "calendar" } },
  };
  return { ...ws, boards: [{ ...board, items: [item, ...board.items.slice(1)] }, ...ws.boards.slice(1)] };
}

test.each([
  ["the context popup", (event) => seen.board.openMenu(event, { kind: "board", i: 0 }), "resize"],
  ["the inbox editor", () => seen.board.edit(), "cancel"],
])("the day's jobs wait while %s is open", async (_, open, shut) => {
  const h = host();
  let clock = NOW;
  h.now = () => clock;
  const view = await render(
    <MainWindow initial={{ workspace: repeatingToday(), warning: "", portable: false, imported: false }} host={h} />,
  );
  await until(() => seen.board);
  const copies = () =>
    seen.board.workspace.boards[0].items.filter((t) => t.name === repeatingToday().boards[0].items[0].name);
  expect(copies()).toHaveLength(1);
  await step(() => open(new MouseEvent("contextmenu", { clientX: 20, clientY: 20 })));
  await settle();
  const surface = view.container.querySelector(".contextMenu, dialog[open]");
  expect(surface).not.toBeNull();
  // The day turns while it is open: nothing is made yet.
  clock = NOW + 86400000;
  await step(() => window.dispatchEvent(new Event("focus")));
  await settle();
  expect(copies()).toHaveLength(1);
  if (shut === "resize") await step(() => window.dispatchEvent(new Event("resize")));
  else {
    await click([...surface.querySelectorAll("button")].find((b) => b.textContent === "Отмена"));
    const asked = await until(() => document.querySelector("dialog.confirmation[open]"), "the question");
    await click([...asked.querySelectorAll("button")].find((b) => b.textContent === "Не сохранять"));
  }
  await settle();
  await settle();
  expect(view.container.querySelector(".contextMenu, dialog[open]")).toBeNull();
  expect(copies()).toHaveLength(2);
  expect(view.container.querySelector("[role=status]").textContent).toContain("Создано по расписанию · 1");
});

test("a notice action waits while a page says it is busy", async () => {
  const h = host();
  const listeners = {};
  h.listen = vi.fn(async (name, handler) => {
    listeners[name] = handler;
    return () => {};
  });
  const view = await render(
    <MainWindow initial={{ workspace: start(), warning: "", portable: false, imported: false }} host={h} />,
  );
  await until(() => seen.board && listeners["kest-open"]);
  const title = () => view.container.querySelector(".row.top h1").textContent;
  const board = title();
  await step(() => seen.board.notes.set({ busy: true }));
  // An answer without a target goes to the reminders page, once the page is free.
  await step(() => listeners["kest-open"]({ payload: {} }));
  await settle();
  expect(title()).toBe(board);
  await step(() => seen.board.notes.set({ busy: false }));
  await settle();
  expect(title()).toBe("Напоминания");
});

// A host whose storage saves wait until the test lets them through, and whose events it fires.
function heldHost() {
  const h = host();
  const handlers = new Map();
  const held = [];
  h.listen = vi.fn(async (name, handler) => {
    handlers.set(name, handler);
    return () => handlers.delete(name);
  });
  h.fire = (name, payload) => handlers.get(name)?.({ event: name, payload });
  h.call = vi.fn((request) => {
    h.requests.push(request);
    if (request.type !== "save") return Promise.resolve(null);
    return new Promise((ok) => held.push(() => ok(null)));
  });
  h.release = () => held.splice(0).forEach((ok) => ok());
  h.commands = { quickMessage: vi.fn(async () => null), quickConfig: vi.fn(async () => null) };
  return h;
}

const withEntry = () => {
  const ws = start();
  const entry = { id: "e1", text: "Мысль", files: [], created: NOW, updated: NOW };
  return { ...ws, personal: { ...ws.personal, inbox: [entry], archive: [] } };
};
const archiveEntry = (ws) => processEntry(ws, "e1", { kind: "archive", target: null, note: "" }, "", NOW);
const capture = { id: "c1", text: "Поймал", mode: "inbox", target: { board: "", col: -1, column: "" }, files: [] };
const lastSaved = (h) => h.requests.filter((r) => r.type === "save").at(-1).workspace;

test("a capture arriving during a page's confirmed save is refused, and neither change is lost", async () => {
  const h = heldHost();
  await render(
    <MainWindow initial={{ workspace: withEntry(), warning: "", portable: false, imported: false }} host={h} />,
  );
  await until(() => seen.board);
  let archived = null;
  await step(() => {
    archived = seen.board.save(archiveEntry(seen.board.workspace));
  });
  await until(() => h.requests.some((r) => r.type === "save"), "the archive's write");
  await step(() => h.fire("quick-message", capture));
  await settle();
  expect(h.commands.quickMessage).toHaveBeenLastCalledWith({ id: "c1", error: WAIT_TEXT });
  await step(() => h.release());
  await step(() => archived);
  expect(seen.board.workspace.personal.archive.map((e) => e.id)).toEqual(["e1"]);
  // Sent again, the capture lands on the archived workspace.
  let again = null;
  await step(() => {
    again = h.fire("quick-message", capture);
  });
  await until(() => h.requests.filter((r) => r.type === "save").length === 2, "the capture's write");
  await step(() => h.release());
  await step(() => again);
  expect(h.commands.quickMessage).toHaveBeenLastCalledWith({ id: "c1" });
  const stored = lastSaved(h);
  expect(stored.personal.archive.map((e) => e.id)).toEqual(["e1"]);
  expect(stored.personal.inbox.map((e) => e.id)).toEqual(["c1"]);
  expect(seen.board.workspace).toBe(stored);
});

test("in a plain browser a confirmed save takes the change, stores nothing and claims no save", async () => {
  const h = host();
  h.inside = false;
  h.call = vi.fn(async () => Promise.reject(new Error("Sorvik: not inside the desktop shell")));
  const view = await render(
    <MainWindow
      initial={{ workspace: withEntry(), warning: "Старое предупреждение", portable: false, imported: false }}
      host={h}
    />,
  );
  await until(() => seen.board);
  await step(() => seen.board.save(archiveEntry(seen.board.workspace)));
  await settle();
  expect(seen.board.workspace.personal.archive.map((e) => e.id)).toEqual(["e1"]);
  expect(seen.board.workspace.personal.inbox).toEqual([]);
  expect(h.call).not.toHaveBeenCalled();
  expect(view.container.textContent).not.toContain("База сохранена");
});
