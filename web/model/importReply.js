// The statement import's reply between the finance worker and the page.
// The import's result as the worker sends it: the entries the page already holds stay behind, so
// that the reply the page must take in holds only what is new.
export function packResult(result) {
  return { ...result, finance: { ...result.finance, entries: [] } };
}

// The result again, from the packed reply and the finance the request carried.
export function unpackResult(packed, source) {
  return { ...packed, finance: { ...packed.finance, entries: [...packed.added, ...source.entries] } };
}
