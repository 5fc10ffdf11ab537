// Random version-4 identifiers in their lower-case text form.
export function newId() {
  return globalThis.crypto.randomUUID();
}
