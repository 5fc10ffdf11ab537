// The one modal dialog that adds, changes and deletes an entry, an account, a category, a budget
// limit or a plan, and edits the finance settings. It closes only once the page stored the result.
import { useCallback, useId, useMemo, useRef, useState } from "react";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { confirmAction, confirmDiscard } from "../../components/confirm.jsx";
import { escapeCloses, useModalDialog } from "../../components/useModalDialog.js";
import { DateField } from "../../components/pickers.jsx";
import { newId } from "../../model/ids.js";
import {
  ACCOUNT_TYPES, CURRENCIES, ENTRY_KINDS, FREQUENCIES, PALETTE, PLAN_KINDS, amountText, moneyText, planProgress,
} from "../../model/finance.js";
import { categoriesByPath, defaultAccount } from "../../model/financeView.js";
import {
  removeRecord, saveAccount, saveBudget, saveCategory, saveEntry, savePlan, saveSettings, showsCategory,
} from "../../model/financeEdits.js";

export const CATEGORY_ICONS = ["cart", "coffee", "wallet", "plane", "home", "heart", "game", "repeat", "tag", "gift", "laptop", "music",
  "users", "book", "star", "globe", "target", "leaf"];
const OBJECT_WORDS = { entry: "операцию", account: "счёт", category: "категорию", budget: "лимит" };
const PLAN_WORDS = { bill: "подписку", goal: "цель", owe: "долг", lent: "долг" };
const ENTRY_TOGGLE = ["expense", "income", "transfer", "refund"];

function Field({ label, children, className = "" }) {
  return (
    <label className={"finField " + className}>
      <span>{label}</span>
      {children}
    </label>
  );
}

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
        kind: e.kind || "expense", account, target: e.to || other, amount: e.amount ? amountText(e.amount) : "", day: e.day || today,
        received: e.received ? amountText(e.received) : "", category: e.category ?? "", note: e.note ?? "",
      };
    }
    case "account":
      return {
        name: item?.name ?? "", type: item?.type ?? ACCOUNT_TYPES[0], currency: item?.currency ?? currency,
        opening: amountText(item?.opening ?? 0), color: item?.color || PALETTE[f.accounts.length % PALETTE.length], main: item ? item.id === f.main : false,
      };
    case "category":
      return { name: item?.name ?? "", parent: item?.parent ?? "", color: item?.color || PALETTE[f.categories.length % PALETTE.length], icon: item?.icon ?? "tag" };
    case "budget":
      return { category: item?.category ?? "", amount: item?.amount ? amountText(item.amount) : "", currency: item?.currency ?? currency, period: item?.period ?? "" };
    case "plan": {
      const bill = editor.kind === "bill";
      const subscriptions = f.categories.find((c) => c.name === "Подписки")?.id ?? "";
      return {
        name: item?.name ?? "", account: item?.account ?? main, amount: item?.amount ? amountText(item.amount) : "",
        due: item ? item.due : bill ? today : "", category: item ? item.category : subscriptions, frequency: item?.frequency ?? "month",
        auto: !!item?.auto, remind: String(item?.remind ?? -1), paused: !!item?.paused, issue: false,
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

export default function FinanceEditor({ f, editor, currency, month, today, save, close }) {
  const closeRef = useRef(null);
  const onCancel = useCallback(() => closeRef.current?.(), []);
  const ref = useModalDialog(onCancel);
  const titleId = useId();
  const item = record(editor);
  const [id] = useState(() => item?.id ?? newId());
  const exists = editor.type === "entry" ? f.entries.some((e) => e.id === editor.entry.id) : !!editor.item;
  const [v, setV] = useState(() => startValues(f, editor, currency, today));
  const [error, setError] = useState("");
  const [saving, setSaving] = useState(false);
  const [dirty, setDirty] = useState(false);
  const savingRef = useRef(false);
  const dirtyRef = useRef(false);
  dirtyRef.current = dirty;
  const byPath = useMemo(() => categoriesByPath(f), [f]);
  const accountById = (aid) => f.accounts.find((a) => a.id === aid);

  const set = (key, value) => {
    setDirty(true);
    setV((old) => ({ ...old, [key]: value }));
  };
  const input = (key) => (event) => set(key, event.target.type === "checkbox" ? event.target.checked : event.target.value);

  const requestClose = async () => {
    if (savingRef.current) return;
    if (dirtyRef.current && !(await confirmDiscard())) return;
    close();
  };
  closeRef.current = requestClose;

  const run = async (build) => {
    if (savingRef.current) return;
    setError("");
    savingRef.current = true;
    setSaving(true);
    try {
      await save(build());
      savingRef.current = false;
      close();
    } catch (e) {
      setError(e?.message ?? String(e));
    } finally {
      savingRef.current = false;
      if (ref.current?.isConnected) setSaving(false);
    }
  };

  const plan = editor.type === "entry" && editor.entry.plan ? f.plans.find((p) => p.id === editor.entry.plan) : null;
  const planHasEntries = editor.type === "plan" && !!item && f.entries.some((e) => e.plan === item.id);

  const build = () => {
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
        return savePlan(f, id, editor.kind, item, { ...v, auto: editor.kind === "bill" && v.auto, issue: !item && v.issue }, today);
      default:
        return saveSettings(f, v);
    }
  };

  const remove = async () => {
    if (savingRef.current) return;
    const word = editor.type === "plan" ? PLAN_WORDS[editor.kind] : OBJECT_WORDS[editor.type];
    const question = "Удалить " + word + "?" + (editor.type === "plan" && editor.kind === "bill" ? " Прошлые расходы останутся в истории." : "");
    if (!(await confirmAction(question))) return;
    await run(() => removeRecord(f, editor.type, id));
  };

  const submit = (event) => {
    event.preventDefault();
    run(build);
  };

  const currencyLocked = editor.type === "account" && !!item
    && (f.entries.some((e) => e.account === item.id || e.to === item.id) || f.plans.some((p) => p.account === item.id));

  const accountSelect = (disabled = false) => (
    <Field label="Счёт">
      <select name="account" value={v.account} disabled={disabled} onChange={(event) => {
        const next = event.target.value;
        setDirty(true);
        setV((old) => (next === old.target ? { ...old, account: next, target: old.account } : { ...old, account: next }));
      }}>
        {f.accounts.map((a) => <option key={a.id} value={a.id}>{a.name + " · " + a.currency}</option>)}
      </select>
    </Field>
  );

  const categorySelect = (label = "Категория", empty = "Без категории") => (
    <Field label={label}>
      <select name="category" value={v.category} onChange={input("category")}>
        <option value="">{empty}</option>
        {byPath.map(({ category, path }) => <option key={category.id} value={category.id}>{path}</option>)}
      </select>
    </Field>
  );

  const amountField = (label, key = "amount", focus = true) => (
    <Field label={label}>
      <input name={key} inputMode="decimal" required maxLength={20} placeholder="0,00" autoFocus={focus} value={v[key]} onChange={input(key)} />
    </Field>
  );

  const currencySelect = (disabled = false) => (
    <Field label="Валюта">
      <select name="currency" value={v.currency} disabled={disabled} onChange={input("currency")}>
        {CURRENCIES.map((c) => <option key={c} value={c}>{c}</option>)}
      </select>
    </Field>
  );

  const nameField = (
    <Field label="Название">
      <input name="name" required maxLength={90} placeholder="Название" value={v.name} onChange={input("name")} />
    </Field>
  );

  const colorField = (
    <Field label="Цвет">
      <input type="color" name="color" value={v.color} onChange={input("color")} />
    </Field>
  );

  let fields;
  if (editor.type === "entry") {
    const account = accountById(v.account);
    const target = accountById(v.target);
    const transfer = v.kind === "transfer";
    const others = f.accounts.filter((a) => a.id !== v.account);
    const progress = plan && plan.kind !== "bill" ? planProgress(f, plan, today) : 0;
    fields = (
      <>
        {plan ? (
          <p className="finHint">
            {(ENTRY_KINDS[v.kind]?.name ?? "") + " · " + plan.name + (plan.kind === "bill" ? " · Удаление платежа не меняет следующую дату списания." : "")}
          </p>
        ) : (
          <div className="finToggle" role="group" aria-label="Тип операции">
            {ENTRY_TOGGLE.map((k) => <button key={k} type="button" aria-pressed={v.kind === k} onClick={() => set("kind", k)}>{ENTRY_KINDS[k].name}</button>)}
          </div>
        )}
        <div className="pair">
          {amountField("Сумма · " + (account?.currency ?? ""))}
          <Field label="Дата">
            <DateField label="Дата" name="day" required max={today} value={v.day} onChange={input("day")} />
          </Field>
        </div>
        {accountSelect(!!plan)}
        {transfer ? (
          <Field label="Куда">
            <select name="target" required value={v.target} onChange={input("target")}>
              {!v.target ? <option value="">Добавьте ещё один счёт</option> : null}
              {others.map((a) => <option key={a.id} value={a.id}>{a.name + " · " + a.currency}</option>)}
            </select>
          </Field>
        ) : null}
        {transfer && target && account && target.currency !== account.currency ? amountField("Зачислено · " + target.currency, "received", false) : null}
        {showsCategory(v.kind) ? categorySelect() : null}
        {v.kind === "refund" ? <p className="finHint">Возврат уменьшит расходы выбранной категории на дату возврата.</p> : null}
        {plan && plan.kind !== "bill" ? (
          <p className="finHint">{"Уже учтено · " + moneyText(progress, account?.currency ?? currency) + " из " + moneyText(plan.amount, account?.currency ?? currency)}</p>
        ) : null}
        <Field label="Комментарий">
          <input name="note" maxLength={500} placeholder="Например, обед с коллегами" value={v.note} onChange={input("note")} />
        </Field>
      </>
    );
  } else if (editor.type === "account") {
    fields = (
      <>
        {nameField}
        <div className="pair">
          <Field label="Тип">
            <select name="type" value={v.type} onChange={input("type")}>
              {ACCOUNT_TYPES.map((t) => <option key={t} value={t}>{t}</option>)}
            </select>
          </Field>
          {currencySelect(currencyLocked)}
        </div>
        {currencyLocked ? <p className="finHint">Валюта закреплена за счётом с операциями или планами.</p> : null}
        <div className="pair">
          <Field label="Начальный баланс">
            <input name="opening" inputMode="decimal" required maxLength={20} placeholder="0,00" value={v.opening} onChange={input("opening")} />
          </Field>
          {colorField}
        </div>
        <label className="finCheck">
          <input type="checkbox" name="main" checked={v.main || (!!item && item.id === f.main)} disabled={!!item && item.id === f.main} onChange={input("main")} />
          Основной счёт
        </label>
      </>
    );
  } else if (editor.type === "category") {
    const parents = byPath.filter(({ category }) => !category.parent && category.id !== id);
    fields = (
      <>
        {nameField}
        <div className="pair">
          <Field label="Группа">
            <select name="parent" value={v.parent} onChange={input("parent")}>
              <option value="">Верхний уровень</option>
              {parents.map(({ category }) => <option key={category.id} value={category.id}>{category.name}</option>)}
            </select>
          </Field>
          {colorField}
        </div>
        <div className="finIcons" role="group" aria-label="Значок">
          {CATEGORY_ICONS.map((name) => (
            <button key={name} type="button" className="ic" aria-label={name} title={name} aria-pressed={v.icon === name} onClick={() => set("icon", name)}>
              <Icon name={name} />
            </button>
          ))}
        </div>
      </>
    );
  } else if (editor.type === "budget") {
    fields = (
      <>
        {categorySelect("На что", "Все расходы")}
        <div className="pair">
          {amountField("Лимит")}
          {currencySelect()}
        </div>
        <Field label="Срок">
          <select name="period" value={v.period} onChange={input("period")}>
            <option value="">Каждый месяц</option>
            <option value={v.period && v.period !== month ? v.period : month}>{"Только выбранный период · " + (v.period || month)}</option>
          </select>
        </Field>
        <p className="finHint">Лимит на конкретный месяц заменяет постоянный. Лимит группы учитывает подкатегории.</p>
      </>
    );
  } else if (editor.type === "plan") {
    const kind = editor.kind;
    const bill = kind === "bill";
    const account = accountById(v.account);
    const label = (bill ? "Платёж" : kind === "goal" ? "Цель" : "Общий долг") + " · " + (account?.currency ?? "");
    const debtMoves = !!item && f.entries.some((e) => e.plan === item.id && (e.kind === "borrow" || e.kind === "lend"));
    fields = (
      <>
        {nameField}
        {accountSelect(planHasEntries)}
        <div className="pair">
          {amountField(label, "amount", false)}
          <Field label={bill ? "Ближайшее списание" : "Срок, если есть"}>
            <DateField label={bill ? "Ближайшее списание" : "Срок, если есть"} name="due" required={bill} value={v.due} onChange={input("due")} />
          </Field>
        </div>
        {debtMoves ? <p className="finHint">Сумма долга и движение при его открытии учитываются раздельно. Историю можно изменить в операциях.</p> : null}
        {bill ? (
          <>
            {categorySelect()}
            <Field label="Повтор">
              <select name="frequency" value={v.frequency} onChange={input("frequency")}>
                {Object.entries(FREQUENCIES).map(([k, name]) => <option key={k} value={k}>{name}</option>)}
              </select>
            </Field>
            <label className="finCheck">
              <input type="checkbox" name="auto" checked={v.auto} onChange={(event) => {
                const on = event.target.checked;
                setDirty(true);
                setV((old) => ({ ...old, auto: on, remind: on && old.remind === "0" ? "-1" : old.remind }));
              }} />
              Автоматически записывать расход
            </label>
            <p className="finHint">
              {v.auto ? "Sorvik добавит записи по расписанию, включая пропущенные дни при запуске. Реальные платежи не выполняются."
                : "Расход попадёт в историю после подтверждения оплаты."}
            </p>
          </>
        ) : null}
        {kind === "goal" ? <p className="finHint">Отложенная сумма останется на счёте и уменьшит доступный остаток. Её можно вернуть из накоплений.</p> : null}
        {!item && (kind === "owe" || kind === "lent") ? (
          <label className="finCheck">
            <input type="checkbox" name="issue" checked={v.issue} onChange={input("issue")} />
            {"Также записать " + (kind === "owe" ? "получение" : "выдачу") + " денег сегодня"}
          </label>
        ) : null}
        {v.due ? (
          <Field label="Напомнить в 09:00">
            <select name="remind" value={v.remind} onChange={input("remind")}>
              <option value="-1">Не напоминать</option>
              {!(bill && v.auto) ? <option value="0">В день срока</option> : null}
              {[1, 3, 7].map((n) => <option key={n} value={String(n)}>{"За " + n + " дн."}</option>)}
            </select>
          </Field>
        ) : null}
        {item ? (
          <label className="finCheck">
            <input type="checkbox" name="paused" checked={v.paused} onChange={input("paused")} />
            {bill ? "Приостановить подписку" : "В архив без напоминаний"}
          </label>
        ) : null}
      </>
    );
  } else {
    fields = (
      <>
        <Field label="Основной счёт">
          <select name="main" value={v.main} onChange={input("main")}>
            {f.accounts.map((a) => <option key={a.id} value={a.id}>{a.name + " · " + a.currency}</option>)}
          </select>
        </Field>
        <Field label="Первое число финансового месяца">
          <input type="number" name="day" min={1} max={28} required value={v.day} onChange={input("day")} />
        </Field>
        <p className="finHint">От 1 до 28. Начало периода применяется ко всем отчётам и бюджетам. Для разных валют итоги ведутся отдельно.</p>
        <label className="finCheck">
          <input type="checkbox" name="hidden" checked={v.hidden} onChange={input("hidden")} />
          Скрывать суммы в обзорах и списках
        </label>
        <p className="finHint">При редактировании, подтверждении и выгрузке суммы видны. Данные и резервные копии хранятся локально.</p>
      </>
    );
  }

  return (
    <dialog ref={ref} className="popup moneyDialog" aria-labelledby={titleId} data-unsaved="" onKeyDown={(event) => escapeCloses(event, requestClose)}>
      <form onSubmit={submit}>
        <div className="row dialogHead">
          <h2 id={titleId}>{titleOf(editor, exists, f)}</h2>
          <IconButton name="close" label="Закрыть" action={requestClose} disabled={saving} />
        </div>
        <fieldset className="finForm" disabled={saving}>{fields}</fieldset>
        {error ? <p className="finError" role="alert">{error}</p> : null}
        <div className="row actions">
          {exists && editor.type !== "settings" ? <button type="button" className="danger" disabled={saving} onClick={remove}>Удалить</button> : null}
          <span className="fill" />
          <button type="button" disabled={saving} onClick={requestClose}>Отмена</button>
          <button type="submit" className="primary" disabled={saving}>{saving ? "Сохранение…" : "Сохранить"}</button>
        </div>
      </form>
    </dialog>
  );
}
