// The import and export dialog: every entry out as CSV or XLSX, entries in from a statement read
// by the finance worker, with a preview to confirm.
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { escapeCloses, useModalDialog } from "../../components/useModalDialog.js";
import { ENTRY_KINDS, financeDayText, moneyText } from "../../model/finance.js";
import { exportCsvInSlices, exportRowsInSlices } from "../../model/financeTable.js";
import { financeText, unpackResult } from "../../model/importReply.js";
import { useLatest } from "../../components/useLatest.js";
import { errorText } from "../../model/errors.js";
import { yielder } from "./yielder.js";

const CSV_TYPE = "text/csv;charset=utf-8";
const XLSX_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
const STOP_AFTER = 20000;

function offerFile(parts, type, extension) {
  const url = URL.createObjectURL(new Blob(parts, { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = "Sorvik-Финансы." + extension;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 30000);
}

function startWorker() {
  return new Worker(new URL("../../workers/finance.worker.js", import.meta.url), { type: "module" });
}

// Runs one import in a fresh worker; `track` receives the cancel action while it runs.
export function readStatement(request, track, spawn = startWorker) {
  return new Promise((resolve, reject) => {
    let worker;
    let timer;
    let done = false;
    const finish = (result, error) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      worker?.terminate();
      track(null);
      if (result) resolve(result);
      else reject(new Error(error || "Не удалось открыть таблицу."));
    };
    try {
      worker = spawn();
    } catch {
      finish(null, "");
      return;
    }
    timer = setTimeout(() => finish(null, "Обработка заняла слишком много времени."), STOP_AFTER);
    track(() => finish(null, "Импорт отменён."));
    worker.onmessage = ({ data }) => {
      if (data && typeof data === "object" && data.result) finish(unpackResult(data.result, request.f));
      else finish(null, data && typeof data === "object" && typeof data.error === "string" ? data.error : "");
    };
    worker.onerror = (event) => {
      event.preventDefault?.();
      finish(null, "");
    };
    worker.onmessageerror = () => finish(null, "");
    const slices = yielder();
    financeText(request.f, slices.pause).then(
      (f) => {
        slices.close();
        if (done) return;
        try {
          worker.postMessage({ ...request, f });
        } catch {
          finish(null, "");
        }
      },
      () => finish(null, ""),
    );
  });
}

// One piece of work at a time; its failure is shown while the dialog is still there.
function useBusyRun(ref) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const busyRef = useRef(false);
  const busyRun = async (work) => {
    busyRef.current = true;
    setBusy(true);
    setError("");
    try {
      await work();
    } catch (e) {
      if (ref.current?.isConnected) setError(errorText(e));
    } finally {
      busyRef.current = false;
      if (ref.current?.isConnected) setBusy(false);
    }
  };
  return { busy, error, busyRef, busyRun };
}

// What the chosen file would add, and the button that adds it.
function ImportPreview({ preview, confirm }) {
  const grown = (key) => preview.data.finance[key].length - preview.source[key].length;
  const accounts = new Map(preview.data.finance.accounts.map((a) => [a.id, a]));
  return (
    <div className="finPreview">
      <p>{"Новых операций · " + preview.data.added.length + " · Повторов пропущено · " + preview.data.skipped}</p>
      <p className="finHint">
        {"Новых счетов · " +
          grown("accounts") +
          " · Категорий · " +
          grown("categories") +
          " · Планов · " +
          grown("plans") +
          ". Новые планы добавляются на паузе."}
      </p>
      <ul className="finPreviewList">
        {preview.data.added.slice(0, 10).map((e) => (
          <li key={e.id}>
            <span>{financeDayText(e.day)}</span>
            <span>{e.note || ENTRY_KINDS[e.kind]?.name}</span>
            <span className="finAmount">{moneyText(e.amount, accounts.get(e.account)?.currency ?? "RUB", false)}</span>
          </li>
        ))}
      </ul>
      <button type="button" className="primary" disabled={!preview.data.added.length} onClick={confirm}>
        Подтвердить импорт
      </button>
    </div>
  );
}

export default function FinanceTransfer({ f, save, close, spawn }) {
  const closeRef = useRef(null);
  const onCancel = useCallback(() => closeRef.current?.(), []);
  const ref = useModalDialog(onCancel);
  const titleId = useId();
  const fileInput = useRef(null);
  const { busy, error, busyRef, busyRun } = useBusyRun(ref);
  const [fallbackAccount, setFallbackAccount] = useState(f.main);
  const [preview, setPreview] = useState(null);
  const [importing, setImporting] = useState(false);
  const cancelRef = useRef(null);
  const fRef = useLatest(f);

  const closeIfIdle = () => {
    if (!busyRef.current) close();
  };
  useLayoutEffect(() => {
    closeRef.current = closeIfIdle;
  });

  // Leaving the page while an import runs cancels it.
  useEffect(() => () => cancelRef.current?.(), []);

  const track = (cancel) => {
    cancelRef.current = cancel;
    setImporting(!!cancel);
  };

  const exportAs = (kind) =>
    busyRun(async () => {
      const slices = yielder();
      try {
        const rows = await exportRowsInSlices(fRef.current, slices.pause);
        if (kind === "csv") {
          offerFile([await exportCsvInSlices(rows, slices.pause)], CSV_TYPE, "csv");
          return;
        }
        const { workbookInSlices } = await import("../../model/xlsx.js");
        offerFile([await workbookInSlices(rows, slices.pause)], XLSX_TYPE, "xlsx");
      } finally {
        slices.close();
      }
    });

  const choose = (event) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    setPreview(null);
    if (!file) return;
    const source = fRef.current;
    busyRun(async () => {
      const data = await readStatement({ file, f: source, main: fallbackAccount }, track, spawn);
      setPreview({ source, data });
    });
  };

  const confirm = () =>
    busyRun(async () => {
      if (!preview) return;
      if (fRef.current !== preview.source) throw new Error("Данные изменились. Выберите файл ещё раз.");
      await save(preview.data.finance);
      close();
    });

  return (
    <dialog
      ref={ref}
      className="popup moneyDialog finTransfer"
      aria-labelledby={titleId}
      onKeyDown={(event) => escapeCloses(event, closeIfIdle)}
    >
      <div className="row dialogHead">
        <h2 id={titleId}>Импорт и экспорт</h2>
        <IconButton name="close" label="Закрыть" action={closeIfIdle} />
      </div>
      <fieldset className="finForm" disabled={busy}>
        <h3>{"Все операции · " + f.entries.length}</h3>
        <p className="finHint">
          Выгрузка содержит суммы и комментарии. Для копии всех настроек, лимитов и планов используйте резервную копию
          Sorvik.
        </p>
        <div className="row">
          <button type="button" onClick={() => exportAs("csv")}>
            <Icon name="download" /> CSV
          </button>
          <button type="button" onClick={() => exportAs("xlsx")}>
            <Icon name="download" /> Excel · XLSX
          </button>
        </div>
        <h3>Загрузить операции</h3>
        <p className="finHint">
          Нужны столбцы «Дата» и «Сумма». Без столбца «Тип» минус означает расход, плюс — доход. Дополнительно можно
          указать счёт, валюту, категорию и комментарий. Образец можно получить через экспорт.
        </p>
        <label className="finField">
          <span>Если счёт не указан</span>
          <select
            value={fallbackAccount}
            onChange={(event) => {
              setFallbackAccount(event.target.value);
              setPreview(null);
            }}
          >
            {f.accounts.map((a) => (
              <option key={a.id} value={a.id}>
                {a.name + " · " + a.currency}
              </option>
            ))}
          </select>
        </label>
        <label className="finFile">
          <Icon name="upload" /> Выбрать CSV или Excel
          <input ref={fileInput} type="file" aria-label="Загрузить операции" accept=".csv,.xlsx" onChange={choose} />
        </label>
        {preview ? <ImportPreview preview={preview} confirm={confirm} /> : null}
      </fieldset>
      {busy ? <p role="status">Обработка…</p> : null}
      {error ? (
        <p className="finError" role="alert">
          {error}
        </p>
      ) : null}
      {importing ? (
        <button type="button" onClick={() => cancelRef.current?.()}>
          Отменить импорт
        </button>
      ) : null}
    </dialog>
  );
}
