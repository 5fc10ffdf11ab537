// The bills, debts and goals tabs: one card per plan with its progress and quick actions.
import { IconButton } from "../../components/Icon.jsx";
import { FREQUENCIES, financeDayText } from "../../model/finance.js";
import { planKindName, planList, planRemaining } from "../../model/financeView.js";
import { Box, Mark, Meter } from "./FinanceParts.jsx";

function PlanActions({ p, plan, progress, remaining }) {
  const bill = plan.kind === "bill";
  const goal = plan.kind === "goal";
  return (
    <div className="row finPlanActions">
      {bill ? (
        <>
          <button type="button" disabled={p.saving} onClick={() => p.payBill(plan)}>
            Оплачено
          </button>
          <button type="button" disabled={p.saving} onClick={() => p.skipBill(plan)}>
            Пропустить
          </button>
        </>
      ) : remaining > 0 ? (
        <button
          type="button"
          onClick={() => p.planEntry(plan, goal ? "reserve" : plan.kind === "owe" ? "pay" : "collect", remaining)}
        >
          {goal ? "Отложить" : "Погасить"}
        </button>
      ) : (
        <span className="finPos">{goal ? "Цель достигнута" : "Долг погашен"}</span>
      )}
      {goal && progress > 0 ? (
        <button type="button" onClick={() => p.planEntry(plan, "release", progress)}>
          Вернуть на счёт
        </button>
      ) : null}
    </div>
  );
}

function PlanCard({ p, plan, debts }) {
  const { today, money } = p;
  const account = p.accounts.get(plan.account);
  const cur = account?.currency ?? p.currency;
  const { progress, remaining } = planRemaining(p.finance, plan, today);
  const bill = plan.kind === "bill";
  const big = bill ? plan.amount : plan.kind === "goal" ? progress : remaining;
  const late = !bill
    ? remaining > 0 && plan.due && plan.due < today && !plan.paused
    : plan.due && plan.due < today && !plan.paused;
  return (
    <article className="finPlan">
      <div className="finRow">
        <Mark icon={bill ? "repeat" : plan.kind === "goal" ? "target" : "users"} color={account?.color} />
        <span className="finLineText">
          <strong>{plan.name}</strong>
          <small>{(debts ? planKindName(plan.kind) + " · " : "") + (account?.name ?? "")}</small>
        </span>
        <IconButton
          name="edit"
          label={"Изменить · " + plan.name}
          action={() => p.setEditor({ type: "plan", kind: plan.kind, item: plan })}
        />
      </div>
      <p className="finPlanAmount">
        <strong>{money(big, cur)}</strong>
        {!bill ? " " + (plan.kind === "goal" ? "из" : "остаток из") + " " + money(plan.amount, cur) : null}
      </p>
      {!bill ? <Meter value={progress} max={plan.amount} hidden={p.hidden} /> : null}
      {bill ? (
        <small>{FREQUENCIES[plan.frequency] + " · " + (plan.auto ? "Автозапись" : "По подтверждению")}</small>
      ) : null}
      {plan.due ? (
        <small className={late ? "finNeg" : ""}>
          {(bill ? "Платёж" : "Срок") + " · " + financeDayText(plan.due, true)}
        </small>
      ) : null}
      {!plan.paused ? <PlanActions p={p} plan={plan} progress={progress} remaining={remaining} /> : null}
    </article>
  );
}

export function PlansTab({ p }) {
  const { activeTab, showArchived } = p;
  const plans = planList(p.finance, activeTab, showArchived);
  const actions =
    activeTab === "Подписки"
      ? [["bill", "Подписка"]]
      : activeTab === "Цели"
        ? [["goal", "Цель"]]
        : [
            ["owe", "Я должен"],
            ["lent", "Мне должны"],
          ];
  const empty = showArchived
    ? "Здесь пока нет записей."
    : activeTab === "Подписки"
      ? "Добавьте повторяющийся платёж и выберите, когда напомнить о нём."
      : activeTab === "Цели"
        ? "Укажите цель и откладывайте деньги с выбранного счёта."
        : "Запишите, кому вы должны или кто должен вам. Частичные возвраты можно вносить отдельно.";
  const toggle =
    activeTab === "Подписки" ? (showArchived ? "Активные" : "На паузе") : showArchived ? "Активные" : "Архив";
  return (
    <Box
      title={activeTab}
      action={
        <span className="row">
          {actions.map(([kind, label]) => (
            <button key={kind} type="button" className="finAction" onClick={() => p.setEditor({ type: "plan", kind })}>
              {label}
            </button>
          ))}
          <button
            type="button"
            className="finLink"
            aria-pressed={showArchived}
            onClick={() => p.setShowArchived(!showArchived)}
          >
            {toggle}
          </button>
        </span>
      }
    >
      {!plans.length ? <p className="finHint">{empty}</p> : null}
      <div className="finPlans">
        {plans.map((plan) => (
          <PlanCard key={plan.id} p={p} plan={plan} debts={activeTab === "Долги"} />
        ))}
      </div>
    </Box>
  );
}
