// The native side of the command contract, read from its sources: the names in the command table
// and the argument keys each command's body reads. Used by the contract test; nothing here runs in
// the program.
import { readdirSync, readFileSync } from "node:fs";

const ENTRY = /\{"([a-z_]+)",\s*(?:true|false),\s*[^{}]+?,\s*b::([a-z_]+)\}/g;
const SIZE = /std::array<Command,\s*(\d+)>\s*kCommands/;
const BODY = /^void ([a-z_]+)\(Args& a, Answer& out\) \{/;
const KEY = /\ba\.(required|optional)<.+?>\("([A-Za-z_]+)"\)/g;

// [{name, body}] in the table's order; fails when the entries found are not as many as the table
// declares, so that a changed entry shape cannot quietly drop commands.
export function nativeTable(source) {
  const declared = Number(source.match(SIZE)?.[1]);
  const entries = [...source.matchAll(ENTRY)].map(([, name, body]) => ({ name, body }));
  if (!declared || entries.length !== declared)
    throw new Error(`the command table declares ${declared} commands, ${entries.length} were read`);
  return entries;
}

// body name -> {required: [...], optional: [...]}, from every "void name(Args& a, Answer& out)"
// function of the given sources (each ends on its own line when written on one, else at the first
// closing brace in the first column).
export function nativeBodies(sources) {
  const bodies = new Map();
  for (const source of sources) {
    let current = null;
    for (const line of source.split("\n")) {
      const start = line.match(BODY);
      if (start) {
        current = { required: [], optional: [] };
        bodies.set(start[1], current);
      }
      if (!current) continue;
      for (const [, kind, key] of line.matchAll(KEY)) current[kind].push(key);
      if (line.startsWith("}") || (start && line.trimEnd().endsWith("}"))) current = null;
    }
  }
  return bodies;
}

export function readNative(root) {
  const folder = new URL("src/commands/", root);
  const sources = readdirSync(folder)
    .filter((name) => name.endsWith(".cpp") && !name.endsWith("_test.cpp"))
    .map((name) => readFileSync(new URL(name, folder), "utf8"));
  return { table: nativeTable(readFileSync(new URL("table.cpp", folder), "utf8")), bodies: nativeBodies(sources) };
}

// Every command name the page's sources invoke by a literal name.
export function invokedNames(sources) {
  const names = new Set();
  for (const source of sources) for (const [, name] of source.matchAll(/\binvoke\(\s*"([a-z_]+)"/g)) names.add(name);
  return names;
}
