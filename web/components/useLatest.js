import { useLayoutEffect, useRef } from "react";

// The latest value of a render, for handlers and effects that outlive the render that made them.
// Set in a layout effect, so that a render thrown away never leaks its value.
export function useLatest(value) {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}
