// Template and automation dialogs.
import { useState } from "react";
import { Icon, IconButton } from "../components/Icon.jsx";
import { DateField } from "../components/pickers.jsx";
import { firstOpenLane } from "../model/board.js";
import { addBoard, setDesign as withDesign } from "../model/changes.js";
import { addDays } from "../model/dates.js";
import { PRIORITY_NAMES, STAGE_NAMES, taskDetails } from "../model/records.js";
import {
  RULE_ACTIONS,
  RULE_DEFAULT_VALUES,
  RULE_EVENTS,
  boardFromTemplate,
  cleanRule,
  newRule,
  ruleText,
  templateClash,
  templateFrom,
} from "../model/rules.js";
import { FormDialog } from "./FormDialog.jsx";
import { optionName } from "../model/capture.js";

const SEP = "   /   ";
const templatesOf = (workspace) => workspace.design.templates ?? [];
const rulesOf = (workspace) => workspace.design.rules ?? [];
const liveBoards = (workspace) => workspace.boards.map((b, index) => ({ b, index })).filter(({ b }) => !b.bin);

function templateSummary(template) {
  const b = template.board;
  if (template.kind === "board") return "Колонок · " + b.cols.length + SEP + "Задач · " + b.items.length;
  const card = b.items[0];
  const details = card ? taskDetails(card) : null;
  const parts = ["Карточка"];
  if (details?.labels.length) parts.push(details.labels.map((l) => l.name).join(", "));
  if (details?.lists.length) parts.push("Чек-листов · " + details.lists.length);
  if (details?.files.length) parts.push("Файлов · " + details.files.length);
  return parts.join(SEP);
}

function NameField({ initial = "", placeholder }) {
  return (
    <label className="field">
      <span>Название</span>
      <input name="name" required maxLength={100} defaultValue={initial} placeholder={placeholder} autoFocus />
    </label>
  );
}

export function TemplatesDialog({ panel, workspace, open, close }) {
  const all = templatesOf(workspace);
  const [type, setType] = useState(panel.type === "board" ? "board" : "card");
  const [boardIndex, setBoardIndex] = useState(workspace.current);
  const [cardId, setCardId] = useState("");
  const list = all.filter((t) => t.kind === type);
  const chosen = workspace.boards[boardIndex];
  const cards = chosen ? chosen.items.filter((t) => !t.bin && chosen.cols[t.col] && !chosen.cols[t.col].bin) : [];
  const card = cards.find((t) => t.id === cardId) ?? cards[0];
  const count = (kind) => all.filter((t) => t.kind === kind).length;
  return (
    <FormDialog kind="templates" title="Шаблоны" close={close}>
      <div className="tabs" role="tablist">
        {[
          ["card", "Карточки"],
          ["board", "Доски"],
        ].map(([kind, name]) => (
          <button key={kind} type="button" role="tab" aria-selected={type === kind} onClick={() => setType(kind)}>
            {name + " · " + count(kind)}
          </button>
        ))}
      </div>
      {!list.length ? (
        <p className="dim">
          {"Пока нет шаблонов. Выберите источник ниже или нажмите «Сохранить как шаблон» в меню " +
            (type === "card" ? "карточки" : "доски") +
            "."}
        </p>
      ) : (
        list.map((t) => (
          <div key={t.id} className="row templateRow">
            <span className="fill">
              <strong>{t.name}</strong>
              <small>{templateSummary(t)}</small>
            </span>
            <button
              type="button"
              onClick={() => open({ kind: "useTemplate", template: t, col: panel.col, day: panel.day })}
            >
              Создать
            </button>
            <IconButton
              name="edit"
              label={"Переименовать · " + t.name}
              action={() => open({ kind: "renameTemplate", template: t })}
            />
            <IconButton
              name="trash"
              label={"Удалить шаблон · " + t.name}
              action={() => open({ kind: "removeFlow", entry: t })}
            />
          </div>
        ))
      )}
      {chosen && !chosen.bin ? (
        <div className="newTemplate">
          <h3>Новый шаблон</h3>
          <label className="field">
            <span>Доска</span>
            <select
              value={boardIndex}
              onChange={(e) => {
                setBoardIndex(Number(e.target.value));
                setCardId("");
              }}
            >
              {liveBoards(workspace).map(({ b, index }) => (
                <option key={b.id} value={index}>
                  {optionName(b.name)}
                </option>
              ))}
            </select>
          </label>
          {type === "card" ? (
            cards.length ? (
              <label className="field">
                <span>Карточка</span>
                <select value={card?.id ?? ""} onChange={(e) => setCardId(e.target.value)}>
                  {cards.map((t) => (
                    <option key={t.id} value={t.id}>
                      {t.name + " · " + chosen.cols[t.col].name}
                    </option>
                  ))}
                </select>
              </label>
            ) : (
              <p className="dim">На доске нет открытых задач.</p>
            )
          ) : null}
          <button
            type="button"
            disabled={type === "card" && !card}
            onClick={() =>
              open(
                type === "card"
                  ? { kind: "makeTemplate", index: boardIndex, card }
                  : { kind: "makeTemplate", index: boardIndex },
              )
            }
          >
            Сохранить как шаблон
          </button>
        </div>
      ) : null}
    </FormDialog>
  );
}

export function MakeTemplateDialog({ panel, workspace, commit, open, close }) {
  const renaming = panel.kind === "renameTemplate";
  const templates = templatesOf(workspace);
  const kind = renaming ? panel.template.kind : panel.card ? "card" : "board";
  const board = renaming ? null : workspace.boards[panel.index ?? workspace.current];
  const initial = renaming ? panel.template.name : panel.card ? panel.card.name : (board?.name ?? "");
  const [name, setName] = useState(initial);
  const [replace, setReplace] = useState(false);
  const [withTasks, setWithTasks] = useState(true);
  const clash = templateClash(templates, kind, name, renaming ? panel.template.id : undefined);
  const blocked = !name.trim() || (clash && (renaming || !replace));
  const submit = () => {
    const trimmed = name.trim();
    if (blocked) return false;
    let list;
    if (renaming) list = templates.map((t) => (t.id === panel.template.id ? { ...t, name: trimmed } : t));
    else {
      const made = templateFrom(board, trimmed, panel.card ?? null, kind === "card" ? true : withTasks);
      list = clash ? templates.map((t) => (t.id === clash.id ? { ...made, id: clash.id } : t)) : [...templates, made];
    }
    commit(withDesign(workspace, { templates: list }), true);
    open({ kind: "templates", type: kind });
    return false;
  };
  const title = renaming ? "Переименовать шаблон" : kind === "card" ? "Шаблон карточки" : "Шаблон доски";
  const hint =
    kind === "card" || withTasks
      ? "Метки, вложения и обложки сохранятся. Чек-листы начнутся с нуля, комментарии останутся в оригинале."
      : "Сохранятся колонки, цвета и статусы.";
  return (
    <FormDialog
      kind={panel.kind}
      title={title}
      close={close}
      submit={submit}
      disabled={!!blocked}
      submitText={!renaming && clash ? "Заменить шаблон" : "Сохранить"}
    >
      <label className="field">
        <span>Название</span>
        <input name="name" required maxLength={100} value={name} autoFocus onChange={(e) => setName(e.target.value)} />
      </label>
      {clash && renaming ? (
        <p className="error" role="alert">
          Такое название уже есть.
        </p>
      ) : null}
      {clash && !renaming ? (
        <label className="check">
          <input type="checkbox" checked={replace} onChange={(e) => setReplace(e.target.checked)} />
          Заменить существующий шаблон с этим названием
        </label>
      ) : null}
      {!renaming && kind === "board" ? (
        <label className="check">
          <input type="checkbox" checked={withTasks} onChange={(e) => setWithTasks(e.target.checked)} />
          Включить задачи из открытых колонок
        </label>
      ) : null}
      {!renaming ? <p className="dim">{hint}</p> : null}
    </FormDialog>
  );
}

export function UseTemplateDialog({ panel, workspace, commit, open, close, clearFilter, now }) {
  const template = panel.template;
  const card = template.kind === "card";
  const [boardIndex, setBoardIndex] = useState(workspace.current);
  const target = workspace.boards[boardIndex];
  const [lane, setLane] = useState(() => (target ? firstOpenLane(target) : -1));
  const dated = template.board.items.some((t) => t.due);
  const today = addDays(0, now);
  const usable = !card || (target && !target.bin && lane >= 0);
  const [due, setDue] = useState(panel.day || today);
  const submit = (record) => {
    if (!usable) return false;
    const day = dated ? due || panel.day || today : panel.day;
    if (card) {
      const made = boardFromTemplate(template, template.board.name, day || today).items[0];
      const seed = { ...made, col: lane, due: made.due || (!dated && panel.day ? panel.day : made.due) };
      open({ kind: "task", seed, col: lane, boardIndex });
      return false;
    }
    const name = String(record.name ?? "").trim();
    if (!name) return false;
    const made = boardFromTemplate(template, name, day || today);
    commit(addBoard(workspace, made));
    clearFilter?.();
    return true;
  };
  return (
    <FormDialog
      kind="useTemplate"
      title={card ? "Карточка из шаблона" : "Доска из шаблона"}
      close={close}
      submit={submit}
      disabled={!usable}
      submitText={card ? "Открыть в редакторе" : "Создать доску"}
    >
      <div className="row templateRow">
        <span className="fill">
          <strong>{template.name}</strong>
          <small>{templateSummary(template)}</small>
        </span>
      </div>
      {card ? (
        <>
          <label className="field">
            <span>Доска</span>
            <select
              value={boardIndex}
              onChange={(e) => {
                const i = Number(e.target.value);
                setBoardIndex(i);
                setLane(firstOpenLane(workspace.boards[i]));
              }}
            >
              {liveBoards(workspace).map(({ b, index }) => (
                <option key={b.id} value={index}>
                  {optionName(b.name)}
                </option>
              ))}
            </select>
          </label>
          {usable ? (
            <label className="field">
              <span>Колонка</span>
              <select value={lane} onChange={(e) => setLane(Number(e.target.value))}>
                {target.cols.map((l, i) =>
                  l.bin ? null : (
                    <option key={i} value={i}>
                      {optionName(l.name)}
                    </option>
                  ),
                )}
              </select>
            </label>
          ) : (
            <p className="error" role="alert">
              Выберите доску с открытой колонкой.
            </p>
          )}
        </>
      ) : (
        <NameField initial={template.name} />
      )}
      {dated ? (
        <>
          <label className="field">
            <span>{card ? "Срок" : "Срок первой задачи"}</span>
            <DateField
              type="date"
              name="due"
              label={card ? "Срок" : "Срок первой задачи"}
              required
              value={due}
              onChange={(e) => e.target.value && setDue(e.target.value)}
            />
          </label>
          {!card ? <p className="dim">Остальные сроки сдвинутся на столько же дней.</p> : null}
        </>
      ) : null}
    </FormDialog>
  );
}

export function RulesDialog({ workspace, commit, open, close }) {
  const rules = rulesOf(workspace);
  const toggle = (rule) =>
    commit(
      withDesign(workspace, { rules: rules.map((r) => (r.id === rule.id ? { ...r, enabled: !r.enabled } : r)) }),
      true,
    );
  const scopeOf = (rule) => {
    const board = rule.board === -1 ? null : workspace.boards[rule.board];
    let text = rule.board === -1 ? "Все доски" : (board?.name ?? "");
    if (!rule.enabled) text += " · выключено";
    else if (board?.bin) text += " · доска скрыта";
    return text;
  };
  return (
    <FormDialog
      kind="rules"
      title="Автоматизация"
      close={close}
      submit={() => {
        open({ kind: "editRule" });
        return false;
      }}
      submitText="Новое правило"
    >
      <p className="dim">
        Правила срабатывают при изменении задач в порядке списка. Действия правил не запускают другие правила.
      </p>
      {!rules.length ? (
        <div className="example">
          <span>Когда все пункты отмечены</span>
          <Icon name="right" />
          <span>Переместить задачу в «Готово»</span>
        </div>
      ) : (
        rules.map((rule) => (
          <div key={rule.id} className="row ruleRow">
            <input
              type="checkbox"
              aria-label={"Включить · " + rule.name}
              checked={!!rule.enabled}
              onChange={() => toggle(rule)}
            />
            <button type="button" className="fill" onClick={() => open({ kind: "editRule", rule })}>
              <strong>{rule.name}</strong>
              <small>{scopeOf(rule)}</small>
              <small>{ruleText(rule)}</small>
            </button>
            <IconButton
              name="edit"
              label={"Изменить правило · " + rule.name}
              action={() => open({ kind: "editRule", rule })}
            />
            <IconButton
              name="trash"
              label={"Удалить правило · " + rule.name}
              action={() => open({ kind: "removeFlow", entry: rule })}
            />
          </div>
        ))
      )}
    </FormDialog>
  );
}

export function EditRuleDialog({ panel, workspace, commit, open, close }) {
  const existing = panel.rule ?? (Number.isInteger(panel.index) ? rulesOf(workspace)[panel.index] : undefined);
  const isNew = !existing;
  const [rule, setRule] = useState(() => existing ?? newRule(workspace));
  const set = (fields) => setRule((r) => ({ ...r, ...fields }));
  const boards = liveBoards(workspace);
  const own =
    rule.board >= 0 && workspace.boards[rule.board]?.bin
      ? [{ b: workspace.boards[rule.board], index: rule.board, hidden: true }]
      : [];
  const board = rule.board >= 0 ? workspace.boards[rule.board] : null;
  const noLane = rule.action === "move" && board && !board.cols.some((l) => !l.bin && l.stage === rule.value);
  const submit = () => {
    const clean = cleanRule(rule);
    if (!clean) return { problem: "Проверьте поля правила." };
    const rules = rulesOf(workspace);
    const next = rules.some((r) => r.id === clean.id)
      ? rules.map((r) => (r.id === clean.id ? clean : r))
      : [...rules, clean];
    commit(withDesign(workspace, { rules: next }), true);
    open({ kind: "rules" });
    return false;
  };
  return (
    <FormDialog kind="editRule" title={isNew ? "Новое правило" : "Изменить правило"} close={close} submit={submit}>
      <label className="field">
        <span>Название</span>
        <input
          maxLength={100}
          required
          value={rule.name}
          placeholder="Например, завершать задачи по чек-листу"
          autoFocus
          onChange={(e) => set({ name: e.target.value })}
        />
      </label>
      <label className="field">
        <span>Доска</span>
        <select value={rule.board} onChange={(e) => set({ board: Number(e.target.value) })}>
          <option value={-1}>Все доски</option>
          {[...boards, ...own].map(({ b, index, hidden }) => (
            <option key={b.id} value={index}>
              {b.name + (hidden ? " · скрыта" : "")}
            </option>
          ))}
        </select>
      </label>
      <label className="field">
        <span>Когда</span>
        <select value={rule.event} onChange={(e) => set({ event: e.target.value })}>
          {Object.entries(RULE_EVENTS).map(([id, name]) => (
            <option key={id} value={id}>
              {name}
            </option>
          ))}
        </select>
      </label>
      <label className="field">
        <span>Только для метки</span>
        <input
          maxLength={60}
          value={rule.condition}
          placeholder="Любая задача"
          onChange={(e) => set({ condition: e.target.value })}
        />
      </label>
      <label className="field">
        <span>Действие</span>
        <select
          value={rule.action}
          onChange={(e) => set({ action: e.target.value, value: RULE_DEFAULT_VALUES[e.target.value] ?? "" })}
        >
          {Object.entries(RULE_ACTIONS).map(([id, name]) => (
            <option key={id} value={id}>
              {name}
            </option>
          ))}
        </select>
      </label>
      {rule.action === "move" ? (
        <label className="field">
          <span>Первая открытая колонка со статусом</span>
          <select value={rule.value} onChange={(e) => set({ value: e.target.value })}>
            {Object.entries(STAGE_NAMES).map(([id, name]) => (
              <option key={id} value={id}>
                {name}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      {rule.action === "priority" ? (
        <label className="field">
          <span>Приоритет</span>
          <select value={rule.value} onChange={(e) => set({ value: e.target.value })}>
            {PRIORITY_NAMES.map((name, i) => (
              <option key={i} value={String(i)}>
                {name}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      {rule.action === "label" ? (
        <label className="field">
          <span>Название метки</span>
          <input required maxLength={60} value={rule.value} onChange={(e) => set({ value: e.target.value })} />
        </label>
      ) : null}
      {rule.action === "deadline" ? (
        <label className="field">
          <span>Дней от события · 0 означает сегодня</span>
          <input
            type="number"
            required
            min={0}
            max={3650}
            value={rule.value}
            onChange={(e) => set({ value: e.target.value })}
          />
        </label>
      ) : null}
      {noLane ? (
        <p className="error" role="alert">
          На этой доске нет открытой колонки с выбранным статусом. Перемещение будет пропущено.
        </p>
      ) : null}
      <label className="check">
        <input type="checkbox" checked={!!rule.enabled} onChange={(e) => set({ enabled: e.target.checked })} />
        Правило включено
      </label>
    </FormDialog>
  );
}

export function RemoveFlowDialog({ panel, workspace, commit, open, close }) {
  const entry = panel.entry;
  const template = "kind" in entry && "board" in entry && typeof entry.board === "object";
  const submit = () => {
    if (template)
      commit(withDesign(workspace, { templates: templatesOf(workspace).filter((t) => t.id !== entry.id) }), true);
    else commit(withDesign(workspace, { rules: rulesOf(workspace).filter((r) => r.id !== entry.id) }), true);
    open(template ? { kind: "templates", type: entry.kind } : { kind: "rules" });
    return false;
  };
  return (
    <FormDialog
      kind="removeFlow"
      title={template ? "Удалить шаблон?" : "Удалить правило?"}
      close={close}
      submit={submit}
      submitText="Удалить"
    >
      <p>{"«" + entry.name + "» будет удалено. Созданные доски и карточки сохранятся."}</p>
    </FormDialog>
  );
}
