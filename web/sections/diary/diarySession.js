// The open diary's session outside the view: writing the shelf, saving the contents, unlocking,
// changing the code and moving a page. Each takes the session context `c` of the diary page:
// its refs (`live` props, `session`, `selected`, `draft`, `generation`, `lockCount`, `writing`),
// the window's `recovery` record (the page's close guard: `writing`, `draft`, `editing`),
// `desktop`, `fetchBlob` and the page's state setters.
// `generation` tells late results apart: a visit, a lock or leaving the section changes it.
import { dropUploads, registerUploads } from "../../api/storage.js";
import {
  changeDiaryCode,
  createDiary,
  diaryFileIds,
  migrateLegacyDiary,
  normalizeShelf,
  openSlot,
  reencryptPages,
  sealVault,
} from "../../model/diaryVault.js";
import {
  defaultDiary,
  movePage,
  putSlot,
  resealedSlot,
  setDiaryReminder,
  setDiaryShelf,
  slotHasCode,
} from "../../model/diary.js";

const WAIT = "Дождитесь сохранения.";
const KEPT = "Черновик остался в памяти. При входе повторим запись.";

const error = (text) => new Error(text);

// The window's record of a diary write in progress, an unsaved entry and a draft kept for a retry.
export function markEditing(recovery, on) {
  recovery.set({ editing: on });
}

export function keepDraft(recovery, pending) {
  recovery.set({ draft: pending });
}

export const isWriting = (c) => c.writing.current || !!c.recovery.get().writing;

function setWriting(c, on) {
  c.writing.current = on;
  c.recovery.set({ writing: on });
  c.setWritingShown(on);
}

export function openSession(c, id, opened) {
  c.session.current = opened;
  c.setContents(opened.contents);
  c.setSelected(id);
}

export function closeSession(c) {
  c.session.current = null;
  c.setContents(null);
  c.draft.current = null;
  markEditing(c.recovery, false);
}

export const shelfNow = (c) => c.live.current.workspace.personal?.diary;

async function writing(c, work) {
  setWriting(c, true);
  try {
    return await work();
  } finally {
    setWriting(c, false);
  }
}

// Stores the shelf, unless another write changed it meanwhile; the uploads live only as long as
// the save needs them.
async function writeShelf(c, next, before, uploads, alarm) {
  const { workspace, save } = c.live.current;
  if (workspace.personal?.diary !== before) throw error("Дневник изменился. Откройте его заново.");
  let ws = workspace;
  if (alarm) ws = setDiaryReminder(ws, alarm, Date.now());
  const ids = diaryFileIds(next);
  registerUploads(ids, uploads);
  const written = setDiaryShelf(ws, next);
  try {
    await save(written);
    // The confirmed workspace is the newest one, even before the window renders again.
    c.live.current = { ...c.live.current, workspace: written };
  } finally {
    if (c.desktop) dropUploads(ids);
  }
  if (!c.desktop) {
    const kept = new Set(ids.map((f) => f.id));
    dropUploads(diaryFileIds(before).filter((f) => !kept.has(f.id)));
  }
}

// Seals and stores the contents of diary `id`. A diary left without journals goes from the
// shelf. A failed save at lock time (or after the session changed) is kept for a retry.
export async function persistWith(c, s, id, next, uploads, alarm, atLock) {
  const before = shelfNow(c);
  const current = normalizeShelf(before);
  const slot = (current.books ?? []).find((b) => b.id === id);
  if (!s || !slot || isWriting(c)) throw error(WAIT);
  const gen = c.generation.current;
  await writing(c, async () => {
    const keeps = next.journals.length > 0;
    const shelfNext = keeps
      ? putSlot(current, id, resealedSlot(slot, await sealVault(slot.vault, s.key, next), next))
      : putSlot(current, id, null);
    try {
      await writeShelf(c, shelfNext, before, uploads, alarm);
    } catch (e) {
      if (keeps && (atLock || gen !== c.generation.current)) {
        keepDraft(c.recovery, { id, next: shelfNext, before, uploads, alarm });
        c.setMessage(KEPT);
      }
      throw e;
    }
    if (keeps) {
      if (!atLock && gen === c.generation.current) {
        s.contents = next;
        c.setContents(next);
      }
    } else {
      c.generation.current += 1;
      closeSession(c);
      c.setSelected(defaultDiary(shelfNext));
    }
  });
}

// Opens the diary chosen at the gate, first writing a kept draft, a new diary or the migrated
// legacy shelf. Returns the diary to show, its session and whether the shelf was written.
export async function unlockDiary(c, id, { secret, name, show }, protect) {
  const before = shelfNow(c);
  const current = normalizeShelf(before);
  if (c.recovery.get().draft) {
    const pending = c.recovery.get().draft;
    const slot = normalizeShelf(pending.next).books.find((b) => b.id === pending.id);
    const opened = await openSlot(slot, secret);
    await writing(c, () => writeShelf(c, pending.next, pending.before, pending.uploads, pending.alarm));
    keepDraft(c.recovery, undefined);
    return { target: pending.id, opened, wrote: false };
  }
  if (id === "new") {
    const made = await createDiary(protect ? secret : undefined, name.trim());
    const journal = made.contents.journals[0];
    const slot = { id: journal.id, vault: made.vault };
    if (!protect || show) slot.name = journal.name;
    await writing(c, () => writeShelf(c, putSlot(current, journal.id, slot), before, {}, null));
    return { target: journal.id, opened: { key: made.key, contents: made.contents }, wrote: true };
  }
  if (id === "legacy") {
    const migrated = await migrateLegacyDiary(before, secret, (f) => c.fetchBlob(f));
    await writing(c, () => writeShelf(c, migrated.shelf, before, migrated.uploads, null));
    return { target: migrated.id, opened: migrated.session, wrote: true };
  }
  return {
    target: id,
    opened: await openSlot(
      (current.books ?? []).find((b) => b.id === id),
      secret,
    ),
    wrote: false,
  };
}

// Sets, changes or removes the open diary's code; the diary opens again when it has none.
export async function changeAccess(c, currentCode, nextCode, show) {
  const id = c.selected.current;
  const before = shelfNow(c);
  const currentShelf = normalizeShelf(before);
  const slot = (currentShelf.books ?? []).find((b) => b.id === id);
  if (!slot || isWriting(c)) throw error(WAIT);
  const gen = c.generation.current;
  await writing(c, async () => {
    const changed = await changeDiaryCode(slot, currentCode, nextCode || "", show, (f) => c.fetchBlob(f));
    if (gen === c.generation.current)
      await writeShelf(c, putSlot(currentShelf, id, changed.slot), before, changed.uploads, null);
    c.generation.current += 1;
    closeSession(c);
    if (!nextCode) openSession(c, id, changed.session);
  });
}

// Moves a page into another diary, sealed with that diary's key, and opens the target unless
// it has a code and the window was hidden or locked meanwhile.
export async function transferPage(c, page, blobs, targetId, targetCode) {
  const id = c.selected.current;
  const s = c.session.current;
  const before = shelfNow(c);
  const current = normalizeShelf(before);
  const targetSlot = (current.books ?? []).find((b) => b.id === targetId);
  const slot = (current.books ?? []).find((b) => b.id === id);
  if (!targetSlot || targetId === id || !s || !slot || isWriting(c)) throw error("Проверьте выбранный дневник.");
  const gen = c.generation.current;
  const locksAtStart = c.lockCount.current;
  const target = await openSlot(targetSlot, targetCode ?? "");
  if (gen !== c.generation.current) return;
  const uploads = {};
  const [moved] = await reencryptPages([page], s.key, target.key, (f) => c.fetchBlob(f, blobs), uploads);
  const both = movePage(s.contents, target.contents, moved, targetId);
  if (gen !== c.generation.current) return;
  const shelfNext = putSlot(
    putSlot(current, id, resealedSlot(slot, await sealVault(slot.vault, s.key, both.source), both.source)),
    targetId,
    resealedSlot(targetSlot, await sealVault(targetSlot.vault, target.key, both.target), both.target),
  );
  if (gen !== c.generation.current) return;
  await writing(c, () => writeShelf(c, shelfNext, before, uploads, null));
  if (gen !== c.generation.current) return;
  c.generation.current += 1;
  closeSession(c);
  if (slotHasCode(targetSlot) && (document.hidden || c.lockCount.current !== locksAtStart)) c.setSelected(targetId);
  else openSession(c, targetId, { key: target.key, contents: both.target });
}
