// Whether the page is shown: false while its window is hidden or minimised, so nothing ticks or
// animates then.
import { useSyncExternalStore } from "react";

function subscribe(change) {
  document.addEventListener("visibilitychange", change);
  return () => document.removeEventListener("visibilitychange", change);
}
const read = () => typeof document === "undefined" || document.visibilityState !== "hidden";

export const usePageShown = () => useSyncExternalStore(subscribe, read, () => true);
