// The storage client: the request router, the registry of attachments waiting to be stored,
// the attachment-aware save and fetching stored attachments back by id.
import { invoke as shellInvoke, invokeText as shellInvokeText } from "../shell.js";
import { saveRequestText } from "./requestText.js";

// Every attachment id a workspace references: diary shelf files, inbox, archive and note
// entries, and the task details of every board and of every template's board.
export function referencedIds(workspace) {
  const ids = new Set();
  const files = (list) => {
    for (const file of list ?? []) if (file && typeof file.id === "string") ids.add(file.id);
  };
  const board = (b) => {
    for (const task of b?.items ?? []) files(task.details?.files);
  };
  for (const b of workspace?.boards ?? []) board(b);
  for (const template of workspace?.design?.templates ?? []) board(template.board);
  const personal = workspace?.personal ?? {};
  for (const entry of personal.inbox ?? []) files(entry.files);
  for (const entry of personal.archive ?? []) files(entry.files);
  for (const entry of personal.notes ?? []) files(entry.files);
  const diary = personal.diary;
  if (diary && typeof diary === "object") {
    // A single vault (the older form), or a shelf of books with an optional legacy vault.
    files(diary.files);
    files(diary.legacy?.files);
    for (const book of Array.isArray(diary.books) ? diary.books : []) files(book?.vault?.files);
  }
  return ids;
}

// `invoke(command, args)` and `invokeText(command, jsonText)` reach the native side.
export function createStorageClient({ invoke, invokeText }) {
  const registry = new Map();
  const marked = new Set();

  function registerUploads(attachments, data) {
    for (const attachment of attachments ?? []) {
      if (data && Object.hasOwn(data, attachment.id)) registry.set(attachment.id, data[attachment.id]);
    }
  }

  function dropUploads(attachments) {
    for (const attachment of attachments ?? []) {
      registry.delete(attachment.id);
      marked.delete(attachment.id);
    }
  }

  function markUploads(workspace) {
    if (![...registry.keys()].some((id) => !marked.has(id))) return;
    const ids = referencedIds(workspace);
    for (const id of registry.keys()) if (ids.has(id)) marked.add(id);
  }

  function pruneUploads(workspace) {
    if (marked.size === 0) return;
    const ids = referencedIds(workspace);
    for (const id of [...marked]) {
      if (!ids.has(id)) {
        marked.delete(id);
        registry.delete(id);
      }
    }
  }

  function clearUploads() {
    registry.clear();
    marked.clear();
  }

  async function saveWithUploads(workspace) {
    let uploads = null;
    if (registry.size > 0) {
      const ids = referencedIds(workspace);
      for (const [id, data] of registry) {
        if (!ids.has(id)) continue;
        uploads ??= {};
        uploads[id] = data;
      }
    }
    const result = await invokeText("storage", saveRequestText(workspace, uploads));
    if (uploads) {
      for (const [id, data] of Object.entries(uploads)) {
        if (registry.get(id) === data) {
          registry.delete(id);
          marked.delete(id);
        }
      }
    }
    return result;
  }

  // A save goes through the attachment-aware save; every other request straight to storage.
  function storageCall(request) {
    if (request?.type === "save") return saveWithUploads(request.workspace);
    return invoke("storage", { request });
  }

  async function fetchAttachment(attachment, local) {
    if (local && Object.hasOwn(local, attachment.id)) return local[attachment.id];
    if (registry.has(attachment.id)) return registry.get(attachment.id);
    return invoke("storage", { request: { type: "attachment", id: attachment.id } });
  }

  return {
    registerUploads,
    dropUploads,
    markUploads,
    pruneUploads,
    clearUploads,
    saveWithUploads,
    storageCall,
    fetchAttachment,
    pending: () => new Map(registry),
  };
}

const client = createStorageClient({ invoke: shellInvoke, invokeText: shellInvokeText });

export const {
  registerUploads,
  dropUploads,
  markUploads,
  pruneUploads,
  clearUploads,
  saveWithUploads,
  storageCall,
  fetchAttachment,
} = client;
export default client;
