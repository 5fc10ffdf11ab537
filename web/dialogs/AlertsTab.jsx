// The notification and sound settings: the mode, the sounds with their own file, hidden text,
// quiet hours and the mascot's switches. Every change reports the whole new record.
import { useState } from "react";
import { DateField } from "../components/pickers.jsx";
import {
  DEFAULT_SOUNDS,
  KINDS,
  MODES,
  decodeOwnSound,
  favoriteChoices,
  playDisabled,
  removeOwnSound,
  setKindTone,
  toggleFavorite,
  toneChoices,
  toneName,
  withOwnSound,
} from "../model/alerts.js";
import { OWN_SOUND_RATE } from "../model/alerts.js";
import { errorText } from "../model/errors.js";

// The web view's decoder at 16 kHz; it may keep two channels when asked for one, so every
// channel is handed on and averaged.
async function decodeAt16k(bytes) {
  const context = new OfflineAudioContext(1, 1, OWN_SOUND_RATE);
  const audio = await context.decodeAudioData(bytes);
  return Array.from({ length: audio.numberOfChannels }, (_, i) => audio.getChannelData(i));
}

function Check({ label, checked, onChange }) {
  return (
    <label className="check">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>{label}</span>
    </label>
  );
}

export function NotificationModeSelect({ value, change }) {
  return (
    <label className="field">
      <span>Показывать уведомления</span>
      <select value={value.mode} onChange={(event) => change({ ...value, mode: event.target.value })}>
        {MODES.map(([id, name]) => (
          <option key={id} value={id}>
            {name}
          </option>
        ))}
      </select>
    </label>
  );
}

// Props: `value` (the sound settings), `change`, `commands` (listenSound), `decode` (tests).
export function SoundSettings({ value = DEFAULT_SOUNDS, change, commands, decode = decodeAt16k }) {
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const sounds = value;
  const choices = toneChoices(sounds);
  const own = typeof sounds.custom === "string" && sounds.custom !== "";
  const play = (tone) => {
    setError("");
    Promise.resolve()
      .then(() => commands.listenSound(sounds, tone))
      .catch((failure) => setError(errorText(failure)));
  };
  const playButton = (tone) => (
    <button
      type="button"
      className="play"
      aria-label={"Прослушать · " + toneName(tone)}
      disabled={playDisabled(sounds, tone)}
      onClick={() => play(tone)}
    >
      ▶
    </button>
  );
  const load = async (event) => {
    const input = event.target;
    const file = input.files?.[0];
    input.value = "";
    if (!file) return;
    setBusy(true);
    setError("");
    try {
      change(withOwnSound(sounds, await decodeOwnSound(file, decode)));
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };
  return (
    <fieldset className="soundSettings" disabled={busy}>
      <div className="row">
        <label className="field fill">
          <span>Основной звук</span>
          <select value={sounds.base} onChange={(event) => change({ ...sounds, base: event.target.value })}>
            {choices.map(([id, name]) => (
              <option key={id} value={id}>
                {name}
              </option>
            ))}
          </select>
        </label>
        {playButton(sounds.base)}
      </div>
      <label className="field">
        <span>{"Громкость своих и встроенных звуков · " + sounds.volume + " %"}</span>
        <input
          type="range"
          min={0}
          max={100}
          step={5}
          value={sounds.volume}
          onChange={(event) => change({ ...sounds, volume: Number(event.target.value) })}
        />
      </label>
      <p className="hint">Громкость системного сигнала регулирует Linux.</p>
      <details>
        <summary>По типу уведомления</summary>
        {KINDS.map(([kind, name]) => (
          <div key={kind} className="row">
            <label className="field fill">
              <span>{name}</span>
              <select
                value={sounds[kind] ?? ""}
                onChange={(event) => change(setKindTone(sounds, kind, event.target.value))}
              >
                <option value="">{"Основной · " + toneName(sounds.base)}</option>
                {choices.map(([id, label]) => (
                  <option key={id} value={id}>
                    {label}
                  </option>
                ))}
              </select>
            </label>
            {playButton(sounds[kind] ?? sounds.base)}
          </div>
        ))}
      </details>
      <details>
        <summary>{"Избранное · " + (sounds.favorites ?? []).length}</summary>
        {favoriteChoices(sounds).map(([id, name]) => (
          <Check
            key={id}
            label={name}
            checked={(sounds.favorites ?? []).includes(id)}
            onChange={(on) => change(toggleFavorite(sounds, id, on))}
          />
        ))}
      </details>
      <details>
        <summary>{"Свой звук" + (sounds.filename ? " · " + sounds.filename : "")}</summary>
        <p className="hint">До 5 МБ. Сохранятся первые 3 секунды. Загруженный звук станет основным.</p>
        <label className="field">
          <span>Выбрать аудиофайл</span>
          <input type="file" accept="audio/*" aria-label="Загрузить свой звук" onChange={load} />
        </label>
        {own ? (
          <button type="button" onClick={() => change(removeOwnSound(sounds))}>
            Удалить звук
          </button>
        ) : null}
      </details>
      {error ? (
        <p role="alert" className="danger">
          {error}
        </p>
      ) : null}
    </fieldset>
  );
}

// Props: `value` (the alert options), `change`, `commands`.
export function AlertOptions({ value, change, commands }) {
  const set = (fields) => change({ ...value, ...fields });
  const inside = value.mode === "inside";
  const quietLine =
    value.from === value.to
      ? "Тишина весь день."
      : inside
        ? "Заботливые подсказки в эти часы не появятся."
        : "После тихих часов вы получите пропущенные напоминания. Заботливые подсказки не накапливаются.";
  return (
    <div className="alertOptions">
      <NotificationModeSelect value={value} change={change} />
      {inside ? (
        <p className="hint">Напоминания видны только в окне приложения.</p>
      ) : (
        <>
          <Check label="Звук уведомлений" checked={value.sound} onChange={(sound) => set({ sound })} />
          {value.sound ? (
            <SoundSettings
              value={value.sounds ?? DEFAULT_SOUNDS}
              change={(sounds) => set({ sounds })}
              commands={commands}
            />
          ) : null}
          <Check label="Скрывать текст на баннере" checked={value.private} onChange={(on) => set({ private: on })} />
        </>
      )}
      <Check label="Тихие часы" checked={value.quiet} onChange={(quiet) => set({ quiet })} />
      {value.quiet ? (
        <>
          <div className="row">
            <label className="field">
              <span>Начало</span>
              <DateField
                type="time"
                label="Начало"
                required
                value={value.from}
                onChange={(event) => event.target.value && set({ from: event.target.value })}
              />
            </label>
            <label className="field">
              <span>Конец</span>
              <DateField
                type="time"
                label="Конец"
                required
                value={value.to}
                onChange={(event) => event.target.value && set({ to: event.target.value })}
              />
            </label>
          </div>
          <p className="hint">{quietLine}</p>
        </>
      ) : null}
      <Check label="Анимации кестёнка" checked={value.animation} onChange={(animation) => set({ animation })} />
      <Check
        label="Показывать персонажа в приложении и на баннере"
        checked={value.showPet}
        onChange={(showPet) => set({ showPet })}
      />
      <p className="hint">
        Для работы в фоне сверните Sorvik в трей. После полного выхода напоминания появятся при следующем запуске.
      </p>
    </div>
  );
}

export default AlertOptions;
