// The counter pieces shared by the counters page and my day: the live clock, the progress bar
// and the pinned-counters block.
import { memo, useEffect, useState } from "react";
import { ProgressBar } from "./ProgressBar.jsx";
import "./daily.css";
import { Icon } from "./Icon.jsx";
import { WindowedRows } from "./WindowedRows.jsx";
import { counterState, counterStyle, longDate, pinnedText, widgetMoment } from "../model/counters.js";

// The current time refreshed each second while live, else the fallback.
export function useLiveNow(fallback, live) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!live) return undefined;
    const id = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(id);
  }, [live]);
  return live ? now : fallback;
}

export function CounterProgress({ percent }) {
  const whole = Math.floor(percent);
  return (
    <div className="counterProgress">
      <ProgressBar percent={whole} label="Прогресс до события" />
      <span className="percent">{whole}%</span>
    </div>
  );
}

export const PinnedCounters = memo(function PinnedCounters({ counters, day, now, open }) {
  const pinned = counters.filter((c) => c.pinned);
  const isToday = widgetMoment(day, now) === now;
  const live = useLiveNow(now, isToday && pinned.some((c) => c.unit === "clock"));
  const moment = isToday ? live : widgetMoment(day, now);
  return (
    <div className="counterWidget">
      {pinned.length ? (
        <WindowedRows
          className="counterRows"
          count={pinned.length}
          pitch={52}
          gap={6}
          row={(i) => <PinnedCounter key={pinned[i].id} counter={pinned[i]} moment={moment} open={open} />}
        />
      ) : null}
      <button type="button" className="link" onClick={() => open("")}>
        {pinned.length ? "Все счётчики" : counters.length ? "Выбрать избранные события" : "Добавить событие"}
      </button>
    </div>
  );
});

function PinnedCounter({ counter, moment, open }) {
  const state = counterState(counter, moment);
  return (
    <button
      type="button"
      className="pinnedCounter"
      style={counterStyle(counter)}
      title={counter.name + " · " + longDate(state.target)}
      onClick={() => open(counter.id)}
    >
      <Icon name={counter.icon} />
      <span className="fill">
        <strong>{counter.name}</strong>
        <span className="value">{pinnedText(state)}</span>
        {state.progress !== null ? <CounterProgress percent={state.progress} /> : null}
      </span>
    </button>
  );
}
