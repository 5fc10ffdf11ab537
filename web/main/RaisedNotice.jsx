// A notice given while a modal dialog is open (the close guard's word about the diary's unsaved
// entry) would lie under the dialog's backdrop, inert with the rest of the page: it is shown again
// inside the dialog opened last, at the top of the window, until it is cleared or that dialog goes.
import { useEffect, useMemo, useState } from "react";
import { createPortal } from "react-dom";

const topModal = () => {
  try {
    return [...document.querySelectorAll("dialog[open]")].filter((d) => d.matches(":modal")).at(-1) ?? null;
  } catch {
    return null;
  }
};

export function RaisedNotice({ text, clear }) {
  // The dialog is taken when the notice is given: the one the user looks at then.
  const host = useMemo(() => (text ? topModal() : null), [text]);
  const [gone, setGone] = useState(null);
  useEffect(() => {
    if (!host) return undefined;
    const closed = (event) => {
      if (event.target === host) setGone(host);
    };
    document.addEventListener("close", closed, true);
    return () => document.removeEventListener("close", closed, true);
  }, [host]);
  if (!text || !host?.isConnected || gone === host) return null;
  return createPortal(
    <div className="notices raisedNotice">
      <div className="notice success" role="status">
        {text}
        <button type="button" onClick={clear}>
          Скрыть
        </button>
      </div>
    </div>,
    host,
  );
}
