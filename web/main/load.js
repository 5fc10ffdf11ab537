// The first load of the main window: the stored workspace, or a first run from the legacy
// browser copy or the demo, and the start-of-day backup.
import { demoWorkspace } from "../model/demo.js";
import { parseLegacyWorkspace } from "../model/legacy.js";
import { errorText } from "../model/errors.js";

const LEGACY_KEY = "sorvik.workspace.v1";
const DAY_MS = 86400000;

export function readLegacyCopy() {
  try {
    return globalThis.localStorage?.getItem(LEGACY_KEY) ?? null;
  } catch {
    return null;
  }
}

export async function loadInitialWorkspace(call, readLegacy = readLegacyCopy, now = Date.now()) {
  // Both requests go out at once, info first: the answers come back in one round trip.
  const asked = [call({ type: "info" }), call({ type: "load" })];
  const [info, loaded] = await Promise.all(asked);
  let workspace = loaded;
  const portable = info?.portable === true;
  let imported = false;
  if (workspace === null || workspace === undefined) {
    const legacy = portable ? null : readLegacy();
    if (legacy === null || legacy === undefined) {
      workspace = demoWorkspace(now);
    } else {
      workspace = parseLegacyWorkspace(legacy);
      imported = true;
    }
    await call({ type: "initialize", workspace });
  }
  // Days counted in UTC, as the backups' times are.
  const today = Math.floor(now / DAY_MS);
  const backups = Array.isArray(info?.backups) ? info.backups : [];
  const backedUp = backups.some((copy) => copy?.kind === "auto" && Math.floor(copy.at / DAY_MS) === today);
  let warning = "";
  if (imported || !backedUp) {
    try {
      await call({ type: "backup", kind: imported ? "import" : "auto" });
    } catch (error) {
      warning = "Не удалось создать резервную копию. " + errorText(error);
    }
  }
  return { workspace, warning, portable, imported };
}
