// The main window before its workspace is there: loading, the storage password, the error
// screen with retry, and the way to the backups.
import { lazy, Suspense, useCallback, useEffect, useRef, useState } from "react";
import { demoWorkspace } from "../model/demo.js";
import { loadInitialWorkspace, readLegacyCopy } from "./load.js";
import { errorText } from "../model/errors.js";
import MainWindow from "./MainWindow.jsx";
import { launchFrame, rememberedLook } from "./launchLook.js";

const DataPanel = lazy(() => import("../sections/data/DataPanel.jsx"));

const LOCKED = "Введите пароль хранилища.";
export const PREVIEW_WARNING = "Предпросмотр без сохранения. Хранилище доступно в приложении Sorvik.";

export default function LaunchScreen({ host, readLegacy = readLegacyCopy }) {
  // Outside the shell the demo workspace is there from the first render.
  const [initial, setInitial] = useState(() =>
    host.inside
      ? null
      : { workspace: demoWorkspace(host.now()), warning: PREVIEW_WARNING, portable: false, imported: false },
  );
  const [error, setError] = useState("");
  const [backups, setBackups] = useState(false);
  const [locked, setLocked] = useState(false);
  const [busy, setBusy] = useState(false);
  const [frame] = useState(() => launchFrame(rememberedLook()));
  const busyRef = useRef(false);
  const alive = useRef(true);

  // The answer arrives later; an unmounted screen ignores it.
  const load = useCallback(
    () =>
      loadInitialWorkspace(host.call, readLegacy, host.now()).then(
        (loaded) => {
          if (alive.current) setInitial(loaded);
        },
        (failure) => {
          if (!alive.current) return;
          const text = errorText(failure);
          if (text === LOCKED) setLocked(true);
          else setError(text);
        },
      ),
    [host, readLegacy],
  );
  const attempt = useCallback(() => {
    setError("");
    return load();
  }, [load]);

  useEffect(() => {
    alive.current = true;
    if (host.inside) load();
    return () => {
      alive.current = false;
    };
  }, [host, load]);

  const unlock = async (event) => {
    event.preventDefault();
    if (busyRef.current) return;
    const field = event.currentTarget.elements.namedItem("password");
    const password = field.value;
    // The password leaves the field before anything is sent.
    field.value = "";
    busyRef.current = true;
    setBusy(true);
    setError("");
    try {
      await host.call({ type: "unlock", password });
      setLocked(false);
      await attempt();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  if (initial) return <MainWindow initial={initial} host={host} />;

  const panel = backups ? (
    <Suspense fallback={null}>
      <DataPanel
        recovery
        call={host.call}
        onClose={() => setBackups(false)}
        onLoad={() => {
          setBackups(false);
          setLocked(false);
          attempt();
        }}
      />
    </Suspense>
  ) : null;

  const alert = error ? (
    <p role="alert" className="error">
      {error}
    </p>
  ) : null;
  let body;
  if (locked) {
    body = (
      <>
        <h1>Защищённое хранилище</h1>
        <form className="vaultForm" autoComplete="off" onSubmit={unlock}>
          <input
            type="password"
            name="password"
            required
            autoFocus
            maxLength={256}
            placeholder="Пароль хранилища"
            aria-label="Пароль хранилища"
          />
          {alert}
          <button type="submit" className="primary" disabled={busy}>
            {busy ? "Проверяем…" : "Открыть Sorvik"}
          </button>
          <button type="button" disabled={busy} onClick={() => setBackups(true)}>
            Резервные копии
          </button>
        </form>
      </>
    );
  } else if (error) {
    body = (
      <>
        <h1>Не удалось открыть хранилище</h1>
        {alert}
        <div className="row actions">
          <button type="button" className="primary" onClick={attempt}>
            Повторить
          </button>
          <button type="button" onClick={() => setBackups(true)}>
            Резервные копии
          </button>
        </div>
      </>
    );
  } else {
    body = <h1>Открываем Sorvik…</h1>;
  }
  return (
    <div className={frame.className} data-theme={frame.theme} style={frame.style}>
      <img src="/sorvik.svg" width="48" alt="" />
      {body}
      {panel}
    </div>
  );
}
