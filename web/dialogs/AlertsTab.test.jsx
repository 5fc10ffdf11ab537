// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act, useEffect, useState } from "react";
import { AlertOptions, SoundSettings } from "./AlertsTab.jsx";
import { BannerTestLab } from "./KestTab.jsx";
import { byText, cleanup, click, render, settle } from "../components/testkit.jsx";
import { board, task, workspace } from "../model/testkit.js";

afterEach(cleanup);

const seen = { value: null };
function Holder({ initial, commands, Part }) {
  const [value, setValue] = useState(initial);
  useEffect(() => {
    seen.value = value;
  });
  return <Part value={value} change={setValue} commands={commands} />;
}

const base = {
  mode: "kest",
  sound: true,
  private: false,
  quiet: false,
  from: "22:00",
  to: "08:00",
  animation: true,
  showPet: true,
};

describe("the notification block", () => {
  test("mode inside hides the sounds; quiet hours explain themselves", async () => {
    const { container, rerender } = await render(
      <AlertOptions value={{ ...base, mode: "inside", quiet: true }} change={() => {}} />,
    );
    expect(container.textContent).toContain("Напоминания видны только в окне приложения.");
    expect(container.querySelector(".soundSettings")).toBeNull();
    expect(container.textContent).toContain("Заботливые подсказки в эти часы не появятся.");
    await rerender(<AlertOptions value={{ ...base, quiet: true, from: "10:00", to: "10:00" }} change={() => {}} />);
    expect(container.textContent).toContain("Тишина весь день.");
    expect(container.querySelector(".soundSettings")).not.toBeNull();
    expect([...container.querySelectorAll("select option")].slice(0, 3).map((o) => o.textContent)).toEqual([
      "С кестёнком",
      "Системные Linux",
      "Только в Sorvik",
    ]);
  });
});

describe("the sound block", () => {
  const own = {
    base: "custom",
    volume: 80,
    favorites: ["custom"],
    custom: "AAAA",
    filename: "лягушка.wav",
    reminder: "custom",
  };

  test("removing the own sound falls back to croak and the system base", async () => {
    const { container } = await render(<Holder initial={own} Part={SoundSettings} commands={{}} />);
    expect(container.textContent).toContain("Свой звук · лягушка.wav");
    await click(byText(container, "button", "Удалить звук"));
    expect(seen.value).toEqual({ base: "system", volume: 80, favorites: ["croak"] });
    expect([...container.querySelectorAll("option")].some((o) => o.value === "custom")).toBe(false);
  });

  test("at volume 0 only the system tone plays; a refused play shows its text", async () => {
    const listenSound = vi.fn(async () => {
      throw "Проверьте параметры звука";
    });
    const { container } = await render(
      <Holder
        initial={{ base: "bell", volume: 0, favorites: ["bell"], task: "system" }}
        Part={SoundSettings}
        commands={{ listenSound }}
      />,
    );
    const play = (name) => container.querySelector(`button[aria-label="Прослушать · ${name}"]`);
    expect(play("Колокольчик").disabled).toBe(true);
    expect(play("Системный").disabled).toBe(false);
    await click(play("Системный"));
    await settle();
    expect(listenSound).toHaveBeenCalledWith(
      { base: "bell", volume: 0, favorites: ["bell"], task: "system" },
      "system",
    );
    expect(container.querySelector("[role=alert]").textContent).toBe("Проверьте параметры звука");
  });

  test("a chosen file becomes the own sound and the base; a big one is refused", async () => {
    const decode = vi.fn(async () => [new Float32Array(100).fill(0.5)]);
    const { container } = await render(
      <Holder
        initial={{ base: "system", volume: 80, favorites: ["croak"] }}
        Part={(p) => <SoundSettings {...p} decode={decode} />}
        commands={{}}
      />,
    );
    const input = container.querySelector("input[type=file]");
    const choose = (file) =>
      act(async () => {
        Object.defineProperty(input, "files", { value: [file], configurable: true });
        input.dispatchEvent(new Event("change", { bubbles: true }));
      });
    await choose({ name: "big.mp3", size: 5242881, arrayBuffer: async () => new ArrayBuffer(1) });
    await settle();
    expect(container.querySelector("[role=alert]").textContent).toBe("Выберите аудиофайл до 5 МБ.");
    await choose({ name: "ква.wav", size: 2000, arrayBuffer: async () => new ArrayBuffer(1) });
    await settle();
    expect(seen.value).toMatchObject({ base: "custom", filename: "ква.wav" });
    expect(atob(seen.value.custom)).toHaveLength(200);
  });
});

describe("the banner lab", () => {
  test("sends the first unfinished task as a test sample and reports success", async () => {
    const ws = workspace([
      board({
        id: "b1",
        name: "Работа",
        items: [task({ id: "t1", name: "Отчёт", col: 2 }), task({ id: "t2", name: "Письма" })],
      }),
    ]);
    const previewSend = vi.fn(async () => null);
    const onSent = vi.fn();
    const { container } = await render(
      <BannerTestLab
        workspace={ws}
        look={null}
        options={{ private: false }}
        theme="pine"
        commands={{ previewSend }}
        onSent={onSent}
      />,
    );
    expect(container.querySelector("select option").textContent).toBe("Письма · Работа");
    await click(byText(container, "button", "Показать сейчас"));
    await settle();
    const [sample, tray] = previewSend.mock.calls[0];
    expect(tray).toBe(false);
    expect(sample).toMatchObject({
      title: "Письма",
      subtitle: "Работа · Без срока",
      repeat: 10,
      theme: "pine",
      task: { board: "b1", task: "t2" },
      name: "Сорвик",
    });
    expect("source" in sample).toBe(false);
    expect(onSent).toHaveBeenCalled();
  });

  test("without tasks it offers the example; a refusal shows in the alert line", async () => {
    const previewSend = vi.fn(async () => {
      throw "Окно напоминания ещё загружается. Повторите проверку.";
    });
    const { container } = await render(
      <BannerTestLab
        workspace={workspace([board()])}
        look={null}
        options={{ private: true }}
        theme="dark"
        commands={{ previewSend }}
      />,
    );
    expect(container.querySelector("select").disabled).toBe(true);
    expect(container.querySelector("select option").textContent).toBe("Пример · Проверить управление");
    await click(byText(container, "button", "В трей · через 5 с"));
    await settle();
    expect(previewSend.mock.calls[0][0]).toMatchObject({
      title: "Новое напоминание",
      subtitle: "Подробности в Sorvik",
    });
    expect(previewSend.mock.calls[0][1]).toBe(true);
    expect(container.querySelector("[role=alert]").textContent).toBe(
      "Окно напоминания ещё загружается. Повторите проверку.",
    );
  });
});
