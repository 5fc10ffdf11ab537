import { describe, expect, test } from "vitest";
import { defaultFinance } from "./finance.js";
import { exportCsv, exportRows } from "./financeTable.js";
import { entryKey, importRows, parseCsv, readTable } from "./statement.js";
import { financeText, packResult, requestFinance, unpackResult } from "./importReply.js";

const NOW = new Date(2025, 0, 15, 12).getTime();
const plain = (rows) => rows.map((r) => [...r]);

describe("parseCsv", () => {
  test.each([
    [
      "semicolons win on the first line",
      "a;b\n1;2",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "tabs without semicolons",
      "a\tb\n1\t2",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "commas otherwise; a;b stays whole",
      'a,b\n"x",a;b',
      [
        ["a", "b"],
        ["x", "a;b"],
      ],
    ],
    [
      "a byte order mark is dropped",
      "\ufeffДата;Сумма\r\n2024-01-01;5",
      [
        ["Дата", "Сумма"],
        ["2024-01-01", "5"],
      ],
    ],
    [
      "CR LF, CR and LF end rows",
      "a;b\r\n1;2\r3;4\n5;6",
      [
        ["a", "b"],
        ["1", "2"],
        ["3", "4"],
        ["5", "6"],
      ],
    ],
    ["doubled quotes and delimiters inside quotes", '"a ""x"" ;b";c', [['a "x" ;b', "c"]]],
    ["a quote inside a field is ordinary", 'ab"c;"d"e', [['ab"c', "de"]]],
    [
      "a quoted line break stays in the field",
      'h;i\n"one\ntwo";x',
      [
        ["h", "i"],
        ["one\ntwo", "x"],
      ],
    ],
    [
      "blank rows are dropped, an empty cell kept",
      "a;b\n\n;\n1;",
      [
        ["a", "b"],
        ["1", ""],
      ],
    ],
    ["the formula guard is removed", "'=SUM(A1);' +1;'-5;'x;'@a", [["=SUM(A1)", " +1", "-5", "'x", "@a"]]],
  ])("%s", (_, text, rows) => {
    expect(plain(parseCsv(text))).toEqual(rows);
  });

  test("an open quote fails", () => {
    expect(() => parseCsv('a;"b\n1;2')).toThrow("Незакрытые кавычки в CSV.");
  });

  test.each([
    ["129 fields in a row", Array(129).fill("x").join(";")],
    ["a field of 32 768 characters", "x".repeat(32768)],
    ["30 002 kept rows", "a\n".repeat(30002)],
    ["more than 650 000 fields", Array.from({ length: 5200 }, () => Array(127).fill("x").join(";")).join("\n")],
  ])("%s is too large", (_, text) => {
    expect(() => parseCsv(text)).toThrow("Слишком большая таблица.");
  });

  test("a full-size table ending with blank lines is not too large", () => {
    const text = "Дата;Сумма\n" + "2024-01-01;5\n".repeat(30000) + "\n\r\n";
    expect(parseCsv(text)).toHaveLength(30001);
  });
});

const header = [
  "Дата",
  "Сумма",
  "Тип",
  "Счёт",
  "Валюта",
  "Категория",
  "Комментарий",
  "Получатель",
  "Валюта получателя",
  "Зачислено",
];
const table = (...rows) => [header, ...rows.map((r) => [...r, ...Array(header.length - r.length).fill("")])];
const run = (rows, finance = defaultFinance()) => importRows(finance, rows, "cash", NOW);

describe("importRows", () => {
  test("an amount with U+2212 and no kind column is an expense in kopecks; dotted days with a time are read", () => {
    const { added, finance } = importRows(
      defaultFinance(),
      [
        ["Дата", "Сумма"],
        ["31.12.2024 10:15", "\u22121 500,50"],
      ],
      "cash",
      NOW,
    );
    expect(added).toHaveLength(1);
    expect(added[0]).toMatchObject({ day: "2024-12-31", kind: "expense", amount: 150050, account: "cash" });
    expect(finance.entries[0]).toBe(added[0]);
  });

  test.each([
    ["few rows", [header], "Нужны заголовки и от 1 до 30 000 операций."],
    [
      "no amount column",
      [
        ["Дата", "Тип"],
        ["2024-01-01", "Расход"],
      ],
      "Нужны столбцы «Дата» и «Сумма».",
    ],
    ["a day that does not exist", table(["2024-02-30", "5"]), "Строка 2 · Нужна дата ГГГГ-ММ-ДД или ДД.ММ.ГГГГ."],
    [
      "a dotted day that does not exist",
      table(["31.02.2026", "5"]),
      "Строка 2 · Нужна дата ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.",
    ],
    ["29 February of a common year", table(["29.02.2023", "5"]), "Строка 2 · Нужна дата ГГГГ-ММ-ДД или ДД.ММ.ГГГГ."],
    ["a day in no known form", table(["2024/01/05", "5"]), "Строка 2 · Нужна дата ГГГГ-ММ-ДД или ДД.ММ.ГГГГ."],
    ["a day before 1900", table(["1899-12-31", "5"]), "Строка 2 · Нужна дата ГГГГ-ММ-ДД или ДД.ММ.ГГГГ."],
    [
      "a future day",
      table(["2024-01-01", "5"], ["2025-01-16", "5"]),
      "Строка 3 · Операции с будущей датой недоступны.",
    ],
    [
      "a bad amount",
      table(["2024-01-01", "5,555"]),
      "Строка 2 · Введите сумму с точностью до двух знаков после запятой.",
    ],
    ["a zero amount", table(["2024-01-01", "0"]), "Строка 2 · Проверьте тип и сумму операции."],
    ["an unknown kind", table(["2024-01-01", "5", "Подарок"]), "Строка 2 · Проверьте тип и сумму операции."],
    [
      "another currency for a known account",
      table(["2024-01-01", "5", "", "наличные", "USD"]),
      "Строка 2 · Валюта не совпадает со счётом Наличные",
    ],
    ["a transfer without target", table(["2024-01-01", "5", "Перевод"]), "Строка 2 · Не указан счёт получателя."],
    [
      "bad plan data",
      [
        ["Дата", "Сумма", "План", "Данные плана"],
        ["2024-01-01", "5", "Netflix", '{"kind":"bill","frequency":"day","anchor":1}'],
      ],
      "Строка 2 · Неверные данные плана.",
    ],
    [
      "an unknown currency (whole-record check, no row)",
      table(["2024-01-01", "5", "", "Карта", "XYZ"]),
      "Проверьте данные счёта.",
    ],
  ])("%s fails", (_, rows, message) => {
    expect(() => run(rows)).toThrow(new Error(message));
  });

  // Data rows count from 2 in the table as read, whatever blank lines or quoted line breaks the
  // file holds above them.
  test.each([
    ["one blank line after the header", "Дата;Сумма\n\n2099-01-01;5", 2],
    ["a quoted two-line field above", 'Дата;Сумма\n2024-01-01;"5\n"\n2099-01-01;5', 3],
    ["blank lines and a CR LF field above", 'Дата;Сумма\r\n\r\n"2024-01-01\r\n";5\r\n\r\n2099-01-01;5', 3],
  ])("%s: the row is numbered in the table", (_, text, row) => {
    expect(() => run(parseCsv(text))).toThrow(new Error(`Строка ${row} · Операции с будущей датой недоступны.`));
  });

  test("category paths reuse a top-level category ignoring case and ё, and create what is missing", () => {
    const base = defaultFinance();
    base.categories.push({ id: "x", name: "Ёлка", icon: "tag", color: "#000000", parent: "" });
    const { finance, added } = run(
      table(
        ["2024-01-01", "-5", "", "", "", "продукты / Овощи"],
        ["2024-01-02", "-5", "", "", "", "елка"],
        ["2024-01-03", "-5", "", "", "", "Новая / Под"],
      ),
      base,
    );
    const byName = (n) => finance.categories.find((c) => c.name === n);
    expect(byName("Овощи").parent).toBe("cat0");
    expect(added[1].category).toBe("x");
    expect(byName("Под").parent).toBe(byName("Новая").id);
    expect(finance.categories).toHaveLength(base.categories.length + 3);
  });

  test("transfers: same currency credits the amount, another currency the received column; new accounts are made", () => {
    const { finance, added } = run(
      table(
        ["2024-01-01", "100", "Перевод", "", "", "", "", "Копилка"],
        ["2024-01-02", "100", "перевод", "Наличные", "", "", "", "Доллары", "USD", "1,25"],
      ),
    );
    const target = (e) => finance.accounts.find((a) => a.id === e.to);
    expect(target(added[0])).toMatchObject({ name: "Копилка", currency: "RUB", type: "Другое" });
    expect(added[0].received).toBe(10000);
    expect(target(added[1]).currency).toBe("USD");
    expect(added[1].received).toBe(125);
  });

  test("a statement without ids imported twice skips every row the second time; two equal rows are both added", () => {
    const rows = table(
      ["2024-01-01", "-5", "", "", "", "", "кофе"],
      ["2024-01-01", "-5", "", "", "", "", "кофе"],
      ["2024-01-02", "7"],
    );
    const first = run(rows);
    expect(first.added).toHaveLength(3);
    const second = run(rows, first.finance);
    expect(second).toMatchObject({ added: [], skipped: 3 });
    const third = run(
      table(
        ["2024-01-01", "-5", "", "", "", "", "кофе"],
        ["2024-01-01", "-5", "", "", "", "", "кофе"],
        ["2024-01-01", "-5", "", "", "", "", "кофе"],
      ),
      first.finance,
    );
    expect([third.added.length, third.skipped]).toEqual([1, 2]);
  });

  test("the worker's reply leaves out the entries the page holds, and the page restores the same result", () => {
    const base = run(table(["2024-01-01", "-5", "", "Карта"])).finance;
    const result = run(table(["2024-01-02", "7", "", "", "", "Новая"], ["2024-01-01", "-5", "", "Карта"]), base);
    const packed = packResult(result);
    expect(packed.finance.entries).toEqual([]);
    expect(unpackResult(structuredClone(packed), base)).toEqual(result);
  });

  test("ids: a known id with the same entry is skipped, with another entry fails", () => {
    const rows = [
      ["ID", "Дата", "Сумма"],
      ["a1", "2024-01-01", "5"],
      ["a1", "2024-01-01", "5"],
    ];
    const { added, skipped, finance } = run(rows);
    expect([added.map((e) => e.id), skipped]).toEqual([["a1"], 1]);
    expect(() =>
      run(
        [
          ["ID", "Дата", "Сумма"],
          ["a1", "2024-01-01", "6"],
        ],
        finance,
      ),
    ).toThrow(new Error("Строка 2 · Есть другая операция с тем же ID. Проверьте выписку."));
  });

  test("an exported finance imported into itself adds nothing, and into an empty one rebuilds it", () => {
    const base = defaultFinance();
    base.accounts.push({
      id: "usd",
      name: "Доллары",
      type: "Карта",
      currency: "USD",
      opening: 12345,
      color: "#629cea",
    });
    base.categories.push({ id: "sub", name: "Овощи", icon: "leaf", color: "#35b698", parent: "cat0" });
    const bill = {
      id: "p1",
      kind: "bill",
      name: "Кино",
      account: "cash",
      category: "cat6",
      amount: 39900,
      due: "2025-02-05",
      frequency: "month",
      anchor: 5,
      remind: 1,
      paused: false,
      auto: true,
    };
    base.plans.push(bill);
    base.entries = [
      {
        id: "e1",
        kind: "expense",
        day: "2025-01-05",
        account: "cash",
        amount: 39900,
        note: "Кино",
        category: "cat6",
        to: "",
        received: 0,
        plan: "p1",
        cycle: "2025-01-05",
      },
      {
        id: "e2",
        kind: "transfer",
        day: "2025-01-03",
        account: "cash",
        amount: 10000,
        note: "=обмен",
        category: "",
        to: "usd",
        received: 111,
        plan: "",
        cycle: "",
      },
      {
        id: "e3",
        kind: "expense",
        day: "2025-01-02",
        account: "cash",
        amount: 250,
        note: 'морковь "свежая"',
        category: "sub",
        to: "",
        received: 0,
        plan: "",
        cycle: "",
      },
    ];
    const rows = parseCsv(exportCsv(exportRows(base)));
    expect(run(rows, base)).toMatchObject({ added: [], skipped: 3 });
    const rebuilt = run(rows).finance;
    expect(rebuilt.entries.map(entryKeyByNames(rebuilt))).toEqual(base.entries.map(entryKeyByNames(base)));
    expect(rebuilt.entries.find((e) => e.id === "e2").note).toBe("=обмен");
    const plan = rebuilt.plans.find((p) => p.name === "Кино");
    expect(plan).toMatchObject({
      kind: "bill",
      amount: 39900,
      due: "2025-02-05",
      anchor: 5,
      paused: true,
      auto: false,
      remind: -1,
    });
    expect(rebuilt.accounts.find((a) => a.name === "Доллары")).toMatchObject({ currency: "USD", opening: 12345 });
  });
});

// An entry with its account, target, category and plan by name, for comparing two finances.
function entryKeyByNames(finance) {
  const name = (list, id) => list.find((x) => x.id === id)?.name ?? "";
  return (e) =>
    entryKey({
      ...e,
      account: name(finance.accounts, e.account),
      to: name(finance.accounts, e.to),
      category: name(finance.categories, e.category),
      plan: name(finance.plans, e.plan),
      id: e.id,
    });
}

describe("readTable", () => {
  const file = (name, bytes) => ({
    name,
    size: bytes.length,
    arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length),
  });
  const cp1251 = [0xc4, 0xe0, 0xf2, 0xe0, 0x3b, 0xd1, 0xf3, 0xec, 0xec, 0xe0];
  const BOM = [0xef, 0xbb, 0xbf];
  test.each([
    ["windows-1251", cp1251, [["Дата", "Сумма"]]],
    ["windows-1251 after a UTF-8 mark", [...BOM, ...cp1251], [["Дата", "Сумма"]]],
    ["UTF-8 with a mark", [...new TextEncoder().encode("\ufeffДата;Сумма")], [["Дата", "Сумма"]]],
    ["UTF-8 without a mark", [...new TextEncoder().encode("Дата;Сумма")], [["Дата", "Сумма"]]],
    // A replacement character anywhere, even after a mark, means the text was not UTF-8.
    ["a marked text holding U+FFFD", [...new TextEncoder().encode("\ufeffДата;\ufffd")], [["Р”Р°С‚Р°", "пїЅ"]]],
  ])("a CSV in %s is read", async (_, bytes, rows) => {
    expect(plain(await readTable(file("выписка.CSV", new Uint8Array(bytes))))).toEqual(rows);
  });

  // Every character of an exported CSV comes back, and rows are matched on it as written; only a
  // workbook drops what XML cannot hold, and only a workbook is matched after that cleaning.
  test("an exported CSV keeps every character of a note and finds its own entries", async () => {
    const entry = (id, note) => ({
      id,
      kind: "expense",
      day: "2025-01-05",
      account: "cash",
      amount: 250,
      note,
      category: "",
      to: "",
      received: 0,
      plan: "",
      cycle: "",
    });
    const base = defaultFinance();
    base.entries = [entry("e1", "чай \u0007сахар\uffff"), entry("e2", "Зарплата")];
    const rows = await readTable(file("финансы.csv", new TextEncoder().encode(exportCsv(exportRows(base)))));
    expect(rows.map((r) => r[6])).toEqual(["Комментарий", "чай \u0007сахар\uffff", "Зарплата"]);
    expect(run(rows, base)).toMatchObject({ added: [], skipped: 2 });
    // Without ids a CSV row matches only the same characters.
    const cleaned = defaultFinance();
    cleaned.entries = [entry("e1", "чай сахар")];
    const noIds = [
      ["Дата", "Сумма", "Комментарий"],
      ["2025-01-05", "-2,50", "чай \u0007сахар\uffff"],
    ];
    expect(run(noIds, cleaned)).toMatchObject({ skipped: 0 });
    const fromWorkbook = Object.assign(
      noIds.map((r) => [...r]),
      { workbook: true },
    );
    expect(run(fromWorkbook, cleaned)).toMatchObject({ added: [], skipped: 1 });
  });

  test.each([
    [
      "a file over 10 MiB",
      { name: "a.csv", size: 10485761, arrayBuffer: async () => new ArrayBuffer(0) },
      "Максимальный размер файла — 10 МБ.",
    ],
    [
      "another kind of file",
      { name: "a.txt", size: 3, arrayBuffer: async () => new ArrayBuffer(3) },
      "Выберите XLSX или CSV.",
    ],
  ])("%s fails", async (_, f, message) => {
    await expect(readTable(f)).rejects.toThrow(message);
  });
});

test("the finance goes to the worker as text made in slices, and comes back the same", async () => {
  const f = run(
    table(
      ["2024-01-01", "-5", "", "Карта"],
      ["2024-01-02", "7"],
      ["2024-01-03", "7", "Перевод", "", "", "", "", "Копилка"],
    ),
  ).finance;
  let pauses = 0;
  const text = await financeText(
    f,
    async () => {
      pauses += 1;
    },
    2,
  );
  expect(pauses).toBe(2);
  expect(requestFinance(text)).toEqual(f);
  expect(requestFinance(await financeText({ ...f, entries: [] }, async () => {}))).toEqual({ ...f, entries: [] });
});
