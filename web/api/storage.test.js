import { describe, expect, test, vi } from "vitest";
import { createStorageClient, referencedIds } from "./storage.js";

const file = (id) => ({ id, name: id + ".txt", size: 3, mime: "text/plain", thumb: "" });
const withFiles = (...ids) => ({
  version: 1,
  current: 0,
  reminders: [],
  design: {},
  boards: [{ id: "b", items: [{ id: "t", details: { files: ids.map(file) } }] }],
  personal: {},
});

function scripted(reply = () => null) {
  const calls = [];
  const invoke = vi.fn(async (command, args) => {
    calls.push({ command, request: args.request });
    return reply(args.request);
  });
  const invokeText = vi.fn(async (command, text) => {
    const { request } = JSON.parse(text);
    calls.push({ command, request });
    return reply(request);
  });
  return { calls, client: createStorageClient({ invoke, invokeText }) };
}

describe("references", () => {
  test("every place a workspace keeps files", () => {
    const ws = {
      boards: [{ items: [{ details: { files: [file("task")] } }, { id: "plain" }] }],
      design: { templates: [{ board: { items: [{ details: { files: [file("template")] } }] } }] },
      personal: {
        inbox: [{ files: [file("inbox")] }],
        archive: [{ files: [file("archive")] }],
        notes: [{ files: [file("note")] }],
        diary: {
          version: 2,
          books: [{ id: "d", vault: { files: [file("book")] } }],
          legacy: { files: [file("legacy")] },
        },
      },
    };
    expect([...referencedIds(ws)].sort()).toEqual(["archive", "book", "inbox", "legacy", "note", "task", "template"]);
    expect([...referencedIds({ boards: [], personal: { diary: { files: [file("vault")] } } })]).toEqual(["vault"]);
  });
});

describe("saves with uploads", () => {
  test("only referenced files are sent, and sent ones leave the registry", async () => {
    const { calls, client } = scripted();
    client.registerUploads([file("a"), file("gone")], { a: "QUFB", gone: "R09ORQ==", other: "x" });
    expect([...client.pending().keys()]).toEqual(["a", "gone"]);
    const ws = withFiles("a");
    await client.saveWithUploads(ws);
    expect(calls[0].request.workspace.uploads).toEqual({ a: "QUFB" });
    expect([...client.pending().keys()]).toEqual(["gone"]);
    const next = withFiles("a");
    await client.saveWithUploads(next);
    expect(calls[1].request.workspace.uploads).toBeUndefined();
  });

  test("a file registered again while its save runs stays", async () => {
    let release;
    const { client } = scripted(() => new Promise((ok) => (release = ok)));
    client.registerUploads([file("a")], { a: "MQ==" });
    const saving = client.saveWithUploads(withFiles("a"));
    await Promise.resolve();
    client.registerUploads([file("a")], { a: "Mg==" });
    release(null);
    await saving;
    expect(client.pending().get("a")).toBe("Mg==");
  });

  test("a failed save keeps the registry and propagates the error", async () => {
    const { client } = scripted(() => Promise.reject("Диск заполнен"));
    client.registerUploads([file("a")], { a: "MQ==" });
    await expect(client.saveWithUploads(withFiles("a"))).rejects.toBe("Диск заполнен");
    expect(client.pending().has("a")).toBe(true);
  });

  test("every save is sent, the workspace written last too; its files go once", async () => {
    const { calls, client } = scripted();
    const ws = withFiles();
    await client.saveWithUploads(ws);
    await client.saveWithUploads(ws);
    expect(calls).toHaveLength(2);
    client.registerUploads([file("a")], { a: "MQ==" });
    const withA = withFiles("a");
    await client.saveWithUploads(withA);
    await client.saveWithUploads(withA);
    expect(calls).toHaveLength(4);
    expect(calls.map((c) => Object.keys(c.request.workspace.uploads ?? {}))).toEqual([[], [], ["a"], []]);
  });

  test("marking and pruning forget a file removed before it was stored", () => {
    const { client } = scripted();
    client.registerUploads([file("a"), file("b")], { a: "MQ==", b: "Mg==" });
    client.markUploads(withFiles("a"));
    client.pruneUploads(withFiles());
    expect([...client.pending().keys()]).toEqual(["b"]);
    client.dropUploads([file("b")]);
    expect(client.pending().size).toBe(0);
  });

  test("the router sends saves through the upload path and everything else as is", async () => {
    const { calls, client } = scripted((request) => (request.type === "attachment" ? "QUJD" : { portable: false }));
    expect(await client.storageCall({ type: "info" })).toEqual({ portable: false });
    await client.storageCall({ type: "save", workspace: withFiles() });
    expect(calls.map((c) => [c.command, c.request.type])).toEqual([
      ["storage", "info"],
      ["storage", "save"],
    ]);
    expect(await client.fetchAttachment(file("x"), { x: "bG9jYWw=" })).toBe("bG9jYWw=");
    client.registerUploads([file("y")], { y: "eQ==" });
    expect(await client.fetchAttachment(file("y"))).toBe("eQ==");
    expect(await client.fetchAttachment(file("z"))).toBe("QUJD");
    expect(calls.at(-1).request).toEqual({ type: "attachment", id: "z" });
  });
});
