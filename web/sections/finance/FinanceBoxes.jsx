// The boxes the overview shares with the accounts, budgets and reports tabs. Each takes the
// page state `p` from `useFinancePage`.
import { Icon, IconButton } from "../../components/Icon.jsx";
import { categoryPath } from "../../model/finance.js";
import { accountsIn, categoryGroups, replacedLimits, ringSegments, sortedLimits } from "../../model/financeView.js";
import { Box, Mark, Meter } from "./FinanceParts.jsx";

export function AvailableCard({ p }) {
  const { finance, currency, available, money } = p;
  const list = accountsIn(finance, currency);
  let below;
  if (available.reserved)
    below = "На счетах · " + money(available.balances) + " · В целях " + money(available.reserved);
  else if (list.length === 1) below = list[0].name + " · " + currency;
  else below = "Счетов в " + currency + " · " + list.length;
  return (
    <button type="button" className="finCard finAvailable" onClick={() => p.goTab("Счета")}>
      <span className="finCardHead">
        <Icon name="wallet" /> Доступно сейчас
      </span>
      <strong className="finBig">{money(available.available)}</strong>
      <small>{below}</small>
    </button>
  );
}

export function TotalsRow({ p }) {
  const { summary, money, openEntries } = p;
  const overall = summary.limits.find((l) => !l.category);
  return (
    <div className="finTotals">
      <AvailableCard p={p} />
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
      <button type="button" className="finCard" onClick={() => p.goTab("Отчёты")}>
        <span className="finCardHead">Разница</span>
        <strong className={summary.net < 0 ? "finNeg" : "finPos"}>{money(summary.net)}</strong>
        <small>Доходы − расходы</small>
      </button>
    </div>
  );
}

export function AccountsBox({ p, overview }) {
  const { finance, totals, money, setEditor } = p;
  const list = overview ? accountsIn(finance, p.currency) : finance.accounts;
  const history = (a) => {
    p.goTab("Операции");
    p.setCurrencyChoice(a.currency);
    p.setAccountFilter(a.id);
    p.setAnyDates(true);
  };
  return (
    <Box
      title={overview ? "Мои счета" : "Счета · " + finance.accounts.length}
      action={
        <button type="button" className="finAction" onClick={() => setEditor({ type: "account" })}>
          Счёт
        </button>
      }
    >
      {list.map((a) => {
        const t = totals.get(a.id) ?? { balance: a.opening, reserved: 0 };
        return (
          <div key={a.id} className="finRow">
            <Mark icon="wallet" color={a.color} />
            <button type="button" className="finRowName" onClick={() => history(a)}>
              <strong>{a.name}</strong>
              <small>{a.type + (a.id === finance.main ? " · Основной" : "")}</small>
            </button>
            <span className="finAmount">
              {money(t.balance, a.currency)}
              {t.reserved ? <small>{"В целях · " + money(t.reserved, a.currency)}</small> : null}
            </span>
            <IconButton
              name="edit"
              label={"Изменить счёт · " + a.name}
              action={() => setEditor({ type: "account", item: a })}
            />
          </div>
        );
      })}
      {!overview ? (
        <p className="finHint">
          Нажмите название счёта для просмотра его истории. Для переводов между валютами укажите обе суммы.
        </p>
      ) : null}
    </Box>
  );
}

export function BudgetsBox({ p, compact }) {
  const { finance, summary, money, setEditor } = p;
  const limits = sortedLimits(summary.limits);
  const shown = compact ? limits.slice(0, 3) : limits;
  return (
    <Box
      title="Бюджеты"
      action={
        <button type="button" className="finAction" onClick={() => setEditor({ type: "budget" })}>
          Лимит
        </button>
      }
    >
      {!limits.length ? (
        <p className="finHint">Установите лимит на месяц для всех расходов или отдельных категорий.</p>
      ) : null}
      {shown.map((l) => {
        const over = l.used > l.amount;
        return (
          <button
            key={l.id}
            type="button"
            className="finLimit"
            onClick={() => setEditor({ type: "budget", item: finance.budgets.find((b) => b.id === l.id) ?? l })}
          >
            <span className="finLimitHead">
              <strong>{l.category ? categoryPath(finance, l.category) : "Все расходы"}</strong>
              <span>{money(l.used) + " / " + money(l.amount)}</span>
            </span>
            <Meter value={l.used} max={l.amount} hidden={p.hidden} />
            <small className={over ? "finNeg" : ""}>
              {(over ? "Превышение" : "Осталось") +
                " · " +
                money(Math.abs(l.amount - l.used)) +
                " · " +
                (l.period ? "На месяц" : "Постоянный")}
            </small>
          </button>
        );
      })}
      {!compact
        ? replacedLimits(finance, p.currency, summary.from.slice(0, 7)).map((b) => (
            <button key={b.id} type="button" className="finLink" onClick={() => setEditor({ type: "budget", item: b })}>
              {"Постоянный лимит · " +
                (b.category ? categoryPath(finance, b.category) : "Все расходы") +
                " · " +
                money(b.amount)}
            </button>
          ))
        : null}
      {compact && limits.length > 3 ? (
        <button type="button" className="finLink" onClick={() => p.goTab("Бюджеты")}>
          Все лимиты
        </button>
      ) : null}
    </Box>
  );
}

export function CategoriesBox({ p, overview }) {
  const { finance, summary, categories, money } = p;
  const { groups, total, negative } = categoryGroups(finance, summary.entries);
  const positive = groups.filter((g) => g.sum > 0);
  const colour = (id) => (id ? (categories.get(id)?.color ?? "var(--dim)") : "var(--dim)");
  const ring = ringSegments(groups, total)
    .map((s) => `${colour(s.id)} ${s.from}% ${s.to}%`)
    .join(", ");
  return (
    <Box
      title="Расходы по категориям"
      className="finCategories"
      action={
        overview ? (
          <button type="button" className="finLink" onClick={() => p.goTab("Отчёты")}>
            Отчёты
          </button>
        ) : null
      }
    >
      {!groups.length ? (
        <p className="finHint">После первого расхода здесь появится распределение по категориям.</p>
      ) : (
        <div className="finSplit">
          {!p.hidden && total > 0 ? (
            <div className="finRing" style={{ background: `conic-gradient(${ring})` }}>
              <span>
                <small>Категории</small>
                <strong>{positive.length}</strong>
              </span>
            </div>
          ) : null}
          <div className="finLegend">
            {groups.map((g) => (
              <button key={g.id || "~none"} type="button" onClick={() => p.openEntries({ category: g.id || "~none" })}>
                <span className="finDot" style={{ background: colour(g.id) }} />
                <span>{g.id ? categoryPath(finance, g.id) : "Без категории"}</span>
                <span className="finAmount">{money(g.sum)}</span>
              </button>
            ))}
          </div>
        </div>
      )}
      {negative ? (
        <p className="finHint">В круге показаны группы с положительными расходами. В итогах учтены все возвраты.</p>
      ) : null}
    </Box>
  );
}
