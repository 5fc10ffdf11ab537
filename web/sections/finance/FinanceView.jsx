// The finance page: money per currency and financial month, entries with filters, accounts,
// budgets, bills, debts, goals, reports and categories. Changes go through `commitFinance`.
import { useCallback, useMemo, useRef, useState } from "react";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { confirmAction } from "../../components/confirm.jsx";
import {
  ENTRY_KINDS, FREQUENCIES, accountOf, categoryPath, defaultFinance, financeDayText, moneyText, newEntry, periodSummary,
} from "../../model/finance.js";
import { payPlan } from "../../model/financeRules.js";
import { withFinance, withHidden } from "../../model/financeEdits.js";
import {
  accountTotals, accountsIn, activeBills, availableMoney, categoriesByPath, categoryGroups, defaultAccount, listEntries, meter, newestFirst,
  pageCurrencies, planKindName, planList, planRemaining, replacedLimits, reportCurrency, ringSegments, sortedLimits,
} from "../../model/financeView.js";
import FinanceEditor from "./FinanceEditor.jsx";
import FinanceTransfer from "./FinanceTransfer.jsx";
import "./FinanceView.css";

const TABS = ["Обзор", "Операции", "Счета", "Бюджеты", "Подписки", "Долги", "Цели", "Отчёты", "Категории"];
const SLICE = 80;
const PERIOD_TABS = new Set(["Обзор", "Отчёты", "Бюджеты"]);
const MINUS = "\u2212";

function Meter({ value, max, hidden }) {
  if (hidden) return null;
  const { percent, tone } = meter(value, max);
  return <div className={"finMeter " + tone} role="presentation"><span style={{ width: percent + "%" }} /></div>;
}

function Mark({ icon, color }) {
  return <span className="finMark" style={{ "--tint": color || "var(--key)" }}><Icon name={icon} /></span>;
}

function Box({ title, action, children, className = "" }) {
  return (
    <section className={"finBox " + className}>
      <div className="finBoxHead">
        <h3>{title}</h3>
        {action}
      </div>
      {children}
    </section>
  );
}

function EntryLine({ f, entry, accounts, categories, withYear, open }) {
  const account = accounts.get(entry.account);
  const target = accounts.get(entry.to);
  const category = categories.get(entry.category);
  const kind = ENTRY_KINDS[entry.kind] ?? { name: entry.kind, sign: 0 };
  const transfer = entry.kind === "transfer";
  const icon = transfer ? "repeat" : category ? category.icon : kind.sign === 0 ? "target" : "wallet";
  const title = entry.note || category?.name || kind.name;
  let below = financeDayText(entry.day, withYear) + " · " + (account?.name ?? "");
  if (transfer) below += " → " + (target?.name ?? "");
  else below += " · " + kind.name + (category && entry.note ? " · " + category.name : "");
  const sign = f.hidden || kind.sign === 0 ? "" : kind.sign > 0 ? "+" : MINUS;
  const tone = transfer || kind.sign === 0 ? "" : kind.sign > 0 ? "finPos" : "finNeg";
  return (
    <button type="button" className="finLine" onClick={() => open({ type: "entry", entry })}>
      <Mark icon={icon} color={category?.color} />
      <span className="finLineText">
        <strong>{title}</strong>
        <small>{below}</small>
      </span>
      <span className={"finAmount " + tone}>
        {sign + moneyText(entry.amount, account?.currency ?? "RUB", f.hidden)}
        {transfer ? <small>{(f.hidden ? "" : "+") + moneyText(entry.received, target?.currency ?? "RUB", f.hidden)}</small> : null}
      </span>
    </button>
  );
}

// The page with the props of the main window.
export default function FinancePage({ workspace, save, now, page, setPage }) {
  const clear = useCallback(() => setPage((p) => ({ ...p, filter: { ...p.filter, query: "" } })), [setPage]);
  return <FinanceView w={workspace} today={now.slice(0, 10)} query={page?.filter?.query ?? ""} clear={clear} save={save} />;
}

export function FinanceView({ w, today, query, clear, save }) {
  const fallback = useMemo(() => defaultFinance(), []);
  const finance = w.personal?.finance ?? fallback;
  const [tab, setTab] = useState("Обзор");
  const [currencyChoice, setCurrencyChoice] = useState("");
  const [offset, setOffset] = useState(0);
  const [editor, setEditor] = useState(null);
  const [transferOpen, setTransferOpen] = useState(false);
  const [error, setError] = useState("");
  const [accountFilter, setAccountFilter] = useState("");
  const [kindFilter, setKindFilter] = useState("");
  const [categoryFilter, setCategoryFilter] = useState("");
  const [anyDates, setAnyDates] = useState(false);
  const [fromDay, setFromDay] = useState("");
  const [toDay, setToDay] = useState("");
  const [searchText, setSearchText] = useState("");
  const [limit, setLimit] = useState(SLICE);
  const [showArchived, setShowArchived] = useState(false);
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  const wRef = useRef(w);
  wRef.current = w;

  const hasQuery = !!query.trim();
  const activeTab = hasQuery ? "Операции" : tab;
  const currencies = pageCurrencies(finance);
  const currency = reportCurrency(finance, currencyChoice);
  const hidden = finance.hidden;
  const money = (kopecks, cur = currency) => moneyText(kopecks, cur, hidden);

  const summary = useMemo(() => periodSummary(finance, currency, today, offset), [finance, currency, today, offset]);
  const reports = activeTab === "Отчёты";
  const previous = useMemo(() => (reports ? periodSummary(finance, currency, today, offset - 1) : null), [reports, finance, currency, today, offset]);
  const totals = useMemo(() => accountTotals(finance, today), [finance, today]);
  const available = availableMoney(finance, currency, today, totals);
  const accounts = useMemo(() => new Map(finance.accounts.map((a) => [a.id, a])), [finance]);
  const categories = useMemo(() => new Map(finance.categories.map((c) => [c.id, c])), [finance]);
  const byPath = useMemo(() => categoriesByPath(finance), [finance]);
  const emptyStart = activeTab === "Обзор" && !finance.entries.length && !finance.budgets.length && !finance.plans.length;
  const showPeriod = PERIOD_TABS.has(activeTab) || (activeTab === "Операции" && !anyDates && !hasQuery);

  const commitFinance = useCallback(async (next) => {
    const current = wRef.current;
    const old = current.personal?.finance ?? fallback;
    const stored = withFinance(current, next, today);
    await save(stored);
    const saved = stored.personal.finance;
    if (saved.main !== old.main) setCurrencyChoice(accountOf(saved).currency);
    else if (saved.accounts.length > old.accounts.length) setCurrencyChoice(saved.accounts[0].currency);
    setAccountFilter((id) => (id && !saved.accounts.some((a) => a.id === id) ? "" : id));
    setCategoryFilter((id) => (id && id !== "~none" && !saved.categories.some((c) => c.id === id) ? "" : id));
    setError("");
  }, [fallback, save, today]);

  const quickFinance = async (next) => {
    if (savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    try {
      await commitFinance(next);
    } catch (e) {
      setError(e?.message ?? String(e));
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  const goTab = (next) => {
    if (hasQuery) clear();
    setTab(next);
    setShowArchived(false);
    setLimit(SLICE);
    setSearchText("");
    setAccountFilter("");
    setKindFilter("");
    setCategoryFilter("");
    setAnyDates(false);
    setFromDay("");
    setToDay("");
  };

  const openEntries = ({ kind = "", category = "" } = {}) => {
    goTab("Операции");
    setKindFilter(kind);
    setCategoryFilter(category);
  };

  const newExpense = () => setEditor({ type: "entry", entry: newEntry(accountFilter || defaultAccount(finance, currency), today, "expense") });

  const overall = summary.limits.find((l) => !l.category);
  const cardOf = (() => {
    const list = accountsIn(finance, currency);
    if (available.reserved) return "На счетах · " + money(available.balances) + " · В целях " + money(available.reserved);
    if (list.length === 1) return list[0].name + " · " + currency;
    return "Счетов в " + currency + " · " + list.length;
  })();

  const availableCard = (
    <button type="button" className="finCard finAvailable" onClick={() => goTab("Счета")}>
      <span className="finCardHead"><Icon name="wallet" /> Доступно сейчас</span>
      <strong className="finBig">{money(available.available)}</strong>
      <small>{cardOf}</small>
    </button>
  );

  const accountsBox = (overview) => {
    const list = overview ? accountsIn(finance, currency) : finance.accounts;
    return (
      <Box title={overview ? "Мои счета" : "Счета · " + finance.accounts.length}
        action={<button type="button" className="finAction" onClick={() => setEditor({ type: "account" })}>Счёт</button>}>
        {list.map((a) => {
          const t = totals.get(a.id) ?? { balance: a.opening, reserved: 0 };
          return (
            <div key={a.id} className="finRow">
              <Mark icon="wallet" color={a.color} />
              <button type="button" className="finRowName" onClick={() => {
                goTab("Операции");
                setCurrencyChoice(a.currency);
                setAccountFilter(a.id);
                setAnyDates(true);
              }}>
                <strong>{a.name}</strong>
                <small>{a.type + (a.id === finance.main ? " · Основной" : "")}</small>
              </button>
              <span className="finAmount">
                {money(t.balance, a.currency)}
                {t.reserved ? <small>{"В целях · " + money(t.reserved, a.currency)}</small> : null}
              </span>
              <IconButton name="edit" label={"Изменить счёт · " + a.name} action={() => setEditor({ type: "account", item: a })} />
            </div>
          );
        })}
        {!overview ? <p className="finHint">Нажмите название счёта для просмотра его истории. Для переводов между валютами укажите обе суммы.</p> : null}
      </Box>
    );
  };

  const budgetsBox = (compact) => {
    const limits = sortedLimits(summary.limits);
    const shown = compact ? limits.slice(0, 3) : limits;
    return (
      <Box title="Бюджеты" action={<button type="button" className="finAction" onClick={() => setEditor({ type: "budget" })}>Лимит</button>}>
        {!limits.length ? <p className="finHint">Установите лимит на месяц для всех расходов или отдельных категорий.</p> : null}
        {shown.map((l) => {
          const over = l.used > l.amount;
          return (
            <button key={l.id} type="button" className="finLimit" onClick={() => setEditor({ type: "budget", item: finance.budgets.find((b) => b.id === l.id) ?? l })}>
              <span className="finLimitHead">
                <strong>{l.category ? categoryPath(finance, l.category) : "Все расходы"}</strong>
                <span>{money(l.used) + " / " + money(l.amount)}</span>
              </span>
              <Meter value={l.used} max={l.amount} hidden={hidden} />
              <small className={over ? "finNeg" : ""}>
                {(over ? "Превышение" : "Осталось") + " · " + money(Math.abs(l.amount - l.used)) + " · " + (l.period ? "На месяц" : "Постоянный")}
              </small>
            </button>
          );
        })}
        {!compact ? replacedLimits(finance, currency, summary.from.slice(0, 7)).map((b) => (
          <button key={b.id} type="button" className="finLink" onClick={() => setEditor({ type: "budget", item: b })}>
            {"Постоянный лимит · " + (b.category ? categoryPath(finance, b.category) : "Все расходы") + " · " + money(b.amount)}
          </button>
        )) : null}
        {compact && limits.length > 3 ? <button type="button" className="finLink" onClick={() => goTab("Бюджеты")}>Все лимиты</button> : null}
      </Box>
    );
  };

  const categoriesBox = (overview) => {
    const { groups, total, negative } = categoryGroups(finance, summary.entries);
    const positive = groups.filter((g) => g.sum > 0);
    const colour = (id) => (id ? categories.get(id)?.color ?? "var(--dim)" : "var(--dim)");
    const ring = ringSegments(groups, total).map((s) => `${colour(s.id)} ${s.from}% ${s.to}%`).join(", ");
    return (
      <Box title="Расходы по категориям" className="finCategories"
        action={overview ? <button type="button" className="finLink" onClick={() => goTab("Отчёты")}>Отчёты</button> : null}>
        {!groups.length ? <p className="finHint">После первого расхода здесь появится распределение по категориям.</p> : (
          <div className="finSplit">
            {!hidden && total > 0 ? (
              <div className="finRing" style={{ background: `conic-gradient(${ring})` }}>
                <span><small>Категории</small><strong>{positive.length}</strong></span>
              </div>
            ) : null}
            <div className="finLegend">
              {groups.map((g) => (
                <button key={g.id || "~none"} type="button" onClick={() => openEntries({ category: g.id || "~none" })}>
                  <span className="finDot" style={{ background: colour(g.id) }} />
                  <span>{g.id ? categoryPath(finance, g.id) : "Без категории"}</span>
                  <span className="finAmount">{money(g.sum)}</span>
                </button>
              ))}
            </div>
          </div>
        )}
        {negative ? <p className="finHint">В круге показаны группы с положительными расходами. В итогах учтены все возвраты.</p> : null}
      </Box>
    );
  };

  const totalsRow = (
    <div className="finTotals">
      {availableCard}
      <button type="button" className="finCard" onClick={() => openEntries({ kind: "income" })}>
        <span className="finCardHead">Доходы</span>
        <strong className="finPos">{money(summary.income)}</strong>
        <small>За период</small>
      </button>
      <button type="button" className="finCard" onClick={() => openEntries()}>
        <span className="finCardHead">Расходы</span>
        <strong className="finOut">{money(summary.expense)}</strong>
        <small>{overall ? "Лимит · " + money(overall.amount) : "С учётом возвратов"}</small>
      </button>
      <button type="button" className="finCard" onClick={() => goTab("Отчёты")}>
        <span className="finCardHead">Разница</span>
        <strong className={summary.net < 0 ? "finNeg" : "finPos"}>{money(summary.net)}</strong>
        <small>Доходы − расходы</small>
      </button>
    </div>
  );

  const overview = () => {
    if (emptyStart) {
      return (
        <div className="finTwo">
          <section className="finBox finWelcome">
            {availableCard}
            <div className="row">
              <button type="button" className="primary" onClick={newExpense}>Добавить операцию</button>
              <button type="button" onClick={() => setTransferOpen(true)}>Импорт и экспорт</button>
            </div>
          </section>
          <div className="finColumn">
            {accountsBox(true)}
            <Box title="Категории и бюджет">
              <button type="button" className="finRow finChoice" onClick={() => goTab("Категории")}>
                <strong>Настроить категории</strong><small>Выберите, как группировать расходы в отчётах.</small>
              </button>
              <button type="button" className="finRow finChoice" onClick={() => setEditor({ type: "budget" })}>
                <strong>Задать лимит</strong><small>На все расходы за месяц или на одну категорию.</small>
              </button>
            </Box>
          </div>
        </div>
      );
    }
    const bills = activeBills(finance);
    const recent = newestFirst(finance.entries.filter((e) => e.day >= summary.from && e.day <= summary.to
      && (accounts.get(e.account)?.currency === currency || accounts.get(e.to)?.currency === currency))).slice(0, 6);
    return (
      <div className="finTwo">
        <div className="finColumn">
          {accountsBox(true)}
          {budgetsBox(true)}
          <Box title="Ближайшие платежи" action={<button type="button" className="finLink" onClick={() => goTab("Подписки")}>Подписки</button>}>
            {!bills.length ? <button type="button" className="finLink" onClick={() => setEditor({ type: "plan", kind: "bill" })}>Добавить подписку</button> : null}
            {bills.slice(0, 4).map((p) => (
              <button key={p.id} type="button" className="finRow finChoice" onClick={() => setEditor({ type: "plan", kind: p.kind, item: p })}>
                <strong>{p.name}</strong>
                <small className={p.due < today ? "finNeg" : ""}>{financeDayText(p.due)}</small>
                <span className="finAmount">{money(p.amount, accounts.get(p.account)?.currency ?? currency)}</span>
              </button>
            ))}
          </Box>
        </div>
        <div className="finColumn">
          {categoriesBox(true)}
          <Box title="Последние операции" action={<button type="button" className="finLink" onClick={() => goTab("Операции")}>Все</button>}>
            {!recent.length ? <p className="finHint">За выбранный период операций нет.</p> : recent.map((e) => (
              <EntryLine key={e.id} f={finance} entry={e} accounts={accounts} categories={categories} open={setEditor} />
            ))}
          </Box>
        </div>
      </div>
    );
  };

  const entriesPage = () => {
    const list = listEntries(finance, {
      query, anyDates, fromDay, toDay, period: summary, currency, account: accountFilter, kind: kindFilter, category: categoryFilter, text: searchText,
    });
    return (
      <Box title={"Операции · " + list.length} action={<button type="button" className="finAction" onClick={() => setTransferOpen(true)}>Импорт и экспорт</button>}>
        <div className="finFilters">
          {!hasQuery ? <input type="search" aria-label="Поиск операций" placeholder="Поиск операций" value={searchText} onChange={(e) => setSearchText(e.target.value)} /> : null}
          <select aria-label="Фильтр по счёту" value={accountFilter} onChange={(e) => {
            const id = e.target.value;
            setAccountFilter(id);
            const a = accounts.get(id);
            if (a) setCurrencyChoice(a.currency);
          }}>
            <option value="">Все счета</option>
            {finance.accounts.map((a) => <option key={a.id} value={a.id}>{a.name + " · " + a.currency}</option>)}
          </select>
          <select aria-label="Тип операции" value={kindFilter} onChange={(e) => setKindFilter(e.target.value)}>
            <option value="">Все типы</option>
            {Object.entries(ENTRY_KINDS).map(([k, v]) => <option key={k} value={k}>{v.name}</option>)}
          </select>
          <select aria-label="Фильтр по категории" value={categoryFilter} onChange={(e) => setCategoryFilter(e.target.value)}>
            <option value="">Все категории</option>
            <option value="~none">Без категории</option>
            {byPath.map(({ category, path }) => <option key={category.id} value={category.id}>{path}</option>)}
          </select>
          {!hasQuery ? (
            <select aria-label="Период операций" value={anyDates ? "any" : "month"} onChange={(e) => setAnyDates(e.target.value === "any")}>
              <option value="month">За месяц</option>
              <option value="any">Любые даты</option>
            </select>
          ) : null}
          {!hasQuery && anyDates ? (
            <>
              <input type="date" aria-label="С даты" value={fromDay} onChange={(e) => setFromDay(e.target.value)} />
              <input type="date" aria-label="По дату" value={toDay} onChange={(e) => setToDay(e.target.value)} />
            </>
          ) : null}
        </div>
        {hasQuery ? <p className="finHint">Поиск по всем датам и валютам.</p> : null}
        {!list.length ? <p className="finHint">По этим условиям операций нет.</p> : null}
        <div className="finLines">
          {list.slice(0, limit).map((e) => (
            <EntryLine key={e.id} f={finance} entry={e} accounts={accounts} categories={categories} withYear={anyDates || hasQuery} open={setEditor} />
          ))}
        </div>
        {list.length > limit ? <button type="button" className="finMore" onClick={() => setLimit(limit + SLICE)}>Показать ещё</button> : null}
      </Box>
    );
  };

  const reportsPage = () => {
    const months = [];
    for (let k = offset - 5; k <= offset; k += 1) months.push([k, periodSummary(finance, currency, today, k)]);
    const scale = Math.max(1, ...months.flatMap(([, s]) => [s.income, Math.abs(s.expense)]));
    const change = (now, before, riseGood) => {
      const diff = now - before;
      const good = riseGood ? diff > 0 : diff < 0;
      return <span className={diff === 0 ? "" : good ? "finPos" : "finNeg"}>{(diff > 0 && !hidden ? "+" : "") + money(diff)}</span>;
    };
    return (
      <>
        <Box title="Динамика за шесть месяцев">
          <div className="finBars">
            {months.map(([k, s]) => (
              <button key={k} type="button" aria-pressed={k === offset} onClick={() => setOffset(k)}>
                {!hidden ? (
                  <span className="finColumns">
                    <span className="finBar finPosBar" style={{ height: (100 * s.income) / scale + "%" }} />
                    <span className={"finBar " + (s.expense < 0 ? "finCyanBar" : "finOutBar")} style={{ height: (100 * Math.abs(s.expense)) / scale + "%" }} />
                  </span>
                ) : null}
                <small>{financeDayText(s.from, true)}</small>
                <small className="finPos">{money(s.income)}</small>
                <small className="finOut">{money(s.expense)}</small>
              </button>
            ))}
          </div>
          <p className="finLegendLine"><span className="finPos">Доходы</span> <span className="finOut">Расходы с учётом возвратов</span></p>
          <p className="finHint">Периоды указаны по дате начала. Переводы, движение по долгам и резервирование средств не меняют доходы и расходы.</p>
        </Box>
        <div className="finTwo">
          {categoriesBox(false)}
          <Box title="К предыдущему месяцу">
            <div className="finCompare">
              <span>Доходы</span><span>{money(summary.income)}</span>{change(summary.income, previous.income, true)}
              <span>Расходы</span><span>{money(summary.expense)}</span>{change(summary.expense, previous.expense, false)}
              <span>Разница</span><span>{money(summary.net)}</span>{change(summary.net, previous.net, true)}
            </div>
          </Box>
        </div>
      </>
    );
  };

  const categoriesPage = () => (
    <Box title="Категории и подкатегории" action={<button type="button" className="finAction" onClick={() => setEditor({ type: "category" })}>Категория</button>}>
      <div className="finCardsGrid">
        {byPath.map(({ category, path }) => (
          <button key={category.id} type="button" className="finCategoryCard" onClick={() => setEditor({ type: "category", item: category })}>
            <Mark icon={category.icon} color={category.color} />
            <span>{path}</span>
            <Icon name="edit" />
          </button>
        ))}
      </div>
    </Box>
  );

  const payBill = async (plan) => {
    const amount = moneyText(plan.amount, accounts.get(plan.account)?.currency ?? currency, false);
    if (!(await confirmAction("Записать расход " + amount + " сегодня и перейти к следующему платежу?", "Записать"))) return;
    await quickFinance(payPlan(finance, plan, today));
  };
  const skipBill = async (plan) => {
    if (!(await confirmAction("Пропустить платёж за " + financeDayText(plan.due, true) + "?", "Пропустить"))) return;
    await quickFinance(payPlan(finance, plan, today, true));
  };
  const planEntry = (plan, kind, amount) => setEditor({
    type: "entry", entry: { ...newEntry(plan.account, today, kind), plan: plan.id, note: plan.name, amount },
  });

  const plansPage = () => {
    const plans = planList(finance, activeTab, showArchived);
    const debts = activeTab === "Долги";
    const actions = activeTab === "Подписки" ? [["bill", "Подписка"]] : activeTab === "Цели" ? [["goal", "Цель"]] : [["owe", "Я должен"], ["lent", "Мне должны"]];
    const empty = showArchived ? "Здесь пока нет записей."
      : activeTab === "Подписки" ? "Добавьте повторяющийся платёж и выберите, когда напомнить о нём."
      : activeTab === "Цели" ? "Укажите цель и откладывайте деньги с выбранного счёта."
      : "Запишите, кому вы должны или кто должен вам. Частичные возвраты можно вносить отдельно.";
    const toggle = activeTab === "Подписки" ? (showArchived ? "Активные" : "На паузе") : showArchived ? "Активные" : "Архив";
    return (
      <Box title={activeTab} action={(
        <span className="row">
          {actions.map(([kind, label]) => <button key={kind} type="button" className="finAction" onClick={() => setEditor({ type: "plan", kind })}>{label}</button>)}
          <button type="button" className="finLink" aria-pressed={showArchived} onClick={() => setShowArchived(!showArchived)}>{toggle}</button>
        </span>
      )}>
        {!plans.length ? <p className="finHint">{empty}</p> : null}
        <div className="finPlans">
          {plans.map((p) => {
            const account = accounts.get(p.account);
            const cur = account?.currency ?? currency;
            const { progress, remaining } = planRemaining(finance, p, today);
            const bill = p.kind === "bill";
            const big = bill ? p.amount : p.kind === "goal" ? progress : remaining;
            const late = !bill ? remaining > 0 && p.due && p.due < today && !p.paused : p.due && p.due < today && !p.paused;
            return (
              <article key={p.id} className="finPlan">
                <div className="finRow">
                  <Mark icon={bill ? "repeat" : p.kind === "goal" ? "target" : "users"} color={account?.color} />
                  <span className="finLineText">
                    <strong>{p.name}</strong>
                    <small>{(debts ? planKindName(p.kind) + " · " : "") + (account?.name ?? "")}</small>
                  </span>
                  <IconButton name="edit" label={"Изменить · " + p.name} action={() => setEditor({ type: "plan", kind: p.kind, item: p })} />
                </div>
                <p className="finPlanAmount">
                  <strong>{money(big, cur)}</strong>
                  {!bill ? " " + (p.kind === "goal" ? "из" : "остаток из") + " " + money(p.amount, cur) : null}
                </p>
                {!bill ? <Meter value={progress} max={p.amount} hidden={hidden} /> : null}
                {bill ? <small>{FREQUENCIES[p.frequency] + " · " + (p.auto ? "Автозапись" : "По подтверждению")}</small> : null}
                {p.due ? <small className={late ? "finNeg" : ""}>{(bill ? "Платёж" : "Срок") + " · " + financeDayText(p.due, true)}</small> : null}
                {!p.paused ? (
                  <div className="row finPlanActions">
                    {bill ? (
                      <>
                        <button type="button" disabled={saving} onClick={() => payBill(p)}>Оплачено</button>
                        <button type="button" disabled={saving} onClick={() => skipBill(p)}>Пропустить</button>
                      </>
                    ) : remaining > 0 ? (
                      <button type="button" onClick={() => planEntry(p, p.kind === "goal" ? "reserve" : p.kind === "owe" ? "pay" : "collect", remaining)}>
                        {p.kind === "goal" ? "Отложить" : "Погасить"}
                      </button>
                    ) : <span className="finPos">{p.kind === "goal" ? "Цель достигнута" : "Долг погашен"}</span>}
                    {p.kind === "goal" && progress > 0 ? <button type="button" onClick={() => planEntry(p, "release", progress)}>Вернуть на счёт</button> : null}
                  </div>
                ) : null}
              </article>
            );
          })}
        </div>
      </Box>
    );
  };

  let body;
  if (activeTab === "Обзор") body = overview();
  else if (activeTab === "Операции") body = entriesPage();
  else if (activeTab === "Счета") body = accountsBox(false);
  else if (activeTab === "Бюджеты") body = budgetsBox(false);
  else if (activeTab === "Отчёты") body = reportsPage();
  else if (activeTab === "Категории") body = categoriesPage();
  else body = plansPage();

  return (
    <section className="page financeView" data-page="finance" aria-label="Финансы">
      <div className="finToolbar">
        {showPeriod ? (
          <span className="finPeriod">
            <IconButton name="left" label="Предыдущий месяц" action={() => setOffset(offset - 1)} />
            <button type="button" title="Вернуться к текущему месяцу" onClick={() => setOffset(0)}>
              {financeDayText(summary.from) + " — " + financeDayText(summary.to, true)}
            </button>
            <IconButton name="right" label="Следующий месяц" action={() => setOffset(offset + 1)} />
          </span>
        ) : null}
        {showPeriod || (activeTab === "Операции" && !hasQuery) ? (
          <select aria-label="Валюта отчёта" value={currency} onChange={(e) => {
            setCurrencyChoice(e.target.value);
            setAccountFilter("");
          }}>
            {(currencies.length ? currencies : [currency]).map((c) => <option key={c} value={c}>{c}</option>)}
          </select>
        ) : null}
        <span className="fill" />
        <IconButton name={hidden ? "eye" : "eyeOff"} label={hidden ? "Показать суммы" : "Скрыть суммы"} action={() => quickFinance(withHidden(finance, !hidden))} />
        {!emptyStart ? <IconButton name="table" label="Импорт и экспорт" action={() => setTransferOpen(true)} /> : null}
        <IconButton name="gear" label="Настройки финансов" action={() => setEditor({ type: "settings" })} />
        {!emptyStart ? <button type="button" className="primary" onClick={newExpense}>Операция</button> : null}
      </div>
      <div className="finTabs" role="group" aria-label="Финансовые разделы">
        {TABS.map((t) => <button key={t} type="button" aria-pressed={t === activeTab} onClick={() => goTab(t)}>{t}</button>)}
      </div>
      {error ? <p className="finError" role="alert">{error}</p> : null}
      {!emptyStart && (activeTab === "Обзор" || activeTab === "Отчёты") ? totalsRow : null}
      {body}
      {editor ? (
        <FinanceEditor f={finance} editor={editor} today={today} month={summary.from.slice(0, 7)} currency={currency}
          save={commitFinance} close={() => setEditor(null)} />
      ) : null}
      {transferOpen ? <FinanceTransfer f={finance} save={commitFinance} close={() => setTransferOpen(false)} /> : null}
    </section>
  );
}
