// The vault with the platform's real cryptography (Node's WebCrypto).
import { describe, expect, test } from "vitest";
import {
  DIARY_FILE_LIMIT,
  DIARY_TEXTS,
  changeDiaryCode,
  checkDiaryCode,
  createDiary,
  decryptDiaryFile,
  diaryFileIds,
  encryptDiaryFile,
  fromBase64,
  migrateLegacyDiary,
  newPage,
  normalizeShelf,
  openSlot,
  openVault,
  reencryptPages,
  sealVault,
  toBase64,
  vaultFileList,
} from "./diaryVault.js";
import { savePage } from "./diary.js";

const CODE = "тайна 2025";
const fileOf = (bytes, name = "снимок.png", type = "image/png") => new File([bytes], name, { type });
const picture = () => Uint8Array.from({ length: 3000 }, (_, i) => (i * 31 + 7) % 256);
const text = (bytes) => new TextDecoder().decode(bytes);

// A diary with one page that holds a unique word and an attached picture, sealed.
async function diaryWithPage(code) {
  const made = await createDiary(code, "  Личный ");
  const { attachment, blob } = await encryptDiaryFile(made.key, fileOf(picture()));
  const journal = made.contents.journals[0];
  const page = {
    ...newPage(journal, "2024-02-29", made.contents.templates, 1000),
    text: "слово-приметa",
    mood: 4,
    files: [attachment],
  };
  const contents = savePage(made.contents, page, 2000);
  const vault = await sealVault(made.vault, made.key, contents);
  const blobs = { [attachment.id]: blob };
  return { slot: { id: journal.id, vault }, contents, blobs, key: made.key, attachment };
}
const fetcher = (blobs) => async (file) => {
  if (!(file.id in blobs)) throw new Error("no blob " + file.id);
  return blobs[file.id];
};

describe("codes and the stored form", () => {
  test.each([
    ["abc ", DIARY_TEXTS.short],
    ["   ab  ", DIARY_TEXTS.short],
    ["x".repeat(257), DIARY_TEXTS.long],
    ["😀😀😀", DIARY_TEXTS.short],
  ])("checkDiaryCode(%j) refuses", (code, message) => expect(() => checkDiaryCode(code)).toThrow(message));

  test.each([" abcd ", "😀😀😀😀", "x".repeat(256)])("checkDiaryCode(%j) accepts", (code) =>
    expect(() => checkDiaryCode(code)).not.toThrow(),
  );

  test("an older single vault becomes the legacy of an empty shelf; a shelf stays as it is", () => {
    const vault = { version: 1, body: "", salt: "", wrapped: "", files: [{ id: "diary-a", size: 40 }] };
    const shelf = { version: 2, books: [{ id: "x", vault: { files: [{ id: "diary-b", size: 30 }] } }] };
    expect(normalizeShelf(vault)).toEqual({ version: 2, books: [], legacy: vault });
    expect(normalizeShelf(undefined)).toEqual({ version: 2, books: [] });
    expect(normalizeShelf(shelf)).toBe(shelf);
    expect(diaryFileIds({ ...shelf, legacy: vault }).map((f) => f.id)).toEqual(["diary-a", "diary-b"]);
  });

  test("the file list: one entry per id of pages and draft, sized as the stored blob", () => {
    const f = (id, size) => ({ id, name: "x.txt", size, mime: "text/plain", thumb: "" });
    const list = vaultFileList({
      pages: [{ files: [f("a", 10), f("b", 0)] }, { files: [f("a", 10)] }],
      draft: { files: [f("c", 5)] },
    });
    expect(list).toEqual([
      { id: "a", name: "diary.bin", size: 38, thumb: "", mime: "application/octet-stream" },
      { id: "b", name: "diary.bin", size: 28, thumb: "", mime: "application/octet-stream" },
      { id: "c", name: "diary.bin", size: 33, thumb: "", mime: "application/octet-stream" },
    ]);
  });
});

describe("sealing and opening", () => {
  test("a page sealed with a code opens with it; nothing of it is in the clear", async () => {
    const { slot, blobs, attachment } = await diaryWithPage(CODE);
    expect([slot.vault.version, fromBase64(slot.vault.salt).length, fromBase64(slot.vault.wrapped).length]).toEqual([
      1,
      16,
      12 + 32 + 16,
    ]);
    const stored = JSON.stringify(slot) + Object.values(blobs).join("");
    expect(stored).not.toContain("приметa");
    expect(stored).not.toContain(toBase64(picture()).slice(0, 40));
    expect(slot.vault.files).toEqual([
      { id: attachment.id, name: "diary.bin", size: 3028, thumb: "", mime: "application/octet-stream" },
    ]);

    const opened = await openSlot(slot, CODE);
    expect(opened.contents.journals[0]).toMatchObject({
      name: "Личный",
      color: "#ad94ff",
      icon: "book",
      font: "Segoe UI",
      size: 17,
      lined: false,
    });
    expect(opened.contents.templates.map((t) => t.name)).toEqual(["Итоги дня", "Благодарность", "Утренние страницы"]);
    expect(opened.contents.pages[0]).toMatchObject({ text: "слово-приметa", mood: 4, day: "2024-02-29" });
    expect(opened.key.extractable).toBe(false);
    const plain = await decryptDiaryFile(opened.key, attachment, blobs[attachment.id]);
    expect(Array.from(plain)).toEqual(Array.from(picture()));
  });

  test.each([
    ["a wrong code", CODE + "!"],
    ["the code without its blank", "тайна2025"],
    ["no code", ""],
  ])("%s is refused with the unlock text", async (_, code) => {
    const { slot } = await diaryWithPage(CODE);
    await expect(openSlot(slot, code)).rejects.toThrow(DIARY_TEXTS.unlock);
  });

  test("a diary without a code keeps its raw key beside it and opens only with the empty code", async () => {
    const { slot } = await diaryWithPage(undefined);
    expect([slot.vault.salt, fromBase64(slot.vault.wrapped).length]).toEqual(["", 32]);
    await expect(openSlot(slot, "abcd")).rejects.toThrow(DIARY_TEXTS.unlock);
    expect((await openSlot(slot, "")).contents.pages).toHaveLength(1);
  });

  const flip = (b64, at) => {
    const bytes = fromBase64(b64);
    bytes[at < 0 ? bytes.length + at : at] ^= 1;
    return toBase64(bytes);
  };
  test.each([
    ["a bit of the body's ciphertext", (v) => ({ ...v, body: flip(v.body, 20) }), DIARY_TEXTS.broken, undefined],
    ["a bit of the body's tag", (v) => ({ ...v, body: flip(v.body, -1) }), DIARY_TEXTS.broken, undefined],
    ["a bit of the body's IV", (v) => ({ ...v, body: flip(v.body, 0) }), DIARY_TEXTS.broken, undefined],
    ["a bit of the wrapped key", (v) => ({ ...v, wrapped: flip(v.wrapped, 15) }), DIARY_TEXTS.unlock, CODE],
    ["a bit of the salt", (v) => ({ ...v, salt: flip(v.salt, 3) }), DIARY_TEXTS.unlock, CODE],
    [
      "a file size that differs from the page's",
      (v) => ({ ...v, files: [{ ...v.files[0], size: v.files[0].size + 1 }] }),
      DIARY_TEXTS.check,
      undefined,
    ],
    ["a file list without the page's file", (v) => ({ ...v, files: [] }), DIARY_TEXTS.check, undefined],
    ["another version", (v) => ({ ...v, version: 2 }), DIARY_TEXTS.version, undefined],
  ])("%s is refused", async (_, change, message, code) => {
    const { slot } = await diaryWithPage(code);
    await expect(openVault(change(slot.vault), code ?? "")).rejects.toThrow(message);
  });

  test("a flipped bit of a stored attachment blob is refused; a blob under another id too", async () => {
    const { slot, blobs, attachment, key } = await diaryWithPage(undefined);
    await expect(decryptDiaryFile(key, attachment, flip(blobs[attachment.id], 40))).rejects.toThrow(DIARY_TEXTS.broken);
    await expect(decryptDiaryFile(key, { ...attachment, id: "diary-other" }, blobs[attachment.id])).rejects.toThrow(
      DIARY_TEXTS.broken,
    );
    await expect(decryptDiaryFile(key, { ...attachment, size: 2999 }, blobs[attachment.id])).rejects.toThrow(
      DIARY_TEXTS.size,
    );
    expect(slot.vault.files[0].size).toBe(3028);
  });

  test("a slot must hold exactly its own journal", async () => {
    const { slot } = await diaryWithPage(undefined);
    await expect(openSlot({ ...slot, id: "someone-else" }, "")).rejects.toThrow(DIARY_TEXTS.mismatch);
  });

  test("the largest file that fits is attached; one byte more is refused", async () => {
    const { key } = await createDiary(undefined, "");
    const big = {
      name: "big.bin",
      type: "",
      size: DIARY_FILE_LIMIT + 1,
      arrayBuffer: () => {
        throw new Error("read");
      },
    };
    await expect(encryptDiaryFile(key, big)).rejects.toThrow(DIARY_TEXTS.tooBig);
    const fits = await encryptDiaryFile(key, fileOf(new Uint8Array(DIARY_FILE_LIMIT), "big.bin", ""));
    expect(fromBase64(fits.blob).length).toBe(20971520);
    expect(fits.attachment).toMatchObject({ size: DIARY_FILE_LIMIT, name: "big.bin" });
  });
});

describe("changing codes", () => {
  test("changing a code keeps the key, the body and the blobs, and only the new code opens it", async () => {
    const { slot } = await diaryWithPage(CODE);
    const changed = await changeDiaryCode(slot, CODE, "новый-код", false, fetcher({}));
    expect(changed.uploads).toEqual({});
    expect([changed.slot.vault.body, changed.slot.vault.files, "name" in changed.slot]).toEqual([
      slot.vault.body,
      slot.vault.files,
      false,
    ]);
    expect(changed.slot.vault.salt).not.toBe(slot.vault.salt);
    await expect(openSlot(changed.slot, CODE)).rejects.toThrow(DIARY_TEXTS.unlock);
    expect((await openSlot(changed.slot, "новый-код")).contents.pages[0].text).toBe("слово-приметa");
  });

  test.each([
    ["setting a code", undefined, "", "свой код", false],
    ["removing the code", CODE, CODE, "", true],
  ])("%s re-seals every file under a new key and a new id", async (_, first, current, next, named) => {
    const { slot, blobs, attachment } = await diaryWithPage(first);
    const changed = await changeDiaryCode(slot, current, next, false, fetcher(blobs));
    const [newId] = Object.keys(changed.uploads);
    expect(Object.keys(changed.uploads)).toHaveLength(1);
    expect(newId).toMatch(/^diary-[0-9a-f-]{36}$/);
    expect(newId).not.toBe(attachment.id);
    expect(changed.slot.vault.files.map((f) => f.id)).toEqual([newId]);
    expect(changed.slot.vault.wrapped).not.toBe(slot.vault.wrapped);
    expect(changed.slot.name === "Личный").toBe(named);
    const opened = await openSlot(changed.slot, next);
    const file = opened.contents.pages[0].files[0];
    expect({ ...file, id: "" }).toEqual({ ...attachment, id: "" });
    expect(Array.from(await decryptDiaryFile(opened.key, file, changed.uploads[newId]))).toEqual(Array.from(picture()));
    // The old key no longer opens the new blob.
    await expect(decryptDiaryFile((await openSlot(slot, current)).key, file, changed.uploads[newId])).rejects.toThrow(
      DIARY_TEXTS.broken,
    );
  });

  test("re-encrypting keeps one new id for a file shared by several pages", async () => {
    const { contents, blobs, key } = await diaryWithPage(undefined);
    const other = await createDiary(undefined, "");
    const uploads = {};
    const pages = [contents.pages[0], { ...contents.pages[0], id: "copy" }];
    const moved = await reencryptPages(pages, key, other.key, fetcher(blobs), uploads);
    expect(Object.keys(uploads)).toHaveLength(1);
    expect(moved[0].files[0].id).toBe(moved[1].files[0].id);
  });
});

describe("migrating a legacy vault", () => {
  async function legacyWith(journalCount) {
    const made = await createDiary(CODE, "Первый");
    const journals = [
      made.contents.journals[0],
      ...Array.from({ length: journalCount - 1 }, (_, i) => ({
        ...made.contents.journals[0],
        id: "j" + i,
        name: "Ещё " + i,
      })),
    ];
    const blobs = {};
    const pages = [];
    for (const journal of journals) {
      const { attachment, blob } = await encryptDiaryFile(made.key, fileOf(picture(), journal.name + ".png"));
      blobs[attachment.id] = blob;
      pages.push({ ...newPage(journal, "2025-03-30", [], 1), text: "о " + journal.name, files: [attachment] });
    }
    const contents = { ...made.contents, journals, pages, draft: { ...pages[journalCount - 1], text: "черновик" } };
    return { legacy: await sealVault(made.vault, made.key, contents), blobs, journals };
  }

  test("one journal: the legacy vault itself becomes its slot", async () => {
    const { legacy, journals } = await legacyWith(1);
    const migrated = await migrateLegacyDiary(legacy, CODE, fetcher({}));
    expect(migrated.shelf).toEqual({ version: 2, books: [{ id: journals[0].id, vault: legacy }] });
    expect([migrated.uploads, migrated.id]).toEqual([{}, journals[0].id]);
  });

  test("three journals: three slots, three keys, the same code, the draft with its journal", async () => {
    const { legacy, blobs, journals } = await legacyWith(3);
    const migrated = await migrateLegacyDiary(
      { version: 2, books: [{ id: "kept", vault: legacy }], legacy },
      CODE,
      fetcher(blobs),
    );
    expect(migrated.shelf.books.map((s) => s.id)).toEqual(["kept", ...journals.map((j) => j.id)]);
    expect("legacy" in migrated.shelf).toBe(false);
    expect(Object.keys(migrated.uploads)).toHaveLength(3);
    const wrapped = new Set(migrated.shelf.books.slice(1).map((s) => s.vault.wrapped));
    expect(wrapped.size).toBe(3);
    for (const [i, slot] of migrated.shelf.books.slice(1).entries()) {
      const opened = await openSlot(slot, CODE);
      expect(opened.contents.pages.map((p) => p.text)).toEqual(["о " + journals[i].name]);
      expect(opened.contents.draft?.text).toBe(i === 2 ? "черновик" : undefined);
    }
    expect(migrated.id).toBe(journals[2].id);
    expect(text(new TextEncoder().encode(JSON.stringify(migrated.shelf)))).not.toContain("черновик");
  });

  test("without a protected legacy vault there is nothing to migrate", async () => {
    await expect(migrateLegacyDiary({ version: 2, books: [] }, CODE, fetcher({}))).rejects.toThrow(
      DIARY_TEXTS.noLegacy,
    );
  });
});
