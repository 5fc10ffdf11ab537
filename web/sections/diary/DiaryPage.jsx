// The diary section: the gate where a diary is chosen, created, migrated or unlocked, and the
// open diary's session. The data key lives only in a ref of this view; locking, leaving the
// section, hiding the window or inactivity drop it together with the decrypted contents.
import { useCallback, useEffect, useRef, useState } from "react";
import { confirmAction } from "../../components/confirm.jsx";
import { useClock, useCloseGuard, useWorkspace } from "../../components/pageContext.jsx";
import { fetchAttachment } from "../../api/storage.js";
import { insideShell, listen as windowListen } from "../../api/window.js";
import { normalizeShelf, openSlot } from "../../model/diaryVault.js";
import { diaryNames, initialDiary, slotHasCode, withDraft } from "../../model/diary.js";
import DiaryGate from "./DiaryGate.jsx";
import DiaryJournal from "./DiaryJournal.jsx";
import {
  changeAccess,
  closeSession,
  isWriting,
  keepDraft,
  markEditing,
  openSession,
  persistWith,
  shelfNow,
  transferPage,
  unlockDiary,
} from "./diarySession.js";
import "./diary.css";
import { errorText } from "../../model/errors.js";
import { useLatest } from "../../components/useLatest.js";

const RETRY = "Введите код ещё раз, чтобы сохранить черновик.";
const ACTIVITY = ["pointerdown", "pointermove", "keydown", "wheel", "focus"];

// Lock triggers while a diary with a code is open: inactivity, a hidden window and the shell's
// "diary-lock" event.
function useLockTriggers(guarded, idle, desktop, listen, lock) {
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
      Promise.resolve(listen("diary-lock", () => lock())).then(
        (off) => {
          if (active) stop = off;
          else off?.();
        },
        () => {},
      );
    }
    return () => {
      active = false;
      stop?.();
      for (const name of ACTIVITY) window.removeEventListener(name, onActivity, true);
      document.removeEventListener("visibilitychange", onVisibility);
      clearInterval(timer);
    };
  }, [guarded, idle, desktop, listen, lock]);
}

// A diary without a code opens by itself once it is due; a visit or a lock meanwhile drops the result.
function useAutoOpen(c, due, slot, selected) {
  useEffect(() => {
    if (!due) return;
    const gen = c.generation.current;
    openSlot(slot, "").then(
      (opened) => {
        if (gen === c.generation.current) openSession(c, selected, opened);
      },
      (e) => {
        if (gen === c.generation.current) c.setMessage(errorText(e));
      },
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps -- opens once each time it becomes due
  }, [due, selected]);
}

// Leaving the section ends the session.
function useEndOnLeave(generation, session, draft, recovery) {
  useEffect(
    () => () => {
      generation.current += 1;
      session.current = null;
      draft.current = null;
      markEditing(recovery, false);
    },
    [generation, session, draft, recovery],
  );
}

async function dropDraft(recovery, setMessage) {
  if (!(await confirmAction("Удалить несохранённый черновик и его вложения? Отменить это действие нельзя.", "Удалить")))
    return;
  keepDraft(recovery, undefined);
  setMessage("");
}

export default function DiaryPage(own) {
  const { workspace, save } = useWorkspace();
  const { now } = useClock();
  // The session reads the latest workspace and save through `live`.
  const props = { ...own, workspace, save, now };
  const live = useLatest(props);
  const desktop = props.desktop ?? insideShell;
  const listen = props.listen ?? windowListen;
  const fetchBlob = props.fetchAttachment ?? fetchAttachment;
  const recovery = useCloseGuard("diary");
  const shelf = normalizeShelf(props.workspace.personal?.diary);
  const [selected, setSelected] = useState(() => initialDiary(shelf, recovery.get().draft));
  const [contents, setContents] = useState(null);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState(recovery.get().draft ? RETRY : "");
  const [protect, setProtect] = useState(false);
  const [writingShown, setWritingShown] = useState(false);
  const session = useRef(null);
  const selectedRef = useLatest(selected);
  const draft = useRef(null);
  const generation = useRef(0);
  const lockCount = useRef(0);
  const writing = useRef(false);
  const c = {
    live,
    session,
    selected: selectedRef,
    draft,
    generation,
    lockCount,
    writing,
    recovery,
    desktop,
    fetchBlob,
    setContents,
    setSelected,
    setMessage,
    setWritingShown,
  };

  // A diary without a code opens by itself; the gate waits meanwhile.
  const selectedSlot = (shelf.books ?? []).find((b) => b.id === selected);
  const autoOpen = !!selectedSlot && !slotHasCode(selectedSlot) && !contents && !busy && !message;
  const busyRef = useLatest(busy || autoOpen);

  const persist = (next, uploads = {}, alarm = null) =>
    persistWith(c, session.current, selectedRef.current, next, uploads, alarm, false);

  const lock = useCallback(async () => {
    lockCount.current += 1;
    const id = selectedRef.current;
    const slot = (normalizeShelf(shelfNow(c)).books ?? []).find((b) => b.id === id);
    if (!slotHasCode(slot) && !busyRef.current) return;
    generation.current += 1;
    const unfinished = draft.current;
    const s = session.current;
    closeSession(c);
    if (s && unfinished && !isWriting(c)) {
      setBusy(true);
      try {
        await persistWith(c, s, id, withDraft(s.contents, unfinished.page), unfinished.uploads, null, true);
      } catch {
        setMessage("Не удалось сохранить черновик. Откройте дневник повторно.");
      } finally {
        setBusy(false);
      }
    }
    // The session context holds refs and setters, the same for the page's life.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `c` is rebuilt each render, its parts are not
  }, []);

  const visit = (id) => {
    if (isWriting(c)) return;
    generation.current += 1;
    closeSession(c);
    setMessage("");
    setProtect(false);
    setSelected(id);
  };

  const unlock = async (values) => {
    if (busyRef.current || isWriting(c)) return;
    const id = selectedRef.current;
    if (!recovery.get().draft && id === "new") {
      if (!values.name.trim()) return setMessage("Укажите название дневника.");
      if (protect && values.secret !== values.again) return setMessage("Коды не совпадают.");
    }
    setBusy(true);
    setMessage("");
    const gen = generation.current;
    try {
      const { target, opened, wrote } = await unlockDiary(c, id, values, protect);
      if (gen !== generation.current && !wrote) return;
      if (gen === generation.current && !document.hidden) openSession(c, target, opened);
      else setSelected(target);
    } catch (e) {
      setMessage(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  // The editor's unsaved entry: saved as the draft when the diary locks, and it holds the user
  // in the section until it is saved or dropped.
  const registerDraft = useCallback(
    (entry) => {
      draft.current = entry;
      markEditing(recovery, !!entry);
    },
    [recovery],
  );

  useAutoOpen(c, autoOpen, selectedSlot, selected);

  const guarded = !!contents && slotHasCode(selectedSlot);
  useLockTriggers(guarded, contents?.idle ?? 5, desktop, listen, lock);

  useEndOnLeave(generation, session, draft, recovery);

  const openJournal = contents?.journals?.[0];
  const names = diaryNames(shelf, selected, openJournal?.name, selected);
  const today = String(props.now ?? "").slice(0, 10);

  return (
    <section className="page diaryPage" data-page="diary" aria-label="Дневник">
      {contents && openJournal ? (
        <DiaryJournal
          key={selected}
          contents={contents}
          journal={openJournal}
          shelf={shelf}
          names={names}
          selected={selected}
          today={today}
          protectedDiary={slotHasCode(selectedSlot)}
          workspace={props.workspace}
          inside={desktop}
          writing={writingShown}
          persist={persist}
          lock={lock}
          visit={visit}
          access={(...args) => changeAccess(c, ...args)}
          transfer={(...args) => transferPage(c, ...args)}
          registerDraft={registerDraft}
          sessionKey={() => session.current?.key}
          fetchBlob={fetchBlob}
        />
      ) : (
        <DiaryGate
          shelf={shelf}
          selected={selected}
          names={names}
          busy={busy || autoOpen}
          message={message}
          pending={!!recovery.get().draft}
          protect={protect}
          setProtect={setProtect}
          visit={visit}
          submit={unlock}
          mend={() => setMessage("")}
          dropDraft={() => dropDraft(recovery, setMessage)}
        />
      )}
    </section>
  );
}
