// The full-window viewer of a picture attachment. The loading and the download come from the
// caller (the storage client), so the viewer holds no storage of its own.
import { useEffect, useId, useState } from "react";
import { IconButton } from "./Icon.jsx";
import { useModalDialog } from "./useModalDialog.js";
import { errorText } from "../model/errors.js";

export function ImageViewer({ attachment, local, close, check, preview, download, formatSize }) {
  const ref = useModalDialog(close);
  const titleId = useId();
  const [source, setSource] = useState("");
  const [message, setMessage] = useState("");
  const [natural, setNatural] = useState(null);
  const [actual, setActual] = useState(false);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let live = true;
    preview(attachment, local).then(
      (src) => live && setSource(src),
      () => {
        if (!live) return;
        setSource(attachment.thumb || "");
        setMessage(
          attachment.thumb
            ? "Оригинал недоступен. Показана миниатюра."
            : "Предпросмотр недоступен. Файл можно скачать.",
        );
      },
    );
    return () => {
      live = false;
    };
  }, [attachment, local, preview]);
  const onError = () => {
    if (source !== attachment.thumb && attachment.thumb) {
      setSource(attachment.thumb);
      setMessage("Оригинал недоступен. Показана миниатюра.");
    } else setFailed(true);
  };
  const save = async () => {
    try {
      await check?.();
      await download(attachment, local);
    } catch (error) {
      setMessage("Не удалось скачать файл. " + errorText(error));
    }
  };
  return (
    <dialog
      ref={ref}
      className="imageViewer"
      aria-label={"Просмотр · " + attachment.name}
      aria-labelledby={titleId}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Escape") {
          event.preventDefault();
          close();
        }
      }}
      onPaste={(event) => event.stopPropagation()}
      onClick={(event) => {
        if (event.target === event.currentTarget || event.target.classList?.contains("viewerStage")) close();
      }}
    >
      <div className="row viewerBar">
        <strong id={titleId} className="fill">
          {attachment.name}
        </strong>
        <span className="dim">
          {(natural ? natural.w + " × " + natural.h + " · " : "") + (formatSize ? formatSize(attachment.size) : "")}
        </span>
        <button
          type="button"
          title={actual ? "Вписать в окно" : "Показать в масштабе 100%"}
          onClick={() => setActual(!actual)}
        >
          {actual ? "Вписать" : "100%"}
        </button>
        <button type="button" onClick={save}>
          Скачать оригинал
        </button>
        <IconButton name="close" label="Закрыть просмотр" action={close} />
      </div>
      {message ? (
        <p className="viewerMessage" role="status">
          {message}
        </p>
      ) : null}
      <div className="viewerStage">
        {failed ? (
          <p>Не удалось открыть изображение.</p>
        ) : source ? (
          <img
            src={source}
            alt={attachment.name}
            className={actual ? "actual" : "fitted"}
            onClick={() => setActual(!actual)}
            onLoad={(event) =>
              source !== attachment.thumb &&
              setNatural({ w: event.currentTarget.naturalWidth, h: event.currentTarget.naturalHeight })
            }
            onError={onError}
          />
        ) : null}
      </div>
    </dialog>
  );
}
