// The finance page in the real program, driven through WebDriver. A workspace with 50,000 entries
// over five years: the first showing of a month and switching months. A workspace with 30,000
// entries: a 30,000-row CSV statement imported (file chosen → preview), the XLSX export written
// and that workbook read back by the import. While each runs, a timer loop on the page's thread
// records the longest gap between its turns: the longest task the page had to wait for.
// Medians over rounds; targets are the absolute ones.
process.env.TZ ||= "Europe/Moscow";
import { spawn, spawnSync } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { createServer } from "node:net";
import { Builder, By } from "selenium-webdriver";
import { demoWorkspace } from "../../../web/model/demo.js";
import { PALETTE, defaultFinance } from "../../../web/model/finance.js";
import { addDays, shiftDay } from "../../../web/model/dates.js";

const build = resolve(process.env.SORVIK_BUILD || "build");
const rounds = Number(process.env.SORVIK_BENCH_ROUNDS || 5);
const sorvik = join(build, "sorvik");
const invoke = join(build, "tools", "sorvik-invoke", "sorvik-invoke");

function home() {
  const root = mkdtempSync(join(tmpdir(), "sorvik-bench-"));
  mkdirSync(join(root, "run"));
  chmodSync(join(root, "run"), 0o700);
  return {
    root,
    env: {
      ...process.env,
      HOME: root,
      NO_AT_BRIDGE: "1",
      GTK_A11Y: "none",
      XDG_RUNTIME_DIR: join(root, "run"),
      XDG_DATA_HOME: join(root, "data"),
      XDG_CACHE_HOME: join(root, "cache"),
      XDG_CONFIG_HOME: join(root, "config"),
    },
  };
}

const NOTES = ["Продукты", "Кофе", "Такси", "Обед", "Аптека", "Кино", "Подарок", "Бензин", "Книги", "Связь"];

// `count` entries spread over the last `years` years on three accounts and the default categories.
function bigFinance(count, years, now) {
  const f = defaultFinance();
  f.accounts.push(
    { id: "card", name: "Карта", type: "Карта", currency: "RUB", opening: 5000000, color: PALETTE[1] },
    { id: "usd", name: "Доллары", type: "Карта", currency: "USD", opening: 100000, color: PALETTE[2] },
  );
  f.budgets.push(
    { id: "b0", currency: "RUB", category: "", period: "", amount: 15000000 },
    { id: "b1", currency: "RUB", category: "cat0", period: "", amount: 3000000 },
  );
  const today = addDays(0, now);
  const span = Math.round(years * 365);
  for (let i = 0; i < count; i += 1) {
    const day = shiftDay(today, -Math.floor((i * span) / count));
    const kind = i % 10 === 0 ? "income" : i % 37 === 0 ? "refund" : i % 53 === 0 ? "transfer" : "expense";
    const account = i % 7 === 0 ? "usd" : i % 2 ? "card" : "cash";
    const transfer = kind === "transfer";
    f.entries.push({
      id: `00000000-0000-4000-8000-${String(i).padStart(12, "0")}`,
      kind,
      day,
      account: transfer ? "card" : account,
      amount: 1000 + ((i * 7919) % 500000),
      note: NOTES[i % NOTES.length] + " " + (i % 97),
      category: transfer ? "" : "cat" + (i % 9),
      to: transfer ? "cash" : "",
      received: transfer ? 1000 + ((i * 7919) % 500000) : 0,
      plan: "",
      cycle: "",
    });
  }
  return f;
}

function store(h, finance) {
  const ws = demoWorkspace(Date.now());
  ws.personal = { ...ws.personal, finance, start: "board" };
  ws.design = { ...ws.design, intro: "done" };
  const request = (r) => JSON.stringify({ cmd: "storage", args: { request: r } });
  const made = spawnSync(invoke, [], {
    input: [request({ type: "load" }), request({ type: "initialize", workspace: ws })].join("\n") + "\n",
    env: h.env,
    encoding: "utf8",
    maxBuffer: 1 << 30,
  });
  if (made.status !== 0 || !made.stdout.trim().endsWith('{"ok":null}'))
    throw new Error("the workspace was not stored: " + made.stdout.slice(-300));
}

function freePort() {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => ok(port));
    });
    server.on("error", fail);
  });
}

async function open(h) {
  const port = await freePort();
  const driverProcess = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`], { env: h.env, stdio: "ignore" });
  await sleep(300);
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: "Sorvik", "webkitgtk:browserOptions": { binary: sorvik, args: ["--automation"] } })
    .build();
  await driver.manage().setTimeouts({ script: 120000, pageLoad: 30000, implicit: 0 });
  const end = Date.now() + 30000;
  while (!(await driver.executeScript(`return !!document.querySelector("#mk .shell aside")`))) {
    if (Date.now() > end) throw new Error("no main window");
    await sleep(50);
  }
  return {
    driver,
    async close() {
      await Promise.race([driver.quit().catch(() => {}), sleep(5000)]);
      driverProcess.kill("SIGKILL");
    },
  };
}

// In the page: `start` begins the work (and may answer the moment it began), `done` tells when it
// shows; the result is the time from the start to the next frame after it showed, and the longest gap between turns of a timer loop.
const MEASURE = (startCode, doneCode, limit) => `
  const finish = arguments[arguments.length - 1];
  const limit = ${limit};
  const start = async () => { ${startCode} };
  const done = () => { ${doneCode} };
  let last = performance.now(), longest = 0, running = true;
  const tick = () => {
    const t = performance.now();
    longest = Math.max(longest, t - last);
    last = t;
    if (running) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  (async () => {
    await new Promise((ok) => setTimeout(ok, 30));
    longest = 0;
    last = performance.now();
    let t0 = performance.now();
    const from = await start();
    if (typeof from === "number") t0 = from;
    const end = t0 + limit;
    while (!done()) {
      if (performance.now() > end) throw new Error("not shown in time");
      await new Promise((ok) => setTimeout(ok, 0));
    }
    const work = performance.now() - t0;
    await new Promise((ok) => requestAnimationFrame(() => ok()));
    const shown = performance.now() - t0;
    running = false;
    return { work, ms: shown, longest };
  })().then(finish, (e) => finish({ error: String(e) }));`;

async function measure(driver, start, done, limit = 60000) {
  const r = await driver.executeAsyncScript(MEASURE(start, done, limit));
  if (r.error) throw new Error(r.error);
  return r;
}

const CLICK = (selector, text) => `
  const el = [...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => e.textContent.trim().startsWith(${JSON.stringify(text)}));
  if (!el) throw new Error("nothing to click: " + ${JSON.stringify(text)});
  el.click();`;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (r) =>
  `${median(r.map((x) => x.ms)).toFixed(1)} ms to the next frame, ${median(r.map((x) => x.work)).toFixed(1)} ms until in the page ` +
  `(longest task ${Math.max(...r.map((x) => x.longest)).toFixed(0)} ms)`;

const now = Date.now();
const results = {
  idle: [],
  reference: [],
  first: [],
  again: [],
  switch: [],
  entriesSwitch: [],
  csv: [],
  write: [],
  read: [],
};
// The reference: one outline changed on the page, measured the same way.
const TRIVIAL = [`document.querySelector("#mk").style.outline = "1px solid transparent";`, `return true;`];

// 50,000 entries over five years: the page with the current month, and month switches.
const big = home();
store(big, bigFinance(50000, 5, now));
for (let round = 0; round < rounds; round += 1) {
  const s = await open(big);
  try {
    const d = s.driver;
    await d.executeScript(CLICK(".areaSwitch button", "Личное"));
    await sleep(300);
    const toFinance = CLICK(".personalNav .navitem", "Финансы");
    const shown = `return !!document.querySelector(".financeView .finTotals") && document.querySelectorAll(".financeView .finLine").length > 0;`;
    results.first.push(await measure(d, toFinance, shown));
    await sleep(500);
    for (let k = 0; k < 3; k += 1) results.reference.push(await measure(d, ...TRIVIAL));
    // The longest wait of the page's thread with nothing of ours running: the machine's share.
    results.idle.push(await measure(d, `await new Promise((ok) => setTimeout(ok, 3000));`, `return true;`));
    await d.executeScript(CLICK(".personalNav .navitem", "Привычки"));
    await sleep(300);
    results.again.push(await measure(d, toFinance, shown));
    for (let k = 0; k < 6; k += 1) {
      const label = await d.executeScript(`return document.querySelector(".finPeriod button:not(.ic)").textContent`);
      results.switch.push(
        await measure(
          d,
          `document.querySelector('.finPeriod [aria-label="Предыдущий месяц"]').click();`,
          `return document.querySelector(".finPeriod button:not(.ic)").textContent !== ${JSON.stringify(label)};`,
        ),
      );
    }
    await d.executeScript(CLICK(".finTabs button", "Операции"));
    await sleep(200);
    for (let k = 0; k < 6; k += 1) {
      const label = await d.executeScript(`return document.querySelector(".finPeriod button:not(.ic)").textContent`);
      results.entriesSwitch.push(
        await measure(
          d,
          `document.querySelector('.finPeriod [aria-label="${k % 2 ? "Следующий" : "Предыдущий"} месяц"]').click();`,
          `return document.querySelector(".finPeriod button:not(.ic)").textContent !== ${JSON.stringify(label)};`,
        ),
      );
    }
  } finally {
    await s.close();
    await sleep(300);
  }
}

// 30,000 entries: a 30,000-row statement, the XLSX export and its reading.
const mid = home();
store(mid, bigFinance(30000, 3, now));
const statementPath = join(mid.root, "выписка.csv");
const today = addDays(0, now);
const csvRows = ["Дата;Сумма;Комментарий;Категория;Счёт"];
for (let i = 0; i < 30000; i += 1) {
  const day = shiftDay(today, -(i % 900))
    .split("-")
    .reverse()
    .join(".");
  csvRows.push(
    `${day};${i % 10 ? "-" : "+"}${1 + (i % 5000)},${String(i % 100).padStart(2, "0")};"Покупка № ${i}";${["Продукты", "Кафе", "Дом / Ремонт"][i % 3]};${["Наличные", "Карта"][i % 2]}`,
  );
}
writeFileSync(statementPath, csvRows.join("\r\n") + "\r\n");

const OPEN_DIALOG = `document.querySelector('.finToolbar [aria-label="Импорт и экспорт"]').click();`;
const PREVIEW = (
  text,
) => `return (document.querySelector("dialog.finTransfer")?.textContent ?? "").includes(${JSON.stringify(text)}) || (() => {
  const a = document.querySelector("dialog.finTransfer [role=alert]"); if (a) throw new Error(a.textContent); return false; })();`;
// Keeps the exported workbook in the page instead of handing it to the save dialog.
const CAPTURE = `
  if (!window.__kept) {
    const make = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (blob) => { window.__kept = blob; return make(blob); };
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () { if (!this.download) click.call(this); };
  }
  window.__kept = null;`;
const CHOOSE_KEPT = `
  const input = document.querySelector('dialog.finTransfer input[type="file"]');
  const t = new DataTransfer();
  t.items.add(new File([window.__kept], "Sorvik-Финансы.xlsx"));
  input.files = t.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));`;

for (let round = 0; round < rounds; round += 1) {
  const s = await open(mid);
  try {
    const d = s.driver;
    await d.executeScript(CLICK(".areaSwitch button", "Личное"));
    await sleep(300);
    await d.executeScript(CLICK(".personalNav .navitem", "Финансы"));
    await sleep(1000);
    await d.executeScript(OPEN_DIALOG);
    await sleep(300);
    await d.executeScript(`window.__fileInput = document.querySelector('dialog.finTransfer input[type="file"]');`);
    // The file is chosen by WebDriver; the time runs from its change event.
    await d.executeScript(
      `window.__changed = 0; window.__fileInput.addEventListener("change", () => { window.__changed = performance.now(); }, { capture: true, once: true });`,
    );
    const started = d.executeAsyncScript(
      MEASURE(
        `await new Promise((ok) => { const wait = () => (window.__changed ? ok() : setTimeout(wait, 0)); wait(); }); return window.__changed;`,
        PREVIEW("Новых операций · 30000"),
        60000,
      ),
    );
    await (await d.findElement(By.css('dialog.finTransfer input[type="file"]'))).sendKeys(statementPath);
    const csv = await started;
    if (csv.error) throw new Error(csv.error);
    results.csv.push(csv);
    await d.executeScript(CAPTURE);
    results.write.push(await measure(d, CLICK("dialog.finTransfer button", "Excel · XLSX"), `return !!window.__kept;`));
    const size = await d.executeScript(`return window.__kept.size`);
    results.read.push(await measure(d, CHOOSE_KEPT, PREVIEW("Повторов пропущено · 30000")));
    results.size = size;
  } finally {
    await s.close();
    await sleep(300);
  }
}
for (const h of [big, mid]) rmSync(h.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });

console.log(`finance page in WebKitGTK; medians of ${rounds} rounds`);
console.log(`reference: a trivial change to the next frame      ${fmt(results.reference)}`);
console.log(
  `reference: an idle page for 3 s                    longest task ${Math.max(...results.idle.map((x) => x.longest)).toFixed(0)} ms`,
);
console.log(`50,000 entries over five years:`);
console.log(
  `  first showing of the page (module load included)   ${fmt(results.first)}  (target: a month under 100 ms)`,
);
console.log(`  showing it again                                     ${fmt(results.again)}  (target under 100 ms)`);
console.log(`  switching months on the overview                     ${fmt(results.switch)}  (target under 50 ms)`);
console.log(
  `  switching months on the entries tab                  ${fmt(results.entriesSwitch)}  (target under 50 ms)`,
);
console.log(`30,000 entries:`);
console.log(
  `  30,000-row CSV statement, file chosen -> preview    ${fmt(results.csv)}  (target under 1500 ms, no task over 50 ms)`,
);
console.log(
  `  XLSX export written (${(results.size / 1048576).toFixed(2)} MiB)                   ${fmt(results.write)}  (target under 2000 ms, no task over 50 ms)`,
);
console.log(
  `  that XLSX read back by the import -> preview         ${fmt(results.read)}  (target under 2000 ms, no task over 50 ms)`,
);
