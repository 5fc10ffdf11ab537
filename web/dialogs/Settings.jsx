// The settings dialog: design and personal settings on tabbed pages, applied at once. Inside the
// shell the shortcuts and the start at log-on are set natively first, in a fixed order, and the
// earlier steps are rolled back when a later one is refused, so the workspace never records
// something the system refused.
import { useEffect, useRef, useState } from "react";
import { settingsWorkspace } from "../model/changes.js";
import { DayDialog } from "../components/confirm.jsx";
import { Icon } from "../components/Icon.jsx";
import { ACCENTS, ACCENT_NAMES, THEMES, alertsOf, lookOf, uiOf } from "../model/look.js";
import { REMINDER_OFFSETS } from "../model/due.js";
import { version } from "../model/version.js";
import "./settings.css";
import AlertOptions from "./AlertsTab.jsx";
import KestTab from "./KestTab.jsx";
import { errorText } from "../model/errors.js";
import { useLatest } from "../components/useLatest.js";

const OWN_EDITORS = { alerts: AlertOptions, kest: KestTab };

export const QUICK_SHORTCUTS = [
  "Ctrl+Alt+Space",
  "Ctrl+Shift+Space",
  "Alt+Shift+Space",
  "Ctrl+Alt+Q",
  "Ctrl+Alt+N",
  "",
];
export const DEFAULT_QUICK = QUICK_SHORTCUTS[0];
export const DEFAULT_SCREENSHOT = Object.freeze({ shortcut: "PrintScreen", mode: "area", delay: 0 });
export const CARE_DEFAULTS = Object.freeze({ enabled: false, water: true, walk: true, interval: 90, limit: 4 });

export const shortcutName = (shortcut) => (shortcut ? shortcut.split("+").join(" + ") : "Без горячих клавиш");

export const NOTE_SIZES = [
  [14, "Мелкий · 14 px"],
  [15, "Обычный · 15 px"],
  [17, "Крупный · 17 px"],
  [19, "Очень крупный · 19 px"],
];
export const GRIDS = [
  ["dots", "Точки"],
  ["lines", "Сетка"],
  ["off", "Однотонный"],
];
export const SHOT_MODES = [
  ["area", "Область"],
  ["window", "Окно"],
  ["screen", "Монитор"],
  ["all", "Весь рабочий стол"],
];
export const SHOT_DELAYS = [
  [0, "Сразу"],
  [3, "3 секунды"],
  [5, "5 секунд"],
  [10, "10 секунд"],
];

const TABS = [
  ["general", "Основные", "gear", false],
  ["appearance", "Оформление", "paint", false],
  ["workspace", "Разделы", "board", false],
  ["keys", "Клавиши", "bolt", true],
  ["kest", "Кестёнок", null, true],
  ["alerts", "Уведомления", "bell", true],
  ["care", "Забота", "heart", true],
];

// The screenshot shortcut a key press in the capture field makes: undefined when the key is not
// taken, "" for Backspace and Delete, else the modifiers Ctrl, Alt, Shift and the key joined by "+".
export function capturedShortcut(event) {
  if (event.key === "Backspace" || event.key === "Delete") return "";
  let key = null;
  let plain = false;
  const letter = /^Key([A-Z])$/.exec(event.code ?? "");
  const digit = /^Digit([0-9])$/.exec(event.code ?? "");
  if (letter || digit) {
    key = (letter ?? digit)[1];
    plain = true;
  } else if (/^F([1-9]|1[01])$/.test(event.key)) key = event.key;
  else if (event.key === "PrintScreen" || event.code === "PrintScreen") key = "PrintScreen";
  if (!key) return undefined;
  if (plain && !event.ctrlKey && !event.altKey) return undefined;
  return [event.ctrlKey && "Ctrl", event.altKey && "Alt", event.shiftKey && "Shift", key].filter(Boolean).join("+");
}

export const wantedStartup = (on, tray) => (!on ? "off" : tray ? "tray" : "on");

// The native steps of applying, in their order. Resolves when all went through; rejects with the
// text to show after rolling back what was set.
export async function applyNative(commands, stored, wanted, busy = () => {}) {
  if (wanted.quick !== stored.quick) {
    busy();
    try {
      await commands.quickConfig(wanted.quick);
    } catch (error) {
      throw errorText(error);
    }
  }
  if (wanted.shot !== stored.shot) {
    busy();
    try {
      await commands.shotConfig(wanted.shot);
    } catch (error) {
      await commands.quickConfig(stored.quick).catch(() => {});
      throw errorText(error);
    }
  }
  const mode = wantedStartup(wanted.startOn, wanted.tray);
  const status = stored.status;
  if (status && status !== mode && (wanted.startOn || status !== "other")) {
    busy();
    try {
      await commands.setStartup(mode, status);
    } catch (error) {
      await commands.shotConfig(stored.shot).catch(() => {});
      await commands.quickConfig(stored.quick).catch(() => {});
      throw "Не удалось изменить автозапуск. " + errorText(error);
    }
  }
}

export function storedShortcuts(design) {
  return {
    quick: typeof design.shortcut === "string" ? design.shortcut : DEFAULT_QUICK,
    shot: typeof design.screenshot?.shortcut === "string" ? design.screenshot.shortcut : DEFAULT_SCREENSHOT.shortcut,
  };
}

export function initialForm(workspace) {
  const design = workspace.design;
  const ui = uiOf(design);
  const look = lookOf(design);
  const screenshot = { ...DEFAULT_SCREENSHOT, ...(design.screenshot ?? {}) };
  return {
    start: workspace.personal?.start ?? "board",
    closeToTray: design.closeToTray === true,
    theme: look.theme,
    key: design.key ?? ACCENTS[0],
    cardWidth: Number.isInteger(design.cardWidth) ? design.cardWidth : 300,
    compact: design.compact === true,
    covers: design.covers !== false,
    ...ui,
    defaultReminder: typeof design.defaultReminder === "number" ? design.defaultReminder : -1,
    shortcut: storedShortcuts(design).quick,
    shotShortcut: screenshot.shortcut,
    shotMode: screenshot.mode,
    shotDelay: screenshot.delay,
    kest: workspace.personal?.kest ?? null,
    alerts: alertsOf(design),
    care: design.care ?? { ...CARE_DEFAULTS },
  };
}

export { settingsWorkspace };

function Check({ label, checked, onChange, disabled }) {
  return (
    <label className="check">
      <input
        type="checkbox"
        checked={checked}
        disabled={disabled}
        onChange={(event) => onChange(event.target.checked)}
      />
      <span>{label}</span>
    </label>
  );
}

function Choice({ label, value, options, onChange }) {
  return (
    <label className="field">
      <span>{label}</span>
      <select value={String(value)} onChange={(event) => onChange(event.target.value)}>
        {options.map(([id, name]) => (
          <option key={id} value={String(id)}>
            {name}
          </option>
        ))}
      </select>
    </label>
  );
}

function ThemeChoice({ form, set }) {
  return (
    <div className="themeSettings">
      <div className="row wrap" role="radiogroup" aria-label="Тема">
        {THEMES.map((theme) => (
          <label key={theme.id} className={"themeCard" + (form.theme === theme.id ? " on" : "")} data-theme={theme.id}>
            <input
              type="radio"
              name="theme"
              value={theme.id}
              checked={form.theme === theme.id}
              onChange={() => set({ theme: theme.id })}
            />
            <span>{theme.name}</span>
            {form.theme === theme.id ? <Icon name="check" /> : null}
          </label>
        ))}
      </div>
      <p>Акцент</p>
      <div className="row" role="radiogroup" aria-label="Акцент">
        {ACCENTS.map((key) => (
          <label
            key={key}
            className={"swatch" + (form.key === key ? " on" : "")}
            style={{ "--swatch": key }}
            title={ACCENT_NAMES[key]}
          >
            <input
              type="radio"
              name="accent"
              value={key}
              aria-label={ACCENT_NAMES[key]}
              checked={form.key === key}
              onChange={() => set({ key })}
            />
          </label>
        ))}
      </div>
    </div>
  );
}

// `problem` is the refusal of the stored shortcut, shown until another one is chosen.
function ShotKeys({ form, set, problem }) {
  const shortcut = form.shotShortcut;
  const onKeyDown = (event) => {
    if (event.key === "Tab" || event.key === "Escape") return;
    event.preventDefault();
    const next = capturedShortcut(event);
    if (next !== undefined) set({ shotShortcut: next });
  };
  return (
    <details open className="shotKeys">
      <summary>{"Снимки экрана " + (shortcut || "Без клавиши")}</summary>
      <label className="field">
        <span>Сочетание для снимка</span>
        <input readOnly name="shotShortcut" value={shortcut || "Отключено"} onKeyDown={onKeyDown} />
      </label>
      {problem ? (
        <p role="alert" className="danger">
          {problem}
        </p>
      ) : null}
      <p className="hint">
        Нажмите в поле и введите своё сочетание, например Ctrl + Alt + буква. Также можно выбрать F1–F11.
      </p>
      <div className="row actions">
        <button type="button" onClick={() => set({ shotShortcut: "PrintScreen" })}>
          PrintScreen
        </button>
        <button type="button" onClick={() => set({ shotShortcut: "Ctrl+Alt+S" })}>
          Ctrl+Alt+S
        </button>
        <button type="button" onClick={() => set({ shotShortcut: "" })}>
          Отключить
        </button>
      </div>
      <Choice
        label="При захвате"
        value={form.shotMode}
        options={SHOT_MODES}
        onChange={(shotMode) => set({ shotMode })}
      />
      <Choice
        label="Таймер"
        value={form.shotDelay}
        options={SHOT_DELAYS}
        onChange={(value) => set({ shotDelay: Number(value) })}
      />
      <p className="hint">
        При включённой горячей клавише Sorvik заранее загружает пустой редактор. Снимок делается только по команде. Без
        горячей клавиши доступны кнопка в Sorvik и меню трея.
      </p>
    </details>
  );
}

// Start-up, the tray, the calendars and the data.
function GeneralTab({
  form,
  set,
  inside,
  startOn,
  setStartOn,
  tray,
  setTray,
  status,
  busy,
  errorLine,
  startPages,
  Calendars,
  openData,
}) {
  return (
    <>
      <section>
        <h3>Запуск приложения</h3>
        <Choice
          label="При запуске открывать"
          value={form.start}
          options={startPages}
          onChange={(start) => set({ start })}
        />
        {inside ? (
          <>
            <Check
              label="Запускать вместе с Linux"
              checked={startOn}
              disabled={!status || busy}
              onChange={(on) => setStartOn(on)}
            />
            <Check
              label="При автозапуске сворачивать в трей"
              checked={tray}
              disabled={!startOn || busy}
              onChange={(on) => setTray(on)}
            />
            <p className="hint">
              {status === "other"
                ? "В автозапуске указана другая копия Sorvik. Включите, чтобы заменить путь на текущий."
                : "Для текущего пользователя Linux. После переноса программы включите заново."}
            </p>
            {errorLine}
            <Check
              label="Сворачивать в трей при нажатии на крестик"
              checked={form.closeToTray}
              onChange={(closeToTray) => set({ closeToTray })}
            />
            <p className="hint">Чтобы закрыть Sorvik полностью, выберите «Выйти» в меню значка в трее.</p>
          </>
        ) : null}
      </section>
      <section>
        <h3>Календари и данные</h3>
        {Calendars ? <Calendars /> : null}
        {inside ? (
          <button type="button" disabled={busy} onClick={() => openData?.()}>
            <Icon name="database" />
            Данные и резервные копии
          </button>
        ) : null}
        <p className="hint">{"Sorvik " + version + " · Linux x64"}</p>
      </section>
    </>
  );
}

// The theme, the accent and the kanban cards.
function AppearanceTab({ form, set, errorLine }) {
  return (
    <>
      <section>
        <h3>Тема и акцент</h3>
        <ThemeChoice form={form} set={set} />
        <Check
          label="Уменьшить движение в интерфейсе"
          checked={form.reduceMotion}
          onChange={(reduceMotion) => set({ reduceMotion })}
        />
      </section>
      <section>
        <h3>Карточки канбана</h3>
        <Check label="Компактные карточки" checked={form.compact} onChange={(compact) => set({ compact })} />
        <Check label="Обложки в обычном режиме" checked={form.covers} onChange={(covers) => set({ covers })} />
        <label className="field">
          <span className="row">
            <span className="fill">Ширина карточек</span>
            <output>{form.cardWidth + " px"}</output>
          </span>
          <input
            type="range"
            min={220}
            max={440}
            step={10}
            value={form.cardWidth}
            aria-valuetext={form.cardWidth + " пикселей"}
            onChange={(event) => set({ cardWidth: Number(event.target.value) })}
          />
        </label>
        <div className="row">
          <span className="fill">Для всех досок</span>
          <button type="button" onClick={() => set({ cardWidth: 300 })}>
            {"По умолчанию · " + 300 + " px"}
          </button>
        </div>
      </section>
      {errorLine}
    </>
  );
}

// Notes, the canvas, the calendar and due dates.
function WorkspaceTab({ form, set, errorLine }) {
  return (
    <>
      <section>
        <h3>Заметки</h3>
        <Choice
          label="Размер текста"
          value={form.noteSize}
          options={NOTE_SIZES}
          onChange={(value) => set({ noteSize: Number(value) })}
        />
        <Check
          label="Открывать сохранённые заметки в режиме просмотра"
          checked={form.notePreview}
          onChange={(notePreview) => set({ notePreview })}
        />
      </section>
      <section>
        <h3>Холст</h3>
        <Choice label="Фон холста" value={form.grid} options={GRIDS} onChange={(grid) => set({ grid })} />
        <Check label="Светлые стикеры даже в тёмной теме" checked={form.paper} onChange={(paper) => set({ paper })} />
      </section>
      <section>
        <h3>Календарь и сроки</h3>
        <Check
          label="Выделять субботу и воскресенье"
          checked={form.weekends}
          onChange={(weekends) => set({ weekends })}
        />
        <Choice
          label="Напоминание для новых сроков"
          value={form.defaultReminder}
          options={REMINDER_OFFSETS}
          onChange={(value) => set({ defaultReminder: Number(value) })}
        />
      </section>
      {errorLine}
    </>
  );
}

// The quick input and screenshot shortcuts.
function KeysTab({ form, set, workspace, shotProblem, errorLine }) {
  return (
    <>
      <section>
        <h3>Горячие клавиши</h3>
        <Choice
          label="Быстрый ввод из любого приложения"
          value={form.shortcut}
          options={QUICK_SHORTCUTS.map((s) => [s, shortcutName(s)])}
          onChange={(shortcut) => set({ shortcut })}
        />
      </section>
      <ShotKeys
        form={form}
        set={set}
        problem={form.shotShortcut === storedShortcuts(workspace.design).shot ? shotProblem : ""}
      />
      {errorLine}
    </>
  );
}

// The form, the start-up state asked of the shell, and applying both.
function useSettingsForm({ workspace, commit, close, inside, commands, preview }) {
  const [form, setForm] = useState(() => initialForm(workspace));
  const [status, setStatus] = useState(null);
  const [startOn, setStartOn] = useState(false);
  const [tray, setTray] = useState(false);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const alive = useRef(true);
  const formRef = useLatest(form);

  const set = (fields) => setForm((old) => ({ ...old, ...fields }));

  useEffect(() => {
    alive.current = true;
    if (inside) {
      Promise.resolve()
        .then(() => commands.startupStatus())
        .then(
          (answer) => {
            if (!alive.current) return;
            setStatus(answer);
            setStartOn(answer === "on" || answer === "tray");
            setTray(answer === "tray");
          },
          (failure) => {
            if (alive.current) setError("Не удалось проверить автозапуск. " + errorText(failure));
          },
        );
    }
    return () => {
      alive.current = false;
    };
    // Asked once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The main window shows the theme, accent and card width while they are chosen.
  useEffect(() => {
    preview?.({ theme: form.theme, key: form.key, cardWidth: form.cardWidth });
  }, [form.theme, form.key, form.cardWidth, preview]);
  useEffect(() => () => preview?.(null), [preview]);

  const guardedClose = () => {
    if (!busyRef.current) close();
  };

  const apply = async (event) => {
    event?.preventDefault?.();
    if (busyRef.current) return;
    const current = formRef.current;
    if (inside) {
      const stored = { ...storedShortcuts(workspace.design), status };
      const wanted = { quick: current.shortcut, shot: current.shotShortcut, startOn, tray };
      setError("");
      try {
        await applyNative(commands, stored, wanted, () => {
          busyRef.current = true;
          setBusy(true);
        });
      } catch (failure) {
        if (alive.current) setError(errorText(failure));
        return;
      } finally {
        busyRef.current = false;
        if (alive.current) setBusy(false);
      }
    }
    commit(settingsWorkspace(workspace, current, inside), true);
    close();
  };
  return { form, set, status, startOn, setStartOn, tray, setTray, error, busy, guardedClose, apply };
}

// `editors` carries the sub-forms other parts of the program provide: `calendars` (the feed list),
// `kest` (the mascot looks and preview), `alerts` (notification and sound settings) and `care`;
// each gets the edited value and its setter. `startPages` are the pages the window may open on.
export default function SettingsDialog({
  panel = {},
  workspace,
  commit,
  close,
  inside = false,
  commands = {},
  openData,
  previewLook: preview,
  editors = {},
  shotProblem = "",
  startPages = [],
}) {
  const [tab, setTab] = useState(() =>
    inside && ["kest", "alerts", "keys"].includes(panel.tab) ? panel.tab : "general",
  );
  const { form, set, status, startOn, setStartOn, tray, setTray, error, busy, guardedClose, apply } = useSettingsForm({
    workspace,
    commit,
    close,
    inside,
    commands,
    preview,
  });

  const tabs = TABS.filter(([, , , shellOnly]) => inside || !shellOnly);
  const errorLine = error ? (
    <p role="alert" className="danger">
      {error}
    </p>
  ) : null;
  const KestEditor = editors.kest ?? OWN_EDITORS.kest;
  const AlertsEditor = editors.alerts ?? OWN_EDITORS.alerts;
  const CareEditor = editors.care;
  const Calendars = editors.calendars;

  let page;
  if (tab === "general") {
    page = (
      <GeneralTab
        form={form}
        set={set}
        inside={inside}
        startOn={startOn}
        setStartOn={setStartOn}
        tray={tray}
        setTray={setTray}
        status={status}
        busy={busy}
        errorLine={errorLine}
        startPages={startPages}
        Calendars={Calendars}
        openData={openData}
      />
    );
  } else if (tab === "appearance") {
    page = <AppearanceTab form={form} set={set} errorLine={errorLine} />;
  } else if (tab === "workspace") {
    page = <WorkspaceTab form={form} set={set} errorLine={errorLine} />;
  } else if (tab === "keys") {
    page = <KeysTab form={form} set={set} workspace={workspace} shotProblem={shotProblem} errorLine={errorLine} />;
  } else if (tab === "kest") {
    page = (
      <>
        {KestEditor ? (
          <KestEditor
            value={form.kest}
            change={(kest) => set({ kest })}
            animation={form.alerts.animation}
            submit={apply}
            workspace={workspace}
            alerts={form.alerts}
            theme={form.theme}
            commands={commands}
          />
        ) : null}
        {errorLine}
      </>
    );
  } else if (tab === "alerts") {
    page = (
      <>
        {AlertsEditor ? (
          <AlertsEditor value={form.alerts} change={(alerts) => set({ alerts })} commands={commands} />
        ) : null}
        {errorLine}
      </>
    );
  } else {
    page = (
      <>
        {CareEditor ? (
          <CareEditor
            value={form.care}
            change={(care) => set({ care })}
            theme={form.theme}
            alerts={form.alerts}
            kest={form.kest}
          />
        ) : null}
        {errorLine}
      </>
    );
  }

  return (
    <DayDialog title="Настройки" close={guardedClose} className="panel settings">
      <form className="settingsForm" onSubmit={apply}>
        <div className="row tabs" role="tablist">
          {tabs.map(([id, name, icon]) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              className={tab === id ? "on" : undefined}
              onClick={() => setTab(id)}
            >
              {icon ? <Icon name={icon} /> : <img src="/sorvik.svg" width="19" height="19" alt="" />}
              {name}
            </button>
          ))}
        </div>
        <div className="settingsPage" role="tabpanel">
          {page}
        </div>
        <div className="row actions">
          <button type="submit" className="primary" disabled={busy}>
            Применить
          </button>
        </div>
      </form>
    </DayDialog>
  );
}
