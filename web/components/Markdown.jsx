// Rendered Markdown with its clicks handed to the owner: pictures, check boxes and links never
// act on their own.
import { useMemo } from "react";
import { renderMarkdown } from "../model/markdown.js";

export function Markdown({ text, files, onPicture, onCheck, onLink, className = "markdown" }) {
  const html = useMemo(() => renderMarkdown(text, files), [text, files]);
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
  // The HTML comes from the renderer, which shows raw HTML as text and admits only checked links.
  return <div className={className} onClick={onClick} dangerouslySetInnerHTML={{ __html: html }} />;
}
