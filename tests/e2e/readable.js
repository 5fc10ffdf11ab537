// The readability check run inside a page: axe-core's contrast and name rules, controls whose
// content overflows them, that overlap another control or that another element covers, controls
// left to the toolkit's own drawing, tooltips left on screen after their element went, and lists
// that hold rows in no height. Used by
// the end-to-end tests only.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { LAYOUT } from "./layoutCheck.js";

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
${LAYOUT}
const readableCheck = async (scope, again = true) => {
  const pick = () => (scope ? document.querySelector(scope) : document.querySelector("dialog[open]") || document.body);
  const root = pick();
  if (!root) return [{ kind: "missing", what: scope, detail: "nothing to check" }];
  const faults = [];
  const name = (el) => {
    const text = (el.getAttribute("aria-label") || el.textContent || el.getAttribute("title") || "").trim().replace(/\\s+/g, " ");
    return el.tagName.toLowerCase() + (el.className && typeof el.className === "string" ? "." + el.className.trim().split(/\\s+/).join(".") : "") + (text ? " «" + text.slice(0, 40) + "»" : "");
  };
  const result = await window.axe.run(root, { runOnly: { type: "rule", values: ${JSON.stringify(RULES)} }, resultTypes: ["violations"] });
  // A dialog that opened meanwhile leaves the rest inert: that dialog is what is looked at.
  if (again && pick() !== root) return readableCheck(scope, false);
  for (const v of result.violations)
    for (const n of v.nodes) faults.push({ kind: v.id, what: n.target.join(" "), detail: (n.any[0]?.message || n.failureSummary || "").slice(0, 200) });

  // The part of each control left in view, for the overlap check below.
  const visible = new Map();
  // "hidden", "covered" (seen, but its centre hits another element: a click lands elsewhere) or "shown".
  const seen = (el) => {
    const r = el.getBoundingClientRect();
    if (r.width < 1 || r.height < 1) return "hidden";
    const style = getComputedStyle(el);
    if (style.visibility !== "visible" || Number(style.opacity) === 0) return "hidden";
    // Inside a closed <details> (beyond its summary) a box is measured but never drawn.
    const shut = el.closest("details:not([open])");
    if (shut && !el.closest("summary")?.parentElement?.isSameNode(shut)) return "hidden";
    if (el.checkVisibility && !el.checkVisibility()) return "hidden";
    // The part left by the viewport and by every clipping box around it.
    let [left, top, right, bottom] = [Math.max(0, r.left), Math.max(0, r.top), Math.min(innerWidth, r.right), Math.min(innerHeight, r.bottom)];
    for (let e = el.parentElement; e && e !== document.documentElement; e = e.parentElement) {
      if (getComputedStyle(e).overflow === "visible") continue;
      // Its inner box, less the strips where a scroll bar lies over the content when it scrolls.
      const c = e.getBoundingClientRect();
      const x = c.left + e.clientLeft;
      const y = c.top + e.clientTop;
      const across = e.scrollHeight > e.clientHeight ? 16 : 0;
      const down = e.scrollWidth > e.clientWidth ? 16 : 0;
      [left, top, right, bottom] = [Math.max(left, x), Math.max(top, y), Math.min(right, x + e.clientWidth - across), Math.min(bottom, y + e.clientHeight - down)];
    }
    if (right - left < 1 || bottom - top < 1) return "hidden";
    visible.set(el, { left, top, right, bottom });
    if (style.pointerEvents === "none") return "shown";
    const hit = document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
    if (!hit) return "hidden";
    const mine = el === hit || el.contains(hit) || [...(el.labels ?? [])].some((l) => l === hit || l.contains(hit)) ||
      (el.matches("label") && el.control && (el.control === hit || el.control.contains(hit)));
    if (mine) return "shown";
    // A sticky bar of a scrolled box (a dialog's footer) lies over what scrolling brings out.
    for (let e = hit; e && e !== document.body; e = e.parentElement)
      if (getComputedStyle(e).position === "sticky" && !e.contains(el)) return "hidden";
    return { hit };
  };
  const shown = (el) => seen(el) !== "hidden";
  const candidates = [...root.querySelectorAll("button, a[href], input:not([type=hidden]), select, textarea, [role=button], [role=tab], label")]
    .filter((el) => !el.closest("[inert], [aria-hidden=true]"));
  const controls = [];
  for (const el of candidates) {
    const state = seen(el);
    if (state === "shown") controls.push(el);
    else if (state !== "hidden") faults.push({ kind: "covered", what: name(el), detail: "its centre hits " + name(state.hit) });
  }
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
  // A date field's open button sits in the room its input keeps free at its right end.
  const inOwnRoom = (a, ra, b, rb) => {
    const field = a.closest(".dateField");
    if (!field || field !== b.closest(".dateField")) return false;
    const [input, box, button] = a.matches("input") ? [a, ra, rb] : [b, rb, ra];
    return input.matches("input") && button.left >= box.right - parseFloat(getComputedStyle(input).paddingRight) - 1;
  };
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
  const boxes = controls.filter((el) => !el.matches("label")).map((el) => [el, visible.get(el)]);
  for (let i = 0; i < boxes.length; i++)
    for (let j = i + 1; j < boxes.length; j++) {
      const [a, ra] = boxes[i];
      const [b, rb] = boxes[j];
      if (a.contains(b) || b.contains(a) || inOwnRoom(a, ra, b, rb)) continue;
      const w = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
      const h = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
      if (w > 2 && h > 2) faults.push({ kind: "overlap", what: name(a) + " / " + name(b), detail: Math.round(w) + "×" + Math.round(h) + " px" });
    }
  // A scrolling list that holds rows but got no height shows none of them.
  for (const el of root.querySelectorAll("*")) {
    if (!el.childElementCount || !["auto", "scroll"].includes(getComputedStyle(el).overflowY)) continue;
    const r = el.getBoundingClientRect();
    if (r.width >= 1 && r.height < 1 && el.scrollHeight >= 1 && (!el.checkVisibility || el.checkVisibility()))
      faults.push({ kind: "collapsed", what: name(el), detail: el.childElementCount + " rows in " + r.height + " px" });
  }
  faults.push(...layoutCheck(root));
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

// Where each shown control of a scope lies, keyed by its kind, its name and its rank among its
// namesakes, so that a control is found again after the page changed.
const PLACES = `
const controlPlaces = (scope) => {
  const out = {};
  const root = document.querySelector(scope);
  if (!root) return out;
  for (const el of root.querySelectorAll("button, input, select, textarea, a[href], [role=tab]")) {
    const r = el.getBoundingClientRect();
    if (r.width === 0 && r.height === 0) continue;
    const name = (el.getAttribute("aria-label") || el.textContent || el.getAttribute("name") || el.getAttribute("placeholder") || el.type || "")
      .trim().replace(/\\s+/g, " ").slice(0, 40);
    const base = el.tagName.toLowerCase() + " «" + name + "»";
    let key = base;
    for (let n = 2; key in out; n += 1) key = base + " #" + n;
    out[key] = [r.left, r.top, r.width, r.height].map(Math.round);
  }
  return out;
};`;

export const controlPlaces = (driver, scope) =>
  driver.executeScript(`${PLACES}; return controlPlaces(arguments[0]);`, scope);

// The controls of `scope` that `provoke` moved or resized: it makes a message show and returns
// the message's text once it is there.
export async function movedByMessage(driver, scope, provoke) {
  const before = await controlPlaces(driver, scope);
  const message = await provoke();
  const after = await controlPlaces(driver, scope);
  const faults = [];
  for (const [key, was] of Object.entries(before)) {
    const now = after[key];
    if (now && now.some((v, i) => Math.abs(v - was[i]) > 1))
      faults.push({ kind: "moved", what: key, detail: `${was.join(",")} → ${now.join(",")} when «${message}» showed` });
  }
  return faults;
}
