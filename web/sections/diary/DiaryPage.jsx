// The diary section: the gate where a diary is chosen, created, migrated or unlocked, and the
// open diary's session. The data key lives only in a ref of this view; locking, leaving the
// section, hiding the window or inactivity drop it together with the decrypted contents.
import { useCallback, useEffect, useRef, useState } from "react";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { confirmAction } from "../../components/confirm.jsx";
import { dropUploads, fetchAttachment, registerUploads } from "../../api/storage.js";
import { insideShell, listen as windowListen } from "../../api/window.js";
import {
  changeDiaryCode, createDiary, diaryFileIds, migrateLegacyDiary, normalizeShelf, openSlot, reencryptPages, sealVault,
} from "../../model/diaryVault.js";
import {
  defaultDiary, diaryNames, initialDiary, movePage, newDiaryName, putSlot, resealedSlot, setDiaryReminder, setDiaryShelf,
  slotHasCode, withDraft,
} from "../../model/diary.js";
import DiaryJournal from "./DiaryJournal.jsx";
import { CodeFields } from "./DiaryDialogs.jsx";
import "./diary.css";

const WAIT = "Дождитесь сохранения.";
const KEPT = "Черновик остался в памяти. При входе повторим запись.";
const RETRY = "Введите код ещё раз, чтобы сохранить черновик.";
const ACTIVITY = ["pointerdown", "pointermove", "keydown", "wheel", "focus"];

const error = (text) => new Error(text);
const textOf = (e) => e?.message ?? String(e);

function Gate({ shelf, selected, names, busy, message, pending, protect, setProtect, visit, submit, dropDraft }) {
  const slot = (shelf.books ?? []).find((s) => s.id === selected);
  const kind = selected === "new" ? "new" : selected === "legacy" ? "legacy" : slotHasCode(slot) ? "locked" : "open";
  const title = { new: "Новый дневник", legacy: "Переход на отдельные коды", locked: "Дневник закрыт", open: "Открываем дневник" }[kind];
  const hasChoice = (shelf.books ?? []).length > 0 || !!shelf.legacy;
  const onSubmit = (event) => {
    event.preventDefault();
    const form = event.currentTarget;
    const data = new FormData(form);
    const values = { secret: String(data.get("secret") ?? ""), again: String(data.get("again") ?? ""), name: String(data.get("name") ?? ""), show: data.get("show") === "on" };
    for (const field of form.querySelectorAll("input[type=password]")) field.value = "";
    submit(values);
  };
  return (
    <div className="diaryGate">
      {hasChoice ? (
        <div className="row gatePicker">
          <select aria-label="Дневник" value={selected} disabled={busy || pending} onChange={(event) => visit(event.target.value)}>
            {names.map((n) => <option key={n.id} value={n.id}>{n.name}</option>)}
            {shelf.legacy ? <option value="legacy">Дневники с общим кодом</option> : null}
            {selected === "new" ? <option value="new">Новый дневник</option> : null}
          </select>
          {selected !== "new" && !busy && !pending ? <IconButton name="plus" label="Добавить дневник" action={() => visit("new")} /> : null}
        </div>
      ) : null}
      <form className="gateForm" onSubmit={onSubmit} key={selected}>
        <h2><Icon name={kind === "new" || kind === "open" ? "book" : "lock"} />{title}</h2>
        {kind === "new" ? (
          <>
            <label className="field">
              <span>Название дневника</span>
              <input name="name" maxLength={70} required defaultValue={newDiaryName(shelf)} disabled={busy} />
            </label>
            <label className="check">
              <input type="checkbox" checked={protect} onChange={(event) => setProtect(event.target.checked)} disabled={busy} />
              Защитить дневник PIN-кодом
            </label>
            {protect ? (
              <>
                <CodeFields creating disabled={busy} />
                <label className="check"><input type="checkbox" name="show" disabled={busy} />Показывать название до входа</label>
                <p className="note">Забытый код восстановить нельзя.</p>
              </>
            ) : <p className="note">Откроется без кода. Вы сможете включить защиту в настройках этого дневника.</p>}
          </>
        ) : null}
        {kind === "legacy" ? (
          <>
            <p className="note">Введите прежний общий код. Он сохранится у каждого дневника. После входа его можно изменить или снять отдельно.</p>
            <CodeFields disabled={busy} />
          </>
        ) : null}
        {kind === "locked" ? <CodeFields disabled={busy} /> : null}
        <p className="message" role="alert">{message}</p>
        {pending ? <button type="button" onClick={dropDraft}>Удалить черновик</button> : null}
        {kind !== "open" || message ? (
          <button type="submit" className="primary" disabled={busy}>{busy ? "Подождите…" : kind === "new" ? "Создать дневник" : "Открыть дневник"}</button>
        ) : null}
      </form>
    </div>
  );
}

export default function DiaryPage(props) {
  const live = useRef(props);
  live.current = props;
  const desktop = props.desktop ?? insideShell;
  const listen = props.listen ?? windowListen;
  const fetchBlob = props.fetchAttachment ?? fetchAttachment;
  const recovery = props.recovery;
  const stored = props.workspace.personal?.diary;
  const shelf = normalizeShelf(stored);
  const [selected, setSelected] = useState(() => initialDiary(shelf, recovery.current));
  const [contents, setContents] = useState(null);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState(recovery.current ? RETRY : "");
  const [protect, setProtect] = useState(false);
  const [writingShown, setWritingShown] = useState(false);
  const session = useRef(null);
  const selectedRef = useRef(selected);
  selectedRef.current = selected;
  const draft = useRef(null);
  const generation = useRef(0);
  const lockCount = useRef(0);
  const writing = useRef(false);
  const busyRef = useRef(false);
  busyRef.current = busy;

  const isWriting = () => writing.current || recovery.writing;
  const setWriting = (on) => {
    writing.current = on;
    recovery.writing = on;
    setWritingShown(on);
  };
  const open = (id, opened) => {
    session.current = opened;
    setContents(opened.contents);
    setSelected(id);
  };
  const close = () => {
    session.current = null;
    setContents(null);
    draft.current = null;
    recovery.editing = false;
  };

  const write = async (next, before, uploads, alarm) => {
    const { workspace, save } = live.current;
    if (workspace.personal?.diary !== before) throw error("Дневник изменился. Откройте его заново.");
    let ws = workspace;
    if (alarm) ws = setDiaryReminder(ws, alarm, Date.now());
    const ids = diaryFileIds(next);
    registerUploads(ids, uploads);
    const written = setDiaryShelf(ws, next);
    try {
      await save(written);
      // The confirmed workspace is the newest one, even before the window renders again.
      live.current = { ...live.current, workspace: written };
    } finally {
      if (desktop) dropUploads(ids);
    }
    if (!desktop) {
      const kept = new Set(ids.map((f) => f.id));
      dropUploads(diaryFileIds(before).filter((f) => !kept.has(f.id)));
    }
  };

  const persistWith = async (s, id, next, uploads, alarm, atLock) => {
    const before = live.current.workspace.personal?.diary;
    const current = normalizeShelf(before);
    const slot = (current.books ?? []).find((b) => b.id === id);
    if (!s || !slot || isWriting()) throw error(WAIT);
    const gen = generation.current;
    setWriting(true);
    try {
      const keeps = next.journals.length > 0;
      const shelfNext = keeps ? putSlot(current, id, resealedSlot(slot, await sealVault(slot.vault, s.key, next), next)) : putSlot(current, id, null);
      try {
        await write(shelfNext, before, uploads, alarm);
      } catch (e) {
        if (keeps && (atLock || gen !== generation.current)) {
          recovery.current = { id, next: shelfNext, before, uploads, alarm };
          recovery.notify(true);
          setMessage(KEPT);
        }
        throw e;
      }
      if (keeps) {
        if (!atLock && gen === generation.current) {
          s.contents = next;
          setContents(next);
        }
      } else {
        generation.current += 1;
        close();
        setSelected(defaultDiary(shelfNext));
      }
    } finally {
      setWriting(false);
    }
  };

  const persist = (next, uploads = {}, alarm = null) => persistWith(session.current, selectedRef.current, next, uploads, alarm, false);

  const lock = useCallback(async () => {
    lockCount.current += 1;
    const id = selectedRef.current;
    const slot = (normalizeShelf(live.current.workspace.personal?.diary).books ?? []).find((b) => b.id === id);
    if (!slotHasCode(slot) && !busyRef.current) return;
    generation.current += 1;
    const unfinished = draft.current;
    const s = session.current;
    close();
    if (s && unfinished && !isWriting()) {
      setBusy(true);
      try {
        await persistWith(s, id, withDraft(s.contents, unfinished.page), unfinished.uploads, null, true);
      } catch {
        setMessage("Не удалось сохранить черновик. Откройте дневник повторно.");
      } finally {
        setBusy(false);
      }
    }
    // The session's contents object is dropped with the session.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const visit = (id) => {
    if (isWriting()) return;
    generation.current += 1;
    close();
    setMessage("");
    setProtect(false);
    setSelected(id);
  };

  const unlock = async ({ secret, again, name, show }) => {
    if (busyRef.current || isWriting()) return;
    const id = selectedRef.current;
    if (!recovery.current && id === "new") {
      if (!name.trim()) return setMessage("Укажите название дневника.");
      if (protect && secret !== again) return setMessage("Коды не совпадают.");
    }
    setBusy(true);
    setMessage("");
    const gen = generation.current;
    const before = live.current.workspace.personal?.diary;
    const current = normalizeShelf(before);
    try {
      let target = id;
      let opened;
      let wrote = false;
      if (recovery.current) {
        const pending = recovery.current;
        const slot = normalizeShelf(pending.next).books.find((b) => b.id === pending.id);
        opened = await openSlot(slot, secret);
        setWriting(true);
        try {
          await write(pending.next, pending.before, pending.uploads, pending.alarm);
        } finally {
          setWriting(false);
        }
        recovery.current = undefined;
        recovery.notify(false);
        target = pending.id;
      } else if (id === "new") {
        const made = await createDiary(protect ? secret : undefined, name.trim());
        const journal = made.contents.journals[0];
        const slot = { id: journal.id, vault: made.vault };
        if (!protect || show) slot.name = journal.name;
        setWriting(true);
        try {
          await write(putSlot(current, journal.id, slot), before, {}, null);
        } finally {
          setWriting(false);
        }
        target = journal.id;
        opened = { key: made.key, contents: made.contents };
        wrote = true;
      } else if (id === "legacy") {
        const migrated = await migrateLegacyDiary(before, secret, (f) => fetchBlob(f));
        setWriting(true);
        try {
          await write(migrated.shelf, before, migrated.uploads, null);
        } finally {
          setWriting(false);
        }
        target = migrated.id;
        opened = migrated.session;
        wrote = true;
      } else {
        opened = await openSlot((current.books ?? []).find((b) => b.id === id), secret);
      }
      if (gen !== generation.current && !wrote) return;
      if (gen === generation.current && !document.hidden) open(target, opened);
      else setSelected(target);
    } catch (e) {
      setMessage(textOf(e));
    } finally {
      setBusy(false);
    }
  };

  const access = async (current, next, show) => {
    const id = selectedRef.current;
    const before = live.current.workspace.personal?.diary;
    const currentShelf = normalizeShelf(before);
    const slot = (currentShelf.books ?? []).find((b) => b.id === id);
    if (!slot || isWriting()) throw error(WAIT);
    const gen = generation.current;
    setWriting(true);
    try {
      const changed = await changeDiaryCode(slot, current, next || "", show, (f) => fetchBlob(f));
      if (gen === generation.current) await write(putSlot(currentShelf, id, changed.slot), before, changed.uploads, null);
      generation.current += 1;
      close();
      if (!next) open(id, changed.session);
    } finally {
      setWriting(false);
    }
  };

  const transfer = async (page, blobs, targetId, targetCode) => {
    const id = selectedRef.current;
    const s = session.current;
    const before = live.current.workspace.personal?.diary;
    const current = normalizeShelf(before);
    const targetSlot = (current.books ?? []).find((b) => b.id === targetId);
    const slot = (current.books ?? []).find((b) => b.id === id);
    if (!targetSlot || targetId === id || !s || !slot || isWriting()) throw error("Проверьте выбранный дневник.");
    const gen = generation.current;
    const locksAtStart = lockCount.current;
    const target = await openSlot(targetSlot, targetCode ?? "");
    if (gen !== generation.current) return;
    const uploads = {};
    const [moved] = await reencryptPages([page], s.key, target.key, (f) => fetchBlob(f, blobs), uploads);
    const both = movePage(s.contents, target.contents, moved, targetId);
    if (gen !== generation.current) return;
    const shelfNext = putSlot(
      putSlot(current, id, resealedSlot(slot, await sealVault(slot.vault, s.key, both.source), both.source)),
      targetId, resealedSlot(targetSlot, await sealVault(targetSlot.vault, target.key, both.target), both.target));
    if (gen !== generation.current) return;
    setWriting(true);
    try {
      await write(shelfNext, before, uploads, null);
    } finally {
      setWriting(false);
    }
    if (gen !== generation.current) return;
    generation.current += 1;
    close();
    if (slotHasCode(targetSlot) && (document.hidden || lockCount.current !== locksAtStart)) setSelected(targetId);
    else open(targetId, { key: target.key, contents: both.target });
  };

  // The editor's unsaved entry: saved as the draft when the diary locks, and it holds the user
  // in the section until it is saved or dropped.
  const registerDraft = useCallback((entry) => {
    draft.current = entry;
    recovery.editing = !!entry;
  }, [recovery]);

  // A diary without a code opens by itself.
  const selectedSlot = (shelf.books ?? []).find((b) => b.id === selected);
  const autoOpen = selectedSlot && !slotHasCode(selectedSlot) && !contents && !busy && !message;
  useEffect(() => {
    if (!autoOpen) return;
    // Late results are told apart by the generation, which a visit, a lock or leaving changes.
    const gen = generation.current;
    setBusy(true);
    openSlot(selectedSlot, "").then(
      (opened) => {
        if (gen === generation.current) open(selected, opened);
      },
      (e) => {
        if (gen === generation.current) setMessage(textOf(e));
      },
    ).finally(() => setBusy(false));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [autoOpen, selected]);

  // Lock triggers while a diary with a code is open.
  const guarded = !!contents && slotHasCode(selectedSlot);
  const idle = contents?.idle ?? 5;
  useEffect(() => {
    if (!guarded) return undefined;
    let last = Date.now();
    const check = () => {
      if (Date.now() - last >= idle * 60000) lock();
    };
    const onActivity = () => {
      check();
      last = Date.now();
    };
    const onVisibility = () => (document.hidden ? lock() : check());
    for (const name of ACTIVITY) window.addEventListener(name, onActivity, true);
    document.addEventListener("visibilitychange", onVisibility);
    const timer = setInterval(check, 2000);
    let stop = null;
    let active = true;
    if (desktop) {
      Promise.resolve(listen("diary-lock", () => lock())).then((off) => {
        if (active) stop = off;
        else off?.();
      }, () => {});
    }
    return () => {
      active = false;
      stop?.();
      for (const name of ACTIVITY) window.removeEventListener(name, onActivity, true);
      document.removeEventListener("visibilitychange", onVisibility);
      clearInterval(timer);
    };
  }, [guarded, idle, desktop, listen, lock]);

  // Leaving the section ends the session.
  useEffect(() => () => {
    generation.current += 1;
    session.current = null;
    draft.current = null;
    recovery.editing = false;
  }, [recovery]);

  const dropDraft = async () => {
    if (!(await confirmAction("Удалить несохранённый черновик и его вложения? Отменить это действие нельзя.", "Удалить"))) return;
    recovery.current = undefined;
    recovery.notify(false);
    setMessage("");
  };

  const openJournal = contents?.journals?.[0];
  const names = diaryNames(shelf, selected, openJournal?.name, selected);
  const today = String(props.now ?? "").slice(0, 10);

  return (
    <section className="page diaryPage" data-page="diary" aria-label="Дневник">
      {contents && openJournal ? (
        <DiaryJournal
          key={selected}
          contents={contents} journal={openJournal} shelf={shelf} names={names} selected={selected} today={today}
          protectedDiary={slotHasCode(selectedSlot)} workspace={props.workspace} inside={desktop} writing={writingShown}
          persist={persist} lock={lock} visit={visit} access={access} transfer={transfer} registerDraft={registerDraft}
          sessionKey={() => session.current?.key} fetchBlob={fetchBlob}
        />
      ) : (
        <Gate shelf={shelf} selected={selected} names={names} busy={busy} message={message} pending={!!recovery.current}
          protect={protect} setProtect={setProtect} visit={visit} submit={unlock} dropDraft={dropDraft} />
      )}
    </section>
  );
}
