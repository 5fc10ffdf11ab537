// The banner card of the reminder popup: the mascot above its corner, the kind, the title and
// the answers. `finish` is called exactly once: with nothing when closed or timed out, else with
// the answer (pauseCare, join, open, 5, 10, 60 or a focus action).
import { useEffect, useEffectEvent, useRef, useState } from "react";
import { BANNER_LIFETIME, bannerActions, bannerKind, bannerReaction } from "../model/banner.js";
import { Icon, IconButton } from "./Icon.jsx";
import { KestFigure } from "./Kest.jsx";
import "./banner.css";
import { useLatest } from "./useLatest.js";

const LEAVE_MS = 200;

export function Banner({ sample, finish }) {
  const options = sample.options ?? {};
  const animated = options.animation !== false;
  const hidden = options.private === true;
  const [concealed, setConcealed] = useState(!!sample.care && hidden);
  const [leaving, setLeaving] = useState(false);
  const done = useRef(false);
  const finishRef = useLatest(finish);
  const clock = useRef({ left: BANNER_LIFETIME, started: 0, timer: 0, leave: 0 });

  const end = (result) => {
    if (done.current) return;
    done.current = true;
    const c = clock.current;
    clearTimeout(c.timer);
    clearTimeout(c.leave);
    finishRef.current(result);
  };

  const expire = () => {
    if (done.current) return;
    if (!animated) return end(undefined);
    setLeaving(true);
    clock.current.leave = setTimeout(() => end(undefined), LEAVE_MS);
  };

  const resume = () => {
    const c = clock.current;
    clearTimeout(c.timer);
    c.started = Date.now();
    c.timer = setTimeout(expire, c.left);
  };
  const pause = () => {
    const c = clock.current;
    if (!c.started) return;
    clearTimeout(c.timer);
    c.left = Math.max(0, c.left - (Date.now() - c.started));
    c.started = 0;
  };

  // One lifetime per banner.
  const begin = useEffectEvent(resume);
  useEffect(() => {
    const c = clock.current;
    begin();
    return () => {
      clearTimeout(c.timer);
      clearTimeout(c.leave);
    };
  }, []);

  const answer = (result) => {
    if (result === "reveal") setConcealed(false);
    else end(result);
  };

  const title = concealed ? "Минутка для себя" : sample.title;
  const subtitle = concealed ? "Текст подсказки скрыт" : sample.subtitle;
  const classes = ["kestToast", animated ? "" : "still", leaving ? "leaving" : ""].filter(Boolean).join(" ");
  return (
    <section className={classes} role="status" onPointerEnter={pause} onPointerLeave={resume}>
      {options.showPet !== false ? (
        <KestFigure look={sample} reaction={bannerReaction(sample)} motion={animated} className="toastPet" />
      ) : null}
      <div className="row kestLabel">
        <Icon name={sample.care ? "heart" : "bell"} />
        <span>{(options.showPet !== false ? sample.name : "Sorvik") + " · " + bannerKind(sample)}</span>
      </div>
      <h2>{title}</h2>
      <p className="kestMeta">{subtitle}</p>
      <div className="row kestActions">
        {bannerActions(sample, concealed).map(([label, result, main]) => (
          <button key={label} type="button" className={main ? "kestOpen" : "kestLater"} onClick={() => answer(result)}>
            {label}
          </button>
        ))}
      </div>
      <IconButton name="close" label="Закрыть" className="kestClose" action={() => end(undefined)} />
    </section>
  );
}
