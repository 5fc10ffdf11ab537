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

// The finance as JSON text for the worker's request, made in slices of entries with `pause()`
// awaited between them: a whole finance copied into the request at once would hold the page up.
export async function financeText(finance, pause, step = 500) {
  const { entries, ...rest } = finance;
  const parts = [];
  for (let from = 0; from < entries.length; from += step) {
    parts.push(JSON.stringify(entries.slice(from, from + step)).slice(1, -1));
    await pause();
  }
  const head = JSON.stringify(rest);
  return head.slice(0, -1) + (head.length > 2 ? "," : "") + '"entries":[' + parts.join(",") + "]}";
}

// The finance of a request, sent as text or as a record.
export const requestFinance = (f) => (typeof f === "string" ? JSON.parse(f) : f);
