// The open diary: the top bar, the calendar with the writing rhythm, the feed with its tabs and
// the statistics, and the dialogs. Every change goes through `persist`.
import { memo, useCallback, useMemo, useState } from "react";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { shiftDay, timeOf } from "../../model/dates.js";
import { MONTH_SHORT_NAMES, WEEKDAY_SHORT, monthTitle } from "../../model/dateTexts.js";
import { longDate, newPage, pageHeading } from "../../model/diaryVault.js";
import {
  MOOD_WORDS,
  PAGE_STEP,
  allTags,
  diaryMonthGrid,
  diaryStats,
  filterPages,
  halfYear,
  memoriesOf,
  monthPages,
  moodRows,
  toggleStar,
} from "../../model/diary.js";
import DiaryEditor, { fontStack } from "./DiaryEditor.jsx";
import { BookDialog, CodeDialog, JournalIcon, SettingsDialog, TemplatesDialog } from "./DiaryDialogs.jsx";
import { errorText } from "../../model/errors.js";

const TABS = ["Записи", "Избранное", "Воспоминания", "Статистика"];
const shiftMonth = (month, n) => {
  const total = Number(month.slice(0, 4)) * 12 + Number(month.slice(5, 7)) - 1 + n;
  return `${String(Math.floor(total / 12)).padStart(4, "0")}-${String((total % 12) + 1).padStart(2, "0")}-01`;
};
const figure = (value) => (value > 0 ? value.toFixed(1).replace(".", ",") + " / 5" : "—");

function Face({ value }) {
  const face = (value - 3) / 2;
  return (
    <svg className="face" viewBox="0 0 24 24" width="16" height="16" aria-hidden="true">
      <circle cx="12" cy="12" r="10" fill="none" />
      <path d={`M7 ${15 - face} Q12 ${15 + face * 4} 17 ${15 - face}`} fill="none" />
    </svg>
  );
}

// What the feed shows: the tab, the month of the calendar, the chosen day, the search and tag,
// how many entries are listed, the last message and whether the calendar is open on a narrow window.
// Until a month is chosen the calendar shows today's, so that it moves on at midnight.
function useFeedState(today) {
  const [tab, setTab] = useState(TABS[0]);
  const [chosenMonth, setMonth] = useState("");
  const month = chosenMonth || today.slice(0, 7) + "-01";
  const [day, setDay] = useState("");
  const [query, setQuery] = useState("");
  const [tag, setTag] = useState("");
  const [count, setCount] = useState(PAGE_STEP);
  const [message, setMessage] = useState("");
  const [expanded, setExpanded] = useState(false);

  const resetFilters = () => {
    setDay("");
    setQuery("");
    setTag("");
    setCount(PAGE_STEP);
    setMessage("");
  };
  const chooseTab = (next) => {
    setTab(next);
    resetFilters();
  };
  const chooseDay = useCallback((d) => {
    setTab(TABS[0]);
    setQuery("");
    setTag("");
    setCount(PAGE_STEP);
    setDay((old) => (old === d ? "" : d));
    if (d) setMonth(d.slice(0, 7) + "-01");
    setExpanded(false);
  }, []);
  const chooseTag = useCallback((t) => {
    setTag(t);
    setCount(PAGE_STEP);
  }, []);
  return {
    tab,
    month,
    setMonth,
    day,
    setDay,
    query,
    setQuery,
    tag,
    setTag,
    count,
    setCount,
    message,
    setMessage,
    expanded,
    setExpanded,
    resetFilters,
    chooseTab,
    chooseDay,
    chooseTag,
  };
}

export default function DiaryJournal({
  contents,
  journal,
  shelf,
  names,
  selected,
  today,
  protectedDiary,
  workspace,
  inside,
  writing,
  persist,
  lock,
  visit,
  access,
  transfer,
  registerDraft,
  sessionKey,
  fetchBlob,
}) {
  const feed = useFeedState(today);
  const { tab, day, query, tag, setMessage } = feed;
  // A draft saved at locking opens the editor as soon as the diary is open again.
  const [dialog, setDialog] = useState(contents.draft ? { kind: "page", page: contents.draft, resumed: true } : null);
  const pages = contents.pages;

  const write = (d = day || today) =>
    setDialog({ kind: "page", page: newPage(journal, d, contents.templates, Date.now()) });

  const days = useMemo(() => new Set(pages.map((p) => p.day)), [pages]);
  const stats = useMemo(() => diaryStats(pages, today), [pages, today]);
  const tags = useMemo(() => allTags(pages), [pages]);
  const source = tab === "Воспоминания" ? memoriesOf(pages, today) : pages;
  const list = useMemo(
    () => (tab === "Статистика" ? [] : filterPages(source, query, tag, tab === "Избранное", day)),
    [source, query, tag, tab, day],
  );

  const star = useCallback(
    async (page) => {
      setMessage("");
      try {
        await persist(toggleStar(contents, page.id));
      } catch (e) {
        setMessage(errorText(e));
      }
    },
    [contents, persist, setMessage],
  );
  const openPage = useCallback((page) => setDialog({ kind: "page", page }), []);

  const legacy = !!shelf.legacy;

  return (
    <div className="diaryJournal" style={{ "--ink": journal.color }}>
      <JournalBar
        journal={journal}
        names={names}
        selected={selected}
        legacy={legacy}
        protectedDiary={protectedDiary}
        writing={writing}
        visit={visit}
        lock={lock}
        write={write}
        setDialog={setDialog}
      />
      <div className="diaryBody">
        <CalendarSide
          month={feed.month}
          setMonth={feed.setMonth}
          days={days}
          day={day}
          setDay={feed.setDay}
          today={today}
          chooseDay={feed.chooseDay}
          expanded={feed.expanded}
          setExpanded={feed.setExpanded}
          stats={stats}
          protectedDiary={protectedDiary}
          idle={contents.idle ?? 5}
        />
        <JournalFeed
          feed={feed}
          pages={pages}
          tags={tags}
          list={list}
          today={today}
          journal={journal}
          star={star}
          openPage={openPage}
          write={write}
        />
      </div>
      <JournalDialogs
        dialog={dialog}
        setDialog={setDialog}
        contents={contents}
        journal={journal}
        shelf={shelf}
        legacy={legacy}
        names={names}
        selected={selected}
        protectedDiary={protectedDiary}
        workspace={workspace}
        inside={inside}
        persist={persist}
        lock={lock}
        access={access}
        transfer={transfer}
        registerDraft={registerDraft}
        sessionKey={sessionKey}
        fetchBlob={fetchBlob}
        feed={feed}
      />
    </div>
  );
}

function JournalBar({ journal, names, selected, legacy, protectedDiary, writing, visit, lock, write, setDialog }) {
  return (
    <div className="row diaryBar">
      <JournalIcon journal={journal} locked={protectedDiary} />
      <select aria-label="Дневник" value={selected} disabled={writing} onChange={(e) => visit(e.target.value)}>
        {legacy ? <option value="legacy">Дневники с общим кодом</option> : null}
        {names.map((n) => (
          <option key={n.id} value={n.id}>
            {n.id === selected ? journal.name : n.name}
          </option>
        ))}
      </select>
      <IconButton name="paint" label="Оформление и название" action={() => setDialog({ kind: "book" })} />
      <IconButton name="plus" label="Добавить дневник" action={() => visit("new")} />
      <span className="fill" />
      <button type="button" onClick={() => setDialog({ kind: "templates" })}>
        <Icon name="template" />
        Шаблоны
      </button>
      <IconButton name="gear" label="Настройки дневника" action={() => setDialog({ kind: "settings" })} />
      {protectedDiary ? (
        <button type="button" onClick={lock}>
          <Icon name="lock" />
          Заблокировать
        </button>
      ) : (
        <button type="button" onClick={() => setDialog({ kind: "password" })}>
          <Icon name="lock" />
          Установить PIN-код
        </button>
      )}
      <button type="button" className="primary" onClick={() => write()}>
        Новая запись
      </button>
    </div>
  );
}

// The tabs and what the chosen one shows: the statistics, or the search and the entries by day.
function JournalFeed({ feed, pages, tags, list, today, journal, star, openPage, write }) {
  const { tab, day, count, resetFilters } = feed;
  const shown = list.slice(0, count);
  return (
    <div className="diaryFeed">
      <div className="row tabs" role="tablist">
        {TABS.map((t) => (
          <button key={t} type="button" role="tab" aria-selected={tab === t} onClick={() => feed.chooseTab(t)}>
            {t}
          </button>
        ))}
      </div>
      {tab === "Статистика" ? (
        <Statistics pages={pages} month={feed.month} />
      ) : (
        <>
          <div className="row find">
            <input
              className="diaryFind fill"
              placeholder="Поиск в этом дневнике"
              aria-label="Поиск в этом дневнике"
              value={feed.query}
              onChange={(e) => feed.setQuery(e.target.value)}
            />
            <select aria-label="Тег" value={feed.tag} onChange={(e) => feed.setTag(e.target.value)}>
              <option value="">Все теги</option>
              {tags.map((t) => (
                <option key={t} value={t}>
                  {t}
                </option>
              ))}
            </select>
          </div>
          {day ? (
            <button type="button" className="chip" onClick={() => feed.setDay("")}>
              {longDate(day)}
              <Icon name="close" />
            </button>
          ) : null}
          {tab === "Воспоминания" ? (
            <p className="note">Записи за этот день в прошлые годы, неделю и 30 дней назад.</p>
          ) : null}
          {feed.message ? (
            <p className="message" role="alert">
              {feed.message}
            </p>
          ) : null}
          {shown.length ? (
            <div className="pageList">
              {shown.map((p, i) => (
                <div key={p.id}>
                  {i === 0 || shown[i - 1].day !== p.day ? (
                    <h3 className="dayHead">{(p.day === today ? "Сегодня · " : "") + longDate(p.day)}</h3>
                  ) : null}
                  <PageCard page={p} journal={journal} star={star} open={openPage} chooseTag={feed.chooseTag} />
                </div>
              ))}
              {list.length > count ? (
                <button type="button" onClick={() => feed.setCount(count + PAGE_STEP)}>
                  Показать ещё
                </button>
              ) : null}
            </div>
          ) : (
            <Empty
              none={pages.length === 0}
              day={day}
              memories={tab === "Воспоминания"}
              action={pages.length === 0 || day ? () => write() : resetFilters}
              write={pages.length === 0 || !!day}
            />
          )}
        </>
      )}
    </div>
  );
}

// The dialog open over the diary, if any: the entry editor, the look, the templates, the
// settings or the code.
function JournalDialogs({
  dialog,
  setDialog,
  contents,
  journal,
  shelf,
  legacy,
  names,
  selected,
  protectedDiary,
  workspace,
  inside,
  persist,
  lock,
  access,
  transfer,
  registerDraft,
  sessionKey,
  fetchBlob,
  feed,
}) {
  const close = () => setDialog(null);
  if (dialog?.kind === "page")
    return (
      <DiaryEditor
        key={dialog.page.id}
        contents={contents}
        journal={journal}
        page={dialog.page}
        resumed={!!dialog.resumed}
        names={names}
        selected={selected}
        protectedDiary={protectedDiary}
        inside={inside}
        close={close}
        persist={persist}
        transfer={transfer}
        registerDraft={registerDraft}
        sessionKey={sessionKey}
        fetchBlob={fetchBlob}
        lock={lock}
        done={(d) => {
          feed.resetFilters();
          feed.setMonth(d.slice(0, 7) + "-01");
        }}
      />
    );
  if (dialog?.kind === "book")
    return (
      <BookDialog
        contents={contents}
        journal={journal}
        shelfCount={(shelf.books ?? []).length + (legacy ? 1 : 0)}
        close={close}
        persist={persist}
        done={feed.resetFilters}
      />
    );
  if (dialog?.kind === "templates") return <TemplatesDialog contents={contents} close={close} persist={persist} />;
  if (dialog?.kind === "settings")
    return (
      <SettingsDialog
        contents={contents}
        protectedDiary={protectedDiary}
        workspace={workspace}
        close={close}
        persist={persist}
        openCode={() => setDialog({ kind: "password" })}
      />
    );
  if (dialog?.kind === "password")
    return (
      <CodeDialog
        protectedDiary={protectedDiary}
        namedBefore={(shelf.books ?? []).find((b) => b.id === selected)?.name !== undefined}
        close={close}
        access={access}
      />
    );
  return null;
}

// The calendar and the rhythm: drawn again only when their own inputs change, not while typing.
const CalendarSide = memo(function CalendarSide({
  month,
  setMonth,
  days,
  day,
  setDay,
  today,
  chooseDay,
  expanded,
  setExpanded,
  stats,
  protectedDiary,
  idle,
}) {
  const grid = diaryMonthGrid(month);
  return (
    <aside className={`diaryCalendar${expanded ? " expanded" : ""}`}>
      <button type="button" className="calendarToggle" onClick={() => setExpanded(!expanded)}>
        {expanded ? "Свернуть календарь" : day ? longDate(day) : "Календарь"}
      </button>
      <div className="calendarPanel">
        <div className="row monthHead">
          <IconButton name="left" label="Предыдущий месяц" action={() => setMonth(shiftMonth(month, -1))} />
          <strong className="fill">{monthTitle(month)}</strong>
          <IconButton name="right" label="Следующий месяц" action={() => setMonth(shiftMonth(month, 1))} />
        </div>
        <div className="monthGrid">
          {WEEKDAY_SHORT.map((w) => (
            <span key={w} className="weekday">
              {w}
            </span>
          ))}
          {grid.map((d) => (
            <button
              key={d}
              type="button"
              onClick={() => chooseDay(d)}
              aria-current={d === today ? "date" : undefined}
              aria-pressed={d === day}
              className={[
                days.has(d) ? "hasPage" : "",
                d.slice(0, 7) !== month.slice(0, 7) ? "muted" : "",
                d === day ? "on" : "",
              ]
                .filter(Boolean)
                .join(" ")}
            >
              {Number(d.slice(8))}
            </button>
          ))}
        </div>
        <div className="row">
          <button type="button" onClick={() => chooseDay(today)}>
            Сегодня
          </button>
          <button type="button" onClick={() => setDay("")}>
            Все даты
          </button>
        </div>
      </div>
      <section className="rhythm" aria-label="Ритм записей">
        <h3>Ритм записей</h3>
        <div className="row figures">
          <span>
            <b>{stats.count}</b>Записей
          </span>
          <span>
            <b>{stats.days}</b>Дней
          </span>
          <span>
            <b>{stats.streak}</b>Дней подряд
          </span>
        </div>
        <p className="dim">{protectedDiary ? "Блокировка через " + idle + " мин бездействия" : "Без PIN-кода"}</p>
      </section>
    </aside>
  );
});

const PageCard = memo(function PageCard({ page, journal, star, open, chooseTag }) {
  const heading = pageHeading(page);
  // Three lines are shown; the rest of a long text would only cost layout.
  const preview = (page.title.trim() ? page.text : page.text.trim().split("\n").slice(1).join(" ")).slice(0, 400);
  return (
    <article className="pageCard">
      <div className="row cardMeta">
        <span className="dim">{timeOf(page.created)}</span>
        {page.mood > 0 ? (
          <span className="mood" title={MOOD_WORDS[Math.min(5, Math.max(1, Math.round(page.mood)))]}>
            <Face value={page.mood} />
          </span>
        ) : null}
        {page.energy > 0 ? (
          <span className="energy">
            <Icon name="bolt" />
            {page.energy
              .toFixed(2)
              .replace(/\.?0+$/, "")
              .replace(".", ",")}
            /5
          </span>
        ) : null}
        {page.files.length ? (
          <span>
            <Icon name="clip" />
            {page.files.length}
          </span>
        ) : null}
        <span className="fill" />
        <IconButton
          name="star"
          label={page.star ? "Убрать из избранного" : "В избранное"}
          className={page.star ? "on" : ""}
          action={() => star(page)}
        />
      </div>
      <button
        type="button"
        className="cardBody"
        onClick={() => open(page)}
        style={{ fontFamily: fontStack(journal.font) }}
      >
        <strong>{heading}</strong>
        {preview ? <span className="preview">{preview}</span> : null}
      </button>
      {page.tags.length ? (
        <div className="row wrap cardTags">
          {page.tags.map((t) => (
            <button key={t} type="button" className="tag" onClick={() => chooseTag(t)}>
              #{t}
            </button>
          ))}
        </div>
      ) : null}
    </article>
  );
});

function Empty({ none, day, memories, action, write }) {
  const heading = none ? "С чего хочется начать?" : day ? "В этот день нет записей" : "Здесь пока нет записей";
  const text = none
    ? "Запишите, что произошло сегодня, или начните с шаблона."
    : memories
      ? "Здесь появятся записи, к которым можно вернуться со временем."
      : "Попробуйте другую дату или измените фильтры.";
  return (
    <div className="empty">
      <h2>{heading}</h2>
      <p>{text}</p>
      <button type="button" className="primary" onClick={action}>
        {write ? "Написать" : "Все записи"}
      </button>
    </div>
  );
}

function Statistics({ pages, month }) {
  const inMonth = monthPages(pages, month);
  const stats = diaryStats(inMonth, shiftDay(month, -1));
  const rows = moodRows(inMonth);
  const bars = halfYear(pages, month);
  return (
    <div className="diaryStats">
      <div className="row figures">
        <span>
          <b>{stats.count}</b>Записей
        </span>
        <span>
          <b>{stats.words}</b>Слов
        </span>
        <span>
          <b>{figure(stats.mood)}</b>Настроение
        </span>
        <span>
          <b>{figure(stats.energy)}</b>Энергия
        </span>
      </div>
      {inMonth.length ? (
        <div className="moodRows">
          {rows.map((r) => (
            <div key={r.index} className="row">
              <Face value={r.index} />
              <span className="moodWord">{MOOD_WORDS[r.index]}</span>
              <span className="bar fill">
                <span style={{ width: (100 * r.count) / inMonth.length + "%" }} />
              </span>
              <span>{r.count}</span>
            </div>
          ))}
        </div>
      ) : null}
      <p className="note">Средние значения учитывают только выставленные оценки.</p>
      <h3>Записи за полгода</h3>
      <div className="row halfYear">
        {bars.map((b) => (
          <div key={b.month} className="column">
            <span>{b.count}</span>
            <span className="bar" style={{ height: b.height + "px" }} />
            <span className="dim">{MONTH_SHORT_NAMES[Number(b.month.slice(5, 7)) - 1]}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
