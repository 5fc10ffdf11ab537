// The diary under load in the web view: unlocking a protected diary (600,000 PBKDF2
// iterations, then the body of 5,000 entries), sealing the contents after saving a 100 KB entry,
// the journal's first frame with 5,000 entries, and a search over them. References measured in
// the same page: one bare PBKDF2 derivation, JSON of the same contents without encryption, and
// one linear scan of the entry texts.
import "../../../web/styles/index.css";
import "../../../web/styles/main.css";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { act } from "react";
import DiaryJournal from "../../../web/sections/diary/DiaryJournal.jsx";
import {
  createDiary,
  deriveWrappingKey,
  openSlot,
  sealVault,
  newPage,
  toBase64,
} from "../../../web/model/diaryVault.js";
import { allTags, diaryNames, diaryStats, filterPages, savePage } from "../../../web/model/diary.js";

globalThis.IS_REACT_ACT_ENVIRONMENT = false;
const CODE = "долгий код дневника 2025";
const PAGES = 5000;
const frame = () => new Promise((ok) => requestAnimationFrame(() => ok(performance.now())));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const WORDS = [
  "утро",
  "море",
  "работа",
  "книга",
  "прогулка",
  "друзья",
  "дождь",
  "кофе",
  "поезд",
  "сон",
  "горы",
  "письмо",
];

function entries(journal, count) {
  const pages = [];
  const base = new Date(2012, 0, 1, 12).getTime();
  for (let i = 0; i < count; i += 1) {
    const day = new Date(base + Math.floor(i / 2) * 86400000);
    const iso = `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, "0")}-${String(day.getDate()).padStart(2, "0")}`;
    const text = Array.from({ length: 60 }, (_, k) => WORDS[(i * 7 + k * 3) % WORDS.length]).join(" ") + " запись " + i;
    pages.unshift({
      ...newPage(journal, iso, [], base + i * 1000),
      title: i % 3 ? "" : "Заголовок " + i,
      text,
      tags: [WORDS[i % 5]],
      mood: 1 + (i % 5),
      energy: i % 4,
      star: i % 9 === 0,
    });
  }
  return pages;
}

async function timed(fn, times) {
  const out = [];
  for (let i = 0; i < times; i += 1) {
    const start = performance.now();
    await fn();
    out.push(performance.now() - start);
  }
  return out;
}

async function run() {
  const made = await createDiary(CODE, "Большой");
  const journal = made.contents.journals[0];
  const contents = { ...made.contents, pages: entries(journal, PAGES) };
  const vault = await sealVault(made.vault, made.key, contents);
  const slot = { id: journal.id, vault };
  const small = { id: journal.id, vault: made.vault };

  const unlockBig = await timed(() => openSlot(slot, CODE), 5);
  const unlockEmpty = await timed(() => openSlot(small, CODE), 5);
  const derive = await timed(() => deriveWrappingKey(CODE, crypto.getRandomValues(new Uint8Array(16))), 5);

  // Saving an entry of 100 KB of text: the page rule, then the contents sealed again.
  const big = {
    ...newPage(journal, "2025-03-30", [], Date.now()),
    text: "Длинная запись. ".repeat(6400).slice(0, 102400),
  };
  const oneBig = { ...made.contents, pages: [] };
  const saveAlone = await timed(() => sealVault(made.vault, made.key, savePage(oneBig, big, Date.now())), 15);
  const saveAmong = await timed(() => sealVault(made.vault, made.key, savePage(contents, big, Date.now())), 9);
  const jsonAmong = await timed(() => JSON.stringify(savePage(contents, big, Date.now())), 9);

  // The journal with 5,000 entries: from the render to the frame that shows it.
  const shelf = { version: 2, books: [slot] };
  const names = diaryNames(shelf, journal.id, journal.name, journal.id);
  const host = document.getElementById("mk");
  const noop = async () => {};
  const view = () => (
    <div className="shell" style={{ height: "100vh" }}>
      <main style={{ height: "100vh" }}>
        <section className="page diaryPage">
          <DiaryJournal
            contents={contents}
            journal={journal}
            shelf={shelf}
            names={names}
            selected={journal.id}
            today="2025-03-30"
            protectedDiary
            workspace={{ reminders: [] }}
            inside={false}
            writing={false}
            persist={noop}
            lock={noop}
            visit={() => {}}
            access={noop}
            transfer={noop}
            registerDraft={() => {}}
            sessionKey={() => made.key}
            fetchBlob={noop}
          />
        </section>
      </main>
    </div>
  );
  const list = [];
  const splits = [];
  for (let i = 0; i < 7; i += 1) {
    const root = createRoot(host);
    await frame();
    const start = performance.now();
    flushSync(() => root.render(view()));
    const rendered = performance.now();
    host.querySelector(".pageCard")?.getBoundingClientRect();
    const laid = performance.now();
    await frame();
    list.push(performance.now() - start);
    splits.push([rendered - start, laid - rendered, performance.now() - laid]);
    if (i < 6) {
      root.unmount();
      await frame();
    }
  }

  // The reference: the same 40 entries as plain buttons, first frame in the same page.
  const firstForty = filterPages(contents.pages, "", "", false, "").slice(0, 40);
  const plain = [];
  for (let i = 0; i < 7; i += 1) {
    const other = document.createElement("div");
    document.body.append(other);
    const root = createRoot(other);
    await frame();
    const start = performance.now();
    flushSync(() =>
      root.render(
        <div>
          {firstForty.map((p) => (
            <button key={p.id} type="button" style={{ display: "block" }}>
              <strong>{p.title}</strong>
              {p.text}
            </button>
          ))}
        </div>,
      ),
    );
    other.firstChild.getBoundingClientRect();
    await frame();
    plain.push(performance.now() - start);
    root.unmount();
    other.remove();
    await frame();
  }

  // A search typed into the journal's field: from the input to the frame with the result.
  const field = host.querySelector("input.diaryFind");
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  const typed = [];
  const typedSplits = [];
  const queries = ["море книга", "запись 4711", "прогулка дождь кофе", "заголовок 300", "горы"];
  for (let i = 0; i < 10; i += 1) {
    const q = queries[i % queries.length];
    await frame();
    const start = performance.now();
    flushSync(() => {
      setter.call(field, q);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    const rendered = performance.now();
    host.querySelector(".pageCard")?.getBoundingClientRect();
    const laid = performance.now();
    await frame();
    typed.push(performance.now() - start);
    typedSplits.push([rendered - start, laid - rendered, performance.now() - laid]);
    flushSync(() => {
      setter.call(field, "");
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
  }
  const parts = {
    stats: median(await timed(() => diaryStats(contents.pages, "2025-03-30"), 9)),
    tags: median(await timed(() => allTags(contents.pages), 9)),
    sorted: median(await timed(() => filterPages(contents.pages, "", "", false, ""), 9)),
    b64: median(await timed(() => toBase64(new Uint8Array(4400000)), 5)),
    aes: median(
      await timed(
        () => crypto.subtle.encrypt({ name: "AES-GCM", iv: new Uint8Array(12) }, made.key, new Uint8Array(4400000)),
        5,
      ),
    ),
    utf8: median(await timed(() => new TextEncoder().encode(JSON.stringify(contents)), 5)),
  };
  const filter = await timed(() => filterPages(contents.pages, "прогулка дождь кофе", "", false, ""), 20);
  const scan = await timed(() => contents.pages.filter((p) => p.text.includes("кофе")).length, 20);
  const idle = [];
  for (let i = 0; i < 10; i += 1) {
    const start = performance.now();
    await frame();
    idle.push(performance.now() - start);
  }
  void act;
  return {
    unlock: { big: median(unlockBig), empty: median(unlockEmpty), derive: median(derive) },
    save: { alone: median(saveAlone), among: median(saveAmong), json: median(jsonAmong), bodyBytes: vault.body.length },
    list: {
      plain: median(plain),
      median: median(list),
      worst: Math.max(...list),
      cards: host.querySelectorAll(".pageCard").length,
    },
    parts,
    splits: { list: splits, typed: typedSplits },
    search: {
      typed: median(typed),
      worst: Math.max(...typed),
      filter: median(filter),
      scan: median(scan),
      frame: median(idle),
    },
  };
}

window.benchResult = run().catch((error) => ({ error: String(error?.stack ?? error) }));
