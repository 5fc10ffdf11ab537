// The readability check run inside a page: axe-core's contrast and name rules, controls whose
// content overflows them or that overlap another control, controls left to the toolkit's own
// drawing, and tooltips left on screen after their element went. Used by the end-to-end tests only.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
export const AXE = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

// The rules asked of axe: text contrast (WCAG AA) and an accessible name on every control.
export const RULES = [
  "color-contrast",
  "button-name",
  "input-button-name",
  "label",
  "link-name",
  "select-name",
  "aria-command-name",
  "aria-input-field-name",
];

// Runs in the page; resolves to a list of faults, each { kind, what, detail }. `scope` is a CSS
// selector of the part to check (an open modal dialog makes the rest inert).
export const CHECK = `
const readableCheck = async (scope) => {
  const root = scope ? document.querySelector(scope) : document.querySelector("dialog[open]") || document.body;
  if (!root) return [{ kind: "missing", what: scope, detail: "nothing to check" }];
  const faults = [];
  const name = (el) => {
    const text = (el.getAttribute("aria-label") || el.textContent || el.getAttribute("title") || "").trim().replace(/\\s+/g, " ");
    return el.tagName.toLowerCase() + (el.className && typeof el.className === "string" ? "." + el.className.trim().split(/\\s+/).join(".") : "") + (text ? " «" + text.slice(0, 40) + "»" : "");
  };
  const result = await window.axe.run(root, { runOnly: { type: "rule", values: ${JSON.stringify(RULES)} }, resultTypes: ["violations"] });
  for (const v of result.violations)
    for (const n of v.nodes) faults.push({ kind: v.id, what: n.target.join(" "), detail: (n.any[0]?.message || n.failureSummary || "").slice(0, 200) });

  const shown = (el) => {
    // The engine keeps boxes for the content of a closed <details> without drawing it.
    const folded = el.closest("details:not([open])");
    if (folded && !folded.querySelector(":scope > summary")?.contains(el)) return false;
    const r = el.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return false;
    if (r.right <= 0 || r.bottom <= 0 || r.left >= innerWidth || r.top >= innerHeight) return false;
    const style = getComputedStyle(el);
    if (style.visibility !== "visible" || Number(style.opacity) === 0) return false;
    // Seen at its own centre: not clipped away, not under another layer.
    const x = Math.min(innerWidth - 1, Math.max(0, r.left + r.width / 2));
    const y = Math.min(innerHeight - 1, Math.max(0, r.top + r.height / 2));
    const top = document.elementFromPoint(x, y);
    return !!top && (el === top || el.contains(top) || top.contains(el));
  };
  const controls = [...root.querySelectorAll("button, a[href], input:not([type=hidden]), select, textarea, [role=button], [role=tab], label")]
    .filter((el) => !el.closest("[inert], [aria-hidden=true]") && shown(el));
  const truncates = (el) => {
    for (let e = el; e; e = e.firstElementChild) if (getComputedStyle(e).textOverflow === "ellipsis") return true;
    return false;
  };
  for (const el of controls) {
    if (el.matches("input, select, textarea")) continue;
    const over = el.scrollWidth - el.clientWidth;
    if (over > 1 && !truncates(el) && getComputedStyle(el).overflowX !== "auto" && getComputedStyle(el).overflowX !== "scroll")
      faults.push({ kind: "overflow", what: name(el), detail: "content " + el.scrollWidth + " px in " + el.clientWidth + " px" });
  }
  // axe leaves text of its background's own colour undecided; a control's text against the
  // first solid background behind it is decided here.
  const rgb = (text) => {
    const m = text.match(/^rgba?\\(([^)]+)\\)$/) || text.match(/^color\\(srgb ([^)]+)\\)$/);
    if (!m) return null;
    const parts = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    const scale = text.startsWith("color(") ? 255 : 1;
    return { r: parts[0] * scale, g: parts[1] * scale, b: parts[2] * scale, a: parts.length > 3 ? parts[3] : 1 };
  };
  const luminance = ({ r, g, b }) => {
    const c = [r, g, b].map((v) => {
      const x = v / 255;
      return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  };
  for (const el of controls) {
    if (el.matches("input, select, textarea") || !el.textContent.trim()) continue;
    const fg = rgb(getComputedStyle(el).color);
    let bg = null;
    for (let e = el; e && !bg; e = e.parentElement) {
      const c = rgb(getComputedStyle(e).backgroundColor);
      if (c && c.a >= 0.99) bg = c;
    }
    if (!fg || !bg || fg.a < 0.99) continue;
    const [hi, lo] = [luminance(fg), luminance(bg)].sort((x, y) => y - x);
    const ratio = (hi + 0.05) / (lo + 0.05);
    if (ratio < 4.5) faults.push({ kind: "text-contrast", what: name(el), detail: "ratio " + ratio.toFixed(2) });
  }
  // Left to the engine, these are the toolkit's grey widgets whatever the theme.
  for (const el of controls)
    if (el.matches("select, input[type=checkbox], input[type=radio]") && getComputedStyle(el).appearance !== "none")
      faults.push({ kind: "undressed", what: name(el), detail: "drawn by the toolkit (appearance " + getComputedStyle(el).appearance + ")" });
  for (const el of root.querySelectorAll("fieldset"))
    if (shown(el) && ["groove", "ridge", "inset", "outset"].includes(getComputedStyle(el).borderTopStyle))
      faults.push({ kind: "undressed", what: name(el), detail: "the toolkit's " + getComputedStyle(el).borderTopStyle + " border" });
  // A tooltip on screen belongs to an element still shown (anywhere in the page: a tooltip left
  // behind is never inside the part being checked).
  for (const tip of document.querySelectorAll("[role=tooltip]")) {
    const r = tip.getBoundingClientRect();
    const style = getComputedStyle(tip);
    if (r.width < 1 || r.height < 1 || style.visibility !== "visible" || Number(style.opacity) === 0) continue;
    const owner = (tip.id && document.querySelector("[aria-describedby~='" + CSS.escape(tip.id) + "']")) ||
      (tip.classList.contains("sorvikTip") ? document.querySelector("[data-tip-anchor]") : null);
    if (!owner || !shown(owner))
      faults.push({ kind: "tooltip", what: "«" + tip.textContent.trim().slice(0, 40) + "»", detail: owner ? "its element is no longer shown" : "no element owns it" });
  }
  const boxes = controls.filter((el) => !el.matches("label")).map((el) => [el, el.getBoundingClientRect()]);
  for (let i = 0; i < boxes.length; i++)
    for (let j = i + 1; j < boxes.length; j++) {
      const [a, ra] = boxes[i];
      const [b, rb] = boxes[j];
      if (a.contains(b) || b.contains(a)) continue;
      const w = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
      const h = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
      if (w > 2 && h > 2) faults.push({ kind: "overlap", what: name(a) + " / " + name(b), detail: Math.round(w) + "×" + Math.round(h) + " px" });
    }
  return faults;
};`;

// Runs the check in the main window's page through WebDriver.
// axe is evaluated as the driver's own script: the page's policy admits no inline script.
export async function readableFaults(driver, scope) {
  if (!(await driver.executeScript("return !!window.axe"))) await driver.executeScript(`${AXE}; return !!window.axe;`);
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     ${CHECK}
     readableCheck(arguments[0]).then(done, (e) => done([{ kind: "error", what: "check", detail: String(e) }]));`,
    scope ?? null,
  );
}

export const describeFaults = (where, faults) =>
  faults.length ? `${where}:\n` + faults.map((f) => `  ${f.kind}: ${f.what} (${f.detail})`).join("\n") : "";
