// What the capture and notes tests share: a small picture, finding and clicking by text, setting
// React fields as typing would, the stored workspace, and the way to the personal sections.
import { deflateSync } from "node:zlib";
import { By } from "selenium-webdriver";
import { waitFor } from "./lib.js";

// A small opaque PNG, so the page makes a thumbnail of it.
export function png(width, height) {
  const table = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y += 1)
    for (let x = 0; x < width; x += 1) rows.set([200, 40 + x, 90 + y], y * (width * 3 + 1) + 1 + x * 3);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

export const byText = (driver, selector, text) =>
  waitFor(`${selector} «${text}»`, async () => {
    const found = await driver.executeScript(
      `return [...document.querySelectorAll(arguments[0])].find((el) => el.textContent.trim() === arguments[1]) ?? null`,
      selector,
      text,
    );
    return found ?? false;
  });
export const one = (driver, selector) =>
  waitFor(selector, async () => (await driver.findElements(By.css(selector)))[0] ?? false);
export const click = async (driver, selector, text) =>
  (await (text === undefined ? one(driver, selector) : byText(driver, selector, text))).click();

// A React field changed as typing would.
// Found and pressed in the page in one step, once it is there and enabled; by its text or its name.
export const press = (driver, selector, text) =>
  waitFor(
    `${selector} «${text}»`,
    () =>
      driver.executeScript(
        `const el = [...document.querySelectorAll(arguments[0])].find((e) => (e.textContent.trim() === arguments[1] || e.getAttribute("aria-label") === arguments[1]) && !e.disabled);
         if (!el) return false;
         el.click();
         return true;`,
        selector,
        text,
      ),
    20000,
  );

export const SET = `
  const set = (el, value) => {
    const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(el, value);
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  };`;

// The stored workspace is read as every end-to-end test reads it.
export { stored } from "./lib.js";

export async function mainReady(driver, home) {
  await waitFor(
    "the main window",
    async () => driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
    30000,
  );
  await waitFor("the quick page", () => home.trace().includes("loaded quick"), 20000);
}

export async function personal(driver, name) {
  await click(driver, ".areaSwitch button", "Личное");
  await (
    await waitFor(
      `the section ${name}`,
      async () =>
        (await driver.executeScript(
          `return [...document.querySelectorAll(".personalNav .navitem")].find((el) => el.textContent.trim().startsWith(arguments[0])) ?? null`,
          name,
        )) ?? false,
    )
  ).click();
}

// The first line a helper program prints, or a failure when it ends or says nothing in time.
export function firstLine(child, timeout = 10000) {
  let said = "";
  child.stderr?.on("data", (d) => (said += d));
  return new Promise((ok, fail) => {
    const timer = setTimeout(
      () => fail(new Error(`no answer from ${child.spawnargs.slice(1).join(" ")} ${said}`)),
      timeout,
    );
    child.stdout.once("data", (d) => {
      clearTimeout(timer);
      ok(String(d).trim());
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      fail(new Error(`${child.spawnargs.slice(1).join(" ")} ended with ${code} ${said}`));
    });
  });
}
