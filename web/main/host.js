// What the windows need from outside the page: the shell and the storage router. Tests hand in
// their own.
import * as shell from "../api/window.js";
import { storageCall } from "../api/storage.js";
import * as commands from "../api/commands.js";

export const realHost = {
  inside: shell.insideShell,
  label: shell.currentLabel(),
  composited: shell.composited,
  call: storageCall,
  listen: shell.listen,
  onCloseRequested: shell.onCloseRequested,
  startDragging: shell.startDragging,
  destroy: shell.destroyWindow,
  commands,
  now: () => Date.now(),
};
