// The files of the task being edited: read into attachments (their data kept until the save
// hands it to the storage client), checked against the size limits, and taken off again.
import { useState } from "react";
import { BATCH_BYTES, FILE_LIMIT, readAttachment } from "../api/attachments.js";

const TOO_MUCH = "Сохраните карточку перед добавлением следующих файлов. За один раз можно добавить до 40 МБ.";
const NOT_A_PICTURE = "Не удалось открыть изображение. Выберите PNG, JPEG, GIF, WebP, BMP или AVIF.";

export function useTaskFiles({ dispatch, art, showFiles, setError }) {
  const [reading, setReading] = useState(false);
  const [local, setLocal] = useState({});

  const addFiles = async (files, asCover = false) => {
    if (reading || !files.length) return;
    showFiles();
    setReading(true);
    const problems = [];
    let waiting = Object.values(local).reduce((sum, raw) => sum + Math.floor((raw.length * 3) / 4), 0);
    const added = [];
    for (const file of files) {
      if (file.size <= FILE_LIMIT && waiting + file.size > BATCH_BYTES) {
        problems.push(TOO_MUCH);
        continue;
      }
      try {
        const { raw, attachment } = await readAttachment(file);
        if (asCover && !attachment.thumb) {
          problems.push(NOT_A_PICTURE);
          continue;
        }
        waiting += file.size;
        added.push({ raw, attachment });
      } catch (e) {
        problems.push(e.message);
      }
    }
    setLocal((m) => ({ ...m, ...Object.fromEntries(added.map(({ raw, attachment }) => [attachment.id, raw])) }));
    const picture = added.find((a) => a.attachment.thumb);
    const cover = picture && (asCover || !art) ? picture.attachment.id : null;
    dispatch({ type: "addFiles", files: added.map((a) => a.attachment), cover });
    setError(problems.join(" "));
    setReading(false);
  };

  const removeFile = (id) => {
    dispatch({ type: "removeFile", id });
    setLocal(({ [id]: _, ...rest }) => rest);
  };

  return { reading, local, addFiles, removeFile };
}
