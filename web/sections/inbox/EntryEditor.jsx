// The editor of an inbox entry or a note: the text in blocks split at its inline pictures, so
// that the picture references between blocks stay where they are.
import { useEffect, useRef, useState } from "react";
import { DayDialog, confirmDiscard } from "../../components/confirm.jsx";
import { checkBatch, readAttachment } from "../../api/attachments.js";
import { pastedFiles } from "../../api/clipboard.js";
import { pictureReference, shownPictures, splitAtPictures } from "../../model/entries.js";
import { AttachmentList } from "./AttachmentList.jsx";
import { errorText } from "../../model/errors.js";

// `save(text, files, uploads)`: the text, every file of the entry, and the data of the new ones.
export function EntryEditor({ bucket, entry, close, save, inside = false }) {
  const note = bucket === "notes";
  const [text, setText] = useState(entry?.text ?? "");
  const [files, setFiles] = useState(entry?.files ?? []);
  const [uploads, setUploads] = useState({});
  const [failure, setFailure] = useState("");
  const [reading, setReading] = useState(false);
  const first = useRef(null);
  const changed = text !== (entry?.text ?? "") || files !== (entry?.files ?? []);
  useEffect(() => {
    first.current?.focus();
  }, []);
  const blocks = splitAtPictures(text, files);
  const several = blocks.length > 1;
  const inline = shownPictures(text, files);
  const rest = files.filter((f) => !inline.has(f.id));

  const attempt = async () => {
    if (changed && !(await confirmDiscard())) return;
    close();
  };
  const submit = () => {
    if (!text.trim() || reading) return;
    save(text, files, uploads);
  };
  const edit = (block, value) =>
    setText(text.slice(0, block.start) + value + text.slice(block.start + block.text.length));

  const onPaste = async (event, block) => {
    if (event.clipboardData?.getData?.("text")) return;
    const field = event.currentTarget;
    const at = block.start + field.selectionEnd;
    try {
      const pasted = await pastedFiles(event, { inside });
      if (!pasted.length) return;
      checkBatch(pasted, files);
      setReading(true);
      const read = [];
      for (const file of pasted) read.push(await readAttachment(file));
      const refs = read
        .filter((r) => r.attachment.thumb)
        .map((r) => pictureReference(r.attachment))
        .join("\n");
      setFiles((old) => [...old, ...read.map((r) => r.attachment)]);
      setUploads((old) => ({ ...old, ...Object.fromEntries(read.map((r) => [r.attachment.id, r.raw])) }));
      if (refs) setText((old) => old.slice(0, at) + (at ? "\n" : "") + refs + "\n" + old.slice(at));
    } catch (error) {
      setFailure(errorText(error));
    } finally {
      setReading(false);
    }
  };

  return (
    <DayDialog title={note ? "Заметка" : "Входящая запись"} close={attempt} unsaved={changed} className="entryEditor">
      <div className="entryBlocks" data-reading-image={reading ? "" : undefined}>
        {blocks.map((block, i) => (
          <div key={i} className="entryBlock">
            <textarea
              ref={i === 0 ? first : undefined}
              aria-label={i === 0 ? "Текст записи" : "Продолжение записи " + (i + 1)}
              rows={several ? 3 : note ? 12 : 5}
              value={block.text}
              placeholder={
                i === 0
                  ? note
                    ? "Первая строка станет заголовком"
                    : "Запишите мысль, ссылку или вопрос…"
                  : "Продолжение записи"
              }
              onChange={(event) => edit(block, event.target.value)}
              onPaste={(event) => onPaste(event, block)}
              onKeyDown={(event) => {
                if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
                  event.preventDefault();
                  submit();
                }
              }}
            />
            {block.picture ? <AttachmentList files={[block.picture]} /> : null}
          </div>
        ))}
      </div>
      <AttachmentList files={rest} />
      {failure ? (
        <p role="alert" className="alertLine">
          {failure}
        </p>
      ) : null}
      <div className="row dialogFoot">
        <span className="fill dim">Ctrl + Enter</span>
        <button type="button" onClick={attempt}>
          Отмена
        </button>
        <button type="button" className="primary" disabled={!text.trim() || reading} onClick={submit}>
          Сохранить
        </button>
      </div>
    </DayDialog>
  );
}
