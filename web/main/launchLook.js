// The last theme shown, kept in the page's own storage: the launch and lock screens draw
// before the store is open, so they cannot read the saved design.
import { THEMES, isLightTheme } from "../model/look.js";

const LOOK_KEY = "sorvik.look.v1";
const COLOR = /^#[0-9a-f]{3,8}$/i;

export function rememberLook(look, storage = globalThis.localStorage) {
  try {
    storage?.setItem(LOOK_KEY, JSON.stringify({ theme: look.theme, key: look.key }));
  } catch {
    // A full or closed storage only costs the launch screen its colours.
  }
}

export function rememberedLook(storage = globalThis.localStorage) {
  try {
    const kept = JSON.parse(storage?.getItem(LOOK_KEY) ?? "null");
    if (!THEMES.some((theme) => theme.id === kept?.theme)) return null;
    return { theme: kept.theme, key: typeof kept.key === "string" && COLOR.test(kept.key) ? kept.key : null };
  } catch {
    return null;
  }
}

// The launch screen's root attributes for a remembered look, or the dark default.
export function launchFrame(look) {
  if (!look) return { className: "shell launch", style: undefined, theme: undefined };
  return {
    className: "shell launch" + (isLightTheme(look.theme) ? " light" : ""),
    theme: look.theme,
    style: look.key ? { "--key": look.key } : undefined,
  };
}
