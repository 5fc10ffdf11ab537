// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act } from "react";
import { Banner } from "./Banner.jsx";
import { KestFigure } from "./Kest.jsx";
import { byText, cleanup, click, render } from "./testkit.jsx";

afterEach(async () => {
  await cleanup();
  vi.useRealTimers();
});

const live = {
  skin: "Мята",
  hat: "Очки",
  face: "Улыбка",
  name: "Квак",
  options: { animation: true, showPet: true },
  title: "Позвонить",
  subtitle: "14 мар.",
  source: { id: "r" },
  repeat: 600,
};
const advance = (ms) => act(async () => vi.advanceTimersByTime(ms));

describe("the banner", () => {
  test("a minute of hovering keeps the rest of its ten seconds; it leaves over 200 ms", async () => {
    vi.useFakeTimers();
    const finish = vi.fn();
    const { container } = await render(<Banner sample={live} finish={finish} />);
    const card = container.querySelector(".kestToast");
    await advance(4000);
    await act(async () =>
      card.dispatchEvent(new PointerEvent("pointerover", { bubbles: true, relatedTarget: document.body })),
    );
    await advance(60000);
    expect(finish).not.toHaveBeenCalled();
    await act(async () =>
      card.dispatchEvent(new PointerEvent("pointerout", { bubbles: true, relatedTarget: document.body })),
    );
    await advance(5999);
    expect(card.classList.contains("leaving")).toBe(false);
    await advance(1);
    expect(card.classList.contains("leaving")).toBe(true);
    await advance(200);
    expect(finish.mock.calls).toEqual([[undefined]]);
  });

  test("without animations it ends at once and stands still", async () => {
    vi.useFakeTimers();
    const finish = vi.fn();
    const { container } = await render(
      <Banner sample={{ ...live, options: { animation: false, showPet: false } }} finish={finish} />,
    );
    expect(container.querySelector(".kestToast").classList.contains("still")).toBe(true);
    expect(container.querySelector(".pet")).toBeNull();
    expect(container.querySelector(".kestLabel").textContent).toBe("Sorvik · Напоминание");
    await advance(10000);
    expect(finish).toHaveBeenCalledTimes(1);
  });

  test("an answer finishes once; the mascot's name heads the label", async () => {
    const finish = vi.fn();
    const { container } = await render(<Banner sample={live} finish={finish} />);
    expect(container.querySelector(".kestLabel").textContent).toBe("Квак · Напоминание");
    await click(byText(container, "button", "Через час"));
    await click(container.querySelector("button[aria-label=Закрыть]"));
    expect(finish.mock.calls).toEqual([[60]]);
  });

  test("a concealed care prompt shows its text only after Показать", async () => {
    const finish = vi.fn();
    const care = {
      ...live,
      source: null,
      options: { private: true },
      care: { at: 0 },
      title: "Выпейте воды",
      subtitle: "Стакан",
    };
    const { container } = await render(<Banner sample={care} finish={finish} />);
    expect(container.querySelector("h2").textContent).toBe("Минутка для себя");
    expect(container.querySelector(".kestMeta").textContent).toBe("Текст подсказки скрыт");
    await click(byText(container, "button", "Показать"));
    expect(container.querySelector("h2").textContent).toBe("Выпейте воды");
    expect(finish).not.toHaveBeenCalled();
    expect(container.querySelector(".pet").getAttribute("data-reaction")).toBe("rest");
  });
});

describe("the mascot figure", () => {
  test("two figures keep their own gradients; only the motion setting stills them", async () => {
    const { container } = await render(
      <>
        <KestFigure look={{ skin: "Лайм" }} />
        <KestFigure look={null} reaction="happy" />
        <KestFigure look={null} motion={false} />
      </>,
    );
    const [a, b, still] = container.querySelectorAll("svg.pet");
    const fill = (svg) => svg.querySelector(".body use").getAttribute("fill");
    expect(fill(a)).not.toBe(fill(b));
    expect(a.innerHTML).toContain(`id="${fill(a).slice(5, -1)}"`);
    expect(a.innerHTML).toContain('stop-color="#dcf592"');
    expect(a.getAttribute("class")).toBe("pet animatedPet");
    expect(b.getAttribute("aria-label")).toBe("Сорвик · радуется");
    expect(still.getAttribute("class")).toBe("pet");
  });

  test("keeps moving while nobody touches the window, and when its page is hidden", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
    try {
      const { container } = await render(<KestFigure look={null} />);
      const pet = container.querySelector("svg.pet");
      await act(async () => window.dispatchEvent(new Event("blur")));
      await act(async () => vi.advanceTimersByTime(60000));
      expect(pet.getAttribute("class")).toBe("pet animatedPet");
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      await act(async () => document.dispatchEvent(new Event("visibilitychange")));
      expect(pet.getAttribute("class")).toBe("pet animatedPet");
    } finally {
      Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
      vi.useRealTimers();
    }
  });
});
