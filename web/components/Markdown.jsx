// Rendered Markdown with its clicks handed to the owner: pictures, check boxes and links never
// act on their own. A long text shows its first part at once and the rest over the next frames.
import { useEffect, useMemo, useState } from "react";
import { markdownParts, renderMarkdown } from "../model/markdown.js";

function Part({ text, line, files }) {
  const html = useMemo(() => renderMarkdown(text, files, line), [text, files, line]);
  // The HTML comes from the renderer, which shows raw HTML as text and admits only checked links.
  return <div className="markdownPart" dangerouslySetInnerHTML={{ __html: html }} />;
}

export function Markdown({ text, files, onPicture, onCheck, onLink, className = "markdown" }) {
  const parts = useMemo(() => markdownParts(text), [text]);
  const byId = useMemo(() => new Map((files ?? []).map((f) => [f.id, f])), [files]);
  const [shown, setShown] = useState(1);
  useEffect(() => {
    if (shown >= parts.length) return undefined;
    const id = setTimeout(() => setShown((n) => n + 1), 0);
    return () => clearTimeout(id);
  }, [shown, parts.length]);
  const onClick = (event) => {
    const target = event.target;
    const box = target.closest?.("input[type=checkbox][data-line]");
    if (box) {
      event.preventDefault();
      onCheck?.(Number(box.getAttribute("data-line")));
      return;
    }
    const picture = target.closest?.("[data-picture]");
    if (picture) {
      event.preventDefault();
      onPicture?.(picture.getAttribute("data-picture"));
      return;
    }
    const anchor = target.closest?.("a");
    if (anchor) {
      event.preventDefault();
      const href = anchor.getAttribute("href");
      if (href) onLink?.(href);
    }
  };
  return (
    <div className={className} onClick={onClick}>
      {parts.slice(0, shown).map((part) => (
        <Part key={part.line} text={part.text} line={part.line} files={byId} />
      ))}
    </div>
  );
}
