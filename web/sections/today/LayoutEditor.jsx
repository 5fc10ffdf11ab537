// The dialog that arranges the blocks of my day in two columns, by mouse or arrow keys.
import { useEffect, useRef, useState } from "react";
import { DayDialog } from "../../components/confirm.jsx";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { DEFAULT_LAYOUT, blockKeyMove, blockOf, hiddenBlocks, moveBlock, restoreBlock } from "../../model/day.js";
import { useBlockDrag } from "./blockDrag.js";

const COLUMNS = [
  ["left", "Основная"],
  ["right", "Боковая"],
];

export function LayoutEditor({ layout, save, close }) {
  const [draft, setDraft] = useState(layout);
  const refocus = useRef(null);
  const drag = useBlockDrag((block, side, index) => setDraft((d) => moveBlock(d, block, side, index)));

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
              className={"miniColumn" + (drag.active(side) ? " activeColumn" : "")}
              {...drag.column(side)}
            >
              <h3>{caption}</h3>
              <div className="miniList">
                {blocks.map((id, index) => {
                  const block = blockOf(id);
                  return (
                    <div
                      key={id}
                      className={"miniBlock" + drag.mark(side, id, index, blocks.length)}
                      data-day-block={id}
                    >
                      <div
                        className="handle"
                        tabIndex={0}
                        role="group"
                        aria-label={"Переместить · " + block.name}
                        data-move-block={id}
                        {...drag.handle(id)}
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
