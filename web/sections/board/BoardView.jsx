// The Kanban page: the lanes of the current board, their cards, folding, drag and drop of cards
// and lanes. Every change goes back to the main frame as a new board.
import {
  lazy,
  memo,
  startTransition,
  Suspense,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { minuteDate } from "../../model/dates.js";
import { Icon } from "../../components/Icon.jsx";
import { laneContents, moveLane, moveTask, replaceBoard, updateLane } from "../../model/board.js";
import { useClock, useDialogs, usePage, useWorkspace } from "../../components/pageContext.jsx";
import { labelColor } from "../../model/look.js";
import { PRIORITY_CLASSES, PRIORITY_NAMES, checklistCount, taskDetails } from "../../model/records.js";
import { dateContext, dayLabel, deadlineClass, filterCount } from "../../model/search.js";
import { dropTarget, measureBoard, sameTarget } from "./dragLayout.js";
import { useReorderDrag } from "../../components/reorder.jsx";
import { useLatest } from "../../components/useLatest.js";

const TaskCover = lazy(() => import("../../components/Cover.jsx"));

const DRAG_START = 5;
// A big board shows its first cards of every lane at once and the rest a frame later, in steps.
const FIRST_CARDS = 15;
const MORE_CARDS = 150;
const EDGE = 25;
const STEP = 15;
// Set once the first board with its cards has reached the screen, for the start-up measurements.
let boardPainted = false;

const STAGE_TONES = { todo: "var(--cyan)", doing: "var(--accent-text)", done: "var(--green)" };
const DUE_CLASSES = { late: "red", today: "gold" };

function PriorityMeter({ p }) {
  return (
    <span
      className={"priority " + PRIORITY_CLASSES[p]}
      role="img"
      aria-label={PRIORITY_NAMES[p]}
      title={PRIORITY_NAMES[p]}
    >
      {[1, 2, 3].map((k) => (
        <i key={k} className={k <= p ? "lit" : ""} style={{ height: 4 * k + "px" }} />
      ))}
    </span>
  );
}

// The card face; memoised on its inputs, which keep their identity while the task does.
const CardFace = memo(function CardFace({ task, finished, dueLabel, dueState, covers }) {
  const details = taskDetails(task);
  const { total, done } = checklistCount(details.lists);
  const percent = details.percent ?? 0;
  const time = details.time ?? "";
  const reminder = details.reminder?.at;
  const showProgress = !finished && total === 0 && percent > 0;
  const files = details.files.length;
  const comments = details.comments.length;
  const meta = !!task.due || total > 0 || showProgress || comments > 0 || files > 0;
  const track = !finished && (total > 0 || percent > 0) ? (total > 0 ? done / total : percent / 100) : null;
  return (
    <>
      {covers && task.art ? (
        <Suspense fallback={null}>
          <TaskCover task={task} />
        </Suspense>
      ) : null}
      <span className="cardName">{task.name}</span>
      {task.desc ? <span className="cardDesc">{task.desc}</span> : null}
      <span className="row cardTags">
        <span className="fill tags">
          {details.labels.map((label, i) => (
            <span key={i} className="badge" style={{ "--tag": labelColor(label) }}>
              {label.name}
            </span>
          ))}
        </span>
        {finished ? (
          <span className="doneMark green">
            <Icon name="check" />
          </span>
        ) : (
          <PriorityMeter p={task.p} />
        )}
      </span>
      {meta ? (
        <span className="row cardMeta">
          {task.due ? (
            <span
              className={
                "due " + (DUE_CLASSES[dueState] && !(dueState === "today" && finished) ? DUE_CLASSES[dueState] : "dim")
              }
              title={(dueState === "late" ? "Просрочено · " : "") + task.due + (time ? " " + time : "")}
            >
              {details.repeat ? (
                <span title="Повторяющаяся задача">
                  <Icon name="repeat" />
                </span>
              ) : (
                <Icon name="date" />
              )}
              {dueLabel}
              {time ? " " + time : ""}
              {!finished && reminder ? (
                <span title={"Напоминание · " + reminder.replace("T", " ")}>
                  <Icon name="bell" />
                </span>
              ) : null}
            </span>
          ) : null}
          {showProgress ? (
            <span className="percent" title="Прогресс задачи">
              {percent}%
            </span>
          ) : null}
          {total > 0 ? (
            <span className={done === total ? "steps green" : "steps dim"}>
              <Icon name="check" />
              {done}/{total}
            </span>
          ) : null}
          {files > 0 ? (
            <span title="Вложения">
              <Icon name="clip" />
              {files}
            </span>
          ) : null}
          {comments > 0 ? (
            <span title="Комментарии">
              <Icon name="comment" />
              {comments}
            </span>
          ) : null}
        </span>
      ) : null}
      {track !== null ? (
        <span className="track">
          <i style={{ width: Math.round(track * 100) + "%" }} />
        </span>
      ) : null}
    </>
  );
});

const Card = memo(function Card({ task, finished, dueLabel, dueState, covers, events }) {
  return (
    <button
      type="button"
      className="card"
      data-task={task.id}
      onPointerDown={(event) => events.down(event, task)}
      onClick={(event) => events.click(event, task)}
      onContextMenu={(event) => events.menu(event, task)}
    >
      <CardFace task={task} finished={finished} dueLabel={dueLabel} dueState={dueState} covers={covers} />
    </button>
  );
});

// The floating copy of the dragged card, rendered on its own so that a drag never renders the
// board; while the target stays, only its translation changes.
function Ghost({ controlRef, ghostRef, covers, dueLabels, b }) {
  const [dragging, setDragging] = useState(null);
  useLayoutEffect(() => {
    controlRef.current = setDragging;
    return () => {
      controlRef.current = null;
    };
  }, [controlRef]);
  if (!dragging) return null;
  return (
    <div
      ref={ghostRef}
      className="card ghost"
      aria-hidden="true"
      style={{
        left: dragging.rect.left + "px",
        top: dragging.rect.top + "px",
        width: dragging.rect.width + "px",
        transform: `translate(${dragging.start.x - dragging.x}px, ${dragging.start.y - dragging.y}px) rotate(2deg)`,
      }}
    >
      <CardFace
        task={dragging.task}
        finished={b.cols[dragging.task.col]?.stage === "done"}
        dueLabel={dueLabels.get(dragging.task.due) ?? ""}
        dueState=""
        covers={covers}
      />
    </div>
  );
}

// The drop target is one overlay element moved with a transform: a new target repaints the
// marker, not the lane with its cards. A bar at the slot; the whole lane when it is sorted.
function paintMarker(marker, d, next, sortedNow) {
  const lane = next && d?.layout?.lanes.find((l) => l.col === next.col);
  if (!lane) {
    marker.hidden = true;
    delete marker.dataset.target;
    return;
  }
  const { frame, layout } = d;
  const left = lane.left - frame.left + layout.scrollX;
  let top = lane.top;
  let height = lane.bottom - lane.top;
  if (!sortedNow) {
    const slot = next.before ? lane.ids.indexOf(next.before) : -1;
    top = (slot >= 0 ? lane.tops[slot] : lane.end) - 5;
    height = 3;
  }
  marker.dataset.target = String(next.col);
  marker.classList.toggle("whole", sortedNow);
  marker.style.width = lane.right - lane.left + "px";
  marker.style.height = height + "px";
  marker.style.transform = `translate(${left}px, ${top - frame.top + layout.scrollY}px)`;
  marker.hidden = false;
}

// The drop lane carries `over` and the card at the insertion point `before` (not on a sorted
// board); set on the elements themselves, so that a new target renders no lane.
function classTarget(board, target, on, sortedNow = false) {
  const lane = target && board?.querySelector(`.lane[data-col="${target.col}"]`);
  if (!lane) return;
  lane.classList.toggle("over", on);
  if (!target.before) return;
  const card = [...lane.querySelectorAll("[data-task]")].find((el) => el.dataset.task === target.before);
  card?.classList.toggle("before", on && !sortedNow);
}

// The board after dropping the task on the target; a sorted board only changes its lane.
function boardAfterDrop(board, filter, task, t) {
  if (filter?.sort) return t.col !== task.col ? moveTask(board, task.id, t.col, null) : board;
  return moveTask(board, task.id, t.col, t.before);
}

// The card's own pointer, click and menu handlers; a click that ends a drag is swallowed.
function useCardEvents(dragRef, swallowClickRef, latestRef) {
  return useMemo(
    () => ({
      down: (event, task) => {
        if (event.button !== 0 || event.isPrimary === false || event.pointerType === "touch") return;
        const card = event.currentTarget;
        try {
          card.setPointerCapture?.(event.pointerId);
        } catch {
          // A pointer the engine no longer knows: the drag still follows the board's events.
        }
        dragRef.current = {
          task,
          pointerId: event.pointerId,
          x: event.clientX,
          y: event.clientY,
          rect: card.getBoundingClientRect(),
          moving: false,
          capture: card,
        };
        swallowClickRef.current = false;
      },
      click: (event, task) => {
        if (event.detail !== 0 && swallowClickRef.current) {
          swallowClickRef.current = false;
          return;
        }
        swallowClickRef.current = false;
        latestRef.current.open({ kind: "task", item: task, col: task.col });
      },
      menu: (event, task) => {
        event.preventDefault();
        event.stopPropagation();
        latestRef.current.menu(event, { kind: "task", item: task });
      },
    }),
    [dragRef, swallowClickRef, latestRef],
  );
}

// Dragging a card: the pointer's path, the drop target's marker, the floating copy and the move
// at the drop. Nothing here renders the board while the pointer moves.
function useCardDrag(boardRef, ghostRef, ghostControlRef, latestRef, markerRef) {
  const drag = useRef(null);
  const swallowClick = useRef(false);
  const setDragging = (value) => ghostControlRef.current?.(value);

  const markTarget = useCallback(
    (previous, next) => {
      const sortedNow = !!latestRef.current.f?.sort;
      classTarget(boardRef.current, previous, false);
      classTarget(boardRef.current, next, true, sortedNow);
      const marker = markerRef.current;
      if (marker) paintMarker(marker, drag.current, next, sortedNow);
    },
    [boardRef, markerRef, latestRef],
  );

  const endDrag = useCallback(() => {
    const d = drag.current;
    drag.current = null;
    if (!d) return;
    if (d.capture?.hasPointerCapture?.(d.pointerId)) d.capture.releasePointerCapture(d.pointerId);
    if (d.target) markTarget(d.target, null);
    d.capture?.classList.remove("drag");
    d.stopListening?.();
    ghostControlRef.current?.(null);
  }, [markTarget, ghostControlRef]);

  useEffect(() => endDrag, [endDrag]);

  // Escape and losing the window cancel a drag.
  const listenWhileMoving = (d) => {
    const onKey = (event) => {
      if (event.key === "Escape") {
        event.preventDefault();
        endDrag();
      }
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("blur", endDrag);
    d.stopListening = () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("blur", endDrag);
    };
  };

  const targetAt = (d, x, y) => {
    const root = boardRef.current;
    const dx = root ? root.scrollLeft - d.layout.scrollX : 0;
    const dy = root ? root.scrollTop - d.layout.scrollY : 0;
    return dropTarget(d.layout, x + dx, y + dy, d.task.id);
  };

  const placeGhost = (d, x, y) => {
    const ghost = ghostRef.current;
    if (ghost) ghost.style.transform = `translate(${x - d.x}px, ${y - d.y}px) rotate(2deg)`;
  };

  const onMove = (event) => {
    const d = drag.current;
    if (!d || event.pointerId !== d.pointerId) return;
    const x = event.clientX;
    const y = event.clientY;
    if (!d.moving) {
      if (Math.hypot(x - d.x, y - d.y) < DRAG_START) return;
      d.moving = true;
      d.layout = measureBoard(boardRef.current);
      d.frame = boardRef.current.getBoundingClientRect();
      d.target = targetAt(d, x, y);
      markTarget(null, d.target);
      d.capture.classList.add("drag");
      listenWhileMoving(d);
      setDragging({ task: d.task, rect: d.rect, x: d.x, y: d.y, start: { x, y } });
      return;
    }
    const root = boardRef.current;
    const r = d.frame;
    if (root && r) {
      if (x - r.left < EDGE) root.scrollLeft -= STEP;
      else if (r.right - x < EDGE) root.scrollLeft += STEP;
      if (y - r.top < EDGE) root.scrollTop -= STEP;
      else if (r.bottom - y < EDGE) root.scrollTop += STEP;
    }
    const next = targetAt(d, x, y);
    placeGhost(d, x, y);
    if (!sameTarget(next, d.target)) {
      markTarget(d.target, next);
      d.target = next;
    }
  };

  const onUp = (event) => {
    const d = drag.current;
    if (!d || event.pointerId !== d.pointerId) return;
    if (d.moving) {
      swallowClick.current = true;
      const t = targetAt(d, event.clientX, event.clientY);
      const { b: board, f: filter } = latestRef.current;
      const next = t ? boardAfterDrop(board, filter, d.task, t) : board;
      if (next !== board) latestRef.current.change(next);
    }
    endDrag();
  };

  const events = useCardEvents(drag, swallowClick, latestRef);

  return { drag, endDrag, onMove, onUp, events };
}

// One lane, open or folded, with its visible cards.
function Lane({ lane, i, list, limit, lanesDrag, menu, laneMenu, fold, open, cards }) {
  const { covers, events, dueLabels, moment, context } = cards;
  const name = "«" + lane.name + "»";
  const tone = lane.color || STAGE_TONES[lane.stage] || STAGE_TONES.doing;
  const classes = "lane" + (lane.collapsed ? " folded" : "") + (lane.color ? " painted" : "") + lanesDrag.mark(i);
  const finished = lane.stage === "done";
  const menuButton = (
    <button
      type="button"
      className="ic"
      aria-label={"Меню колонки " + name}
      title={"Меню колонки " + name}
      onClick={(event) => menu(event, { kind: "column", i })}
    >
      <Icon name="dots" />
    </button>
  );
  if (lane.collapsed) {
    return (
      <section
        key={i}
        className={classes}
        data-col={i}
        style={{ "--tone": tone }}
        onContextMenu={(event) => laneMenu(event, i)}
      >
        <div className="foldBar">
          <button
            type="button"
            className="ic"
            aria-label={"Развернуть " + name}
            title={"Развернуть " + name}
            onClick={() => fold(i, false)}
          >
            <Icon name="expand" />
          </button>
          <span className="count">{list.length}</span>
          <button
            type="button"
            className="laneName"
            {...lanesDrag.handles(i, lane.name)}
            onClick={() => fold(i, false)}
          >
            {lane.name}
          </button>
          {menuButton}
        </div>
      </section>
    );
  }
  return (
    <section
      key={i}
      className={classes}
      data-col={i}
      style={{ "--tone": tone }}
      onContextMenu={(event) => laneMenu(event, i)}
    >
      <div className="row laneHead" {...lanesDrag.handles(i, lane.name)}>
        <button
          type="button"
          className="ic stage"
          aria-label={"Свернуть " + name}
          title={"Свернуть " + name}
          onClick={() => fold(i, true)}
        >
          <Icon name={lane.stage} />
          <Icon name="fold" />
        </button>
        <h3 className="fill laneName" onDoubleClick={() => open({ kind: "column", index: i })}>
          {lane.name}
        </h3>
        <span className="count">{list.length}</span>
        <button
          type="button"
          className="ic"
          aria-label={"Добавить задачу в " + name}
          title={"Добавить задачу в " + name}
          onClick={() => open({ kind: "task", col: i })}
        >
          <Icon name="plus" />
        </button>
        {menuButton}
      </div>
      <div className="cards">
        {(list.length > limit ? list.slice(0, limit) : list).map((task) => (
          <Card
            key={task.id}
            task={task}
            finished={finished}
            covers={covers}
            events={events}
            dueLabel={task.due ? dueLabels.get(task.due) : ""}
            dueState={task.due ? deadlineClass(task, finished, moment, context) : ""}
          />
        ))}
      </div>
      <button type="button" className="addTask" onClick={() => open({ kind: "task", col: i })}>
        <Icon name="plus" />
        Добавить задачу
      </button>
    </section>
  );
}

// The board page: the current board under the window's filter.
export default function BoardPage() {
  const { workspace, commit } = useWorkspace();
  const { now } = useClock();
  const { open, openMenu } = useDialogs();
  const { filter, setFilter } = usePage();
  const design = workspace.design;
  return (
    <BoardView
      now={now}
      covers={design.covers !== false && !design.compact}
      menu={openMenu}
      b={workspace.boards[workspace.current]}
      f={filter}
      open={open}
      change={(next) => commit(replaceBoard(workspace, workspace.current, next))}
      clear={() => setFilter(null)}
    />
  );
}

export function BoardView({ now, covers, menu, b, f, open, change, clear }) {
  const boardRef = useRef(null);
  const ghostRef = useRef(null);
  const ghostControlRef = useRef(null);
  // Handlers made once read the latest props through this.
  const latestRef = useLatest({ b, f, change, open, menu });

  // A page given no time counts from when it was first shown.
  const [shown] = useState(Date.now);
  const moment = typeof now === "number" ? now : (minuteDate(now)?.getTime() ?? shown);
  // Lane contents follow the time only while a deadline filter is set.
  const timeKey = f?.deadline ? moment : 0;
  const lanes = useMemo(
    () => laneContents(b, f, moment),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- timeKey is the time where it counts
    [b, f, timeKey],
  );
  const context = useMemo(() => dateContext(moment), [moment]);
  const dueLabels = useMemo(() => {
    const labels = new Map();
    for (const list of lanes)
      for (const task of list) if (task.due && !labels.has(task.due)) labels.set(task.due, dayLabel(task.due, context));
    return labels;
  }, [lanes, context]);

  const [limit, setLimit] = useState(FIRST_CARDS);
  const longest = lanes.reduce((n, list) => Math.max(n, list.length), 0);
  useEffect(() => {
    if (longest <= limit) return undefined;
    // After the frame that shows what is there, never before it.
    let id = 0;
    const more = () => {
      id = setTimeout(() => startTransition(() => setLimit((n) => n + MORE_CARDS)), 0);
    };
    const raf = typeof requestAnimationFrame === "function" ? requestAnimationFrame(more) : (more(), 0);
    return () => {
      if (raf) cancelAnimationFrame(raf);
      clearTimeout(id);
    };
  }, [longest, limit]);

  useEffect(() => {
    if (boardPainted || typeof requestAnimationFrame !== "function") return undefined;
    // The callback runs before the frame is drawn; the timer after it.
    const raf = requestAnimationFrame(() =>
      setTimeout(() => {
        boardPainted = true;
        performance.mark?.("board-painted");
      }, 0),
    );
    return () => cancelAnimationFrame(raf);
  }, []);

  const live = b.cols.map((lane, i) => ({ lane, i })).filter(({ lane }) => !lane.bin);
  const liveCount = live.length;
  const seen = useRef(null);
  useEffect(() => {
    const before = seen.current;
    seen.current = { count: liveCount, lanes: new Set(live.map(({ lane }) => lane)) };
    if (!before || liveCount <= before.count) return;
    const fresh = live.find(({ lane }) => !before.lanes.has(lane));
    if (fresh)
      boardRef.current
        ?.querySelector(`[data-col="${fresh.i}"]`)
        ?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  });

  const lanesDrag = useReorderDrag("column", (from, to) =>
    latestRef.current.change(moveLane(latestRef.current.b, from, to)),
  );

  const markerRef = useRef(null);
  const { drag, endDrag, onMove, onUp, events } = useCardDrag(
    boardRef,
    ghostRef,
    ghostControlRef,
    latestRef,
    markerRef,
  );

  const anyShown = lanes.some((list) => list.length > 0);
  const filtered = !!f?.query?.trim() || filterCount(f) > 0;
  const columns = live.map(({ lane }) => (lane.collapsed ? "48px" : "var(--card-width)")).join(" ");

  const laneMenu = (event, i) => {
    event.preventDefault();
    event.stopPropagation();
    menu(event, { kind: "column", i });
  };
  const fold = (i, collapsed) => change(updateLane(b, i, { collapsed }));
  const cards = { covers, events, dueLabels, moment, context };

  return (
    <div
      className="boardPage"
      onPointerMove={onMove}
      onPointerUp={onUp}
      onPointerCancel={endDrag}
      onLostPointerCapture={(event) => {
        if (drag.current && event.pointerId === drag.current.pointerId && event.target === drag.current.capture)
          endDrag();
      }}
    >
      {!anyShown && filtered ? (
        <div className="row noTasks" role="status">
          <span>Задач не найдено</span>
          <button type="button" onClick={clear}>
            Сбросить
          </button>
        </div>
      ) : null}
      <div className="board" ref={boardRef} style={{ gridTemplateColumns: columns }}>
        {live.map(({ lane, i }) => (
          <Lane
            key={i}
            lane={lane}
            i={i}
            list={lanes[i]}
            limit={limit}
            lanesDrag={lanesDrag}
            menu={menu}
            laneMenu={laneMenu}
            fold={fold}
            open={open}
            cards={cards}
          />
        ))}
        <div className="dropMarker" ref={markerRef} aria-hidden="true" hidden />
      </div>
      <Ghost controlRef={ghostControlRef} ghostRef={ghostRef} covers={covers} dueLabels={dueLabels} b={b} />
      {lanesDrag.ghost}
    </div>
  );
}
