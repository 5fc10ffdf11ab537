// The one modal dialog that adds, changes and deletes an entry, an account, a category, a budget
// limit or a plan, and edits the finance settings. It closes only once the page stored the result.
import { useCallback, useId, useLayoutEffect, useMemo, useRef, useState } from "react";
import { IconButton } from "../../components/Icon.jsx";
import { confirmAction, confirmDiscard } from "../../components/confirm.jsx";
import { refusedDate } from "../../components/pickers.jsx";
import { escapeCloses, useModalDialog } from "../../components/useModalDialog.js";
import { newId } from "../../model/ids.js";
import { ACCOUNT_TYPES, ENTRY_KINDS, PALETTE, PLAN_KINDS, amountText } from "../../model/finance.js";
import { categoriesByPath, defaultAccount } from "../../model/financeView.js";
import {
  removeRecord,
  saveAccount,
  saveBudget,
  saveCategory,
  saveEntry,
  savePlan,
  saveSettings,
} from "../../model/financeEdits.js";
import { EditorFields } from "./FinanceFields.jsx";
import { errorText } from "../../model/errors.js";

const OBJECT_WORDS = { entry: "операцию", account: "счёт", category: "категорию", budget: "лимит" };
const PLAN_WORDS = { bill: "подписку", goal: "цель", owe: "долг", lent: "долг" };

function record(editor) {
  if (editor.type === "entry") return editor.entry;
  return editor.item;
}

function startValues(f, editor, currency, today) {
  const item = record(editor);
  const main = defaultAccount(f, currency);
  switch (editor.type) {
    case "entry": {
      const e = editor.entry;
      const account = e.account || main;
      const other = f.accounts.find((a) => a.id !== account)?.id ?? "";
      return {
        kind: e.kind || "expense",
        account,
        target: e.to || other,
        amount: e.amount ? amountText(e.amount) : "",
        day: e.day || today,
        received: e.received ? amountText(e.received) : "",
        category: e.category ?? "",
        note: e.note ?? "",
      };
    }
    case "account":
      return {
        name: item?.name ?? "",
        type: item?.type ?? ACCOUNT_TYPES[0],
        currency: item?.currency ?? currency,
        opening: amountText(item?.opening ?? 0),
        color: item?.color || PALETTE[f.accounts.length % PALETTE.length],
        main: item ? item.id === f.main : false,
      };
    case "category":
      return {
        name: item?.name ?? "",
        parent: item?.parent ?? "",
        color: item?.color || PALETTE[f.categories.length % PALETTE.length],
        icon: item?.icon ?? "tag",
      };
    case "budget":
      return {
        category: item?.category ?? "",
        amount: item?.amount ? amountText(item.amount) : "",
        currency: item?.currency ?? currency,
        period: item?.period ?? "",
      };
    case "plan": {
      const bill = editor.kind === "bill";
      const subscriptions = f.categories.find((c) => c.name === "Подписки")?.id ?? "";
      return {
        name: item?.name ?? "",
        account: item?.account ?? main,
        amount: item?.amount ? amountText(item.amount) : "",
        due: item ? item.due : bill ? today : "",
        category: item ? item.category : subscriptions,
        frequency: item?.frequency ?? "month",
        auto: !!item?.auto,
        remind: String(item?.remind ?? -1),
        paused: !!item?.paused,
        issue: false,
      };
    }
    default:
      return { main: f.main, day: String(f.day), hidden: !!f.hidden };
  }
}

function titleOf(editor, exists, f) {
  if (editor.type === "settings") return "Настройки финансов";
  if (editor.type === "plan") return PLAN_KINDS[editor.kind]?.name ?? "";
  if (editor.type === "entry" && editor.entry.plan && !exists) {
    const plan = f.plans.find((p) => p.id === editor.entry.plan);
    if (plan) return ENTRY_KINDS[editor.entry.kind]?.name ?? "";
  }
  return (exists ? "Изменить " : "Добавить ") + OBJECT_WORDS[editor.type];
}

// Builds the new finance from the form for the record the editor holds.
function buildRecord({ f, editor, id, item, v, today, currencyLocked }) {
  switch (editor.type) {
    case "entry":
      return saveEntry(f, editor.entry, v, today);
    case "account":
      return saveAccount(f, id, { ...v, currency: currencyLocked ? item.currency : v.currency });
    case "category":
      return saveCategory(f, id, v);
    case "budget":
      return saveBudget(f, id, v);
    case "plan":
      return savePlan(
        f,
        id,
        editor.kind,
        item,
        { ...v, auto: editor.kind === "bill" && v.auto, issue: !item && v.issue },
        today,
      );
    default:
      return saveSettings(f, v);
  }
}

// One save at a time: `run` stores what `build` makes and closes the dialog once that succeeded,
// else shows why.
function useSaving(save, close, ref) {
  const [error, setError] = useState("");
  // What the form's own check refused; shown only while the typed values still break it.
  const [refusal, setRefusal] = useState("");
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  const run = async (build, checked = false) => {
    if (savingRef.current) return;
    setError("");
    setRefusal("");
    let built;
    try {
      built = build();
    } catch (e) {
      (checked ? setRefusal : setError)(errorText(e));
      return;
    }
    savingRef.current = true;
    setSaving(true);
    try {
      await save(built);
      savingRef.current = false;
      close();
    } catch (e) {
      setError(errorText(e));
    } finally {
      savingRef.current = false;
      if (ref.current?.isConnected) setSaving(false);
    }
  };
  return { error, setError, refusal, saving, savingRef, run };
}

function EditorButtons({ removable, saving, remove, requestClose }) {
  return (
    <div className="row actions">
      {removable ? (
        <button type="button" className="danger" disabled={saving} onClick={remove}>
          Удалить
        </button>
      ) : null}
      <span className="fill" />
      <button type="button" disabled={saving} onClick={requestClose}>
        Отмена
      </button>
      <button type="submit" className="primary" disabled={saving}>
        {saving ? "Сохранение…" : "Сохранить"}
      </button>
    </div>
  );
}

export default function FinanceEditor({ f, editor, currency, month, today, save, close }) {
  const closeRef = useRef(null);
  const onCancel = useCallback(() => closeRef.current?.(), []);
  const ref = useModalDialog(onCancel);
  const titleId = useId();
  const item = record(editor);
  const [id] = useState(() => item?.id ?? newId());
  const exists = editor.type === "entry" ? f.entries.some((e) => e.id === editor.entry.id) : !!editor.item;
  const [v, setV] = useState(() => startValues(f, editor, currency, today));
  const { error, refusal, saving, savingRef, run } = useSaving(save, close, ref);
  const [dirty, setDirty] = useState(false);
  const byPath = useMemo(() => categoriesByPath(f), [f]);
  const accountById = (aid) => f.accounts.find((a) => a.id === aid);

  const set = (key, value) => {
    setDirty(true);
    setV((old) => ({ ...old, [key]: value }));
  };
  const input = (key) => (event) =>
    set(key, event.target.type === "checkbox" ? event.target.checked : event.target.value);

  const requestClose = async () => {
    if (savingRef.current) return;
    if (dirty && !(await confirmDiscard())) return;
    close();
  };
  useLayoutEffect(() => {
    closeRef.current = requestClose;
  });

  const plan = editor.type === "entry" && editor.entry.plan ? f.plans.find((p) => p.id === editor.entry.plan) : null;
  const planHasEntries = editor.type === "plan" && !!item && f.entries.some((e) => e.plan === item.id);

  const currencyLocked =
    editor.type === "account" &&
    !!item &&
    (f.entries.some((e) => e.account === item.id || e.to === item.id) || f.plans.some((p) => p.account === item.id));

  const remove = async () => {
    if (savingRef.current) return;
    const word = editor.type === "plan" ? PLAN_WORDS[editor.kind] : OBJECT_WORDS[editor.type];
    // The question comes first; a removal that is refused (the last account, one still in use)
    // says why once it is answered.
    const question =
      "Удалить " +
      word +
      "?" +
      (editor.type === "plan" && editor.kind === "bill" ? " Прошлые расходы останутся в истории." : "");
    if (!(await confirmAction(question))) return;
    await run(() => removeRecord(f, editor.type, id));
  };

  const submit = (event) => {
    event.preventDefault();
    const typed = refusedDate(event.currentTarget);
    if (typed) {
      typed.field.focus();
      return;
    }
    run(() => buildRecord({ f, editor, id, item, v, today, currencyLocked }), true);
  };
  const stillRefused = () => {
    try {
      buildRecord({ f, editor, id, item, v, today, currencyLocked });
      return false;
    } catch (e) {
      return errorText(e) === refusal;
    }
  };
  const shown = error || (refusal && stillRefused() ? refusal : "");

  const form = {
    f,
    v,
    input,
    set,
    editor,
    item,
    id,
    plan,
    planHasEntries,
    currencyLocked,
    today,
    currency,
    month,
    byPath,
    accountById,
    change: (update) => {
      setDirty(true);
      setV(update);
    },
  };

  return (
    <dialog
      ref={ref}
      className="popup moneyDialog"
      aria-labelledby={titleId}
      data-unsaved=""
      onKeyDown={(event) => escapeCloses(event, requestClose)}
    >
      <form onSubmit={submit}>
        <div className="row dialogHead">
          <h2 id={titleId}>{titleOf(editor, exists, f)}</h2>
          <IconButton name="close" label="Закрыть" action={requestClose} disabled={saving} />
        </div>
        <fieldset className="finForm" disabled={saving}>
          <EditorFields form={form} />
        </fieldset>
        {/* Always in place, so a message never moves the buttons under the pointer. */}
        <p className="finError" role="alert">
          {shown}
        </p>
        <EditorButtons
          removable={exists && editor.type !== "settings"}
          saving={saving}
          remove={remove}
          requestClose={requestClose}
        />
      </form>
    </dialog>
  );
}
