// The layout part of the readability check, run inside a page: a page or dialog that scrolls
// sideways, a framed box whose content spills out of it, text squeezed into a column a word wide
// (long names bring these out), and text over a picture without a backing that keeps it readable
// whatever part of the picture lies behind it, and an icon that touches its label or sits off its line.
export const LAYOUT = `
const layoutCheck = (root) => {
  const faults = [];
  const label = (el) => {
    const cls = el.className && typeof el.className === "string" ? "." + el.className.trim().split(/\\s+/).join(".") : "";
    const text = (el.getAttribute("aria-label") || el.textContent || "").trim().replace(/\\s+/g, " ");
    return el.tagName.toLowerCase() + cls + (text ? " «" + text.slice(0, 40) + "»" : "");
  };
  const drawn = (el, style) => {
    const r = el.getBoundingClientRect();
    return r.width >= 1 && r.height >= 1 && style.visibility === "visible" && (!el.checkVisibility || el.checkVisibility());
  };
  // Only the board's lanes, wide tables and strips of pictures are meant to scroll sideways.
  const meant = (el) => el.closest("[data-scrolls-sideways]");
  const framed = (style) =>
    parseFloat(style.borderRightWidth) > 0 || (style.backgroundColor !== "rgba(0, 0, 0, 0)" && style.backgroundColor !== "transparent");
  for (const el of [root, ...root.querySelectorAll("*")]) {
    if (el.closest("[inert], [aria-hidden=true], svg, canvas")) continue;
    const style = getComputedStyle(el);
    if (style.display === "contents" || style.display === "inline" || !drawn(el, style)) continue;
    const over = el.scrollWidth - el.clientWidth;
    if (over > 1 && !meant(el)) {
      if (["auto", "scroll"].includes(style.overflowX) && el.clientHeight > 40)
        faults.push({ kind: "sideways", what: label(el), detail: "scrolls sideways: " + el.scrollWidth + " px in " + el.clientWidth + " px" });
      else if (style.overflowX === "visible" && framed(style) && !el.matches("button, a, label, input, select, textarea"))
        faults.push({ kind: "spill", what: label(el), detail: "content " + el.scrollWidth + " px in its " + el.clientWidth + " px box" });
    }
    // Text of a few words set one word a line.
    const own = [...el.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join("").trim();
    if (own.length >= 24 && own.includes(" ")) {
      const width = el.getBoundingClientRect().width;
      const line = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.2;
      if (width < 100 && el.getBoundingClientRect().height > 3.5 * line)
        faults.push({ kind: "squeezed", what: label(el), detail: Math.round(width) + " px wide, " + Math.round(el.getBoundingClientRect().height / line) + " lines" });
    }
  }
  // An icon before its label: apart from the text and centred on its line, not on the baseline.
  for (const icon of root.querySelectorAll(":is(button, a, label) > svg.icon")) {
    const owner = icon.parentElement;
    if (owner.closest("[inert], [aria-hidden=true]") || !drawn(owner, getComputedStyle(owner))) continue;
    let next = icon.nextSibling;
    while (next && next.nodeType === 3 && !next.textContent.trim()) next = next.nextSibling;
    // A one-line label only: beside a wrapped name or a block of lines the icon keeps to the top.
    if (!next || !next.textContent.trim() || (next.nodeType === 1 && next.children.length)) continue;
    const range = document.createRange();
    range.selectNodeContents(next);
    const lines = [...range.getClientRects()].filter((r) => r.width > 0);
    if (!lines.length || lines.some((r) => Math.abs(r.top - lines[0].top) > 2)) continue;
    const text = { left: Math.min(...lines.map((r) => r.left)), top: lines[0].top, bottom: lines[0].bottom };
    const i = icon.getBoundingClientRect();
    const gap = text.left - i.right;
    const off = Math.abs((i.top + i.bottom) / 2 - (text.top + text.bottom) / 2);
    if (gap < 3 || off > 3)
      faults.push({ kind: "icon-gap", what: label(owner), detail: "icon " + Math.round(gap) + " px from its label, " + Math.round(off) + " px off its line" });
  }
  // Over a picture, the backing between the text and the picture is what holds: composed over
  // black and over white (the extremes of any picture), the text must keep 4.5:1 against both.
  const colour = (text) => {
    const m = text.match(/^rgba?\\(([^)]+)\\)$/) || text.match(/^color\\(srgb ([^)]+)\\)$/);
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    const scale = text.startsWith("color(") ? 255 : 1;
    return { r: r * scale, g: g * scale, b: b * scale, a };
  };
  const over = (top, under) => ({ r: top.r * top.a + under.r * (1 - top.a), g: top.g * top.a + under.g * (1 - top.a), b: top.b * top.a + under.b * (1 - top.a), a: 1 });
  const lum = ({ r, g, b }) => {
    const c = [r, g, b].map((v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  };
  const ratio = (x, y) => {
    const [hi, lo] = [lum(x), lum(y)].sort((p, q) => q - p);
    return (hi + 0.05) / (lo + 0.05);
  };
  const pictures = [...document.querySelectorAll("svg, img, canvas")].filter((p) => {
    const r = p.getBoundingClientRect();
    return r.width * r.height >= 20000 && !p.closest("[inert], .icon");
  });
  if (pictures.length)
    for (const el of root.querySelectorAll("*")) {
      const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
      if (!own || el.closest("svg")) continue;
      const style = getComputedStyle(el);
      if (!drawn(el, style) || Number(style.opacity) === 0) continue;
      const r = el.getBoundingClientRect();
      // A picture paints under the text where one of its shapes (or the image itself) is hit.
      const points = [0.1, 0.5, 0.9].flatMap((fx) => [0.25, 0.75].map((fy) => [r.left + r.width * fx, r.top + r.height * fy]));
      const paints = (p) =>
        getComputedStyle(p).pointerEvents === "none"
          ? true
          : points.some(([x, y]) => document.elementsFromPoint(x, y).some((hit) => (p.matches("svg") ? hit !== p && p.contains(hit) : hit === p)));
      const picture = pictures.find((p) => {
        if (p.contains(el)) return false;
        const q = p.getBoundingClientRect();
        return r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom && paints(p);
      });
      if (!picture) continue;
      // The picture must lie behind the text: the text's own boxes down to the picture's parent.
      const behind = (picture.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
      if (!behind) continue;
      const ink = colour(style.color);
      if (!ink) continue;
      let plateBlack = { r: 0, g: 0, b: 0, a: 1 };
      let plateWhite = { r: 255, g: 255, b: 255, a: 1 };
      const layers = [];
      for (let e = el; e && !e.contains(picture); e = e.parentElement) layers.push(colour(getComputedStyle(e).backgroundColor));
      for (const c of layers.reverse()) if (c && c.a > 0) [plateBlack, plateWhite] = [over(c, plateBlack), over(c, plateWhite)];
      const worst = Math.min(ratio(over(ink, plateBlack), plateBlack), ratio(over(ink, plateWhite), plateWhite));
      if (worst < 4.5)
        faults.push({ kind: "over-picture", what: label(el), detail: "ratio " + worst.toFixed(2) + " where the picture is darkest or lightest" });
    }
  return faults;
};`;
