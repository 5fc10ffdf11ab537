// The gate of the diary section: choose a diary, create one, migrate the shared-code diaries or
// enter a diary's code. The codes leave the form as soon as it is sent.
import { Icon, IconButton } from "../../components/Icon.jsx";
import { newDiaryName, slotHasCode } from "../../model/diary.js";
import { CodeFields } from "./DiaryDialogs.jsx";

export default function Gate({
  shelf,
  selected,
  names,
  busy,
  message,
  pending,
  protect,
  setProtect,
  visit,
  submit,
  mend,
  dropDraft,
}) {
  const slot = (shelf.books ?? []).find((s) => s.id === selected);
  const kind = selected === "new" ? "new" : selected === "legacy" ? "legacy" : slotHasCode(slot) ? "locked" : "open";
  const title = {
    new: "Новый дневник",
    legacy: "Переход на отдельные коды",
    locked: "Дневник закрыт",
    open: "Открываем дневник",
  }[kind];
  const hasChoice = (shelf.books ?? []).length > 0 || !!shelf.legacy;
  const onSubmit = (event) => {
    event.preventDefault();
    const form = event.currentTarget;
    const data = new FormData(form);
    const values = {
      secret: String(data.get("secret") ?? ""),
      again: String(data.get("again") ?? ""),
      name: String(data.get("name") ?? ""),
      show: data.get("show") === "on",
    };
    for (const field of form.querySelectorAll("input[type=password]")) field.value = "";
    submit(values);
  };
  return (
    <div className="diaryGate">
      {hasChoice ? (
        <div className="row gatePicker">
          <select
            aria-label="Дневник"
            value={selected}
            disabled={busy || pending}
            onChange={(event) => visit(event.target.value)}
          >
            {names.map((n) => (
              <option key={n.id} value={n.id}>
                {n.name}
              </option>
            ))}
            {shelf.legacy ? <option value="legacy">Дневники с общим кодом</option> : null}
            {selected === "new" ? <option value="new">Новый дневник</option> : null}
          </select>
          {selected !== "new" && !busy && !pending ? (
            <IconButton name="plus" label="Добавить дневник" action={() => visit("new")} />
          ) : null}
        </div>
      ) : null}
      {/* The reason concerns what was typed: it goes once the user types again. */}
      <form className="gateForm" onSubmit={onSubmit} onInput={() => message && mend?.()} key={selected}>
        <h2>
          <Icon name={kind === "new" || kind === "open" ? "book" : "lock"} />
          {title}
        </h2>
        {kind === "new" ? (
          <>
            <label className="field">
              <span>Название дневника</span>
              <input name="name" maxLength={70} required defaultValue={newDiaryName(shelf)} disabled={busy} />
            </label>
            <label className="check">
              <input
                type="checkbox"
                checked={protect}
                onChange={(event) => setProtect(event.target.checked)}
                disabled={busy}
              />
              Защитить дневник PIN-кодом
            </label>
            {protect ? (
              <>
                <CodeFields creating disabled={busy} />
                <label className="check">
                  <input type="checkbox" name="show" disabled={busy} />
                  Показывать название до входа
                </label>
                <p className="note">Забытый код восстановить нельзя.</p>
              </>
            ) : (
              <p className="note">Откроется без кода. Вы сможете включить защиту в настройках этого дневника.</p>
            )}
          </>
        ) : null}
        {kind === "legacy" ? (
          <>
            <p className="note">
              Введите прежний общий код. Он сохранится у каждого дневника. После входа его можно изменить или снять
              отдельно.
            </p>
            <CodeFields disabled={busy} />
          </>
        ) : null}
        {kind === "locked" ? <CodeFields disabled={busy} /> : null}
        <p className="message" role="alert">
          {message}
        </p>
        {pending ? (
          <button type="button" onClick={dropDraft}>
            Удалить черновик
          </button>
        ) : null}
        <button type="submit" className="primary" disabled={busy}>
          {busy ? "Подождите…" : kind === "new" ? "Создать дневник" : "Открыть дневник"}
        </button>
      </form>
    </div>
  );
}
