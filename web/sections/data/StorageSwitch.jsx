// Moving between the storage in the profile and the portable one: open the database that is
// already in the other folder, or fill it with the current data.
import { useRef } from "react";

export const switchTitle = (portable) => "Перейти в " + (portable ? "обычный режим" : "Portable") + "?";

export default function StorageSwitch({ info, run, back }) {
  const formRef = useRef(null);
  const { encrypted, otherFolder, otherExists, otherEncrypted } = info;
  // Encrypted data never lands in an unprotected storage from here.
  const replaceBlocked = otherExists && encrypted && !otherEncrypted;

  const send = (existing, copy) => {
    const form = formRef.current;
    if (form && typeof form.reportValidity === "function" && !form.reportValidity()) return;
    const field = form?.elements.namedItem("password");
    const request = { type: "switch", existing, copy };
    if (field) {
      request.password = field.value;
      field.value = "";
    }
    run(request);
  };

  return (
    <form ref={formRef} className="storageSwitch" autoComplete="off" onSubmit={(event) => event.preventDefault()}>
      <p className="path">{otherFolder}</p>
      {otherEncrypted ? (
        <label>
          <span>Пароль целевой базы</span>
          <input type="password" name="password" required autoComplete="off" placeholder="Пароль целевой базы" />
        </label>
      ) : encrypted && !otherExists ? (
        <p>Новая база будет защищена тем же паролем.</p>
      ) : (
        <p className="warning">
          В этой папке данные и копии не зашифрованы. Любой, кто получит доступ к файлам, сможет прочитать задачи,
          финансы и заметки.
        </p>
      )}
      {replaceBlocked ? <p>Перед заменой откройте целевую базу и включите в ней шифрование.</p> : null}
      <p>
        {otherExists
          ? "В этой папке уже есть база. Откройте её или замените всеми текущими данными, включая личные разделы. Перед заменой Sorvik сохранит копии обеих баз."
          : "Sorvik скопирует все данные, включая личные разделы, в новую папку. Исходная база останется на месте."}
      </p>
      <p>
        Режим изменится сразу. Дальнейшие изменения и новые копии сохранятся только в выбранной папке. История копий
        останется в исходной папке. Перезапустите Sorvik, чтобы встроенный веб-просмотр тоже перешёл в выбранный режим.
      </p>
      <div className="row actions">
        <button type="button" onClick={back}>
          Отмена
        </button>
        {otherExists ? (
          <button type="button" className="primary" onClick={() => send(true, false)}>
            Открыть имеющиеся
          </button>
        ) : null}
        {otherExists ? (
          <button type="button" className="danger" disabled={replaceBlocked} onClick={() => send(true, true)}>
            Заменить текущими
          </button>
        ) : (
          <button type="button" className="primary" onClick={() => send(false, true)}>
            Скопировать и перейти
          </button>
        )}
      </div>
    </form>
  );
}
