// Markdown of notes and diary entries as HTML: no raw HTML, only web and attachment links,
// pictures only from the owner's own thumbnails, and check boxes that know their source line.
import MarkdownIt from "markdown-it";

const WEB = /^https?:\/\//i;
const ATTACHMENT = /^attachment:([A-Za-z0-9-]+)$/;
const JPEG = "data:image/jpeg;base64,";
const CHECK = /^\[([ xX])\]\s/;

const escape = (text) =>
  String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

export const acceptedLink = (url) => WEB.test(url) || ATTACHMENT.test(url);

// First paragraphs of list items whose text begins with a check mark become check items.
function checkItems(state) {
  const tokens = state.tokens;
  for (let i = 2; i < tokens.length; i += 1) {
    const inline = tokens[i];
    if (inline.type !== "inline" || tokens[i - 1].type !== "paragraph_open" || tokens[i - 2].type !== "list_item_open") continue;
    const item = tokens[i - 2];
    const first = inline.children?.[0];
    if (!item.map || !inline.map || !first || first.type !== "text") continue;
    const mark = CHECK.exec(first.content);
    if (!mark) continue;
    first.type = "check_item";
    first.meta = { line: item.map[0], done: mark[1] !== " " };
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

export function renderMarkdown(text, files = []) {
  parser ??= build();
  const env = { files: new Map((files ?? []).map((f) => [f.id, f])) };
  return parser.render(String(text ?? ""), env);
}

export function toggleCheckLine(text, line) {
  const lines = String(text ?? "").split("\n");
  if (line < 0 || line >= lines.length) return text;
  lines[line] = lines[line].replace(/\[[ xX]\]/, (mark) => (mark === "[ ]" ? "[x]" : "[ ]"));
  return lines.join("\n");
}
