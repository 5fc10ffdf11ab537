// The theme gallery: the seven themes as miniatures of the window, then the accents.
import { useState } from "react";
import { Icon } from "../components/Icon.jsx";
import { chooseTheme } from "../model/changes.js";
import { ACCENTS, ACCENT_NAMES, THEMES, lookOf } from "../model/look.js";
import { FormDialog } from "./FormDialog.jsx";

function Miniature({ theme, accent }) {
  return (
    <svg
      className={"themeSample" + (theme.light ? " light" : "")}
      data-theme={theme.id}
      width="124"
      height="64"
      viewBox="0 0 124 64"
      aria-hidden="true"
      style={{ "--key": accent }}
    >
      <rect width="124" height="64" rx="8" fill="var(--bg)" />
      <rect width="30" height="64" rx="8" fill="var(--rail)" />
      <rect x="36" y="6" width="82" height="8" rx="3" fill="var(--tile)" />
      <circle cx="10" cy="10" r="4" fill="var(--key)" />
      <rect x="100" y="7" width="16" height="6" rx="3" fill="var(--key)" />
      {["var(--lav)", "var(--gold)", "var(--green)"].map((colour, i) => (
        <rect
          key={i}
          x={36 + i * 28}
          y="22"
          width="24"
          height="30"
          rx="4"
          fill="var(--tile)"
          stroke={colour}
          strokeWidth="1.5"
        />
      ))}
    </svg>
  );
}

export function ThemeGallery({ workspace, commit, close, preview }) {
  const start = lookOf(workspace.design);
  const [theme, setTheme] = useState(start.theme);
  const [key, setKey] = useState(start.key ?? ACCENTS[0]);
  const choose = (fields) => {
    const next = { theme, key, ...fields };
    setTheme(next.theme);
    setKey(next.key);
    preview?.(next);
  };
  const done = () => {
    preview?.(null);
    close();
  };
  const submit = () => {
    commit(chooseTheme(workspace, theme, key), true);
  };
  return (
    <FormDialog kind="themes" title="Галерея тем" close={done} submit={submit} submitText="Применить">
      <div className="themeGrid" role="radiogroup" aria-label="Галерея тем">
        {THEMES.map((t) => (
          <label key={t.id} className="themeChoice">
            <input
              type="radio"
              name="theme"
              value={t.id}
              checked={theme === t.id}
              onChange={() => choose({ theme: t.id })}
            />
            <Miniature theme={t} accent={key} />
            <span>{t.name}</span>
            {theme === t.id ? <Icon name="check" /> : null}
          </label>
        ))}
      </div>
      <fieldset className="accents">
        <legend>Акцент</legend>
        {ACCENTS.map((accent) => (
          <label key={accent} className="swatch" title={ACCENT_NAMES[accent]} style={{ background: accent }}>
            <input
              type="radio"
              name="key"
              value={accent}
              aria-label={ACCENT_NAMES[accent]}
              checked={key === accent}
              onChange={() => choose({ key: accent })}
            />
          </label>
        ))}
      </fieldset>
    </FormDialog>
  );
}
