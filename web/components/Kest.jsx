// The mascot: its figure, the pond scene behind the look editor, the editor and the welcome
// dialog. Where a figure breathes is the style sheet's business (the pond header and the personal
// mascot); the figure only says whether it may move.
import { memo, useState } from "react";
import {
  FACES,
  HATS,
  REACTIONS,
  SKINS,
  SKIN_NAMES,
  DEFAULT_LOOK,
  normalizeLook,
  petFeatures,
  petLabel,
  randomLook,
} from "../model/kest.js";
import { Icon } from "./Icon.jsx";
import { useModalDialog } from "./useModalDialog.js";
import "./kest.css";

let figures = 0;

function Accessory({ hat }) {
  switch (hat) {
    case "Кувшинка":
      return (
        <g className="hat">
          <ellipse cx="94" cy="14" rx="16" ry="6" fill="#4fb27d" />
          <path
            d="M86 12 L90 0 L94 9 L98 -2 L101 10 L106 3 L104 14 Z"
            fill="#ffb7d0"
            stroke="#d86a95"
            strokeWidth="1.2"
          />
          <circle cx="95" cy="10" r="2.6" fill="#ffd95a" />
        </g>
      );
    case "Очки":
      return (
        <g className="hat" fill="none" stroke="#174940" strokeWidth="2.6">
          <circle cx="46" cy="46" r="10" />
          <circle cx="78" cy="46" r="10" />
          <path d="M56 46 h12" />
        </g>
      );
    case "Корона":
      return (
        <g className="hat">
          <path
            d="M42 18 L46 -2 L56 10 L62 -6 L68 10 L78 -2 L82 18 Z"
            fill="#ffd45a"
            stroke="#b98a1d"
            strokeWidth="1.6"
            strokeLinejoin="round"
          />
          <circle cx="62" cy="12" r="3.4" fill="#ff7fa8" />
        </g>
      );
    case "Наушники":
      return (
        <g className="hat">
          <path d="M18 52 C18 10 106 10 106 52" fill="none" stroke="#3c4a66" strokeWidth="6" strokeLinecap="round" />
          <rect x="10" y="44" width="14" height="22" rx="6" fill="#5f6f94" />
          <rect x="100" y="44" width="14" height="22" rx="6" fill="#5f6f94" />
        </g>
      );
    case "Шапочка":
      return (
        <g className="hat">
          <path d="M30 26 C34 0 90 0 94 26 Z" fill="#e7697f" stroke="#a93d52" strokeWidth="1.6" />
          <rect x="28" y="22" width="68" height="8" rx="4" fill="#f6d7de" />
          <circle cx="62" cy="-2" r="7" fill="#f6d7de" />
        </g>
      );
    default:
      return null;
  }
}

function Eyes({ kind }) {
  if (kind === "closed") {
    return (
      <g className="eyes" fill="none" stroke="#174940" strokeWidth="3" strokeLinecap="round">
        <path d="M40 46 q6 6 12 0" />
        <path d="M72 46 q6 6 12 0" />
      </g>
    );
  }
  if (kind === "happy") {
    return (
      <g className="eyes" fill="none" stroke="#174940" strokeWidth="3" strokeLinecap="round">
        <path d="M40 48 q6 -8 12 0" />
        <path d="M72 48 q6 -8 12 0" />
      </g>
    );
  }
  return (
    <g className="eyes">
      <circle cx="46" cy="46" r="6" fill="#173a36" />
      <circle cx="78" cy="46" r="6" fill="#173a36" />
      <circle cx="48" cy="44" r="2" fill="#fff" />
      <circle cx="80" cy="44" r="2" fill="#fff" />
    </g>
  );
}

function Mouth({ kind }) {
  switch (kind) {
    case "yawn":
      return <ellipse className="mouth" cx="62" cy="66" rx="6" ry="7.5" fill="#953e58" />;
    case "frown":
      return (
        <path
          className="mouth"
          d="M52 70 q10 -8 20 0"
          fill="none"
          stroke="#174940"
          strokeWidth="3"
          strokeLinecap="round"
        />
      );
    case "wide":
      return (
        <path
          className="mouth"
          d="M48 61 q14 18 28 0 Z"
          fill="#ff8b99"
          stroke="#174940"
          strokeWidth="2.6"
          strokeLinejoin="round"
        />
      );
    case "flat":
      return <path className="mouth" d="M55 65 h14" stroke="#174940" strokeWidth="3" strokeLinecap="round" />;
    default:
      return (
        <path
          className="mouth"
          d="M52 62 q10 9 20 0"
          fill="none"
          stroke="#174940"
          strokeWidth="3"
          strokeLinecap="round"
        />
      );
  }
}

// Props: `look` (normalised here), `reaction` (happy, worried, focus, rest), `motion` (default on),
// `className`.
export function KestFigure({ look, reaction, motion = true, className = "" }) {
  const [prefix] = useState(() => `pet-${(figures += 1)}`);
  const full = normalizeLook(look);
  const [light, dark] = SKINS[full.skin];
  const features = petFeatures(full, reaction);
  const classes = ["pet", motion ? "animatedPet" : "", className].filter(Boolean).join(" ");
  const head = "M62 8 C100 8 116 38 114 70 C112 100 92 114 62 114 C32 114 12 100 10 70 C8 38 24 8 62 8 Z";
  return (
    <svg
      className={classes}
      viewBox="0 -14 124 136"
      role="img"
      aria-label={petLabel(full, reaction)}
      data-reaction={reaction}
    >
      <defs>
        <linearGradient id={`${prefix}-skin`} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor={light} />
          <stop offset="1" stopColor={dark} />
        </linearGradient>
        <path id={`${prefix}-head`} d={head} />
        <clipPath id={`${prefix}-clip`}>
          <use href={`#${prefix}-head`} />
        </clipPath>
      </defs>
      <g className="body">
        <use href={`#${prefix}-head`} fill={`url(#${prefix}-skin)`} />
        <ellipse cx="62" cy="104" rx="36" ry="26" fill="#edffda" clipPath={`url(#${prefix}-clip)`} />
        <use href={`#${prefix}-head`} fill="none" stroke="#174940" strokeWidth="3.7" strokeLinejoin="round" />
        <ellipse cx="40" cy="116" rx="12" ry="6" fill={`url(#${prefix}-skin)`} stroke="#174940" strokeWidth="2.4" />
        <ellipse cx="84" cy="116" rx="12" ry="6" fill={`url(#${prefix}-skin)`} stroke="#174940" strokeWidth="2.4" />
        <Eyes kind={features.eyes} />
        {features.brows === "raised" ? (
          <g fill="none" stroke="#174940" strokeWidth="2.6" strokeLinecap="round">
            <path d="M38 34 l12 -5" />
            <path d="M86 34 l-12 -5" />
          </g>
        ) : null}
        {features.brows === "lowered" ? (
          <g fill="none" stroke="#174940" strokeWidth="2.6" strokeLinecap="round">
            <path d="M38 33 l12 4" />
            <path d="M86 33 l-12 4" />
          </g>
        ) : null}
        <circle cx="32" cy="60" r="7" fill="#ff98a2" opacity="0.8" />
        <circle cx="92" cy="60" r="7" fill="#ff98a2" opacity="0.8" />
        <Mouth kind={features.mouth} />
        <Accessory hat={full.hat} />
      </g>
    </svg>
  );
}

export const PondScene = memo(function PondScene() {
  return (
    <svg className="pondScene" viewBox="0 0 540 180" aria-hidden="true" focusable="false">
      <circle cx="430" cy="52" r="46" fill="var(--sun)" opacity="0.18" />
      <circle cx="430" cy="52" r="32" fill="var(--sun)" opacity="0.3" />
      <circle cx="430" cy="52" r="20" fill="var(--sun)" />
      <g fill="var(--sun)" opacity="0.7">
        <circle cx="90" cy="30" r="2" />
        <circle cx="160" cy="18" r="1.5" />
        <circle cx="300" cy="36" r="1.8" />
      </g>
      <path d="M0 100 L80 62 L150 90 L240 50 L330 86 L420 66 L540 98 V180 H0 Z" fill="var(--ridge)" />
      <path d="M0 118 C90 92 170 112 260 100 C360 88 450 110 540 104 V180 H0 Z" fill="var(--hill)" />
      <path d="M0 132 C120 120 220 128 540 124 V180 H0 Z" fill="var(--bank)" />
      <g fill="var(--hill)">
        <path d="M40 128 l8 -22 l8 22 Z" />
        <path d="M60 130 l6 -16 l6 16 Z" />
        <path d="M488 126 l8 -22 l8 22 Z" />
      </g>
      <path d="M60 150 C160 138 380 138 480 150 C380 170 160 170 60 150 Z" fill="var(--water)" />
      <g stroke="#fff" strokeOpacity="0.45" strokeWidth="2" strokeLinecap="round">
        <path d="M180 150 h40" />
        <path d="M300 156 h30" />
      </g>
      <g stroke="var(--rush)" strokeWidth="3" strokeLinecap="round">
        <path d="M96 150 v-30" />
        <path d="M104 150 v-22" />
        <path d="M446 150 v-28" />
      </g>
      <g fill="var(--pink)">
        <circle cx="150" cy="150" r="5" />
        <circle cx="400" cy="152" r="4" />
      </g>
    </svg>
  );
});

// Props: `look`, `onChange` (the whole new look), `motion`, `welcome`.
export function LookEditor({ look, onChange, motion = true, welcome = false }) {
  const [preview, setPreview] = useState(undefined);
  const current = { ...DEFAULT_LOOK, ...(look ?? {}) };
  const name = current.name.trim() ? current.name : "Сорвик";
  const change = (fields) => {
    setPreview(undefined);
    onChange({ ...current, ...fields });
  };
  const text = (
    <div className={"pondText" + (welcome ? " above" : "")}>
      <span className="caption">{welcome ? "Знакомство" : "Мой кестёнок"}</span>
      <h3>{welcome ? "Привет! Я " + name : name}</h3>
      <p>
        {welcome
          ? "Я буду напоминать о важных делах. Давай выберем, как я буду выглядеть."
          : "Нажмите на реакцию, чтобы увидеть её на примере."}
      </p>
    </div>
  );
  return (
    <div className="petEditor">
      {welcome ? text : null}
      <div className="pond">
        <PondScene />
        {welcome ? null : text}
        <KestFigure look={current} reaction={preview} motion={motion} />
      </div>
      {welcome ? null : (
        <div className="row moodRow">
          {REACTIONS.map(([id, label]) => (
            <button
              key={id}
              type="button"
              aria-pressed={preview === id}
              onClick={() => setPreview((p) => (p === id ? undefined : id))}
            >
              {label}
            </button>
          ))}
        </div>
      )}
      <div className="petFields">
        <label className="field">
          <span>Имя</span>
          <input
            value={current.name}
            maxLength={24}
            placeholder="Сорвик"
            onChange={(event) => change({ name: event.target.value })}
          />
        </label>
        <div className="field">
          <span>{"Окраска · " + (SKINS[current.skin] ? current.skin : "Мята")}</span>
          <div className="row skins" role="radiogroup" aria-label="Окраска">
            {SKIN_NAMES.map((skin) => (
              <button
                key={skin}
                type="button"
                role="radio"
                aria-checked={current.skin === skin}
                title={skin}
                className="skin"
                style={{ background: `linear-gradient(145deg, ${SKINS[skin][0]}, ${SKINS[skin][1]})` }}
                onClick={() => change({ skin })}
              >
                {current.skin === skin ? <Icon name="check" /> : null}
              </button>
            ))}
          </div>
        </div>
        <label className="field">
          <span>Выражение</span>
          <select value={current.face} onChange={(event) => change({ face: event.target.value })}>
            {FACES.map((face) => (
              <option key={face} value={face}>
                {face}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>Аксессуар</span>
          <select value={current.hat} onChange={(event) => change({ hat: event.target.value })}>
            {HATS.map((hat) => (
              <option key={hat} value={hat}>
                {hat}
              </option>
            ))}
          </select>
        </label>
      </div>
      <button type="button" onClick={() => change(randomLook(normalizeLook(current)))}>
        Случайный образ
      </button>
    </div>
  );
}

// Props: `save` (the normalised look, or null when postponed).
export function WelcomeDialog({ save }) {
  const [look, setLook] = useState(DEFAULT_LOOK);
  const ref = useModalDialog(() => save(null));
  return (
    <dialog ref={ref} className="popup petWelcome" aria-label="Знакомство с кестёнком">
      <LookEditor look={look} onChange={setLook} motion welcome />
      <div className="row actions">
        <button type="button" onClick={() => save(null)}>
          Настроить позже
        </button>
        <button type="button" className="primary" onClick={() => save(normalizeLook(look))}>
          Готово
        </button>
      </div>
    </dialog>
  );
}
