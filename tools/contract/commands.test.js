// The page's commands against the native command table: every name the page invokes exists there,
// every native command is invoked, and the argument keys sent are the keys the native body reads.
import { readdirSync, readFileSync } from "node:fs";
import { describe, expect, test, vi } from "vitest";
import { invokedNames, nativeBodies, nativeTable, readNative } from "./native.js";

const calls = [];
vi.mock("../../web/shell.js", () => ({
  invoke: (command, args) => {
    calls.push({ command, args });
    return Promise.resolve(null);
  },
}));
const commands = await import("../../web/api/commands.js");

const ROOT = new URL("../../", import.meta.url);
const native = readNative(ROOT);
const nativeNames = new Set(native.table.map((c) => c.name));

function pageSources(folder = new URL("web/", ROOT)) {
  const out = [];
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const url = new URL(entry.name + (entry.isDirectory() ? "/" : ""), folder);
    if (entry.isDirectory()) out.push(...pageSources(url));
    else if (/\.jsx?$/.test(entry.name) && !/\.test\.jsx?$/.test(entry.name)) out.push(readFileSync(url, "utf8"));
  }
  return out;
}

// Each function of commands.js, called once: the command it sends and the keys it sends, or none
// when the caller's own object (or a binary body) goes through as it is.
function pageCalls() {
  const seen = [];
  for (const [name, fn] of Object.entries(commands)) {
    calls.length = 0;
    const given = { given: true };
    fn(given, "second");
    expect(calls, name).toHaveLength(1);
    const { command, args } = calls[0];
    seen.push({ name, command, keys: args === given ? null : Object.keys(args) });
  }
  return seen;
}

// Names the page invokes that the native table lacks, and native commands nothing invokes.
function nameMismatch(page, table) {
  return {
    unknown: [...page].filter((n) => !table.has(n)).sort(),
    unused: [...table].filter((n) => !page.has(n)).sort(),
  };
}

describe("the command contract", () => {
  test("the page and the native table name the same commands", () => {
    const page = invokedNames(pageSources());
    for (const { command } of pageCalls()) expect(page.has(command), command).toBe(true);
    expect(nameMismatch(page, nativeNames)).toEqual({ unknown: [], unused: [] });
  });

  test("a name the native table lacks is caught", () => {
    const page = invokedNames(['export const f = () => invoke("focus_sync", {});', 'invoke("focus_synch", {})']);
    expect(nameMismatch(page, nativeNames).unknown).toEqual(["focus_synch"]);
  });

  test("every key sent is read by the native body, and every required key is sent", () => {
    const bodyOf = new Map(native.table.map((c) => [c.name, c.body]));
    for (const { name, command, keys } of pageCalls()) {
      const body = native.bodies.get(bodyOf.get(command));
      expect(body, `${command}: its native body was not found`).toBeDefined();
      if (keys === null) continue;
      expect(
        keys.filter((k) => !body.required.includes(k) && !body.optional.includes(k)),
        name,
      ).toEqual([]);
      expect(
        body.required.filter((k) => !keys.includes(k)),
        name,
      ).toEqual([]);
    }
  });
});

describe("reading the native sources", () => {
  test("table entries are counted against the declared size", () => {
    const table = (entries, size) => `constexpr std::array<Command, ${size}> kCommands{{\n${entries.join("\n")}\n}};`;
    const entries = ['    {"storage", true, M, b::storage},', '    {"shot_message", false, M | S, b::shot_message},'];
    expect(nativeTable(table(entries, 2))).toEqual([
      { name: "storage", body: "storage" },
      { name: "shot_message", body: "shot_message" },
    ]);
    expect(() => nativeTable(table(entries, 3))).toThrow("declares 3 commands, 2 were read");
    expect(() => nativeTable(table([...entries, '    {"odd", false, M, other::odd},'], 3))).toThrow();
  });

  test("keys are taken per body, required apart from optional", () => {
    const source = [
      "void one(Args& a, Answer& out) {",
      '  auto x = a.required<std::vector<std::string>>("list");',
      '  auto y = a.optional<Quad>("pin");',
      "}",
      'void helper(int a) { a.required<int>("not_a_body"); }',
      "void two(Args& a, Answer& out) { out.null(); }",
      "}",
    ].join("\n");
    const bodies = nativeBodies([source]);
    expect(bodies.get("one")).toEqual({ required: ["list"], optional: ["pin"] });
    expect(bodies.has("helper")).toBe(false);
    expect(bodies.get("two")).toEqual({ required: [], optional: [] });
  });
});
