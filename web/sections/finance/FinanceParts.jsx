// Small pieces the finance tabs share: a progress meter, a round mark, a titled box, an entry line.
import { Icon } from "../../components/Icon.jsx";
import { ENTRY_KINDS, financeDayText, moneyText } from "../../model/finance.js";
import { meter } from "../../model/financeView.js";

const MINUS = "\u2212";

export function Meter({ value, max, hidden }) {
  if (hidden) return null;
  const { percent, tone } = meter(value, max);
  return (
    <div className={"finMeter " + tone} role="presentation">
      <span style={{ width: percent + "%" }} />
    </div>
  );
}

export function Mark({ icon, color }) {
  return (
    <span className="finMark" style={{ "--tint": color || "var(--key)" }}>
      <Icon name={icon} />
    </span>
  );
}

export function Box({ title, action, children, className = "" }) {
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

export function EntryLine({ f, entry, accounts, categories, withYear, open }) {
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
        {transfer ? (
          <small>{(f.hidden ? "" : "+") + moneyText(entry.received, target?.currency ?? "RUB", f.hidden)}</small>
        ) : null}
      </span>
    </button>
  );
}
