// Markdown of notes and diary entries as HTML: no raw HTML, only web and attachment links,
// pictures only from the owner's own thumbnails, and check boxes that know their source line.
import MarkdownIt from "markdown-it";

const WEB = /^https?:\/\//i;
const ATTACHMENT = /^attachment:([A-Za-z0-9-]+)$/;
const JPEG = "data:image/jpeg;base64,";
const CHECK = /^\[([ xX])\]\s/;

const escape = (text) =>
  String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

const acceptedLink = (url) => WEB.test(url) || ATTACHMENT.test(url);

// First paragraphs of list items whose text begins with a check mark become check items.
function checkItems(state) {
  const tokens = state.tokens;
  for (let i = 2; i < tokens.length; i += 1) {
    const inline = tokens[i];
    if (inline.type !== "inline" || tokens[i - 1].type !== "paragraph_open" || tokens[i - 2].type !== "list_item_open")
      continue;
    const item = tokens[i - 2];
    const first = inline.children?.[0];
    if (!item.map || !inline.map || !first || first.type !== "text") continue;
    const mark = CHECK.exec(first.content);
    if (!mark) continue;
    first.type = "check_item";
    first.meta = { line: item.map[0] + (state.env?.lineOffset ?? 0), done: mark[1] !== " " };
    first.content = first.content.slice(mark[0].length);
  }
}

function build() {
  const md = new MarkdownIt("default", { html: false, breaks: true, linkify: false, typographer: false });
  md.validateLink = acceptedLink;
  md.core.ruler.after("inline", "check_items", checkItems);
  const rules = md.renderer.rules;
  rules.check_item = (tokens, idx) => {
    const { line, done } = tokens[idx].meta;
    return `<input type="checkbox" aria-label="Пункт списка" data-line="${line}"${done ? " checked" : ""}> ${escape(tokens[idx].content)}`;
  };
  rules.image = (tokens, idx, options, env, self) => {
    const token = tokens[idx];
    const alt = escape(self.renderInlineAsText(token.children, options, env) || "Изображение");
    const id = ATTACHMENT.exec(token.attrGet("src") ?? "")?.[1];
    const file = id ? env?.files?.get(id) : undefined;
    if (file && typeof file.thumb === "string" && file.thumb.startsWith(JPEG)) {
      return `<button type="button" class="inlinePicture" data-picture="${escape(id)}"><img src="${escape(file.thumb)}" alt="${alt}"></button>`;
    }
    return `<span class="missingImage">[${alt}]</span>`;
  };
  rules.link_open = (tokens, idx) => {
    const href = tokens[idx].attrGet("href") ?? "";
    return WEB.test(href) ? `<a href="${escape(href)}" rel="noopener noreferrer" target="_blank">` : "<a>";
  };
  return md;
}

let parser;

// `lineOffset`: the source line the text starts at, when it is a part of a longer text.
export function renderMarkdown(text, files = [], lineOffset = 0) {
  parser ??= build();
  const env = { files: files instanceof Map ? files : new Map((files ?? []).map((f) => [f.id, f])), lineOffset };
  return parser.render(String(text ?? ""), env);
}

const FENCE = /^ {0,3}(`{3,}|~{3,})/;

// A long text cut into parts of about `size` characters at blank lines that end a block (outside
// fenced code, before a line that is not indented), each with the source line it starts at, so
// that the parts render one after the other as the whole would.
export function markdownParts(text, size = 6144) {
  const source = String(text ?? "");
  if (source.length <= size) return [{ line: 0, text: source }];
  const lines = source.split("\n");
  const parts = [];
  let start = 0;
  let length = 0;
  let fence = null;
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i];
    const open = FENCE.exec(line);
    if (open) {
      if (!fence) fence = open[1][0];
      else if (open[1][0] === fence) fence = null;
    }
    length += line.length + 1;
    const next = lines[i + 1];
    if (!fence && length >= size && line.trim() === "" && next !== undefined && next !== "" && !/^\s/.test(next)) {
      parts.push({ line: start, text: lines.slice(start, i + 1).join("\n") });
      start = i + 1;
      length = 0;
    }
  }
  parts.push({ line: start, text: lines.slice(start).join("\n") });
  return parts;
}

export function toggleCheckLine(text, line) {
  const lines = String(text ?? "").split("\n");
  if (line < 0 || line >= lines.length) return text;
  lines[line] = lines[line].replace(/\[[ xX]\]/, (mark) => (mark === "[ ]" ? "[x]" : "[ ]"));
  return lines.join("\n");
}
