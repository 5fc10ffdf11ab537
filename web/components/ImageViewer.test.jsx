// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { act } from "react";
import { ImageViewer } from "./ImageViewer.jsx";
import { byText, cleanup, click, render, settle } from "./testkit.jsx";

afterEach(cleanup);
const picture = { id: "p", name: "схема.png", size: 2048, mime: "image/png", thumb: "data:image/jpeg;base64,AAAA" };

test("a failed original falls back to the thumbnail with its message; the zoom button toggles", async () => {
  const close = vi.fn();
  const { container: c } = await render(
    <ImageViewer
      attachment={picture}
      local={{}}
      close={close}
      preview={() => Promise.reject(new Error("нет"))}
      download={vi.fn()}
      formatSize={(n) => n + " Б"}
    />,
  );
  await settle();
  const dialog = c.querySelector("dialog.imageViewer");
  expect(dialog.getAttribute("aria-label")).toBe("Просмотр · схема.png");
  expect(c.querySelector("[role=status]").textContent).toBe("Оригинал недоступен. Показана миниатюра.");
  expect(c.querySelector("img").getAttribute("src")).toBe(picture.thumb);
  const zoom = byText(c, "button", "100%");
  expect(zoom.title).toBe("Показать в масштабе 100%");
  await click(zoom);
  expect(byText(c, "button", "Вписать").title).toBe("Вписать в окно");
  await act(async () => dialog.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
  expect(close).toHaveBeenCalled();
});

test("without a thumbnail it offers the download, and a failed download says why", async () => {
  const file = { ...picture, thumb: "" };
  const { container: c } = await render(
    <ImageViewer
      attachment={file}
      local={{}}
      close={() => {}}
      preview={() => Promise.reject(new Error("x"))}
      download={() => Promise.reject(new Error("Неверный размер вложения"))}
    />,
  );
  await settle();
  expect(c.querySelector("[role=status]").textContent).toBe("Предпросмотр недоступен. Файл можно скачать.");
  await click(byText(c, "button", "Скачать оригинал"));
  await settle();
  expect(c.querySelector("[role=status]").textContent).toBe("Не удалось скачать файл. Неверный размер вложения");
});
