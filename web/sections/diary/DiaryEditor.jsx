// The entry editor: text with its journal's look, markdown preview, encrypted attachments,
// mood and energy, tags, and moving an entry to another diary.
import { useEffect, useRef, useState } from "react";
import { IconButton } from "../../components/Icon.jsx";
import { Markdown } from "../../components/Markdown.jsx";
import { ImageViewer } from "../../components/ImageViewer.jsx";
import { confirmAction } from "../../components/confirm.jsx";
import { DateField } from "../../components/pickers.jsx";
import { checkBatch, downloadAttachment, formatSize, isImageType, previewSource } from "../../api/attachments.js";
import { pastedFiles } from "../../api/clipboard.js";
import { decryptDiaryFile, encryptDiaryFile, toBase64 } from "../../model/diaryVault.js";
import {
  formatSelection,
  insertTemplate,
  parseTags,
  ratingText,
  ratingWord,
  savePage,
  stepRating,
  wordCount,
} from "../../model/diary.js";
import { DiaryDialog } from "./DiaryDialogs.jsx";
import { errorText } from "../../model/errors.js";
import { toggleCheckLine } from "../../model/markdown.js";

const NO_FILES = [];
const UNCOPY = "Сохранить незашифрованную копию файла вне дневника?";

function RatingControl({ kind, value, change }) {
  const caption = kind === "energy" ? "Энергия" : "Настроение";
  const word = ratingWord(kind, value);
  const level = value > 0 ? (value - 1) * 25 : 0;
  const shown = value > 0 ? value : 3;
  const onKey = (event) => {
    const next = stepRating(value, event.key, event.shiftKey);
    if (next === null) return;
    event.preventDefault();
    change(next);
  };
  const face = (value - 3) / 2;
  return (
    <div className={`rating ${kind}${value > 0 ? "" : " unrated"}`} style={{ "--level": level + "%" }}>
      <span className="ratingSign" aria-hidden="true">
        {kind === "mood" ? (
          <svg viewBox="0 0 24 24" width="22" height="22">
            <circle cx="12" cy="12" r="10" />
            <circle cx="8.5" cy={9.5 - face} r="1.2" />
            <circle cx="15.5" cy={9.5 - face} r="1.2" />
            <path d={`M7 ${15 - face} Q12 ${15 + face * 4} 17 ${15 - face}`} fill="none" />
          </svg>
        ) : (
          <svg viewBox="0 0 24 24" width="22" height="22">
            <circle cx="12" cy="12" r="10" fill="none" pathLength="100" strokeDasharray={`${(value / 5) * 100} 100`} />
            <path d="M13 4l-6 9h5l-1 7 6-9h-5z" />
          </svg>
        )}
      </span>
      <span className="ratingCaption" title={ratingText(kind, value)}>
        {caption} · {word}
      </span>
      {value > 0 ? <IconButton name="close" label={"Снять оценку · " + caption} action={() => change(0)} /> : null}
      <input
        type="range"
        min="1"
        max="5"
        step="0.01"
        value={shown}
        aria-label={caption}
        aria-valuetext={ratingText(kind, value)}
        onChange={(event) => change(Number(event.target.value))}
        onKeyDown={onKey}
        onPointerDown={(event) => {
          if (value > 0) return;
          const box = event.currentTarget.getBoundingClientRect();
          if (box.width > 0)
            change(Math.round((1 + 4 * Math.min(1, Math.max(0, (event.clientX - box.left) / box.width))) * 100) / 100);
        }}
      />
    </div>
  );
}

// The entry's encrypted attachments: added from the chooser or a paste, opened, saved as a plain
// copy on request, removed. `blobs` holds the sealed files not yet stored.
function useAttachments({ page, setPage, sessionKey, fetchBlob, setError }) {
  const [blobs, setBlobs] = useState({});
  const [viewing, setViewing] = useState(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const decrypted = async (attachment) =>
    toBase64(await decryptDiaryFile(sessionKey(), attachment, await fetchBlob(attachment, blobs)));

  const attach = async (files) => {
    if (!files.length) return;
    setError("");
    try {
      const waiting = page.files.filter((f) => Object.hasOwn(blobs, f.id));
      checkBatch(files, waiting);
      const added = [];
      const fresh = {};
      for (const file of files) {
        const { attachment, blob } = await encryptDiaryFile(sessionKey(), file);
        added.push(attachment);
        fresh[attachment.id] = blob;
      }
      if (!mounted.current) return;
      setBlobs((held) => ({ ...held, ...fresh }));
      setPage((p) => ({ ...p, files: [...p.files, ...added] }));
    } catch (e) {
      if (mounted.current) setError(errorText(e));
    }
  };

  const download = async (attachment) => {
    if (!(await confirmAction(UNCOPY, "Сохранить"))) return;
    await downloadAttachment(attachment, null, decrypted);
  };
  const openFile = async (attachment) => {
    if (isImageType(attachment.mime)) setViewing(attachment);
    else await download(attachment).catch((e) => setError(errorText(e)));
  };
  const removeFile = (attachment) => {
    setPage((p) => ({ ...p, files: p.files.filter((f) => f.id !== attachment.id) }));
    setBlobs((b) => {
      const { [attachment.id]: _gone, ...rest } = b;
      return rest;
    });
  };
  return { blobs, attach, download, openFile, removeFile, decrypted, viewing, setViewing };
}

function EditorMeta({ contents, names, selected, page, set, target, setTarget, targetCode, setTargetCode, zen }) {
  const targetInfo = names.find((n) => n.id === target);
  const pickTemplate = (id) => {
    const template = contents.templates.find((t) => t.id === id);
    if (template) set({ text: insertTemplate(page.text, template) });
  };
  return (
    <>
      {!zen ? (
        <div className="row wrap editorMeta">
          <label className="field">
            <span>Дневник записи</span>
            <select value={target} onChange={(e) => setTarget(e.target.value)}>
              {names.map((n) => (
                <option key={n.id} value={n.id}>
                  {n.name}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            <span>Дата записи</span>
            <DateField
              type="date"
              label="Дата записи"
              min="1900-01-01"
              max="9998-12-31"
              required
              value={page.day}
              onChange={(e) => e.target.value && set({ day: e.target.value })}
            />
          </label>
          <label className="field">
            <span>Вставить шаблон</span>
            <select value="" onChange={(e) => pickTemplate(e.target.value)}>
              <option value="">—</option>
              {contents.templates.map((t) => (
                <option key={t.id} value={t.id}>
                  {t.name}
                </option>
              ))}
            </select>
          </label>
          <IconButton
            name="star"
            label={page.star ? "Убрать из избранного" : "В избранное"}
            className={page.star ? "on" : ""}
            action={() => set({ star: !page.star })}
          />
        </div>
      ) : null}
      {target !== selected && targetInfo?.locked ? (
        <label className="field">
          <span>{"PIN-код для переноса в «" + targetInfo.name.replace(/ · с защитой$/, "") + "»"}</span>
          <input
            type="password"
            maxLength={256}
            required
            value={targetCode}
            autoComplete="off"
            onChange={(e) => setTargetCode(e.target.value)}
          />
        </label>
      ) : null}
    </>
  );
}

function EditorText({ journal, page, set, preview, text, inside, attach, setError }) {
  const lined = journal.lined ? " lined" : "";
  const look = { fontFamily: fontStack(journal.font), fontSize: journal.size + "px", "--ink": journal.color };
  if (preview) {
    // The entry's files are sealed, so its pictures show as their names; links do not navigate.
    return (
      <div className={`diaryText diaryPreview${lined}`} style={look}>
        <Markdown
          text={page.text}
          files={NO_FILES}
          onCheck={(line) => set({ text: toggleCheckLine(page.text, line) })}
        />
      </div>
    );
  }
  return (
    <textarea
      ref={text}
      className={`diaryText${lined}`}
      aria-label="Текст записи"
      placeholder="Что хочется запомнить?"
      value={page.text}
      style={look}
      onChange={(e) => set({ text: e.target.value })}
      onPaste={async (event) => {
        if (event.clipboardData?.files?.length) event.preventDefault();
        const files = await pastedFiles(event, { inside }).catch((e) => {
          setError(errorText(e));
          return [];
        });
        attach(files);
      }}
    />
  );
}

function EditorDetails({ page, set, files, setError, tagsText, setTagsText }) {
  return (
    <>
      {page.files.length ? (
        <ul className="diaryFiles">
          {page.files.map((f) => (
            <li key={f.id} className="row">
              <button type="button" className="fill fileName" onClick={() => files.openFile(f)}>
                {f.name}
              </button>
              <span className="dim">{formatSize(f.size)}</span>
              <IconButton
                name="download"
                label="Скачать файл"
                action={() => files.download(f).catch((e) => setError(e.message))}
              />
              <IconButton name="close" label={"Убрать " + f.name} action={() => files.removeFile(f)} />
            </li>
          ))}
        </ul>
      ) : null}
      <div className="row wrap ratings">
        <RatingControl kind="mood" value={page.mood} change={(mood) => set({ mood })} />
        <RatingControl kind="energy" value={page.energy} change={(energy) => set({ energy })} />
      </div>
      <input
        className="tagsField"
        aria-label="Теги"
        placeholder="Теги через запятую"
        value={tagsText}
        onChange={(e) => {
          setTagsText(e.target.value);
          set({ tags: parseTags(e.target.value) });
        }}
      />
    </>
  );
}

// The editor's steps that leave it: dropping the edit, saving it here or moving it to another
// diary, and deleting the entry.
function editorSteps(editor) {
  const { contents, page, blobs, resumed, names, selected, target, targetCode, protectedDiary } = editor;
  const { persist, transfer, close, done, setError } = editor;
  const discard = async () => {
    if (resumed) {
      const { draft: _draft, ...rest } = contents;
      try {
        await persist(rest);
      } catch (e) {
        setError(errorText(e));
        return;
      }
    }
    close();
  };

  const submit = async () => {
    const saved = savePage(contents, page, Date.now());
    if (target === selected) {
      await persist(saved, blobs);
      done(page.day);
      close();
      return;
    }
    const targetName = names.find((n) => n.id === target);
    if (
      protectedDiary &&
      !targetName?.locked &&
      !(await confirmAction("Перенести запись и вложения в дневник без PIN-кода?", "Перенести"))
    )
      return;
    const entry = saved.pages.find((p) => p.id === page.id);
    await transfer(entry, blobs, target, targetName?.locked ? targetCode : "");
  };

  const deleteEntry = async () => {
    if (!(await confirmAction("Удалить запись вместе с её вложениями?", "Удалить"))) return;
    const { draft: _draft, ...rest } = contents;
    await persist({ ...rest, pages: rest.pages.filter((p) => p.id !== page.id) });
    close();
  };
  return { discard, submit, deleteEntry };
}

function EditorHead({ page, set, preview, setPreview, zen, setZen }) {
  return (
    <div className="row editorHead">
      <input
        className="fill titleField"
        aria-label="Заголовок"
        placeholder="Заголовок"
        maxLength={150}
        value={page.title}
        onChange={(e) => set({ title: e.target.value })}
      />
      <button type="button" onClick={() => setPreview(!preview)}>
        {preview ? "Редактировать" : "Предпросмотр"}
      </button>
      <button type="button" onClick={() => setZen(!zen)}>
        {zen ? "Обычный режим" : "Без отвлечений"}
      </button>
    </div>
  );
}

// Markdown marks around the selection of the text area, and the file chooser.
function FormatRow({ text, page, set, attach }) {
  const chooser = useRef(null);
  const format = (kind) => {
    const area = text.current;
    if (!area) return;
    const result = formatSelection(page.text, area.selectionStart, area.selectionEnd, kind);
    set({ text: result.text });
    requestAnimationFrame(() => {
      area.focus();
      area.setSelectionRange(result.start, result.end);
    });
  };
  return (
    <div className="row wrap formatRow">
      <button type="button" onClick={() => format("bold")}>
        Жирный
      </button>
      <button type="button" onClick={() => format("italic")}>
        Курсив
      </button>
      <button type="button" onClick={() => format("heading")}>
        Подзаголовок
      </button>
      <button type="button" onClick={() => format("list")}>
        Список
      </button>
      <button type="button" onClick={() => chooser.current?.click()}>
        Прикрепить
      </button>
      <input
        ref={chooser}
        type="file"
        multiple
        hidden
        onChange={(e) => {
          const chosen = [...(e.target.files ?? [])];
          e.target.value = "";
          attach(chosen);
        }}
      />
    </div>
  );
}

function EditorExtras({ existing, zen, protectedDiary, page, deleteEntry, lock, setError }) {
  return (
    <>
      {existing && !zen ? (
        <button type="button" className="danger" onClick={() => deleteEntry().catch((e) => setError(e.message))}>
          Удалить запись
        </button>
      ) : null}
      {protectedDiary ? (
        <button type="button" onClick={lock}>
          Сохранить черновик и заблокировать
        </button>
      ) : null}
      {/* The ideographic space has no glyph in the usual Linux fonts: it keeps its width, unseen. */}
      <span className="dim counts">
        {"Слов · " + wordCount(page.text)}
        <span className="gap">{"\u3000"}</span>
        {"Знаков · " + page.text.length}
      </span>
    </>
  );
}

export default function DiaryEditor({
  contents,
  journal,
  page: opened,
  resumed,
  names,
  selected,
  protectedDiary,
  inside,
  close,
  persist,
  transfer,
  registerDraft,
  sessionKey,
  fetchBlob,
  lock,
  done,
}) {
  const [initial] = useState(opened);
  const [page, setPage] = useState(opened);
  const [tagsText, setTagsText] = useState((opened.tags ?? []).join(", "));
  const [target, setTarget] = useState(selected);
  const [targetCode, setTargetCode] = useState("");
  const [preview, setPreview] = useState(false);
  const [zen, setZen] = useState(false);
  const [error, setError] = useState("");
  const text = useRef(null);
  const files = useAttachments({ page, setPage, sessionKey, fetchBlob, setError });
  const { blobs } = files;
  const existing = contents.pages.some((p) => p.id === opened.id);
  const changed = resumed || page !== initial;
  const set = (fields) => setPage((p) => ({ ...p, ...fields }));

  useEffect(() => {
    registerDraft(changed ? { page, uploads: blobs } : null);
  }, [changed, page, blobs, registerDraft]);
  useEffect(() => () => registerDraft(null), [registerDraft]);

  const { discard, submit, deleteEntry } = editorSteps({
    contents,
    page,
    blobs,
    resumed,
    names,
    selected,
    target,
    targetCode,
    setError,
    protectedDiary,
    persist,
    transfer,
    close,
    done,
  });

  const title = resumed ? "Черновик после блокировки" : existing ? "Запись" : "Новая запись";
  const extras = (
    <EditorExtras
      existing={existing}
      zen={zen}
      protectedDiary={protectedDiary}
      page={page}
      deleteEntry={deleteEntry}
      lock={lock}
      setError={setError}
    />
  );
  return (
    <DiaryDialog
      title={title}
      action="Сохранить"
      submit={submit}
      close={discard}
      changed={changed}
      guard
      className={`diaryEditor${zen ? " zen" : ""}`}
      extras={extras}
    >
      <EditorMeta
        contents={contents}
        names={names}
        selected={selected}
        page={page}
        set={set}
        target={target}
        setTarget={setTarget}
        targetCode={targetCode}
        setTargetCode={setTargetCode}
        zen={zen}
      />
      <EditorHead page={page} set={set} preview={preview} setPreview={setPreview} zen={zen} setZen={setZen} />
      {!preview && !zen ? <FormatRow text={text} page={page} set={set} attach={files.attach} /> : null}
      <EditorText
        journal={journal}
        page={page}
        set={set}
        preview={preview}
        text={text}
        inside={inside}
        attach={files.attach}
        setError={setError}
      />
      {error ? (
        <p className="message" role="alert">
          {error}
        </p>
      ) : null}
      {!zen ? (
        <EditorDetails
          page={page}
          set={set}
          files={files}
          setError={setError}
          tagsText={tagsText}
          setTagsText={setTagsText}
        />
      ) : null}
      {files.viewing ? (
        <ImageViewer
          attachment={files.viewing}
          local={null}
          close={() => files.setViewing(null)}
          formatSize={formatSize}
          preview={(a) => previewSource(a, null, files.decrypted)}
          download={files.download}
        />
      ) : null}
    </DiaryDialog>
  );
}

// The journal's font with fallbacks present on Linux, so that the three choices look different.
export function fontStack(font) {
  if (font === "Georgia")
    return '"Georgia", "DejaVu Serif", "Noto Serif", "Liberation Serif", serif, "Noto Color Emoji"';
  if (font === "Consolas")
    return '"Consolas", "DejaVu Sans Mono", "Noto Sans Mono", "Liberation Mono", monospace, "Noto Color Emoji"';
  return '"Segoe UI", "Noto Sans", "DejaVu Sans", "Liberation Sans", sans-serif, "Noto Color Emoji"';
}
