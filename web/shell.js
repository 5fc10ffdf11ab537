// The page's side of the desktop shell: whether the page runs inside it, the window's label,
// named commands, events, the close request and the window operations. In a plain browser the
// flag is false and nothing here reaches a native side.

const ENDPOINT = "ipc://localhost/";
const OUTSIDE = "Sorvik: not inside the desktop shell";

function isBinary(value) {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
}

// `native` is the object the shell puts on the page's global object; `request` is fetch.
export function createShell({ native, request }) {
  const inside = Boolean(native);

  async function call(path, body, binary) {
    if (!inside) throw OUTSIDE;
    let response;
    try {
      response = await request(ENDPOINT + path, {
        method: "POST",
        headers: { "Content-Type": binary ? "application/octet-stream" : "application/json" },
        body,
      });
    } catch (error) {
      throw String(error && error.message ? error.message : error);
    }
    if (!response.ok) {
      const text = await response.text();
      let message = text;
      try {
        message = JSON.parse(text);
      } catch {
        // not our refusal form; keep the text as it came
      }
      throw typeof message === "string" ? message : text;
    }
    const type = response.headers.get("Content-Type") || "";
    if (type.startsWith("application/octet-stream")) return response.arrayBuffer();
    const text = await response.text();
    return text === "" ? null : JSON.parse(text);
  }

  // A named command with one JSON object of arguments, or raw bytes. Resolves with the result
  // (an ArrayBuffer for a binary reply) and rejects with the error text.
  function invoke(command, args = {}) {
    if (isBinary(args)) return call(encodeURIComponent(command), args, true);
    return call(encodeURIComponent(command), JSON.stringify(args ?? {}), false);
  }

  // A named command whose JSON argument text is already written (the big save requests).
  function invokeText(command, text) {
    return call(encodeURIComponent(command), text, false);
  }

  function shellOp(op, args = {}) {
    return call("__shell/" + op, JSON.stringify(args), false);
  }

  // Listens to a native event on this window; resolves, once the shell delivers it, with a
  // function that stops listening. The handler gets { event, payload }.
  async function listen(event, handler) {
    if (!inside) throw OUTSIDE;
    const off = native.on(event, handler);
    try {
      await shellOp("listen", { event });
    } catch (error) {
      off();
      throw error;
    }
    let listening = true;
    return async () => {
      if (!listening) return;
      listening = false;
      off();
      await shellOp("unlisten", { event }).catch(() => {});
    };
  }

  // Shot frames handed over in shared memory (an ArrayBuffer each): the handler returns true when
  // it keeps one. Where they cannot come so, the frames come by `shot_frame` alone.
  function onFrame(handler) {
    if (!inside || typeof native.onFrame !== "function") return () => {};
    return native.onFrame(handler);
  }

  const destroy = () => shellOp("destroy");
  const startDragging = () => shellOp("drag");

  // The close request of this window: the handler may call preventDefault() to keep it open;
  // otherwise the window is destroyed once the handler has finished.
  function onCloseRequested(handler) {
    return listen("close-requested", async () => {
      let prevented = false;
      const event = {
        preventDefault() {
          prevented = true;
        },
        isPreventDefault: () => prevented,
      };
      await handler(event);
      if (!prevented) await destroy();
    });
  }

  return {
    inside,
    label: inside ? native.label : null,
    // False only where the shell says no compositor blends a clear window over the desktop.
    composited: !inside || native.composited !== false,
    invoke,
    invokeText,
    listen,
    onCloseRequested,
    onFrame,
    destroy,
    startDragging,
  };
}

const shell = createShell({
  native: typeof window === "undefined" ? undefined : window.__SORVIK__,
  request: (...args) => fetch(...args),
});

export const insideShell = shell.inside;
export const currentLabel = () => shell.label;
export const composited = shell.composited;
export const invoke = shell.invoke;
export const invokeText = shell.invokeText;
export const listen = shell.listen;
export const onCloseRequested = shell.onCloseRequested;
export const onFrame = shell.onFrame;
export const destroyWindow = shell.destroy;
export const startDragging = shell.startDragging;
export default shell;
