// The state of the finance page and the handlers its tabs share. Changes go through
// `commitFinance`; `quickFinance` is the one-click form that keeps a second click out.
import { useCallback, useMemo, useRef, useState } from "react";
import { confirmAction } from "../../components/confirm.jsx";
import { accountOf, defaultFinance, financeDayText, moneyText, newEntry, periodSummary } from "../../model/finance.js";
import { payPlan } from "../../model/financeRules.js";
import { withFinance } from "../../model/financeEdits.js";
import {
  accountTotals,
  availableMoney,
  categoriesByPath,
  defaultAccount,
  pageCurrencies,
  reportCurrency,
} from "../../model/financeView.js";
import { errorText } from "../../model/errors.js";

export const SLICE = 80;
const PERIOD_TABS = new Set(["Обзор", "Отчёты", "Бюджеты"]);
const FALLBACK = defaultFinance();

// The filters of the entries tab; a change of tab starts them again.
function useEntryFilters() {
  const [accountFilter, setAccountFilter] = useState("");
  const [kindFilter, setKindFilter] = useState("");
  const [categoryFilter, setCategoryFilter] = useState("");
  const [anyDates, setAnyDates] = useState(false);
  const [fromDay, setFromDay] = useState("");
  const [toDay, setToDay] = useState("");
  const [searchText, setSearchText] = useState("");
  const [limit, setLimit] = useState(SLICE);
  const resetFilters = () => {
    setLimit(SLICE);
    setSearchText("");
    setAccountFilter("");
    setKindFilter("");
    setCategoryFilter("");
    setAnyDates(false);
    setFromDay("");
    setToDay("");
  };
  return {
    accountFilter,
    setAccountFilter,
    kindFilter,
    setKindFilter,
    categoryFilter,
    setCategoryFilter,
    anyDates,
    setAnyDates,
    fromDay,
    setFromDay,
    toDay,
    setToDay,
    searchText,
    setSearchText,
    limit,
    setLimit,
    resetFilters,
  };
}

export function useFinancePage({ w, today, query, clear, save }) {
  const finance = w.personal?.finance ?? FALLBACK;
  const [tab, setTab] = useState("Обзор");
  const [currencyChoice, setCurrencyChoice] = useState("");
  const [offset, setOffset] = useState(0);
  const [editor, setEditor] = useState(null);
  const [transferOpen, setTransferOpen] = useState(false);
  const [error, setError] = useState("");
  const [showArchived, setShowArchived] = useState(false);
  const [saving, setSaving] = useState(false);
  const filters = useEntryFilters();
  const { setAccountFilter, setCategoryFilter, setKindFilter, resetFilters } = filters;
  const savingRef = useRef(false);

  const hasQuery = !!query.trim();
  const activeTab = hasQuery ? "Операции" : tab;
  const currencies = pageCurrencies(finance);
  const currency = reportCurrency(finance, currencyChoice);
  const hidden = finance.hidden;
  const money = (kopecks, cur = currency) => moneyText(kopecks, cur, hidden);

  const summary = useMemo(() => periodSummary(finance, currency, today, offset), [finance, currency, today, offset]);
  const totals = useMemo(() => accountTotals(finance, today), [finance, today]);
  const available = availableMoney(finance, currency, today, totals);
  const accounts = useMemo(() => new Map(finance.accounts.map((a) => [a.id, a])), [finance]);
  const categories = useMemo(() => new Map(finance.categories.map((c) => [c.id, c])), [finance]);
  const byPath = useMemo(() => categoriesByPath(finance), [finance]);
  const emptyStart =
    activeTab === "Обзор" && !finance.entries.length && !finance.budgets.length && !finance.plans.length;
  const showPeriod = PERIOD_TABS.has(activeTab) || (activeTab === "Операции" && !filters.anyDates && !hasQuery);

  const commitFinance = useCallback(
    async (next) => {
      let old = FALLBACK;
      let saved = next;
      await save((current) => {
        old = current.personal?.finance ?? FALLBACK;
        const stored = withFinance(current, next, today);
        saved = stored.personal.finance;
        return stored;
      });
      if (saved.main !== old.main) setCurrencyChoice(accountOf(saved).currency);
      else if (saved.accounts.length > old.accounts.length) setCurrencyChoice(saved.accounts[0].currency);
      setAccountFilter((id) => (id && !saved.accounts.some((a) => a.id === id) ? "" : id));
      setCategoryFilter((id) => (id && id !== "~none" && !saved.categories.some((c) => c.id === id) ? "" : id));
      setError("");
    },
    [save, today, setAccountFilter, setCategoryFilter],
  );

  const quickFinance = async (next) => {
    if (savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    try {
      await commitFinance(next);
    } catch (e) {
      setError(errorText(e));
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  const goTab = (next) => {
    if (hasQuery) clear();
    setTab(next);
    setShowArchived(false);
    resetFilters();
  };

  const openEntries = ({ kind = "", category = "" } = {}) => {
    goTab("Операции");
    setKindFilter(kind);
    setCategoryFilter(category);
  };

  const newExpense = () =>
    setEditor({
      type: "entry",
      entry: newEntry(filters.accountFilter || defaultAccount(finance, currency), today, "expense"),
    });

  const payBill = async (plan) => {
    const amount = moneyText(plan.amount, accounts.get(plan.account)?.currency ?? currency, false);
    if (!(await confirmAction("Записать расход " + amount + " сегодня и перейти к следующему платежу?", "Записать")))
      return;
    await quickFinance(payPlan(finance, plan, today));
  };
  const skipBill = async (plan) => {
    if (!(await confirmAction("Пропустить платёж за " + financeDayText(plan.due, true) + "?", "Пропустить"))) return;
    await quickFinance(payPlan(finance, plan, today, true));
  };
  const planEntry = (plan, kind, amount) =>
    setEditor({
      type: "entry",
      entry: { ...newEntry(plan.account, today, kind), plan: plan.id, note: plan.name, amount },
    });

  return {
    ...filters,
    finance,
    today,
    query,
    hasQuery,
    activeTab,
    currencies,
    currency,
    hidden,
    money,
    summary,
    totals,
    available,
    accounts,
    categories,
    byPath,
    emptyStart,
    showPeriod,
    offset,
    setOffset,
    editor,
    setEditor,
    transferOpen,
    setTransferOpen,
    error,
    showArchived,
    setShowArchived,
    saving,
    setCurrencyChoice,
    commitFinance,
    quickFinance,
    goTab,
    openEntries,
    newExpense,
    payBill,
    skipBill,
    planEntry,
  };
}
