// The fields of the finance editor, one set per kind of record. Each takes the editor's form
// state `form`: the values `v`, `input(key)`, `set(key, value)`, `change(update)` and the record.
import { Icon } from "../../components/Icon.jsx";
import { DateField } from "../../components/pickers.jsx";
import { ACCOUNT_TYPES, CURRENCIES, ENTRY_KINDS, FREQUENCIES, moneyText, planProgress } from "../../model/finance.js";
import { showsCategory } from "../../model/financeEdits.js";

const CATEGORY_ICONS = [
  "cart",
  "coffee",
  "wallet",
  "plane",
  "home",
  "heart",
  "game",
  "repeat",
  "tag",
  "gift",
  "laptop",
  "music",
  "users",
  "book",
  "star",
  "globe",
  "target",
  "leaf",
];
const ENTRY_TOGGLE = ["expense", "income", "transfer", "refund"];

function Field({ label, children, className = "" }) {
  return (
    <label className={"finField " + className}>
      <span>{label}</span>
      {children}
    </label>
  );
}

// Picking the account the transfer goes to as its source swaps the two.
function AccountSelect({ form, disabled = false }) {
  const pick = (next) =>
    form.change((old) =>
      next === old.target ? { ...old, account: next, target: old.account } : { ...old, account: next },
    );
  return (
    <Field label="Счёт">
      <select name="account" value={form.v.account} disabled={disabled} onChange={(event) => pick(event.target.value)}>
        {form.f.accounts.map((a) => (
          <option key={a.id} value={a.id}>
            {a.name + " · " + a.currency}
          </option>
        ))}
      </select>
    </Field>
  );
}

function CategorySelect({ form, label = "Категория", empty = "Без категории" }) {
  return (
    <Field label={label}>
      <select name="category" value={form.v.category} onChange={form.input("category")}>
        <option value="">{empty}</option>
        {form.byPath.map(({ category, path }) => (
          <option key={category.id} value={category.id}>
            {path}
          </option>
        ))}
      </select>
    </Field>
  );
}

function AmountField({ form, label, name = "amount", focus = true }) {
  return (
    <Field label={label}>
      <input
        name={name}
        inputMode="decimal"
        required
        maxLength={20}
        placeholder="0,00"
        autoFocus={focus}
        value={form.v[name]}
        onChange={form.input(name)}
      />
    </Field>
  );
}

function CurrencySelect({ form, disabled = false }) {
  return (
    <Field label="Валюта">
      <select name="currency" value={form.v.currency} disabled={disabled} onChange={form.input("currency")}>
        {CURRENCIES.map((c) => (
          <option key={c} value={c}>
            {c}
          </option>
        ))}
      </select>
    </Field>
  );
}

function NameField({ form }) {
  return (
    <Field label="Название">
      <input
        name="name"
        required
        maxLength={90}
        placeholder="Название"
        value={form.v.name}
        onChange={form.input("name")}
      />
    </Field>
  );
}

function ColorField({ form }) {
  return (
    <Field label="Цвет">
      <input type="color" name="color" value={form.v.color} onChange={form.input("color")} />
    </Field>
  );
}

function EntryFields({ form }) {
  const { f, v, input, plan, today, currency } = form;
  const account = form.accountById(v.account);
  const target = form.accountById(v.target);
  const transfer = v.kind === "transfer";
  const others = f.accounts.filter((a) => a.id !== v.account);
  const progress = plan && plan.kind !== "bill" ? planProgress(f, plan, today) : 0;
  return (
    <>
      {plan ? (
        <p className="finHint">
          {(ENTRY_KINDS[v.kind]?.name ?? "") +
            " · " +
            plan.name +
            (plan.kind === "bill" ? " · Удаление платежа не меняет следующую дату списания." : "")}
        </p>
      ) : (
        <div className="finToggle" role="group" aria-label="Тип операции">
          {ENTRY_TOGGLE.map((k) => (
            <button key={k} type="button" aria-pressed={v.kind === k} onClick={() => form.set("kind", k)}>
              {ENTRY_KINDS[k].name}
            </button>
          ))}
        </div>
      )}
      <div className="pair">
        <AmountField form={form} label={"Сумма · " + (account?.currency ?? "")} />
        <Field label="Дата">
          <DateField label="Дата" name="day" required max={today} value={v.day} onChange={input("day")} />
        </Field>
      </div>
      <AccountSelect form={form} disabled={!!plan} />
      {transfer ? (
        <Field label="Куда">
          <select name="target" required value={v.target} onChange={input("target")}>
            {!v.target ? <option value="">Добавьте ещё один счёт</option> : null}
            {others.map((a) => (
              <option key={a.id} value={a.id}>
                {a.name + " · " + a.currency}
              </option>
            ))}
          </select>
        </Field>
      ) : null}
      {transfer && target && account && target.currency !== account.currency ? (
        <AmountField form={form} label={"Зачислено · " + target.currency} name="received" focus={false} />
      ) : null}
      {showsCategory(v.kind) ? <CategorySelect form={form} /> : null}
      {v.kind === "refund" ? (
        <p className="finHint">Возврат уменьшит расходы выбранной категории на дату возврата.</p>
      ) : null}
      {plan && plan.kind !== "bill" ? (
        <p className="finHint">
          {"Уже учтено · " +
            moneyText(progress, account?.currency ?? currency) +
            " из " +
            moneyText(plan.amount, account?.currency ?? currency)}
        </p>
      ) : null}
      <Field label="Комментарий">
        <input
          name="note"
          maxLength={500}
          placeholder="Например, обед с коллегами"
          value={v.note}
          onChange={input("note")}
        />
      </Field>
    </>
  );
}

function AccountFields({ form }) {
  const { f, v, input, item, currencyLocked } = form;
  return (
    <>
      <NameField form={form} />
      <div className="pair">
        <Field label="Тип">
          <select name="type" value={v.type} onChange={input("type")}>
            {ACCOUNT_TYPES.map((t) => (
              <option key={t} value={t}>
                {t}
              </option>
            ))}
          </select>
        </Field>
        <CurrencySelect form={form} disabled={currencyLocked} />
      </div>
      {currencyLocked ? <p className="finHint">Валюта закреплена за счётом с операциями или планами.</p> : null}
      <div className="pair">
        <Field label="Начальный баланс">
          <input
            name="opening"
            inputMode="decimal"
            required
            maxLength={20}
            placeholder="0,00"
            value={v.opening}
            onChange={input("opening")}
          />
        </Field>
        <ColorField form={form} />
      </div>
      <label className="finCheck">
        <input
          type="checkbox"
          name="main"
          checked={v.main || (!!item && item.id === f.main)}
          disabled={!!item && item.id === f.main}
          onChange={input("main")}
        />
        Основной счёт
      </label>
    </>
  );
}

function CategoryFields({ form }) {
  const { v } = form;
  const parents = form.byPath.filter(({ category }) => !category.parent && category.id !== form.id);
  return (
    <>
      <NameField form={form} />
      <div className="pair">
        <Field label="Группа">
          <select name="parent" value={v.parent} onChange={form.input("parent")}>
            <option value="">Верхний уровень</option>
            {parents.map(({ category }) => (
              <option key={category.id} value={category.id}>
                {category.name}
              </option>
            ))}
          </select>
        </Field>
        <ColorField form={form} />
      </div>
      <div className="finIcons" role="group" aria-label="Значок">
        {CATEGORY_ICONS.map((name) => (
          <button
            key={name}
            type="button"
            className="ic"
            aria-label={name}
            title={name}
            aria-pressed={v.icon === name}
            onClick={() => form.set("icon", name)}
          >
            <Icon name={name} />
          </button>
        ))}
      </div>
    </>
  );
}

function BudgetFields({ form }) {
  const { v, month } = form;
  return (
    <>
      <CategorySelect form={form} label="На что" empty="Все расходы" />
      <div className="pair">
        <AmountField form={form} label="Лимит" />
        <CurrencySelect form={form} />
      </div>
      <Field label="Срок">
        <select name="period" value={v.period} onChange={form.input("period")}>
          <option value="">Каждый месяц</option>
          <option value={v.period && v.period !== month ? v.period : month}>
            {"Только выбранный период · " + (v.period || month)}
          </option>
        </select>
      </Field>
      <p className="finHint">Лимит на конкретный месяц заменяет постоянный. Лимит группы учитывает подкатегории.</p>
    </>
  );
}

// Automatic bills have no reminder on the day itself: the entry is written then.
function BillFields({ form }) {
  const { v, input } = form;
  const auto = (on) =>
    form.change((old) => ({ ...old, auto: on, remind: on && old.remind === "0" ? "-1" : old.remind }));
  return (
    <>
      <CategorySelect form={form} />
      <Field label="Повтор">
        <select name="frequency" value={v.frequency} onChange={input("frequency")}>
          {Object.entries(FREQUENCIES).map(([k, name]) => (
            <option key={k} value={k}>
              {name}
            </option>
          ))}
        </select>
      </Field>
      <label className="finCheck">
        <input type="checkbox" name="auto" checked={v.auto} onChange={(event) => auto(event.target.checked)} />
        Автоматически записывать расход
      </label>
      <p className="finHint">
        {v.auto
          ? "Sorvik добавит записи по расписанию, включая пропущенные дни при запуске. Реальные платежи не выполняются."
          : "Расход попадёт в историю после подтверждения оплаты."}
      </p>
    </>
  );
}

function PlanFields({ form }) {
  const { f, v, input, item } = form;
  const kind = form.editor.kind;
  const bill = kind === "bill";
  const account = form.accountById(v.account);
  const label = (bill ? "Платёж" : kind === "goal" ? "Цель" : "Общий долг") + " · " + (account?.currency ?? "");
  const debtMoves = !!item && f.entries.some((e) => e.plan === item.id && (e.kind === "borrow" || e.kind === "lend"));
  const dueLabel = bill ? "Ближайшее списание" : "Срок, если есть";
  return (
    <>
      <NameField form={form} />
      <AccountSelect form={form} disabled={form.planHasEntries} />
      <div className="pair">
        <AmountField form={form} label={label} focus={false} />
        <Field label={dueLabel}>
          <DateField label={dueLabel} name="due" required={bill} value={v.due} onChange={input("due")} />
        </Field>
      </div>
      {debtMoves ? (
        <p className="finHint">
          Сумма долга и движение при его открытии учитываются раздельно. Историю можно изменить в операциях.
        </p>
      ) : null}
      {bill ? <BillFields form={form} /> : null}
      {kind === "goal" ? (
        <p className="finHint">
          Отложенная сумма останется на счёте и уменьшит доступный остаток. Её можно вернуть из накоплений.
        </p>
      ) : null}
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
            {[1, 3, 7].map((n) => (
              <option key={n} value={String(n)}>
                {"За " + n + " дн."}
              </option>
            ))}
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
}

function SettingsFields({ form }) {
  const { v, input } = form;
  return (
    <>
      <Field label="Основной счёт">
        <select name="main" value={v.main} onChange={input("main")}>
          {form.f.accounts.map((a) => (
            <option key={a.id} value={a.id}>
              {a.name + " · " + a.currency}
            </option>
          ))}
        </select>
      </Field>
      <Field label="Первое число финансового месяца">
        <input type="number" name="day" min={1} max={28} required value={v.day} onChange={input("day")} />
      </Field>
      <p className="finHint">
        От 1 до 28. Начало периода применяется ко всем отчётам и бюджетам. Для разных валют итоги ведутся отдельно.
      </p>
      <label className="finCheck">
        <input type="checkbox" name="hidden" checked={v.hidden} onChange={input("hidden")} />
        Скрывать суммы в обзорах и списках
      </label>
      <p className="finHint">
        При редактировании, подтверждении и выгрузке суммы видны. Данные и резервные копии хранятся локально.
      </p>
    </>
  );
}

const FIELDS = {
  entry: EntryFields,
  account: AccountFields,
  category: CategoryFields,
  budget: BudgetFields,
  plan: PlanFields,
};

export function EditorFields({ form }) {
  const Fields = FIELDS[form.editor.type] ?? SettingsFields;
  return <Fields form={form} />;
}
