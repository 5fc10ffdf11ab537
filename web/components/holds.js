// What a page keeps in the window beyond its own life, by name.
// Named records a page keeps in the window (the diary: `writing`, `draft`, `editing`), read
// when the window closes, leaves the page or runs a storage action. `changed(holds, fields)` hears
// every set.
export function createHolds(changed = () => {}) {
  const records = new Map();
  const holds = {
    of: (name) => ({
      get: () => records.get(name) ?? {},
      set: (fields) => {
        records.set(name, { ...records.get(name), ...fields });
        changed(holds, fields);
      },
    }),
    // True when any record has the field set.
    any: (field) => [...records.values()].some((record) => !!record[field]),
  };
  return holds;
}
