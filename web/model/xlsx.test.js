import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { strToU8, unzipSync, zipSync } from "fflate";
import { describe, expect, test } from "vitest";
import { defaultFinance } from "./finance.js";
import { exportRows } from "./financeTable.js";
import { importRows } from "./statement.js";
import { workbook, workbookInSlices, worksheet } from "./xlsx.js";

const DAMAGED = "Повреждённая или неподдерживаемая книга XLSX.";
const TOO_LARGE = "Слишком большая таблица.";
const plain = (rows) => rows.map((r) => [...r]);
const REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook made by hand: sheets as [name, sheetData XML], optional styles and shared strings.
function book({ sheets = [["Лист1", ""]], styles, strings, date1904 = false, parts = {}, drop = [] } = {}) {
  const files = {
    "xl/workbook.xml":
      `<?xml version="1.0"?><workbook xmlns:r="${REL}">${date1904 ? '<workbookPr date1904="true"/>' : ""}<sheets>` +
      sheets.map(([name], i) => `<sheet name="${name}" sheetId="${i + 1}" r:id="rId${i + 1}"/>`).join("") +
      "</sheets></workbook>",
    "xl/_rels/workbook.xml.rels":
      "<Relationships>" +
      sheets
        .map((_, i) => `<Relationship Id="rId${i + 1}" Type="${REL}/worksheet" Target="worksheets/sheet${i + 1}.xml"/>`)
        .join("") +
      "</Relationships>",
    ...Object.fromEntries(
      sheets.map(([, xml], i) => [
        `xl/worksheets/sheet${i + 1}.xml`,
        `<worksheet><sheetData>${xml}</sheetData></worksheet>`,
      ]),
    ),
  };
  if (styles) files["xl/styles.xml"] = styles;
  if (strings) files["xl/sharedStrings.xml"] = strings;
  Object.assign(files, parts);
  for (const name of drop) delete files[name];
  return zipSync(
    Object.fromEntries(Object.entries(files).map(([k, v]) => [k, typeof v === "string" ? strToU8(v) : v])),
    { level: 1 },
  );
}

const DATE_STYLES =
  '<styleSheet><numFmts><numFmt numFmtId="164" formatCode="&quot;г.&quot; dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="[Red]0.00"/></numFmts>' +
  '<cellStyleXfs><xf numFmtId="14"/></cellStyleXfs><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs></styleSheet>';

describe("workbook and worksheet", () => {
  test("a written workbook reads back with the same texts and numbers, hidden columns included", () => {
    const finance = defaultFinance();
    finance.entries = [
      {
        id: "e1",
        kind: "expense",
        day: "2024-12-31",
        account: "cash",
        amount: 123456,
        note: 'a & <b> "c"\tтаб\nстрока',
        category: "cat1",
        to: "",
        received: 0,
        plan: "",
        cycle: "",
      },
      {
        id: "e2",
        kind: "income",
        day: "2024-12-30",
        account: "cash",
        amount: 5,
        note: "  пробелы  ",
        category: "",
        to: "",
        received: 0,
        plan: "",
        cycle: "",
      },
    ];
    const rows = exportRows(finance);
    const bytes = workbook(rows);
    expect(plain(worksheet(bytes))).toEqual(rows.map((r) => r.map((c) => c)));
    const sheet = new TextDecoder().decode(unzipSync(bytes)["xl/worksheets/sheet1.xml"]);
    expect(sheet).toContain('<col min="13" max="13" width="40" customWidth="1" hidden="1"/>');
    expect(sheet).toContain('<autoFilter ref="A1:P3"/>');
  });

  test("control characters are removed and CR kept as a reference", () => {
    const bytes = workbook([["a\u0001b\rc"]]);
    expect(new TextDecoder().decode(unzipSync(bytes)["xl/worksheets/sheet1.xml"])).toContain(">ab&#13;c<");
    expect(plain(worksheet(bytes))).toEqual([["ab\rc"]]);
  });

  test.each([
    ["U+FFFF", "a\uffffb", "ab"],
    ["U+FFFE", "\ufffeab", "ab"],
    ["a lone high surrogate", "a\ud83db", "ab"],
    ["a lone low surrogate at the end", "ab\ude00", "ab"],
    ["U+000B", "a\u000bb", "ab"],
    ["a whole pair, kept", "a\ud83d\ude00b", "a\ud83d\ude00b"],
    ["U+FFFD and U+0085, kept", "a\ufffd\u0085b", "a\ufffd\u0085b"],
  ])("%s: the sheet stays XML and reads back right", (_, text, kept) => {
    const bytes = workbook([["Комментарий"], [text]]);
    const sheet = new TextDecoder("utf-8", { fatal: true }).decode(unzipSync(bytes)["xl/worksheets/sheet1.xml"]);
    expect(sheet).toContain(`<t>${kept}</t>`);
    expect(plain(worksheet(bytes))).toEqual([["Комментарий"], [kept]]);
  });

  // Notes and names with characters a workbook cannot hold, as pasted text brings them.
  const oddFinance = () => {
    const finance = defaultFinance();
    finance.accounts.push({
      id: "odd",
      name: "Карта\uffff",
      type: "Карта",
      currency: "RUB",
      opening: 0,
      color: "#629cea",
    });
    const entry = (id, note, account = "cash") => ({
      id,
      kind: "expense",
      day: "2024-12-31",
      account,
      amount: 100,
      note,
      category: "cat1",
      to: "",
      received: 0,
      plan: "",
      cycle: "",
    });
    finance.entries = [
      entry("e1", "кофе\uffff"),
      entry("e2", "табуляция\u000bвертикальная"),
      entry("e3", "пол\ud83dсмайла", "odd"),
      entry("e4", "\ufffe с краю"),
      entry("e5", "целый 😀"),
    ];
    return finance;
  };

  test("an exported finance with such characters imported into itself skips every row", () => {
    const finance = oddFinance();
    const rows = worksheet(workbook(exportRows(finance)));
    expect(rows.map((r) => r[6]).slice(1)).toEqual([
      "кофе",
      "табуляциявертикальная",
      "полсмайла",
      " с краю",
      "целый 😀",
    ]);
    expect(importRows(finance, rows, "cash", Date.UTC(2025, 0, 1))).toMatchObject({ added: [], skipped: 5 });
    const fresh = importRows(defaultFinance(), rows, "cash", Date.UTC(2025, 0, 1));
    expect(fresh.added.map((e) => e.note)).toEqual([
      "кофе",
      "табуляциявертикальная",
      "полсмайла",
      "с краю",
      "целый 😀",
    ]);
    expect(fresh.finance.accounts.map((a) => a.name)).toEqual(["Наличные", "Карта"]);
  });

  test("openpyxl opens the exported workbook and finds the same cells", () => {
    const rows = exportRows(oddFinance());
    const dir = mkdtempSync(join(tmpdir(), "sorvik-xlsx-"));
    try {
      const path = join(dir, "export.xlsx");
      writeFileSync(path, workbook(rows));
      const script =
        "import json, sys, openpyxl\n" +
        "sheet = openpyxl.load_workbook(sys.argv[1]).active\n" +
        "print(json.dumps([sheet.title, [['' if v is None else v for v in row] for row in sheet.iter_rows(values_only=True)]]))";
      const [title, cells] = JSON.parse(execFileSync("/usr/bin/python3", ["-c", script, path], { encoding: "utf8" }));
      expect(title).toBe("Операции");
      expect(cells).toEqual(worksheet(workbook(rows)).map((r) => [...r]));
      expect(cells.map((r) => r[6])).toContain("кофе");
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test("writing in slices gives the same parts", async () => {
    const rows = [["Дата", "Сумма"], ...Array.from({ length: 1000 }, (_, i) => ["2024-01-01", i / 100])];
    let pauses = 0;
    const sliced = await workbookInSlices(rows, async () => {
      pauses += 1;
    });
    expect(unzipSync(sliced)).toEqual(unzipSync(workbook(rows)));
    expect(pauses).toBeGreaterThan(2);
  });

  test("the sheet named Операции is read, else the first", () => {
    const first = ["Лист1", '<row r="1"><c t="inlineStr"><is><t>первый</t></is></c></row>'];
    const ops = ["Операции", '<row r="4"><c r="B4" t="str"><v>второй</v></c></row>'];
    const rows = worksheet(book({ sheets: [first, ops] }));
    expect(plain(rows)).toEqual([["", "второй"]]);
    expect(plain(worksheet(book({ sheets: [first, ["Другой", ops[1]]] })))).toEqual([["первый"]]);
  });

  test("shared strings with rich runs, inline strings, empty rows dropped and gaps filled", () => {
    const strings = "<sst><si><t>просто</t></si><si><r><t>бо</t></r><r><t>гатый</t></r></si></sst>";
    const xml =
      '<row r="1"><c r="A1" t="s"><v>1</v></c><c r="C1" t="s"><v>0</v></c></row><row r="2"><c r="A2"/></row>' +
      '<row r="3"><c r="A3"><v>2.5</v></c><c t="inlineStr"><is><t>x</t></is></c></row>';
    expect(plain(worksheet(book({ sheets: [["s", xml]], strings })))).toEqual([
      ["богатый", "", "просто"],
      [2.5, "x"],
    ]);
  });

  test.each([
    [false, 1, "1899-12-31"],
    [false, 59, "1900-02-27"],
    [false, 60, "1900-02-28"],
    [false, 61, "1900-03-01"],
    [false, 45657, "2024-12-31"],
    [false, 45657.75, "2024-12-31"],
    [true, 0, "1904-01-01"],
    [true, 45657, "2029-01-01"],
  ])("date1904 %s: serial %s reads as %s", (date1904, serial, day) => {
    const xml = `<row><c s="1"><v>${serial}</v></c><c s="2"><v>${serial}</v></c><c s="3"><v>${serial}</v></c></row>`;
    expect(plain(worksheet(book({ sheets: [["s", xml]], styles: DATE_STYLES, date1904 })))).toEqual([
      [day, day, serial],
    ]);
  });

  test("rows are numbered in the table as read, not by the sheet's row numbers; serial 60 is a day", () => {
    const xml =
      '<row r="1"><c t="inlineStr"><is><t>Дата</t></is></c><c t="inlineStr"><is><t>Сумма</t></is></c></row>' +
      '<row r="7"><c s="1"><v>60</v></c><c><v>5</v></c></row>' +
      '<row r="9"><c s="1"><v>401769</v></c><c><v>5</v></c></row>';
    const rows = worksheet(book({ sheets: [["s", xml]], styles: DATE_STYLES }));
    expect(plain(rows).slice(1)).toEqual([
      ["1900-02-28", 5],
      ["3000-01-01", 5],
    ]);
    expect(() => importRows(defaultFinance(), rows, "cash", Date.UTC(2025, 0, 1))).toThrow(
      new Error("Строка 3 · Операции с будущей датой недоступны."),
    );
  });

  const laughs =
    '<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">]>' +
    "<sst><si><t>&lol2;</t></si></sst>";
  test.each([
    ["a formula", { sheets: [["s", "<row><c><f>1+1</f><v>2</v></c></row>"]] }, "Сохраните таблицу без формул."],
    ["a boolean cell", { sheets: [["s", '<row><c t="b"><v>1</v></c></row>']] }, DAMAGED],
    ["a DOCTYPE (billion laughs)", { strings: laughs }, DAMAGED],
    ["a missing workbook part", { drop: ["xl/workbook.xml"] }, DAMAGED],
    ["a missing sheet part", { drop: ["xl/worksheets/sheet1.xml"] }, DAMAGED],
    [
      "a sheet outside xl/worksheets",
      {
        parts: {
          "xl/_rels/workbook.xml.rels": `<Relationships><Relationship Id="rId1" Type="${REL}/worksheet" Target="/xl/other.xml"/></Relationships>`,
        },
      },
      DAMAGED,
    ],
    ["a shared string index out of range", { sheets: [["s", '<row><c t="s"><v>3</v></c></row>']] }, DAMAGED],
    ["a column going back", { sheets: [["s", '<row><c r="C1"><v>1</v></c><c r="B1"><v>1</v></c></row>']] }, DAMAGED],
    ["not XML", { parts: { "xl/workbook.xml": "<workbook><sheets>" } }, DAMAGED],
    ["bad UTF-8", { parts: { "xl/workbook.xml": new Uint8Array([0x3c, 0x61, 0xff, 0x3e]) } }, DAMAGED],
    ["a column past 128", { sheets: [["s", '<row><c r="DY1"><v>1</v></c></row>']] }, TOO_LARGE],
    ["nesting deeper than 64", { sheets: [["s", "<x>".repeat(70) + "</x>".repeat(70)]] }, TOO_LARGE],
    ["a huge shared-strings part", { strings: "<sst>" + "<si/>".repeat(500001) + "</sst>" }, TOO_LARGE],
    ["more than 30 001 rows", { sheets: [["s", "<row/>".repeat(30002)]] }, TOO_LARGE],
    [
      "a value over 32 767 characters",
      { sheets: [["s", `<row><c t="str"><v>${"x".repeat(32768)}</v></c></row>`]] },
      TOO_LARGE,
    ],
  ])("%s fails", (_, spec, message) => {
    expect(() => worksheet(book(spec))).toThrow(new Error(message));
  });

  test("a ZIP bomb stops at 48 MiB unpacked", () => {
    const bomb = new Uint8Array(49 * 1048576).fill(32);
    const bytes = book({ parts: { "xl/worksheets/sheet9.xml": bomb } });
    expect(bytes.length).toBeLessThan(1048576);
    expect(() => worksheet(bytes)).toThrow(new Error(TOO_LARGE));
  }, 30000);

  test.each([
    [
      "more than 512 entries",
      () => book({ parts: Object.fromEntries(Array.from({ length: 520 }, (_, i) => [`docProps/x${i}.xml`, "x"])) }),
      TOO_LARGE,
    ],
    ["over 10 MiB of bytes", () => new Uint8Array(10485761), TOO_LARGE],
    ["no archive at all", () => strToU8("Дата;Сумма"), DAMAGED],
  ])("%s fails", (_, make, message) => {
    expect(() => worksheet(make())).toThrow(new Error(message));
  });
});
