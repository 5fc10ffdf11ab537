// The overview, entries, reports and categories tabs. Each takes the page state `p`.
import { Icon } from "../../components/Icon.jsx";
import { DateField } from "../../components/pickers.jsx";
import { ENTRY_KINDS, financeDayText, periodSummary } from "../../model/finance.js";
import { activeBills, listEntries, recentEntries } from "../../model/financeView.js";
import { AccountsBox, AvailableCard, BudgetsBox, CategoriesBox } from "./FinanceBoxes.jsx";
import { Box, EntryLine, Mark } from "./FinanceParts.jsx";
import { SLICE } from "./useFinancePage.js";

function Welcome({ p }) {
  return (
    <div className="finTwo">
      <section className="finBox finWelcome">
        <AvailableCard p={p} />
        <div className="row">
          <button type="button" className="primary" onClick={p.newExpense}>
            Добавить операцию
          </button>
          <button type="button" onClick={() => p.setTransferOpen(true)}>
            Импорт и экспорт
          </button>
        </div>
      </section>
      <div className="finColumn">
        <AccountsBox p={p} overview />
        <Box title="Категории и бюджет">
          <button type="button" className="finRow finChoice" onClick={() => p.goTab("Категории")}>
            <strong>Настроить категории</strong>
            <small>Выберите, как группировать расходы в отчётах.</small>
          </button>
          <button type="button" className="finRow finChoice" onClick={() => p.setEditor({ type: "budget" })}>
            <strong>Задать лимит</strong>
            <small>На все расходы за месяц или на одну категорию.</small>
          </button>
        </Box>
      </div>
    </div>
  );
}

export function Overview({ p }) {
  const { finance, summary, accounts, currency, today, setEditor } = p;
  if (p.emptyStart) return <Welcome p={p} />;
  const bills = activeBills(finance);
  const recent = recentEntries(finance, summary, currency, 6);
  return (
    <div className="finTwo">
      <div className="finColumn">
        <AccountsBox p={p} overview />
        <BudgetsBox p={p} compact />
        <Box
          title="Ближайшие платежи"
          action={
            <button type="button" className="finLink" onClick={() => p.goTab("Подписки")}>
              Подписки
            </button>
          }
        >
          {!bills.length ? (
            <button type="button" className="finLink" onClick={() => setEditor({ type: "plan", kind: "bill" })}>
              Добавить подписку
            </button>
          ) : null}
          {bills.slice(0, 4).map((b) => (
            <button
              key={b.id}
              type="button"
              className="finRow finChoice"
              onClick={() => setEditor({ type: "plan", kind: b.kind, item: b })}
            >
              <strong>{b.name}</strong>
              <small className={b.due < today ? "finNeg" : ""}>{financeDayText(b.due)}</small>
              <span className="finAmount">{p.money(b.amount, accounts.get(b.account)?.currency ?? currency)}</span>
            </button>
          ))}
        </Box>
      </div>
      <div className="finColumn">
        <CategoriesBox p={p} overview />
        <Box
          title="Последние операции"
          action={
            <button type="button" className="finLink" onClick={() => p.goTab("Операции")}>
              Все
            </button>
          }
        >
          {!recent.length ? (
            <p className="finHint">За выбранный период операций нет.</p>
          ) : (
            recent.map((e) => (
              <EntryLine
                key={e.id}
                f={finance}
                entry={e}
                accounts={accounts}
                categories={p.categories}
                open={setEditor}
              />
            ))
          )}
        </Box>
      </div>
    </div>
  );
}

function EntryFilters({ p }) {
  const { hasQuery, anyDates } = p;
  const pickAccount = (id) => {
    p.setAccountFilter(id);
    const a = p.accounts.get(id);
    if (a) p.setCurrencyChoice(a.currency);
  };
  return (
    <div className="finFilters">
      {!hasQuery ? (
        <input
          type="search"
          aria-label="Поиск операций"
          placeholder="Поиск операций"
          value={p.searchText}
          onChange={(e) => p.setSearchText(e.target.value)}
        />
      ) : null}
      <select aria-label="Фильтр по счёту" value={p.accountFilter} onChange={(e) => pickAccount(e.target.value)}>
        <option value="">Все счета</option>
        {p.finance.accounts.map((a) => (
          <option key={a.id} value={a.id}>
            {a.name + " · " + a.currency}
          </option>
        ))}
      </select>
      <select aria-label="Тип операции" value={p.kindFilter} onChange={(e) => p.setKindFilter(e.target.value)}>
        <option value="">Все типы</option>
        {Object.entries(ENTRY_KINDS).map(([k, v]) => (
          <option key={k} value={k}>
            {v.name}
          </option>
        ))}
      </select>
      <select
        aria-label="Фильтр по категории"
        value={p.categoryFilter}
        onChange={(e) => p.setCategoryFilter(e.target.value)}
      >
        <option value="">Все категории</option>
        <option value="~none">Без категории</option>
        {p.byPath.map(({ category, path }) => (
          <option key={category.id} value={category.id}>
            {path}
          </option>
        ))}
      </select>
      {!hasQuery ? (
        <select
          aria-label="Период операций"
          value={anyDates ? "any" : "month"}
          onChange={(e) => p.setAnyDates(e.target.value === "any")}
        >
          <option value="month">За месяц</option>
          <option value="any">Любые даты</option>
        </select>
      ) : null}
      {!hasQuery && anyDates ? (
        <>
          <DateField type="date" label="С даты" value={p.fromDay} onChange={(e) => p.setFromDay(e.target.value)} />
          <DateField type="date" label="По дату" value={p.toDay} onChange={(e) => p.setToDay(e.target.value)} />
        </>
      ) : null}
    </div>
  );
}

export function EntriesTab({ p }) {
  const { finance, hasQuery, limit } = p;
  const list = listEntries(finance, {
    query: p.query,
    anyDates: p.anyDates,
    fromDay: p.fromDay,
    toDay: p.toDay,
    period: p.summary,
    currency: p.currency,
    account: p.accountFilter,
    kind: p.kindFilter,
    category: p.categoryFilter,
    text: p.searchText,
  });
  return (
    <Box
      title={"Операции · " + list.length}
      action={
        <button type="button" className="finAction" onClick={() => p.setTransferOpen(true)}>
          Импорт и экспорт
        </button>
      }
    >
      <EntryFilters p={p} />
      {hasQuery ? <p className="finHint">Поиск по всем датам и валютам.</p> : null}
      {!list.length ? <p className="finHint">По этим условиям операций нет.</p> : null}
      <div className="finLines">
        {list.slice(0, limit).map((e) => (
          <EntryLine
            key={e.id}
            f={finance}
            entry={e}
            accounts={p.accounts}
            categories={p.categories}
            withYear={p.anyDates || hasQuery}
            open={p.setEditor}
          />
        ))}
      </div>
      {list.length > limit ? (
        <button type="button" className="finMore" onClick={() => p.setLimit(limit + SLICE)}>
          Показать ещё
        </button>
      ) : null}
    </Box>
  );
}

export function ReportsTab({ p }) {
  const { finance, currency, today, offset, summary, money, hidden } = p;
  const previous = periodSummary(finance, currency, today, offset - 1);
  const months = [];
  for (let k = offset - 5; k <= offset; k += 1) months.push([k, periodSummary(finance, currency, today, k)]);
  const scale = Math.max(1, ...months.flatMap(([, s]) => [s.income, Math.abs(s.expense)]));
  const change = (value, before, riseGood) => {
    const diff = value - before;
    const good = riseGood ? diff > 0 : diff < 0;
    return (
      <span className={diff === 0 ? "" : good ? "finPos" : "finNeg"}>
        {(diff > 0 && !hidden ? "+" : "") + money(diff)}
      </span>
    );
  };
  return (
    <>
      <Box title="Динамика за шесть месяцев">
        <div className="finBars">
          {months.map(([k, s]) => (
            <button key={k} type="button" aria-pressed={k === offset} onClick={() => p.setOffset(k)}>
              {!hidden ? (
                <span className="finColumns">
                  <span className="finBar finPosBar" style={{ height: (100 * s.income) / scale + "%" }} />
                  <span
                    className={"finBar " + (s.expense < 0 ? "finCyanBar" : "finOutBar")}
                    style={{ height: (100 * Math.abs(s.expense)) / scale + "%" }}
                  />
                </span>
              ) : null}
              <small>{financeDayText(s.from, true)}</small>
              <small className="finPos">{money(s.income)}</small>
              <small className="finOut">{money(s.expense)}</small>
            </button>
          ))}
        </div>
        <p className="finLegendLine">
          <span className="finPos">Доходы</span> <span className="finOut">Расходы с учётом возвратов</span>
        </p>
        <p className="finHint">
          Периоды указаны по дате начала. Переводы, движение по долгам и резервирование средств не меняют доходы и
          расходы.
        </p>
      </Box>
      <div className="finTwo">
        <CategoriesBox p={p} />
        <Box title="К предыдущему месяцу">
          <div className="finCompare">
            <span>Доходы</span>
            <span>{money(summary.income)}</span>
            {change(summary.income, previous.income, true)}
            <span>Расходы</span>
            <span>{money(summary.expense)}</span>
            {change(summary.expense, previous.expense, false)}
            <span>Разница</span>
            <span>{money(summary.net)}</span>
            {change(summary.net, previous.net, true)}
          </div>
        </Box>
      </div>
    </>
  );
}

export function CategoriesTab({ p }) {
  return (
    <Box
      title="Категории и подкатегории"
      action={
        <button type="button" className="finAction" onClick={() => p.setEditor({ type: "category" })}>
          Категория
        </button>
      }
    >
      <div className="finCardsGrid">
        {p.byPath.map(({ category, path }) => (
          <button
            key={category.id}
            type="button"
            className="finCategoryCard"
            onClick={() => p.setEditor({ type: "category", item: category })}
          >
            <Mark icon={category.icon} color={category.color} />
            <span>{path}</span>
            <Icon name="edit" />
          </button>
        ))}
      </div>
    </Box>
  );
}
