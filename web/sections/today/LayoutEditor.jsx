// The dialog that arranges the blocks of my day in two columns, by mouse or arrow keys.
import { useEffect, useRef, useState } from "react";
import { DayDialog } from "../../components/confirm.jsx";
import { Icon, IconButton } from "../../components/Icon.jsx";
import {
  DEFAULT_LAYOUT,
  blockKeyMove,
  blockOf,
  dropIndex,
  hiddenBlocks,
  moveBlock,
  restoreBlock,
} from "../../model/day.js";

const COLUMNS = [
  ["left", "Основная"],
  ["right", "Боковая"],
];

export function LayoutEditor({ layout, save, close }) {
  const [draft, setDraft] = useState(layout);
  const [moving, setMoving] = useState(null);
  const [gap, setGap] = useState(null);
  const refocus = useRef(null);
  const lists = useRef({});

  useEffect(() => {
    if (!refocus.current) return undefined;
    const block = refocus.current;
    const frame = requestAnimationFrame(() => {
      document.querySelector(`[data-move-block="${block}"]`)?.focus();
      refocus.current = null;
    });
    return () => cancelAnimationFrame(frame);
  }, [draft]);

  const onKey = (event, block) => {
    const next = blockKeyMove(draft, block, event.key);
    if (!next) return;
    event.preventDefault();
    refocus.current = block;
    setDraft(next);
  };
  const overColumn = (event, side) => {
    if (!moving) return;
    event.preventDefault();
    const rows = [...(lists.current[side]?.querySelectorAll("[data-day-block]") ?? [])];
    const middles = rows.map((row) => {
      const r = row.getBoundingClientRect();
      return r.top + r.height / 2;
    });
    const index = dropIndex(middles, event.clientY);
    setGap((g) => (g?.side === side && g.index === index ? g : { side, index }));
  };
  const drop = (event, side) => {
    event.preventDefault();
    if (moving && gap?.side === side) setDraft(moveBlock(draft, moving, side, gap.index));
    setMoving(null);
    setGap(null);
  };
  const hidden = hiddenBlocks(draft);
  return (
    <DayDialog title="Настроить блоки" close={close} className="layoutEditor">
      <p className="dim">
        Перетаскивайте блоки внутри колонок и между ними. Для перемещения с клавиатуры используйте стрелки.
      </p>
      <div className="miniColumns">
        {COLUMNS.map(([side, caption]) => {
          const blocks = draft[side];
          return (
            <div
              key={side}
              className={"miniColumn" + (gap?.side === side ? " activeColumn" : "")}
              onDragOver={(e) => overColumn(e, side)}
              onDragLeave={(e) => {
                if (!e.currentTarget.contains(e.relatedTarget)) setGap(null);
              }}
              onDrop={(e) => drop(e, side)}
            >
              <h3>{caption}</h3>
              <div
                className="miniList"
                ref={(el) => {
                  lists.current[side] = el;
                }}
              >
                {blocks.map((id, index) => {
                  const block = blockOf(id);
                  const mark =
                    gap?.side === side
                      ? gap.index === index
                        ? " insertAbove"
                        : gap.index === blocks.length && index === blocks.length - 1
                          ? " insertBelow"
                          : ""
                      : "";
                  return (
                    <div
                      key={id}
                      className={"miniBlock" + (moving === id ? " movingDayBlock" : "") + mark}
                      data-day-block={id}
                    >
                      <div
                        className="handle"
                        tabIndex={0}
                        role="group"
                        aria-label={"Переместить · " + block.name}
                        data-move-block={id}
                        draggable
                        onDragStart={(e) => {
                          if (e.target.closest?.("button")) return e.preventDefault();
                          e.dataTransfer?.setData("text/plain", id);
                          setMoving(id);
                        }}
                        onDragEnd={() => {
                          setMoving(null);
                          setGap(null);
                        }}
                        onKeyDown={(e) => onKey(e, id)}
                      >
                        <Icon name="grip" />
                        <Icon name={block.icon} />
                        <span>{block.name}</span>
                      </div>
                      <IconButton
                        name="close"
                        label={"Скрыть · " + block.name}
                        action={() => setDraft(moveBlock(draft, id))}
                      />
                    </div>
                  );
                })}
                {blocks.length ? null : <p className="dim emptyColumn">Перетащите блок сюда</p>}
              </div>
            </div>
          );
        })}
      </div>
      {hidden.length ? (
        <section className="hiddenBlocks">
          <h3>Вернуть</h3>
          <div className="row">
            {hidden.map((id) => (
              <button key={id} type="button" onClick={() => setDraft(restoreBlock(draft, id))}>
                <Icon name="plus" />
                {blockOf(id).name}
              </button>
            ))}
          </div>
        </section>
      ) : null}
      <div className="row actions">
        <button type="button" onClick={() => setDraft(DEFAULT_LAYOUT)}>
          По умолчанию
        </button>
        <span className="fill" />
        <button type="button" onClick={close}>
          Отмена
        </button>
        <button
          type="button"
          className="primary"
          disabled={!draft.left.length && !draft.right.length}
          onClick={() => save(draft)}
        >
          Применить
        </button>
      </div>
    </DayDialog>
  );
}
