// Random version-4 identifiers in their lower-case text form.
let source = () => globalThis.crypto.randomUUID();

export function newId() {
  return source();
}

// Replaces the identifier source; the fixture builder uses it to make reproducible files.
export function setIdSource(next) {
  const previous = source;
  source = next ?? (() => globalThis.crypto.randomUUID());
  return previous;
}

// Version-4 shaped identifiers counted from a seed, for reproducible fixtures.
export function countingIds(seed = 1) {
  let n = seed;
  return () => {
    const hex = (n++).toString(16).padStart(12, "0");
    return `00000000-0000-4000-8000-${hex}`;
  };
}
