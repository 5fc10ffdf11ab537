// What a page hands the main window instead of being reached through its DOM: its own find
// (Ctrl+F), its keys, and a guard that holds the window open. Each register call returns the
// function that takes the handler back, so a page registers in an effect and cleans up with it.
// `holds` keeps what a page reports beyond its own life (see `createHolds`).
import { createHolds } from "../components/holds.js";

export function createPageHooks(changed) {
  const find = new Set();
  const keys = new Set();
  const guards = new Set();
  const adder = (set) => (handler) => {
    set.add(handler);
    return () => set.delete(handler);
  };
  // The latest registration answers first: a page opened over another wins.
  const latestFirst = (set) => [...set].reverse();
  return {
    registerFind: adder(find),
    registerKeys: adder(keys),
    registerCloseGuard: adder(guards),
    // True when a page took Ctrl+F for its own find.
    find: (event) => latestFirst(find).some((handler) => handler(event) === true),
    // True when a page handled the key.
    keys: (event) => latestFirst(keys).some((handler) => handler(event) === true),
    // True when a page holds the window open (a picture still being read).
    holdsClose: () => [...guards].some((guard) => guard() === true),
    holds: createHolds(changed),
  };
}
