// Tooltips of `title` attributes, drawn by the page. The engine's own tooltip is a toolkit window
// that stays on screen when its element goes away under a pointer that does not move (a dialog
// closed by a key, a page changed by a shortcut), so the shell never shows it; this one leaves
// with its element. The shown element carries `data-tip-anchor` while its tooltip is up.
const DELAY = 600;
const WATCH = 150;

const visible = (el) => el.isConnected && el.getClientRects().length > 0 && !el.closest("[inert]");

export function installTooltips(doc = document) {
  const tip = doc.createElement("div");
  tip.className = "sorvikTip";
  tip.setAttribute("role", "tooltip");
  tip.hidden = true;
  const popover = typeof tip.showPopover === "function";
  // Above modal dialogs, which sit in the top layer.
  if (popover) tip.setAttribute("popover", "manual");
  doc.body.append(tip);
  const off = new AbortController();
  const on = { capture: true, signal: off.signal };
  let anchor = null;
  let timer = 0;
  let watch = 0;

  const hide = () => {
    clearTimeout(timer);
    clearInterval(watch);
    timer = 0;
    watch = 0;
    if (anchor) anchor.removeAttribute("data-tip-anchor");
    anchor = null;
    if (!tip.hidden) {
      if (popover && tip.matches(":popover-open")) tip.hidePopover();
      tip.hidden = true;
    }
  };
  const place = () => {
    const r = anchor.getBoundingClientRect();
    const t = tip.getBoundingClientRect();
    const width = doc.documentElement.clientWidth;
    const height = doc.documentElement.clientHeight;
    let top = r.bottom + 6;
    const left = Math.min(Math.max(4, r.left + r.width / 2 - t.width / 2), Math.max(4, width - t.width - 4));
    // Never over a shown reason (a field's error under it): above instead.
    const covers = [...doc.querySelectorAll("[role=alert]")].some((alert) => {
      if (!alert.textContent.trim()) return false;
      const a = alert.getBoundingClientRect();
      return a.width > 0 && a.left < left + t.width && a.right > left && a.top < top + t.height && a.bottom > top;
    });
    if (covers || top + t.height > height - 4) top = Math.max(4, r.top - t.height - 6);
    tip.style.left = left + "px";
    tip.style.top = top + "px";
  };
  const show = () => {
    const text = anchor?.getAttribute("title")?.trim();
    if (!text || !visible(anchor)) return hide();
    tip.textContent = text;
    tip.hidden = false;
    if (popover && !tip.matches(":popover-open")) tip.showPopover();
    anchor.setAttribute("data-tip-anchor", "");
    place();
    clearInterval(watch);
    // Leaves with its element: removed, hidden, made inert, or its title taken away.
    watch = setInterval(() => {
      if (!anchor || !visible(anchor) || !anchor.getAttribute("title")) hide();
    }, WATCH);
  };
  const arm = (el) => {
    if (el === anchor) return;
    hide();
    anchor = el;
    timer = setTimeout(show, DELAY);
  };

  doc.addEventListener(
    "pointerover",
    (event) => {
      const el = event.target instanceof Element ? event.target.closest("[title]") : null;
      if (el && el !== doc.documentElement) arm(el);
      else if (anchor && !anchor.contains(event.target)) hide();
    },
    on,
  );
  doc.addEventListener(
    "pointerout",
    (event) => {
      if (anchor && !(event.relatedTarget instanceof Node && anchor.contains(event.relatedTarget))) hide();
    },
    on,
  );
  doc.addEventListener(
    "focusin",
    (event) => {
      const el = event.target instanceof Element ? event.target.closest("[title]") : null;
      if (el?.matches(":focus-visible")) arm(el);
      else hide();
    },
    on,
  );
  doc.addEventListener(
    "focusout",
    (event) => {
      if (anchor && event.target === anchor) hide();
    },
    on,
  );
  for (const name of ["pointerdown", "keydown", "wheel", "scroll", "close", "cancel"])
    doc.addEventListener(name, hide, on);
  doc.addEventListener("visibilitychange", hide, { signal: off.signal });
  doc.defaultView?.addEventListener("blur", hide, { signal: off.signal });
  // Taken down again (tests).
  return () => {
    hide();
    off.abort();
    tip.remove();
  };
}
