// The finance export as a minimal XLSX workbook (one sheet "Операции"), and the reader of the first
// or the "Операции" sheet of a workbook. Reading is bounded everywhere: a hostile archive fails
// with one of three messages and never grows past the limits below.
import { Unzip, UnzipInflate, Zip, ZipDeflate } from "fflate";
import { SaxesParser } from "saxes";

const DAMAGED = "Повреждённая или неподдерживаемая книга XLSX.";
const TOO_LARGE = "Слишком большая таблица.";
const FORMULAS = "Сохраните таблицу без формул.";

const MAX_BYTES = 10485760;
const MAX_ENTRIES = 512;
const MAX_UNPACKED = 50331648;
const MAX_DEPTH = 64;
const MAX_STRINGS = 500000;
const MAX_ROWS = 30001;
const MAX_CELLS = 650000;
const MAX_COLUMN = 128;
const MAX_VALUE = 32767;
const MAX_CHARS = 16000000;
const CHUNK = 4096;

const MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const DOC_RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const PKG_TYPES = "http://schemas.openxmlformats.org/package/2006/content-types";
const PKG_RELS = "http://schemas.openxmlformats.org/package/2006/relationships";
const SHEET_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
const DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const WIDTHS = [14, 20, 16, 12, 24, 28, 40, 22, 16, 18, 24, 14, 40, 40, 20, 20];
const HIDDEN_FROM = 12;

const fail = (message) => {
  throw new Error(message);
};

// What XML 1.0 cannot carry at all: the C0 controls but tab, LF and CR, the surrogates that pair
// with nothing (an encoder would turn them into U+FFFD) and U+FFFE, U+FFFF. One such character
// makes the whole sheet unreadable everywhere, so the writer leaves them out.
const FORBIDDEN =
  // eslint-disable-next-line no-control-regex -- the control characters are what it looks for
  /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
// eslint-disable-next-line no-control-regex -- the control characters are what it looks for
const SPECIAL = /[&<>\r\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff\ud800-\udfff]/;

// The text as the workbook keeps it: without the characters XML cannot carry.
export function xmlText(text) {
  const t = String(text);
  return SPECIAL.test(t) ? t.replace(FORBIDDEN, "") : t;
}

function escapeXml(text) {
  const t = String(text);
  if (!SPECIAL.test(t)) return t;
  return t
    .replace(FORBIDDEN, "")
    .replaceAll("&", "&amp;")
    .replaceAll("<", "&lt;")
    .replaceAll(">", "&gt;")
    .replaceAll("\r", "&#13;");
}

const columnLetter = (index) => String.fromCharCode(65 + index);

const FIXED_PARTS = [
  [
    "[Content_Types].xml",
    `<Types xmlns="${PKG_TYPES}"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>` +
      '<Default Extension="xml" ContentType="application/xml"/>' +
      `<Override PartName="/xl/workbook.xml" ContentType="${SHEET_TYPE}sheet.main+xml"/>` +
      `<Override PartName="/xl/styles.xml" ContentType="${SHEET_TYPE}styles+xml"/>` +
      `<Override PartName="/xl/worksheets/sheet1.xml" ContentType="${SHEET_TYPE}worksheet+xml"/></Types>`,
  ],
  [
    "_rels/.rels",
    `<Relationships xmlns="${PKG_RELS}"><Relationship Id="rId1" Type="${DOC_RELS}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
  ],
  [
    "xl/workbook.xml",
    `<workbook xmlns="${MAIN}" xmlns:r="${DOC_RELS}"><sheets><sheet name="Операции" sheetId="1" r:id="rId1"/></sheets></workbook>`,
  ],
  [
    "xl/_rels/workbook.xml.rels",
    `<Relationships xmlns="${PKG_RELS}"><Relationship Id="rId1" Type="${DOC_RELS}/worksheet" Target="worksheets/sheet1.xml"/>` +
      `<Relationship Id="rId2" Type="${DOC_RELS}/styles" Target="styles.xml"/></Relationships>`,
  ],
  [
    "xl/styles.xml",
    `<styleSheet xmlns="${MAIN}"><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>` +
      '<font><b/><sz val="11"/><color rgb="FFFFFFFF"/><name val="Calibri"/></font></fonts>' +
      '<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>' +
      '<fill><patternFill patternType="solid"><fgColor rgb="FF514985"/><bgColor indexed="64"/></patternFill></fill></fills>' +
      '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>' +
      '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
      '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' +
      '<xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1"/>' +
      '<xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>' +
      '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>',
  ],
];

function sheetStart() {
  const cols = WIDTHS.map(
    (w, i) =>
      `<col min="${i + 1}" max="${i + 1}" width="${w}" customWidth="1"${i >= HIDDEN_FROM ? ' hidden="1"' : ""}/>`,
  ).join("");
  return (
    `<worksheet xmlns="${MAIN}" xmlns:r="${DOC_RELS}"><sheetViews><sheetView workbookViewId="0">` +
    '<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/></sheetView></sheetViews>' +
    `<cols>${cols}</cols><sheetData>`
  );
}

const EDGE_SPACE = /^\s|\s$|[\t\n\r]/;

function rowXml(row, index) {
  const n = index + 1;
  let xml = `<row r="${n}">`;
  for (let c = 0; c < row.length; c += 1) {
    const cell = row[c];
    const ref = columnLetter(c) + n;
    if (typeof cell === "number") xml += `<c r="${ref}" s="2"><v>${String(cell)}</v></c>`;
    else {
      // Style 0 is the default; spaces are marked to be kept only where a reader could drop them.
      const text = String(cell);
      const style = index === 0 ? ' s="1"' : "";
      if (text === "") {
        // A blank cell is left out; the last one stays, so that the row reads back at its length.
        if (c === row.length - 1) xml += `<c r="${ref}"${style} t="inlineStr"><is><t/></is></c>`;
      } else {
        const space = EDGE_SPACE.test(text) ? ' xml:space="preserve"' : "";
        xml += `<c r="${ref}"${style} t="inlineStr"><is><t${space}>${escapeXml(text)}</t></is></c>`;
      }
    }
  }
  return xml + "</row>";
}

const sheetEnd = (rows) =>
  `</sheetData><autoFilter ref="A1:${columnLetter(WIDTHS.length - 1)}${Math.max(rows.length, 1)}"/></worksheet>`;

// The workbook's parts in slices of rows, so that a caller on the page's thread can let other
// work in between them.
function* workbookSlices(rows) {
  const encoder = new TextEncoder();
  for (const [name, xml] of FIXED_PARTS) yield [name, encoder.encode(DECLARATION + xml), true];
  yield ["xl/worksheets/sheet1.xml", encoder.encode(DECLARATION + sheetStart()), false];
  const step = 100;
  for (let from = 0; from < rows.length; from += step) {
    let xml = "";
    const to = Math.min(rows.length, from + step);
    for (let i = from; i < to; i += 1) xml += rowXml(rows[i], i);
    yield ["xl/worksheets/sheet1.xml", encoder.encode(xml), false];
  }
  yield ["xl/worksheets/sheet1.xml", encoder.encode(sheetEnd(rows)), true];
}

function packer() {
  const chunks = [];
  let error = null;
  const zip = new Zip((err, data) => {
    if (err) error = err;
    else chunks.push(data);
  });
  const files = new Map();
  return {
    push(name, bytes, final) {
      let file = files.get(name);
      if (!file) {
        file = new ZipDeflate(name, { level: 6 });
        zip.add(file);
        files.set(name, file);
      }
      file.push(bytes, final);
    },
    end() {
      zip.end();
      if (error) throw error;
      let size = 0;
      for (const c of chunks) size += c.length;
      const out = new Uint8Array(size);
      let at = 0;
      for (const c of chunks) {
        out.set(c, at);
        at += c.length;
      }
      return out;
    },
  };
}

export function workbook(rows) {
  const pack = packer();
  for (const [name, bytes, final] of workbookSlices(rows)) pack.push(name, bytes, final);
  return pack.end();
}

// The same bytes as `workbook`, with `pause()` awaited between slices of rows.
export async function workbookInSlices(rows, pause) {
  const pack = packer();
  for (const [name, bytes, final] of workbookSlices(rows)) {
    pack.push(name, bytes, final);
    await pause();
  }
  return pack.end();
}

const localName = (name) => {
  const at = name.indexOf(":");
  return at < 0 ? name : name.slice(at + 1);
};

const attribute = (attributes, name) => attributes[name];

// The relationship id of a sheet, whatever prefix the relationships namespace got.
function relationshipId(attributes) {
  for (const key in attributes) if (key === "id" || key.endsWith(":id")) return attributes[key];
  return undefined;
}

// Unpacks the parts a reading needs, as chunks of bytes per part name.
function unpack(bytes) {
  if (bytes.length > MAX_BYTES) fail(TOO_LARGE);
  const parts = new Map();
  const seen = new Set();
  let entries = 0;
  let unpacked = 0;
  let problem = null;
  const wanted = (name) =>
    ["xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml"].includes(name) ||
    (name.startsWith("xl/worksheets/") && name.endsWith(".xml") && name.length > "xl/worksheets/.xml".length);
  const unzip = new Unzip((file) => {
    entries += 1;
    if (entries > MAX_ENTRIES) problem ??= TOO_LARGE;
    if (seen.has(file.name)) problem ??= DAMAGED;
    seen.add(file.name);
    if (problem || !wanted(file.name)) return;
    if (file.compression !== 0 && file.compression !== 8) {
      problem = DAMAGED;
      return;
    }
    const chunks = [];
    parts.set(file.name, chunks);
    file.ondata = (err, data) => {
      if (err) {
        problem ??= DAMAGED;
        return;
      }
      unpacked += data.length;
      if (unpacked > MAX_UNPACKED) problem ??= TOO_LARGE;
      else chunks.push(data);
    };
    file.start();
  });
  unzip.register(UnzipInflate);
  try {
    for (let at = 0; at < bytes.length && !problem; at += CHUNK) {
      unzip.push(bytes.subarray(at, Math.min(bytes.length, at + CHUNK)), at + CHUNK >= bytes.length);
    }
  } catch {
    problem ??= DAMAGED;
  }
  if (problem) fail(problem);
  return parts;
}

// Feeds one part to a streaming parser without namespaces; a document type or a parse error is
// damage, nesting past 64 elements is too large.
function parsePart(chunks, handlers) {
  const parser = new SaxesParser({ xmlns: false, position: false });
  let depth = 0;
  parser.on("doctype", () => fail(DAMAGED));
  parser.on("error", () => fail(DAMAGED));
  parser.on("opentag", (tag) => {
    depth += 1;
    if (depth > MAX_DEPTH) fail(TOO_LARGE);
    handlers.open?.(localName(tag.name), tag.attributes, tag.isSelfClosing);
    if (tag.isSelfClosing) {
      depth -= 1;
      handlers.close?.(localName(tag.name));
    }
  });
  parser.on("closetag", (tag) => {
    if (tag.isSelfClosing) return;
    depth -= 1;
    handlers.close?.(localName(tag.name));
  });
  if (handlers.text) {
    parser.on("text", handlers.text);
    parser.on("cdata", handlers.text);
  }
  const decoder = new TextDecoder("utf-8", { fatal: true });
  const decode = (bytes, stream) => {
    try {
      return decoder.decode(bytes, { stream });
    } catch {
      return fail(DAMAGED);
    }
  };
  const mine = (error) => [DAMAGED, TOO_LARGE, FORMULAS].includes(error?.message);
  try {
    for (const chunk of chunks) parser.write(decode(chunk, true));
    parser.write(decode(new Uint8Array(0), false));
    parser.close();
  } catch (error) {
    fail(mine(error) ? error.message : DAMAGED);
  }
}

const BUILTIN_DATES = new Set([14, 15, 16, 17, 22, 27, 30, 36, 50, 57]);

function readStyles(chunks) {
  const custom = new Map();
  const styles = [];
  let inXfs = false;
  parsePart(chunks, {
    open(name, attrs) {
      if (name === "numFmt") {
        const code = String(attribute(attrs, "formatCode") ?? "")
          .replace(/"[^"]*"/g, "")
          .replace(/\[[^\]]*\]/g, "");
        custom.set(Number(attribute(attrs, "numFmtId")), /[yd]/i.test(code));
      } else if (name === "cellXfs") inXfs = true;
      else if (name === "xf" && inXfs) {
        const id = Number(attribute(attrs, "numFmtId") ?? 0);
        styles.push(BUILTIN_DATES.has(id) || custom.get(id) === true);
      }
    },
    close(name) {
      if (name === "cellXfs") inXfs = false;
    },
  });
  return styles;
}

function readStrings(chunks) {
  const strings = [];
  let current = null;
  let inText = 0;
  parsePart(chunks, {
    open(name) {
      if (name === "si") {
        if (strings.length >= MAX_STRINGS) fail(TOO_LARGE);
        current = "";
      } else if (name === "t" && current !== null) inText += 1;
    },
    close(name) {
      if (name === "si" && current !== null) {
        strings.push(current);
        current = null;
      } else if (name === "t" && inText) inText -= 1;
    },
    text(text) {
      if (inText && current !== null) current += text;
    },
  });
  return strings;
}

function readWorkbook(parts) {
  const book = parts.get("xl/workbook.xml");
  if (!book) fail(DAMAGED);
  let base = 25569;
  let first = null;
  let named = null;
  parsePart(book, {
    open(name, attrs) {
      if (name === "workbookPr") {
        const flag = attribute(attrs, "date1904");
        if (flag === "1" || flag === "true") base = 24107;
      } else if (name === "sheet") {
        const sheet = { name: attribute(attrs, "name"), id: relationshipId(attrs) };
        first ??= sheet;
        if (sheet.name === "Операции") named = sheet;
      }
    },
  });
  const chosen = named ?? first;
  if (!chosen) fail(DAMAGED);
  const targets = new Map();
  const rels = parts.get("xl/_rels/workbook.xml.rels");
  if (!rels) fail(DAMAGED);
  parsePart(rels, {
    open(name, attrs) {
      if (name !== "Relationship") return;
      const type = String(attribute(attrs, "Type") ?? "");
      if (!type.endsWith("/worksheet") || attribute(attrs, "TargetMode") !== undefined) return;
      const target = String(attribute(attrs, "Target") ?? "");
      targets.set(
        attribute(attrs, "Id"),
        target.startsWith("/") ? target.slice(1) : "xl/" + target.replace(/^\.\//, ""),
      );
    },
  });
  const path = targets.get(chosen.id);
  if (!path || !path.startsWith("xl/worksheets/") || !parts.has(path)) fail(DAMAGED);
  return { base, path };
}

function columnOf(ref) {
  let n = 0;
  for (let i = 0; i < ref.length; i += 1) {
    const c = ref.charCodeAt(i) | 32;
    if (c < 97 || c > 122) break;
    n = n * 26 + (c - 96);
    if (n > MAX_COLUMN) break;
  }
  return n - 1;
}

// The calendar day of a date serial: the UTC day that many days from the system's base.
export function serialDay(value, base) {
  const date = new Date(Math.round((value - base) * 86400000));
  if (!Number.isFinite(date.getTime())) fail(DAMAGED);
  return date.toISOString().slice(0, 10);
}

function readSheet(chunks, strings, styles, base) {
  const rows = [];
  let row = null;
  let cells = 0;
  let chars = 0;
  let cell = null;
  let collecting = 0;
  const finishCell = () => {
    const { column, type, date, text } = cell;
    while (row.length < column) row.push("");
    let value;
    if (type === "s") {
      const index = Number(text);
      if (!Number.isInteger(index) || index < 0 || index >= strings.length) fail(DAMAGED);
      value = strings[index];
    } else if (type === "n" && text !== "") {
      const number = Number(text);
      if (!Number.isFinite(number)) fail(DAMAGED);
      value = date ? serialDay(number, base) : number;
    } else if (type === "inlineStr" || type === "str" || type === "d" || type === "n") value = text;
    else fail(DAMAGED);
    if (typeof value === "string") {
      chars += value.length;
      if (chars > MAX_CHARS) fail(TOO_LARGE);
    }
    row.push(value);
    cell = null;
  };
  parsePart(chunks, {
    open(name, attrs) {
      if (name === "row") {
        if (rows.length + 1 > MAX_ROWS) fail(TOO_LARGE);
        row = [];
        rows.push(row);
      } else if (name === "f") fail(FORMULAS);
      else if (name === "c" && row) {
        cells += 1;
        if (cells > MAX_CELLS) fail(TOO_LARGE);
        const ref = attribute(attrs, "r");
        const column = ref === undefined ? row.length : columnOf(ref);
        if (column >= MAX_COLUMN) fail(TOO_LARGE);
        if (column < row.length) fail(DAMAGED);
        const style = Number(attribute(attrs, "s") ?? 0);
        cell = { column, type: attribute(attrs, "t") ?? "n", date: styles[style] === true, text: "" };
      } else if ((name === "v" || name === "t") && cell) collecting += 1;
    },
    close(name) {
      if ((name === "v" || name === "t") && collecting) collecting -= 1;
      else if (name === "c" && cell) finishCell();
      else if (name === "row") row = null;
    },
    text(text) {
      if (!collecting || !cell) return;
      cell.text += text;
      if (cell.text.length > MAX_VALUE) fail(TOO_LARGE);
    },
  });
  const kept = rows.filter((r) => r.some((v) => v !== ""));
  // The import matches what it reads against the cleaned texts a workbook carries.
  kept.workbook = true;
  return kept;
}

// The rows of the chosen sheet: texts, and numbers for numeric cells (date cells as days). The
// list carries `workbook`.
export function worksheet(bytes) {
  const parts = unpack(bytes);
  const { base, path } = readWorkbook(parts);
  const styles = parts.has("xl/styles.xml") ? readStyles(parts.get("xl/styles.xml")) : [];
  const strings = parts.has("xl/sharedStrings.xml") ? readStrings(parts.get("xl/sharedStrings.xml")) : [];
  return readSheet(parts.get(path), strings, styles, base);
}
