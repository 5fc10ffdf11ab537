// The files of an entry: pictures open in the viewer, other files download.
import { useState } from "react";
import { Icon } from "../../components/Icon.jsx";
import { ImageViewer } from "../../components/ImageViewer.jsx";
import { downloadAttachment, formatSize, previewSource } from "../../api/attachments.js";
import { errorText } from "../../model/errors.js";

export function AttachmentList({ files, download = downloadAttachment, preview = previewSource }) {
  const [viewing, setViewing] = useState(null);
  const [failure, setFailure] = useState("");
  if (!files?.length) return null;
  const save = async (file) => {
    setFailure("");
    try {
      await download(file);
    } catch (error) {
      setFailure(errorText(error));
    }
  };
  return (
    <div className="attachmentList">
      {files.map((file) => {
        const picture = !!file.thumb;
        const label = (picture ? "Открыть " : "Скачать ") + file.name;
        return (
          <div key={file.id} className="row attachmentRow">
            <button
              type="button"
              className="row fill"
              aria-label={label}
              title={label}
              onClick={() => (picture ? setViewing(file) : save(file))}
            >
              {picture ? <img src={file.thumb} alt="" className="attachmentThumb" /> : <Icon name="clip" />}
              <span className="clip fill">{file.name}</span>
              <span className="dim">{formatSize(file.size ?? 0)}</span>
              {picture ? null : <Icon name="download" />}
            </button>
            {picture ? (
              <button
                type="button"
                aria-label={"Скачать " + file.name}
                title={"Скачать " + file.name}
                onClick={() => save(file)}
              >
                <Icon name="download" />
              </button>
            ) : null}
          </div>
        );
      })}
      {failure ? (
        <p role="alert" className="alertLine">
          {failure}
        </p>
      ) : null}
      {viewing ? (
        <ImageViewer
          attachment={viewing}
          close={() => setViewing(null)}
          preview={preview}
          download={download}
          formatSize={formatSize}
        />
      ) : null}
    </div>
  );
}
