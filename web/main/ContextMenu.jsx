// The context menus of the board view, of a board, of a lane and of a card.
import { useEffect, useLayoutEffect, useRef } from "react";
import { Icon } from "../components/Icon.jsx";
import {
  boardStepTarget,
  collapseAll,
  duplicateBoard,
  duplicateLane,
  duplicateTask,
  laneStepTarget,
  moveBoard,
  moveLane,
  replaceBoard,
  updateLane,
} from "../model/board.js";
import { addBoard, binTask, toggleFavourite } from "../model/changes.js";
import { SORT_NAMES } from "../model/search.js";

const SEPARATOR = { separator: true };

// Where a menu opens: at the pointer for a right click with coordinates, else under the trigger.
export function menuPoint(event, trigger) {
  if (event?.type === "contextmenu" && (event.clientX || event.clientY)) return { x: event.clientX, y: event.clientY };
  const rect = (trigger ?? event?.currentTarget)?.getBoundingClientRect?.();
  return rect ? { x: rect.left, y: rect.bottom + 3 } : { x: 0, y: 0 };
}

function withBoard(workspace, index, board) {
  return replaceBoard(workspace, index, board);
}

function menuOf(popup, workspace, open, commit) {
  const current = workspace.current;
  const b = workspace.boards[current];
  switch (popup.kind) {
    case "view":
      return {
        heading: "Вид доски",
        items: [
          { label: "Оформление карточек", icon: "paint", run: () => open({ kind: "settings" }) },
          { label: popup.saveLabel, icon: "bookmark", run: () => popup.save() },
          SEPARATOR,
          { heading: "Сортировка задач" },
          ...Object.entries(SORT_NAMES).map(([sort, label]) => ({
            label,
            pressed: (popup.sort ?? "") === sort,
            run: () => popup.setSort(sort),
          })),
        ],
      };
    case "task": {
      const item = popup.item;
      const bin = (value) => commit(withBoard(workspace, current, binTask(b, item.id, value)));
      return {
        heading: item.name,
        items: [
          { label: "Открыть задачу", icon: "edit", run: () => open({ kind: "task", item, col: item.col }) },
          {
            label: "Сохранить как шаблон",
            icon: "template",
            run: () => open({ kind: "makeTemplate", index: current, card: item }),
          },
          {
            label: "Дублировать задачу",
            icon: "copy",
            run: () => commit(withBoard(workspace, current, duplicateTask(b, item.id))),
          },
          SEPARATOR,
          { label: "В архив", icon: "archive", run: () => bin("archive") },
          { label: "В корзину", icon: "trash", run: () => bin("trash") },
        ],
      };
    }
    case "board": {
      const i = popup.i;
      const board = workspace.boards[i];
      const live = board.cols.filter((l) => !l.bin);
      const allFolded = live.length > 0 && live.every((l) => l.collapsed);
      const step = (delta) => boardStepTarget(workspace, i, delta);
      return {
        heading: board.name,
        items: [
          { label: "Настройки доски", icon: "gear", run: () => open({ kind: "board", index: i }) },
          {
            label: board.fav ? "Убрать из избранного" : "В избранное",
            icon: "star",
            run: () => commit(toggleFavourite(workspace, i)),
          },
          ...(i === current ? [{ label: "Добавить колонку", icon: "plus", run: () => open({ kind: "column" }) }] : []),
          { label: "Сохранить как шаблон", icon: "template", run: () => open({ kind: "makeTemplate", index: i }) },
          { label: "Правила автоматизации", icon: "bolt", run: () => open({ kind: "rules", index: i }) },
          { label: "Дублировать доску", icon: "copy", run: () => commit(addBoard(workspace, duplicateBoard(board))) },
          {
            label: allFolded ? "Развернуть все колонки" : "Свернуть все колонки",
            icon: allFolded ? "expand" : "fold",
            run: () => commit(withBoard(workspace, i, collapseAll(board, !allFolded))),
          },
          SEPARATOR,
          { label: "Выше", icon: "up", disabled: step(-1) < 0, run: () => commit(moveBoard(workspace, i, step(-1))) },
          { label: "Ниже", icon: "down", disabled: step(1) < 0, run: () => commit(moveBoard(workspace, i, step(1))) },
          SEPARATOR,
          {
            label: "В архив",
            icon: "archive",
            run: () => open({ kind: "remove", board: true, index: i, bin: "archive" }),
          },
          {
            label: "В корзину",
            icon: "trash",
            run: () => open({ kind: "remove", board: true, index: i, bin: "trash" }),
          },
        ],
      };
    }
    case "column": {
      const i = popup.i;
      const lane = b.cols[i];
      const step = (delta) => laneStepTarget(b, i, delta);
      return {
        heading: lane.name,
        items: [
          { label: "Настройки колонки", icon: "gear", run: () => open({ kind: "column", index: i }) },
          { label: "Добавить задачу", icon: "plus", run: () => open({ kind: "task", col: i }) },
          {
            label: lane.collapsed ? "Развернуть" : "Свернуть",
            icon: lane.collapsed ? "expand" : "fold",
            run: () => commit(withBoard(workspace, current, updateLane(b, i, { collapsed: !lane.collapsed }))),
          },
          {
            label: "Дублировать колонку",
            icon: "copy",
            run: () => commit(withBoard(workspace, current, duplicateLane(b, i))),
          },
          { label: "Добавить справа", icon: "plus", run: () => open({ kind: "column", at: i + 1 }) },
          SEPARATOR,
          {
            label: "Влево",
            icon: "left",
            disabled: step(-1) < 0,
            run: () => commit(withBoard(workspace, current, moveLane(b, i, step(-1)))),
          },
          {
            label: "Вправо",
            icon: "right",
            disabled: step(1) < 0,
            run: () => commit(withBoard(workspace, current, moveLane(b, i, step(1)))),
          },
          SEPARATOR,
          {
            label: "В архив",
            icon: "archive",
            run: () => open({ kind: "remove", board: false, index: i, bin: "archive" }),
          },
          {
            label: "В корзину",
            icon: "trash",
            run: () => open({ kind: "remove", board: false, index: i, bin: "trash" }),
          },
        ],
      };
    }
    default:
      return { heading: "", items: [] };
  }
}

export function ContextMenu({ popup, workspace, open, commit, dismiss }) {
  const ref = useRef(null);
  const { heading, items } = menuOf(popup, workspace, open, commit);
  const isView = popup.kind === "view";

  const close = (refocus) => {
    dismiss();
    if (refocus && isView) popup.trigger?.focus?.();
  };

  useLayoutEffect(() => {
    const menu = ref.current;
    if (!menu) return;
    const rect = menu.getBoundingClientRect();
    const left = Math.max(8, Math.min(popup.x, window.innerWidth - rect.width - 8));
    const top = Math.max(8, Math.min(popup.y, window.innerHeight - rect.height - 8));
    menu.style.left = left + "px";
    menu.style.top = top + "px";
    menu.querySelector("button:not([disabled])")?.focus({ preventScroll: true });
  }, [popup]);

  useEffect(() => {
    const outside = (event) => {
      if (ref.current?.contains(event.target)) return;
      if (isView && popup.trigger?.contains?.(event.target)) return;
      dismiss();
    };
    document.addEventListener("pointerdown", outside, true);
    document.addEventListener("wheel", outside, true);
    document.addEventListener("scroll", outside, true);
    window.addEventListener("resize", dismiss);
    return () => {
      document.removeEventListener("pointerdown", outside, true);
      document.removeEventListener("wheel", outside, true);
      document.removeEventListener("scroll", outside, true);
      window.removeEventListener("resize", dismiss);
    };
  }, [dismiss, isView, popup]);

  const onKeyDown = (event) => {
    if (event.key === "Escape" || event.key === "Tab") {
      event.preventDefault();
      event.stopPropagation();
      close(true);
      return;
    }
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    event.preventDefault();
    const enabled = [...ref.current.querySelectorAll("button:not([disabled])")];
    if (!enabled.length) return;
    const at = enabled.indexOf(document.activeElement);
    const next = event.key === "ArrowDown" ? (at + 1) % enabled.length : (at - 1 + enabled.length) % enabled.length;
    enabled[next].focus();
  };

  return (
    <div
      ref={ref}
      className="contextMenu"
      role="menu"
      aria-label={"Действия · " + heading}
      style={{ left: popup.x, top: popup.y }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
    >
      <h3 className="menuHeading">{heading}</h3>
      {items.map((item, k) => {
        if (item.separator) return <hr key={k} />;
        if (item.heading)
          return (
            <h4 key={k} className="menuSubheading">
              {item.heading}
            </h4>
          );
        return (
          <button
            key={k}
            type="button"
            role={item.pressed === undefined ? "menuitem" : "menuitemradio"}
            aria-checked={item.pressed === undefined ? undefined : item.pressed}
            className={item.icon === "trash" ? "danger" : item.pressed ? "chosen" : undefined}
            disabled={item.disabled}
            onClick={() => {
              dismiss();
              item.run();
            }}
          >
            {item.icon ? (
              <Icon name={item.icon} />
            ) : item.pressed ? (
              <Icon name="check" />
            ) : (
              <span className="iconGap" />
            )}
            <span className="fill">{item.label}</span>
          </button>
        );
      })}
    </div>
  );
}

export default ContextMenu;
