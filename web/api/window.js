// The current window as the views see it: inside the shell or not, its label, its events, its
// close request and the window operations.
export {
  insideShell,
  currentLabel,
  composited,
  listen,
  onCloseRequested,
  onFrame,
  destroyWindow,
  startDragging,
} from "../shell.js";
