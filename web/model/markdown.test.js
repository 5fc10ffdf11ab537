import { expect, test } from "vitest";
import { renderMarkdown, toggleCheckLine } from "./markdown.js";

const picture = { id: "Shot-1", name: "снимок", thumb: "data:image/jpeg;base64,AAAA" };
const png = { id: "png-1", name: "png", thumb: "data:image/png;base64,AAAA" };

test.each([
  ["headings", "# Один\n## Два", "<h1>Один</h1>\n<h2>Два</h2>\n"],
  ["a line break inside a paragraph", "раз\nдва", "<p>раз<br>\nдва</p>\n"],
  ["lists", "- а\n- б\n\n1. в", "<ul>\n<li>а</li>\n<li>б</li>\n</ul>\n<ol>\n<li>в</li>\n</ol>\n"],
  ["code", "`a<b>`\n\n```\nx < y\n```", "<p><code>a&lt;b&gt;</code></p>\n<pre><code>x &lt; y\n</code></pre>\n"],
  [
    "raw HTML as text",
    "<script>alert(1)</script> <b>ж</b>",
    "<p>&lt;script&gt;alert(1)&lt;/script&gt; &lt;b&gt;ж&lt;/b&gt;</p>\n",
  ],
  ["no bare-address links", "https://example.org", "<p>https://example.org</p>\n"],
  ["no typographic replacements", '(c) -- "x"', "<p>(c) -- &quot;x&quot;</p>\n"],
  [
    "strikethrough and tables",
    "~~x~~\n\n| a |\n| - |\n| b |",
    "<p><s>x</s></p>\n<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>b</td>\n</tr>\n</tbody>\n</table>\n",
  ],
])("%s", (_name, text, html) => {
  expect(renderMarkdown(text)).toBe(html);
});

test.each([
  [
    "[сайт](https://example.org/a?b=1)",
    '<a href="https://example.org/a?b=1" rel="noopener noreferrer" target="_blank">сайт</a>',
  ],
  ["[сайт](HTTP://EXAMPLE.ORG)", 'rel="noopener noreferrer" target="_blank">сайт</a>'],
  ["[файл](attachment:Shot-1)", "<a>файл</a>"],
  [
    "<https://example.org>",
    '<a href="https://example.org" rel="noopener noreferrer" target="_blank">https://example.org</a>',
  ],
])("accepted link %j", (text, part) => {
  expect(renderMarkdown(text)).toContain(part);
});

test.each([
  "[x](javascript:alert(1))",
  "[x](JavaScript:alert(1))",
  "[x](data:text/html;base64,PHNjcmlwdD4=)",
  "[x](file:///etc/passwd)",
  "[x](/local/path)",
  "[x](mailto:a@b.c)",
  "[x](attachment:bad_id)",
  "<javascript:alert(1)>",
  "[x][r]\n\n[r]: javascript:alert(1)",
])("refused link %j renders without an anchor", (text) => {
  const html = renderMarkdown(text);
  expect(html).not.toContain("<a");
  expect(html).not.toMatch(/href=/);
});

test.each([
  [
    "a picture of the owner",
    "![Схема](attachment:Shot-1)",
    '<button type="button" class="inlinePicture" data-picture="Shot-1"><img src="data:image/jpeg;base64,AAAA" alt="Схема"></button>',
  ],
  ["no alternative text", "![](attachment:Shot-1)", 'alt="Изображение"'],
  ["an unknown id", "![Нет](attachment:other)", '<span class="missingImage">[Нет]</span>'],
  ["a thumbnail that is not JPEG", "![P](attachment:png-1)", '<span class="missingImage">[P]</span>'],
  ["a remote image", "![Веб](https://example.org/a.png)", '<span class="missingImage">[Веб]</span>'],
  ["escaped alternative text", '![<i>"](attachment:nope)', '<span class="missingImage">[&lt;i&gt;&quot;]</span>'],
])("%s", (_name, text, part) => {
  const html = renderMarkdown(text, [picture, png]);
  expect(html).toContain(part);
  if (part.includes("missingImage")) expect(html).not.toContain("<img");
});

test("check boxes carry their source line and state", () => {
  const text =
    "Список\n\n- [ ] купить\n- [x] готово\n- [X] **жирно**\n- [ ]без пробела\n\n  - [ ] вложенный\n\nтекст [ ] не пункт";
  const html = renderMarkdown(text);
  const boxes = [
    ...html.matchAll(/<input type="checkbox" aria-label="Пункт списка" data-line="(\d+)"( checked)?> /g),
  ].map((m) => [Number(m[1]), !!m[2]]);
  expect(boxes).toEqual([
    [2, false],
    [3, true],
    [4, true],
    [7, false],
  ]);
  expect(html).toContain('data-line="2"> купить');
  expect(html).toContain("<p>[ ]без пробела</p>");
  expect(html).toContain("текст [ ] не пункт");
});

test("check item text is escaped", () => {
  expect(renderMarkdown("- [ ] a &lt; <b>")).toContain('data-line="0"> a &lt; &lt;b&gt;');
});

test.each([
  ["- [ ] a\n- [ ] b", 0, "- [x] a\n- [ ] b"],
  ["- [ ] a\n- [X] b", 1, "- [ ] a\n- [ ] b"],
  ["- [x] a [ ] b", 0, "- [ ] a [ ] b"],
  ["текст", 0, "текст"],
  ["- [ ] a", 5, "- [ ] a"],
])("toggleCheckLine(%j, %i)", (text, line, out) => {
  expect(toggleCheckLine(text, line)).toBe(out);
});

test("a toggled line renders the other way", () => {
  const text = "- [ ] один\n- [ ] два";
  const line = Number(/data-line="(\d+)"/.exec(renderMarkdown(text))[1]);
  expect(renderMarkdown(toggleCheckLine(text, line))).toContain('data-line="0" checked');
});

test("a long text in parts renders as the whole, check box lines included", async () => {
  const { markdownParts } = await import("./markdown.js");
  const blocks = [];
  for (let i = 0; i < 400; i += 1) {
    blocks.push(
      i % 4 === 0
        ? "```\ncode " + i + "\n\n\nstill code\n```"
        : i % 4 === 1
          ? `- [ ] пункт ${i}\n- [x] готово ${i}`
          : i % 4 === 2
            ? `## Раздел ${i}`
            : `Абзац ${i}\n  продолжение`,
    );
  }
  const text = blocks.join("\n\n");
  const parts = markdownParts(text, 2000);
  expect(parts.length).toBeGreaterThan(5);
  expect(parts.map((p) => p.text).join("\n")).toBe(text);
  const lines = text.split("\n");
  for (const p of parts) expect(lines.slice(p.line, p.line + p.text.split("\n").length).join("\n")).toBe(p.text);
  expect(parts.map((p) => renderMarkdown(p.text, [], p.line)).join("")).toBe(renderMarkdown(text));
  expect(markdownParts("короткий")).toEqual([{ line: 0, text: "короткий" }]);
});
