// The data and backups panel: where the data lives, its protection, the backup copies with their
// restore steps, the mode switch and the licences. Every step is a storage request sent through
// `call`; the panel shows the replies and the errors.
import { useCallback, useEffect, useId, useRef, useState } from "react";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { useModalDialog } from "../../components/useModalDialog.js";
import { insideShell, listen as shellListen } from "../../api/window.js";
import StoragePasswordForm, { PASSWORD_SUCCESS, PASSWORD_TITLES } from "./StoragePasswordForm.jsx";
import StorageSwitch, { switchTitle } from "./StorageSwitch.jsx";
import "./data.css";
import { pad2 } from "../../model/dates.js";
import { formatMoment } from "../../model/dateTexts.js";
import { errorText } from "../../model/errors.js";

export const backupKindLabels = {
  upgrade: "До обновления 0.4",
  v05: "До обновления 0.5",
  v06: "До обновления 0.6",
  v08: "До обновления 0.8",
  v09: "До обновления 0.9",
  repeat: "До добавления повторов",
  alpha7: "До обновления Alpha 7",
  alpha6: "До обновления Alpha 6",
  alpha5: "До обновления Alpha 5",
  alpha4: "До обновления Alpha 4",
  alpha3: "До обновления Alpha 3",
  alpha2: "До добавления личных напоминаний",
  v11: "До обновления 1.1",
  finance: "До добавления финансов",
  diary: "До добавления дневника",
  journal: "До разделения дневников",
  habits: "До добавления привычек",
  care: "До добавления заботливых напоминаний",
  counters: "До добавления счётчиков",
  canvas: "До добавления холстов",
  alpha14: "До обновления формата холста и дневника",
  auto: "Автоматическая",
  manual: "Вручную",
  restore: "До восстановления",
  switch: "До смены режима",
  import: "Из версии 0.2",
};

export const kindLabel = (kind) => (Object.hasOwn(backupKindLabels, kind) ? backupKindLabels[kind] : "");

// A copy's time to the second: several copies can be made within one minute.
export const copyTime = (at) => formatMoment(at) + ":" + pad2(new Date(at).getSeconds());

export const sizeKb = (bytes) => Math.ceil(bytes / 1024);

const INSPECT_FAILED = "Не удалось проверить копию. Данные не заменены. ";
const ACTIONS_WITH_INFO = new Set(["backup", "protect", "changePassword", "disableEncryption"]);

function successText(request, reply) {
  if (request.type === "backup") return "Копия создана и проверена.";
  if (request.type === "changePassword" && Array.isArray(request.copies)) {
    return "Пароль изменён. Перешифровано копий — " + reply + ". Создана новая ручная копия.";
  }
  return PASSWORD_SUCCESS[request.type];
}

// The licence texts are big; they load when the section is first opened.
function Licences() {
  const [texts, setTexts] = useState(null);
  const load = (event) => {
    if (!event.currentTarget.open || texts) return;
    import("virtual:sorvik-licences").then(
      (module) => setTexts(module.default),
      () => setTexts([]),
    );
  };
  return (
    <details className="licences" onToggle={load}>
      <summary>Лицензии компонентов</summary>
      {texts ? <pre tabIndex={0}>{texts.join("\n\n")}</pre> : null}
    </details>
  );
}

function CopyList({ backups, choose }) {
  if (!backups.length) return <p className="copyList empty">Сохранённых копий пока нет.</p>;
  return (
    <ul className="copyList">
      {backups.map((entry) => {
        const label = kindLabel(entry.kind);
        const time = copyTime(entry.at);
        return (
          <li key={entry.name} title={entry.name}>
            <div className="fill">
              <div>{time}</div>
              <small>
                {label +
                  " · " +
                  sizeKb(entry.size) +
                  " КБ ·" +
                  " " +
                  (entry.encrypted ? "С паролем" : "Без шифрования")}
              </small>
            </div>
            <button type="button" title={label + " · " + time} onClick={() => choose(entry)}>
              <Icon name="undo" />
              Восстановить
            </button>
          </li>
        );
      })}
    </ul>
  );
}

function CopyQuestion({ entry, back, check }) {
  const onSubmit = (event) => {
    event.preventDefault();
    const form = event.currentTarget;
    const password = form.elements.namedItem("password").value;
    form.reset();
    check(entry, password);
  };
  return (
    <form className="vaultForm" autoComplete="off" onSubmit={onSubmit}>
      <p>
        <strong>{kindLabel(entry.kind) + " · " + copyTime(entry.at)}</strong>
      </p>
      <p>Введите пароль, который действовал при создании этой копии.</p>
      <input
        type="password"
        name="password"
        required
        maxLength={256}
        placeholder="Пароль копии"
        aria-label="Пароль копии"
        autoFocus
      />
      <div className="row actions">
        <button type="button" onClick={back}>
          Отмена
        </button>
        <button type="submit" className="primary">
          Проверить копию
        </button>
      </div>
    </form>
  );
}

function RestoreConfirm({ copy, info, recovery, back, restore }) {
  const counts = [
    ["Доски ", copy.boards],
    ["Задачи ", copy.tasks],
    ["Заметки ", copy.notes],
    ["Входящие ", copy.inbox],
    ["Планы ", copy.plans],
    ["Файлы ", copy.files],
  ];
  let protection = null;
  if (copy.encrypted) {
    if (recovery) protection = <p>Восстановленная база будет защищена паролем этой копии.</p>;
    else if (info.encrypted) protection = <p>Текущий пароль базы сохранится.</p>;
    else
      protection = (
        <p className="warning">
          Шифрование базы выключено. Восстановленные данные и новые копии будут доступны без пароля.
        </p>
      );
  }
  return (
    <div className="restoreConfirm">
      <div className="storageBox">
        <p>
          <strong>{kindLabel(copy.kind) + " · " + copyTime(copy.at)}</strong>
        </p>
        <p className="counts">
          {counts.map(([name, n]) => (
            <span key={name}>
              {name}
              <b>{n}</b>
            </span>
          ))}
        </p>
        <p className="hint">Включая архив и корзину</p>
        <p>
          {copy.finance
            ? "Финансовых операций · " + copy.transactions
            : "В этой копии нет финансов. После восстановления финансовый раздел будет пуст."}
        </p>
        <p>
          {"Привычек в копии · " + copy.habits + " · Счётчиков · " + copy.counters + " · Холстов · " + copy.canvases}
        </p>
        <p>
          {copy.diary
            ? "В копии есть дневники. Для защищённых дневников потребуются их коды на дату копии."
            : "В этой копии нет дневника. После восстановления раздел будет пуст."}
        </p>
      </div>
      {protection}
      {copy.legacy ? (
        <p className="warning">Эта копия создана до версии 1.1. После восстановления личные разделы будут пустыми.</p>
      ) : null}
      <p>
        {recovery
          ? "Sorvik восстановит всю базу и сохранит исходный файл отдельно, если он есть."
          : "Копия заменит все доски, личные разделы, напоминания и настройки. Перед этим Sorvik сохранит текущие данные в отдельной копии."}
      </p>
      <div className="row actions">
        <button type="button" onClick={back}>
          Отмена
        </button>
        <button type="button" className="primary" onClick={restore}>
          Восстановить
        </button>
      </div>
    </div>
  );
}

function MainScreen({ info, recovery, run, openSwitch, openForm, choose }) {
  const backups = info.backups ?? [];
  return (
    <div className="dataMain">
      <div className="storageBox">
        <div className="row">
          <strong className="fill">{info.portable ? "Portable" : "На компьютере"}</strong>
          <span className="badge">{info.encrypted ? "Защищено" : "SQLite"}</span>
        </div>
        <p className="path">{info.folder}</p>
        <div className="row actions">
          <button type="button" onClick={() => run({ type: "openFolder" })}>
            <Icon name="folder" />
            Открыть папку
          </button>
          {recovery ? null : (
            <button type="button" onClick={openSwitch}>
              Сменить режим
            </button>
          )}
        </div>
      </div>
      <div className="storageBox">
        {info.encrypted ? (
          <>
            <strong>Шифрование включено</strong>
            <p>База и новые копии защищены паролем. В трее база остаётся открытой до полного выхода из Sorvik.</p>
            {recovery ? null : (
              <div className="row actions">
                <button type="button" onClick={() => openForm("changePassword")}>
                  Сменить пароль
                </button>
                <button type="button" className="danger" onClick={() => openForm("disableEncryption")}>
                  Отключить шифрование
                </button>
              </div>
            )}
          </>
        ) : (
          <>
            <strong>Шифрование выключено</strong>
            <p>
              Задачи, заметки, финансы и вложения доступны при чтении базы и копий. Код отдельного дневника защищает
              только этот дневник.
            </p>
            {recovery ? null : (
              <details className="protect">
                <summary>Защитить паролем</summary>
                <StoragePasswordForm mode="protect" backups={backups} submit={run} />
              </details>
            )}
          </>
        )}
      </div>
      {info.portable ? (
        <p className="hint">
          Для переноса закройте Sorvik и скопируйте sorvik, Sorvik.portable и папку SorvikData. Служебные папки WebView2
          и Temp внутри SorvikData можно пропустить.
        </p>
      ) : null}
      <div className="row copiesHead">
        <h3 className="fill">Резервные копии</h3>
        {recovery ? null : (
          <button type="button" className="primary" onClick={() => run({ type: "backup", kind: "manual" })}>
            <Icon name="plus" />
            Создать копию
          </button>
        )}
      </div>
      <p className="hint">
        Sorvik обновляет копию после изменений и хранит последние 14 дней с копиями. Ручные и защитные копии остаются в
        папке backups.
      </p>
      {info.encrypted && backups.some((entry) => !entry.encrypted) ? (
        <p className="warning">Есть старые незашифрованные копии. Храните их на защищённом диске.</p>
      ) : null}
      <CopyList backups={backups} choose={choose} />
      <Licences />
    </div>
  );
}

// The screen the panel shows: a copy's password, the storage switch, a restore to confirm, or
// the main screen.
function Screen({ info, askCopy, confirm, recovery, back, run, inspectCopy, restore, openSwitch, openForm }) {
  if (askCopy) return <CopyQuestion key={askCopy.name} entry={askCopy} back={back} check={inspectCopy} />;
  if (confirm === "switch") return <StorageSwitch info={info} run={run} back={back} />;
  if (confirm)
    return (
      <RestoreConfirm copy={confirm} info={info} recovery={recovery} back={back} restore={() => restore(confirm)} />
    );
  return (
    <MainScreen
      info={info}
      recovery={recovery}
      run={run}
      choose={(entry) => inspectCopy(entry)}
      openSwitch={openSwitch}
      openForm={openForm}
    />
  );
}

function panelTitle({ recovery, info, form, askCopy, confirm }) {
  if (info && form) return PASSWORD_TITLES[form];
  if (info && askCopy) return "Пароль резервной копии";
  if (info && confirm === "switch") return switchTitle(info.portable);
  if (info && confirm) return "Восстановить данные из копии?";
  return recovery ? "Восстановление данных" : "Данные и копии";
}

// The storage at work; while copies are re-encrypted, how many are done.
function Working({ progress }) {
  if (!progress)
    return (
      <p className="working" role="status">
        Работа с хранилищем…
      </p>
    );
  return (
    <div className="copyRotation" role="status">
      <p>
        {progress[0] === progress[1]
          ? "Завершаем смену пароля…"
          : "Проверено копий — " + progress[0] + " из " + progress[1]}
      </p>
      <progress aria-label="Обработка копий" value={progress[0]} max={progress[1] || 1} />
    </div>
  );
}

// The storage's info and whether a request is under way, each kept in a ref too for the steps that
// run after a render. The panel opens busy; the first answer frees it.
function useStorageInfo(call, setError) {
  const [busy, setBusy] = useState(true);
  const [info, setInfo] = useState(null);
  const busyRef = useRef(true);
  const infoRef = useRef(null);
  const setBusyBoth = (value) => {
    busyRef.current = value;
    setBusy(value);
  };
  const keepInfo = (value) => {
    infoRef.current = value;
    setInfo(value);
  };
  useEffect(() => {
    let alive = true;
    call({ type: "info" })
      .then(
        (reply) => alive && keepInfo(reply),
        (failure) => alive && setError(errorText(failure)),
      )
      .finally(() => alive && setBusyBoth(false));
    return () => {
      alive = false;
    };
  }, [call, setError]);
  return { busy, busyRef, setBusyBoth, info, infoRef, keepInfo };
}

// The progress of re-encrypting copies, while the password change form is open.
function useBackupProgress(form, inside, listen) {
  const [progress, setProgress] = useState(null);
  useEffect(() => {
    if (form !== "changePassword" || !inside) return undefined;
    let off = null;
    let active = true;
    listen("backup-progress", ({ payload }) => {
      if (active && Array.isArray(payload)) setProgress(payload);
    }).then(
      (stop) => {
        if (active) off = stop;
        else stop?.();
      },
      () => {},
    );
    return () => {
      active = false;
      off?.();
    };
  }, [form, inside, listen]);
  return [progress, setProgress];
}

export default function DataPanel({
  call,
  onClose,
  onLoad,
  recovery = false,
  inside = insideShell,
  listen = shellListen,
}) {
  const [error, setError] = useState("");
  const [success, setSuccess] = useState("");
  const [form, setForm] = useState(null);
  const [askCopy, setAskCopy] = useState(null);
  const [confirm, setConfirm] = useState(null);
  const { busy, busyRef, setBusyBoth, info, infoRef, keepInfo } = useStorageInfo(call, setError);
  const [progress, setProgress] = useBackupProgress(form, inside, listen);
  // The copy password that opened the inspected copy; never rendered.
  const copyPassword = useRef(undefined);
  const titleId = useId();

  const back = useCallback(() => {
    if (busyRef.current) return;
    copyPassword.current = undefined;
    if (confirm || askCopy || form) {
      setConfirm(null);
      setAskCopy(null);
      setForm(null);
      setError("");
      return;
    }
    onClose?.();
  }, [busyRef, confirm, askCopy, form, onClose]);
  const dialog = useModalDialog(back, { closeOnUnmount: true });

  const run = async (request) => {
    const current = infoRef.current;
    if (busyRef.current || !current) return;
    setBusyBoth(true);
    setError("");
    setSuccess("");
    try {
      const reply = await call(request);
      if (request.type === "switch" || request.type === "restore") {
        onLoad?.(reply, request.type === "switch" ? !current.portable : current.portable);
        return;
      }
      if (ACTIONS_WITH_INFO.has(request.type)) {
        setForm(null);
        setSuccess(successText(request, reply));
        if (request.type !== "backup") keepInfo({ ...current, encrypted: request.type !== "disableEncryption" });
        keepInfo(await call({ type: "info" }));
      }
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      copyPassword.current = undefined;
      setProgress(null);
      setBusyBoth(false);
      setConfirm(null);
    }
  };

  const inspectCopy = async (entry, password) => {
    const current = infoRef.current;
    if (busyRef.current || !current) return;
    setError("");
    setSuccess("");
    if (entry.encrypted && password === undefined && (recovery || !current.encrypted)) {
      setAskCopy(entry);
      return;
    }
    setBusyBoth(true);
    try {
      const request = { type: "inspect", name: entry.name };
      if (password !== undefined) request.password = password;
      const reply = await call(request);
      copyPassword.current = password;
      setAskCopy(null);
      setConfirm({ ...entry, ...reply });
    } catch (failure) {
      if (entry.encrypted && password === undefined) setAskCopy(entry);
      else setError(INSPECT_FAILED + errorText(failure));
    } finally {
      setBusyBoth(false);
    }
  };

  const restore = (copy) => {
    const request = { type: "restore", name: copy.name };
    if (copyPassword.current !== undefined) request.password = copyPassword.current;
    run(request);
  };

  const title = panelTitle({ recovery, info, form, askCopy, confirm });
  const screen =
    info && !form ? (
      <Screen
        info={info}
        askCopy={askCopy}
        confirm={confirm}
        recovery={recovery}
        back={back}
        run={run}
        inspectCopy={inspectCopy}
        restore={restore}
        openSwitch={() => !busyRef.current && setConfirm("switch")}
        openForm={(mode) => !busyRef.current && setForm(mode)}
      />
    ) : null;

  return (
    <dialog ref={dialog} className="popup data" aria-label="Данные и копии" aria-describedby={titleId}>
      <div className="row dialogHead">
        <h2 id={titleId}>{title}</h2>
        <IconButton name="close" label="Закрыть" action={back} />
      </div>
      {error ? (
        <p role="alert" className="notice">
          {error}
        </p>
      ) : null}
      {success ? (
        <p role="status" className="success">
          {success}
        </p>
      ) : null}
      {busy ? <Working progress={progress} /> : null}
      {info && form ? (
        <div hidden={busy}>
          <StoragePasswordForm key={form} mode={form} backups={info.backups ?? []} submit={run} cancel={back} />
        </div>
      ) : null}
      {screen && !busy ? screen : null}
    </dialog>
  );
}
