// The finance page: money per currency and financial month, entries with filters, accounts,
// budgets, bills, debts, goals, reports and categories. Changes go through `commitFinance`.
import { useCallback } from "react";
import { useClock, usePage, useWorkspace } from "../../components/pageContext.jsx";
import { IconButton } from "../../components/Icon.jsx";
import { entryIndexInSlices, financeDayText, financeOf } from "../../model/finance.js";
import { withHidden } from "../../model/financeEdits.js";
import { AccountsBox, BudgetsBox, TotalsRow } from "./FinanceBoxes.jsx";
import FinanceEditor from "./FinanceEditor.jsx";
import { PlansTab } from "./FinancePlans.jsx";
import { CategoriesTab, EntriesTab, Overview, ReportsTab } from "./FinanceTabs.jsx";
import FinanceTransfer from "./FinanceTransfer.jsx";
import { useFinancePage } from "./useFinancePage.js";
import { yielder } from "./yielder.js";
import "./FinanceView.css";

const TABS = ["Обзор", "Операции", "Счета", "Бюджеты", "Подписки", "Долги", "Цели", "Отчёты", "Категории"];

// The page's text styles, one piece each, in a hidden copy of the page's frame: the engine looks up
// a font for every new size and weight (several milliseconds each), here ahead in slices instead
// of all at the first showing.
const TYPE_SPECIMENS = [
  '<button class="finCard"><strong class="finBig">0</strong></button>',
  '<button class="finCard"><strong>0</strong><small>0</small></button>',
  '<div class="finBoxHead"><h3>0</h3></div>',
  '<div class="finRow"><strong>0</strong><span>0</span></div>',
  '<p class="finHint">0</p>',
];

async function primeType(pause) {
  const host = document.createElement("div");
  host.className = "financeView";
  host.setAttribute("aria-hidden", "true");
  host.style.cssText = "position: fixed; left: -10000px; top: 0; width: 800px; visibility: hidden";
  document.querySelector("#mk")?.append(host);
  try {
    for (const html of TYPE_SPECIMENS) {
      host.insertAdjacentHTML("beforeend", html);
      for (const element of host.lastElementChild.querySelectorAll("*")) getComputedStyle(element).fontWeight;
      await pause();
    }
  } finally {
    host.remove();
  }
}

// Prepares the first showing ahead, in slices between the window's other work: the fonts of the
// page's text, and the entry index so that it reads one month of entries instead of all of them.
export async function prepare(workspace) {
  const slices = yielder();
  try {
    if (document.querySelector("#mk")) await primeType(slices.pause);
    return await entryIndexInSlices(financeOf(workspace?.personal).entries, slices.pause);
  } finally {
    slices.close();
  }
}

// The page with the props of the main window.
export default function FinancePage() {
  const { workspace, save } = useWorkspace();
  const { now } = useClock();
  const { page, setPage } = usePage();
  const clear = useCallback(() => setPage((p) => ({ ...p, filter: { ...p.filter, query: "" } })), [setPage]);
  return (
    <FinanceView w={workspace} today={now.slice(0, 10)} query={page?.filter?.query ?? ""} clear={clear} save={save} />
  );
}

function Toolbar({ p }) {
  const { showPeriod, offset, summary, currency, hidden, emptyStart } = p;
  const pickCurrency = (value) => {
    p.setCurrencyChoice(value);
    p.setAccountFilter("");
  };
  return (
    <div className="finToolbar">
      {showPeriod ? (
        <span className="finPeriod">
          <IconButton name="left" label="Предыдущий месяц" action={() => p.setOffset(offset - 1)} />
          <button type="button" title="Вернуться к текущему месяцу" onClick={() => p.setOffset(0)}>
            {financeDayText(summary.from) + " — " + financeDayText(summary.to, true)}
          </button>
          <IconButton name="right" label="Следующий месяц" action={() => p.setOffset(offset + 1)} />
        </span>
      ) : null}
      {showPeriod || (p.activeTab === "Операции" && !p.hasQuery) ? (
        <select aria-label="Валюта отчёта" value={currency} onChange={(e) => pickCurrency(e.target.value)}>
          {(p.currencies.length ? p.currencies : [currency]).map((c) => (
            <option key={c} value={c}>
              {c}
            </option>
          ))}
        </select>
      ) : null}
      <span className="fill" />
      <IconButton
        name={hidden ? "eye" : "eyeOff"}
        label={hidden ? "Показать суммы" : "Скрыть суммы"}
        action={() => p.quickFinance(withHidden(p.finance, !hidden))}
      />
      {!emptyStart ? <IconButton name="table" label="Импорт и экспорт" action={() => p.setTransferOpen(true)} /> : null}
      <IconButton name="gear" label="Настройки финансов" action={() => p.setEditor({ type: "settings" })} />
      {!emptyStart ? (
        <button type="button" className="primary" onClick={p.newExpense}>
          Операция
        </button>
      ) : null}
    </div>
  );
}

function TabBody({ p }) {
  switch (p.activeTab) {
    case "Обзор":
      return <Overview p={p} />;
    case "Операции":
      return <EntriesTab p={p} />;
    case "Счета":
      return <AccountsBox p={p} />;
    case "Бюджеты":
      return <BudgetsBox p={p} />;
    case "Отчёты":
      return <ReportsTab p={p} />;
    case "Категории":
      return <CategoriesTab p={p} />;
    default:
      return <PlansTab p={p} />;
  }
}

export function FinanceView({ w, today, query, clear, save }) {
  const p = useFinancePage({ w, today, query, clear, save });
  const { activeTab, editor, finance } = p;
  return (
    <section className="page financeView" data-page="finance" aria-label="Финансы">
      <Toolbar p={p} />
      <div className="finTabs" role="group" aria-label="Финансовые разделы">
        {TABS.map((t) => (
          <button key={t} type="button" aria-pressed={t === activeTab} onClick={() => p.goTab(t)}>
            {t}
          </button>
        ))}
      </div>
      {p.error ? (
        <p className="finError" role="alert">
          {p.error}
        </p>
      ) : null}
      {!p.emptyStart && (activeTab === "Обзор" || activeTab === "Отчёты") ? <TotalsRow p={p} /> : null}
      <TabBody p={p} />
      {editor ? (
        <FinanceEditor
          f={finance}
          editor={editor}
          today={today}
          month={p.summary.from.slice(0, 7)}
          currency={p.currency}
          save={p.commitFinance}
          close={() => p.setEditor(null)}
        />
      ) : null}
      {p.transferOpen ? (
        <FinanceTransfer f={finance} save={p.commitFinance} close={() => p.setTransferOpen(false)} />
      ) : null}
    </section>
  );
}
