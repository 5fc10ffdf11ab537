// Whether the page is shown: false while its window is hidden or minimised, so nothing ticks or
// animates then.
import { useEffect, useState, useSyncExternalStore } from "react";

function subscribe(change) {
  document.addEventListener("visibilitychange", change);
  return () => document.removeEventListener("visibilitychange", change);
}
const read = () => typeof document === "undefined" || document.visibilityState !== "hidden";

export const usePageShown = () => useSyncExternalStore(subscribe, read, () => true);

// Whether someone is looking: the page shown, its window focused, and the pointer or keyboard
// used within the last `quietMs`. Idle loops (the mascot breathing) stop otherwise, so that a
// window left open costs nothing.
const ACTIVITY = ["pointermove", "pointerdown", "keydown", "wheel", "focus"];
export function usePageWatched(quietMs = 8000, enabled = true) {
  const [watched, setWatched] = useState(() => enabled && looking());
  useEffect(() => {
    if (!enabled || typeof document === "undefined") return undefined;
    let timer = 0;
    let on = looking();
    const rest = () => {
      timer = 0;
      on = false;
      setWatched(false);
    };
    const wake = () => {
      if (!looking()) return sleep();
      if (timer) clearTimeout(timer);
      timer = setTimeout(rest, quietMs);
      if (!on) {
        on = true;
        setWatched(true);
      }
    };
    const sleep = () => {
      if (timer) clearTimeout(timer);
      rest();
    };
    wake();
    for (const name of ACTIVITY) window.addEventListener(name, wake, { passive: true });
    window.addEventListener("blur", sleep);
    document.addEventListener("visibilitychange", wake);
    return () => {
      if (timer) clearTimeout(timer);
      for (const name of ACTIVITY) window.removeEventListener(name, wake);
      window.removeEventListener("blur", sleep);
      document.removeEventListener("visibilitychange", wake);
    };
  }, [quietMs, enabled]);
  return enabled && watched;
}

function looking() {
  if (typeof document === "undefined") return true;
  const focused = typeof document.hasFocus === "function" ? document.hasFocus() : true;
  return document.visibilityState !== "hidden" && focused;
}
