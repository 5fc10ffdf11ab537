// The notes page under load in the web view: the first frame of the page over 10,000 notes in
// 200 folders, a search answered in the page, and a 200 KB Markdown note rendered. Each figure
// has a reference measured in the same page: a plain list of the same 60 titles, one linear scan
// of the note texts, and the same text set as escaped plain text.
import "../../../web/styles/index.css";
import "../../../web/sections/notes/notes.css";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import NotesPage from "../../../web/sections/notes/NotesPage.jsx";
import { PageContext } from "../../../web/components/pageContext.jsx";
import { Markdown } from "../../../web/components/Markdown.jsx";
import { markdownParts, renderMarkdown } from "../../../web/model/markdown.js";
import { workspace } from "../../../web/model/testkit.js";

const frame = () => new Promise((ok) => requestAnimationFrame(() => ok(performance.now())));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const WORDS = [
  "ремонт",
  "покупки",
  "отпуск",
  "проект",
  "встреча",
  "ёлка",
  "книга",
  "счёт",
  "дача",
  "идея",
  "звонок",
  "письмо",
];

function sample(notes = 10000, folders = 200) {
  const list = Array.from({ length: folders }, (_, i) => ({
    id: "f" + i,
    name: "Папка " + i,
    ...(i >= 20 ? { parent: "f" + (i % 20) } : {}),
  }));
  const items = Array.from({ length: notes }, (_, i) => ({
    id: "n" + i,
    title: i % 3 ? "" : "Заметка " + i,
    created: i,
    updated: 1_700_000_000_000 + i * 1000,
    text: `${WORDS[i % WORDS.length]} номер ${i}\n- [ ] пункт ${i % 7}\n- [x] готово\nТекст заметки про ${WORDS[(i * 7) % WORDS.length]} и ещё немного слов, чтобы строка была похожа на настоящую.`,
    files: [],
    links: [],
    ...(i % 10 ? { folder: "f" + (i % folders) } : {}),
    ...(i % 50 === 0 ? { pinned: true } : {}),
  }));
  const ws = workspace([]);
  return { ...ws, personal: { ...ws.personal, notes: items, folders: list } };
}

const keep = () => {};
function page(ws, query) {
  const context = {
    workspace: ws,
    page: { filter: { query } },
    setPage: keep,
    params: { note: "" },
    visit: 0,
    setParams: keep,
    update: keep,
    save: keep,
    status: "saved",
    retry: keep,
    open: keep,
  };
  return (
    <PageContext.Provider value={context}>
      <div className="shell" style={{ height: "100vh" }}>
        <NotesPage />
      </div>
    </PageContext.Provider>
  );
}

export const splits = {};
async function timed(render, rounds = 7, name = "") {
  const host = document.getElementById("mk");
  const times = [];
  const parts = [];
  for (let r = 0; r < rounds; r += 1) {
    const root = createRoot(host);
    await frame();
    const start = performance.now();
    flushSync(() => root.render(render()));
    const rendered = performance.now();
    host.firstElementChild?.getBoundingClientRect();
    const laid = performance.now();
    await frame();
    const end = performance.now();
    times.push(end - start);
    parts.push([rendered - start, laid - rendered, end - laid]);
    root.unmount();
    await frame();
  }
  if (name) splits[name] = parts[Math.floor(parts.length / 2)];
  return median(times);
}

// A query typed into the open page: from the new props to the next frame.
async function searchTimes(ws, queries) {
  const host = document.getElementById("mk");
  const root = createRoot(host);
  flushSync(() => root.render(page(ws, "")));
  await frame();
  const times = [];
  let hits = 0;
  for (const q of queries) {
    await frame();
    const start = performance.now();
    flushSync(() => root.render(page(ws, q)));
    const rendered = performance.now();
    host.querySelector(".notesList")?.getBoundingClientRect();
    const laid = performance.now();
    await frame();
    times.push(performance.now() - start);
    splits["search " + q] = [rendered - start, laid - rendered, performance.now() - laid];
    hits = host.querySelectorAll(".noteItem").length;
  }
  root.unmount();
  await frame();
  return { median: median(times), worst: Math.max(...times), hits };
}

function bigNote(bytes = 200 * 1024) {
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i += 1) {
    const block =
      i % 5 === 0
        ? `## Раздел ${i}\n\n`
        : i % 5 === 1
          ? `- [ ] пункт ${i}\n- [x] сделано ${i}\n- обычный пункт с **жирным** и *курсивом*\n\n`
          : i % 5 === 2
            ? "```\nconst x = " + i + ";\n```\n\n"
            : i % 5 === 3
              ? `Абзац ${i} со [ссылкой](https://example.com/${i}) и \`кодом\`, ещё немного текста для веса строки.\n\n`
              : `| a | b |\n| - | - |\n| ${i} | значение |\n\n`;
    parts.push(block);
    size += new TextEncoder().encode(block).length;
  }
  return parts.join("");
}

async function run() {
  const ws = sample();
  // A page that failed to draw would time an empty frame.
  const probe = createRoot(document.getElementById("mk"));
  flushSync(() => probe.render(page(ws, "ремонт")));
  const drawn = document.querySelectorAll("#mk .noteItem").length;
  probe.unmount();
  if (!drawn) throw new Error("the notes page drew no notes");
  const open = await timed(() => page(ws, ""), 7, "open");
  const titles = ws.personal.notes.slice(0, 60);
  const plain = await timed(() => (
    <div>
      {titles.map((n) => (
        <button key={n.id} type="button">
          {n.title || n.text.slice(0, 40)}
        </button>
      ))}
    </div>
  ));
  const search = await searchTimes(ws, [
    "ремонт",
    "ремонт номер",
    "елка",
    "пункт 3",
    "заметка 99",
    "дача идея",
    "счет",
    "нет такого слова",
  ]);
  let start = performance.now();
  let found = 0;
  for (let r = 0; r < 10; r += 1) found = ws.personal.notes.filter((n) => n.text.includes("ремонт")).length;
  const scan = (performance.now() - start) / 10;
  const text = bigNote();
  const markdown = await timed(
    () => (
      <div className="noteDocument">
        <Markdown text={text} files={[]} className="markdown noteRendered" />
      </div>
    ),
    7,
    "markdown",
  );
  const host = document.getElementById("mk");
  const all = [];
  const count = markdownParts(text).length;
  for (let r = 0; r < 5; r += 1) {
    const root = createRoot(host);
    await frame();
    const t0 = performance.now();
    flushSync(() =>
      root.render(
        <div className="noteDocument">
          <Markdown text={text} files={[]} className="markdown noteRendered" />
        </div>,
      ),
    );
    while (host.querySelectorAll(".markdownPart").length < count) await new Promise((ok) => setTimeout(ok, 0));
    await frame();
    all.push(performance.now() - t0);
    root.unmount();
    await frame();
  }
  const markdownAll = median(all);
  const source = [];
  start = performance.now();
  for (let r = 0; r < 5; r += 1) source.push(renderMarkdown(text).length);
  const toHtml = (performance.now() - start) / 5;
  const escaped = await timed(() => <pre>{text}</pre>, 7, "escaped");
  start = performance.now();
  return {
    splits,
    open,
    plain,
    search,
    scan,
    found,
    markdown,
    markdownAll,
    toHtml,
    parts: count,
    escaped,
    bytes: new TextEncoder().encode(text).length,
    took: performance.now() - start,
  };
}

window.benchResult = run().catch((error) => ({ error: String(error?.stack ?? error) }));
