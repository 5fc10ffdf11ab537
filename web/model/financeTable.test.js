import { expect, test } from "vitest";
import { defaultFinance } from "./finance.js";
import { EXPORT_HEADERS, exportCsv, exportCsvInSlices, exportRows, exportRowsInSlices } from "./financeTable.js";

function sample() {
  const f = defaultFinance();
  f.accounts.push({ id: "usd", name: "Доллары", type: "Карта", currency: "USD", opening: -150, color: "#629cea" });
  f.categories.push({ id: "sub", name: "Овощи", icon: "leaf", color: "#35b698", parent: "cat0" });
  f.plans.push({
    id: "g",
    kind: "goal",
    name: "Отпуск",
    account: "cash",
    category: "sub",
    amount: 100000,
    due: "",
    frequency: "month",
    anchor: 1,
    remind: 3,
    paused: false,
    auto: true,
  });
  f.entries = [
    {
      id: "e1",
      kind: "reserve",
      day: "2025-01-05",
      account: "cash",
      amount: 123450,
      note: "=1+1",
      category: "",
      to: "",
      received: 0,
      plan: "g",
      cycle: "",
    },
    {
      id: "e2",
      kind: "transfer",
      day: "2025-01-03",
      account: "cash",
      amount: 10000,
      note: " -минус",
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
      account: "usd",
      amount: 250,
      note: 'a "b"',
      category: "sub",
      to: "",
      received: 0,
      plan: "",
      cycle: "",
    },
  ];
  return f;
}

test("the export table has the sixteen columns per entry in stored order", () => {
  const rows = exportRows(sample());
  expect(rows[0]).toEqual(EXPORT_HEADERS);
  expect(rows.slice(1)).toEqual([
    [
      "2025-01-05",
      "Отложено",
      1234.5,
      "RUB",
      "Наличные",
      "",
      "=1+1",
      "",
      "",
      "",
      "Отпуск",
      "",
      "e1",
      '{"id":"g","kind":"goal","name":"Отпуск","account":"cash","category":"Продукты / Овощи","amount":100000,"due":"","frequency":"month","anchor":1,"remind":-1,"paused":false,"auto":false}',
      0,
      "",
    ],
    ["2025-01-03", "Перевод", 100, "RUB", "Наличные", "", " -минус", "Доллары", 1.11, "USD", "", "", "e2", "", 0, -1.5],
    [
      "2025-01-02",
      "Расход",
      2.5,
      "USD",
      "Доллары",
      "Продукты / Овощи",
      'a "b"',
      "",
      "",
      "",
      "",
      "",
      "e3",
      "",
      -1.5,
      "",
    ],
  ]);
});

test("the plan data keeps the plan's own key order", () => {
  const f = sample();
  f.plans = [
    {
      auto: true,
      remind: 2,
      paused: false,
      frequency: "year",
      anchor: 9,
      due: "",
      amount: 100000,
      category: "",
      account: "cash",
      name: "Отпуск",
      kind: "goal",
      id: "g",
    },
  ];
  expect(Object.keys(JSON.parse(exportRows(f)[1][13]))).toEqual([
    "auto",
    "remind",
    "paused",
    "frequency",
    "anchor",
    "due",
    "amount",
    "category",
    "account",
    "name",
    "kind",
    "id",
  ]);
});

test("CSV: byte order mark, CR LF, semicolons, quoted texts with the formula guard, numbers with a comma", () => {
  const csv = exportCsv(exportRows(sample()));
  const [head, first, second] = csv.split("\r\n");
  expect(head.startsWith('\ufeff"Дата";"Тип";"Сумма"')).toBe(true);
  expect(first.split(";").slice(0, 7)).toEqual([
    '"2025-01-05"',
    '"Отложено"',
    "1234,5",
    '"RUB"',
    '"Наличные"',
    '""',
    '"\'=1+1"',
  ]);
  expect(second.split(";")[6]).toBe('"\' -минус"');
  expect(csv).toContain('"a ""b"""');
});

test("an empty finance exports the byte order mark and the header row only", () => {
  expect(exportCsv(exportRows(defaultFinance()))).toBe("\ufeff" + EXPORT_HEADERS.map((h) => `"${h}"`).join(";"));
});

test("the sliced export gives the same rows and text", async () => {
  const f = sample();
  f.entries = Array.from({ length: 1203 }, (_, i) => ({ ...f.entries[i % 3], id: "e" + i }));
  let pauses = 0;
  const pause = async () => {
    pauses += 1;
  };
  const rows = await exportRowsInSlices(f, pause, 100);
  expect(rows).toEqual(exportRows(f));
  expect(await exportCsvInSlices(rows, pause, 100)).toBe(exportCsv(rows));
  expect(pauses).toBe(13 + 13);
});
