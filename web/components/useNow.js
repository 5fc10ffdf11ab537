// The time a view reads when its caller gives none: the moment it was first shown, so that a
// render never reads the clock.
import { useState } from "react";

export function useNow(now) {
  const [first] = useState(() => Date.now());
  return now ?? first;
}
