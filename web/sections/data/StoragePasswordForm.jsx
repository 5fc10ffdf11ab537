// Turning the storage encryption on, changing its password (optionally re-encrypting every
// copy) or turning it off. The fields are not React state: the typed secrets are read once on
// submit and emptied before the request is handed on.
import { useEffect, useRef, useState } from "react";

export const PASSWORD_TITLES = {
  protect: "Защитить паролем",
  changePassword: "Сменить пароль",
  disableEncryption: "Отключить шифрование",
};

const SUBMIT_LABELS = { ...PASSWORD_TITLES, protect: "Зашифровать базу и создать копию" };

export const PASSWORD_SUCCESS = {
  protect: "База зашифрована. Проверена новая защищённая копия.",
  changePassword: "Пароль изменён. База и новая копия защищены новым паролем.",
  disableEncryption: "Шифрование отключено. Перед отключением сохранена копия с прежним паролем.",
};

export const SHORT = "Введите не менее 10 символов без пробелов по краям.";
export const MISMATCH = "Пароли не совпадают.";
export const SAME = "Новый пароль должен отличаться от текущего.";
export const CURRENT = "Введите текущий пароль.";

// The first rule the typed passwords break, or "".
export function passwordProblem(mode, current, password, again) {
  if (mode !== "protect" && !current) return CURRENT;
  if (mode === "disableEncryption") return "";
  if ([...password.trim()].length < 10) return SHORT;
  if (password !== again) return MISMATCH;
  if (mode === "changePassword" && password === current) return SAME;
  return "";
}

// The distinct non-empty earlier copy passwords in the order typed, without the current one.
export function copyPasswords(typed, current) {
  const seen = [];
  for (const value of typed) if (value && value !== current && !seen.includes(value)) seen.push(value);
  return seen;
}

const EXPLAIN = {
  disableEncryption: [
    [
      "warning",
      "База и будущие копии будут доступны без пароля всем, кто может прочитать эти файлы. Отдельные коды дневников продолжат действовать.",
    ],
    [
      "",
      "Перед отключением Sorvik создаст защищённую копию. Сохраните прежний пароль для неё и других зашифрованных копий.",
    ],
  ],
  changePassword: [["", "Новый пароль защитит базу и новые копии. Восстановить забытый пароль нельзя."]],
  protect: [
    [
      "",
      "Пароль понадобится при каждом запуске, в том числе в Portable. Восстановить забытый пароль нельзя. Старые копии останутся без изменений. Открывайте обновлённую базу в Sorvik 1.2.0 или новее.",
    ],
  ],
};

export default function StoragePasswordForm({ mode, backups = [], submit, cancel }) {
  const [error, setError] = useState("");
  const [rotate, setRotate] = useState(false);
  const [extra, setExtra] = useState(0);
  const formRef = useRef(null);
  const added = useRef(false);
  const copies = backups.length;

  useEffect(() => {
    if (!added.current) return;
    added.current = false;
    const fields = formRef.current?.querySelectorAll('input[name="previous"]');
    fields?.[fields.length - 1]?.focus();
  }, [extra]);

  const problemOf = (form) => {
    const read = (name) => {
      const field = form.elements.namedItem(name);
      return field && typeof field.value === "string" ? field.value : "";
    };
    return { read, problem: passwordProblem(mode, read("current"), read("password"), read("again")) };
  };
  // A refusal goes as soon as the typed passwords no longer break that rule.
  const onInput = (event) => {
    if (error && problemOf(event.currentTarget).problem !== error) setError("");
  };

  const onSubmit = (event) => {
    event.preventDefault();
    const form = event.currentTarget;
    const { read, problem } = problemOf(form);
    const current = read("current");
    const password = read("password");
    if (problem) {
      setError(problem);
      return;
    }
    const previous = [...form.querySelectorAll('input[name="previous"]')].map((field) => field.value);
    setError("");
    for (const field of form.querySelectorAll('input[type="password"]')) field.value = "";
    let request;
    if (mode === "protect") request = { type: "protect", password };
    else if (mode === "disableEncryption") request = { type: "disableEncryption", current };
    else {
      request = { type: "changePassword", current, password };
      if (rotate) request.copies = copyPasswords(previous, current);
    }
    submit(request);
  };

  return (
    // The form's own rules speak, in Russian: the engine's bubbles would say "Use at least 10 characters".
    <form ref={formRef} className="vaultForm" autoComplete="off" noValidate onSubmit={onSubmit} onInput={onInput}>
      {EXPLAIN[mode].map(([kind, text]) => (
        <p key={text} className={kind || undefined}>
          {text}
        </p>
      ))}
      {mode !== "protect" ? (
        <label>
          <span>Текущий пароль</span>
          <input type="password" name="current" autoFocus required maxLength={256} autoComplete="current-password" />
        </label>
      ) : null}
      {mode !== "disableEncryption" ? (
        <>
          <label>
            <span>{mode === "protect" ? "Пароль хранилища" : "Новый пароль"}</span>
            <input
              type="password"
              name="password"
              placeholder="Не менее 10 символов"
              required
              minLength={10}
              maxLength={256}
              autoComplete="new-password"
            />
          </label>
          <label>
            <span>Повторите пароль</span>
            <input type="password" name="again" required maxLength={256} autoComplete="new-password" />
          </label>
        </>
      ) : null}
      {mode === "changePassword" && copies > 0 ? (
        <div className="copyRotation">
          <label className="check">
            <input
              type="checkbox"
              name="rotate"
              checked={rotate}
              onChange={(event) => setRotate(event.target.checked)}
            />
            <span>{"Перешифровать все резервные копии (" + copies + ")"}</span>
          </label>
          {rotate ? (
            <>
              <p>
                Sorvik защитит новым паролем все копии этого профиля, включая копии без пароля. На диске понадобится
                место для всех копий и двух файлов базы.
              </p>
              <p>
                Если у копий были другие пароли, добавьте каждый один раз. Если хотя бы одну копию не удастся открыть,
                пароль базы и копий не изменится.
              </p>
              {Array.from({ length: extra }, (_, i) => (
                <label key={i}>
                  <span>{"Прежний пароль копий " + (i + 1)}</span>
                  <input type="password" name="previous" maxLength={256} autoComplete="off" />
                </label>
              ))}
              {extra < copies ? (
                <button
                  type="button"
                  onClick={() => {
                    added.current = true;
                    setExtra((n) => Math.min(n + 1, copies));
                  }}
                >
                  Добавить прежний пароль
                </button>
              ) : null}
            </>
          ) : (
            <p>Старые копии останутся как есть. Сохраните пароли для их открытия.</p>
          )}
        </div>
      ) : null}
      {error ? (
        <p role="alert" className="danger">
          {error}
        </p>
      ) : null}
      <div className="row actions">
        {cancel ? (
          <button type="button" onClick={cancel}>
            Отмена
          </button>
        ) : null}
        <button type="submit" className={mode === "disableEncryption" ? "danger" : "primary"}>
          {SUBMIT_LABELS[mode]}
        </button>
      </div>
    </form>
  );
}
