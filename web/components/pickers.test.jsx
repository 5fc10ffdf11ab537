// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { act, useState } from "react";
import { ClockPicker, DateField, DayPicker, refusedDate } from "./pickers.jsx";
import { byText, cleanup, click, render } from "./testkit.jsx";

afterEach(cleanup);

test("a limit of 2025-01-01 disables the previous month in January 2025 and days before it", async () => {
  const select = vi.fn();
  const { container: c } = await render(
    <DayPicker days={[]} min="2025-01-01" initial="2025-01-15" select={select} today="2025-01-10" />,
  );
  expect(c.querySelector(".pickerHead strong").textContent).toBe("Январь 2025");
  expect(c.querySelector('[aria-label="Предыдущий месяц"]').disabled).toBe(true);
  expect(c.querySelector('[aria-label="На год назад"]').disabled).toBe(true);
  expect(c.querySelector('[aria-label="30 дек. 2024"]').disabled).toBe(true);
  expect(c.querySelector('[aria-label="10 янв. 2025"]').className).toBe("isToday");
  await click(c.querySelector('[aria-label="Следующий месяц"]'));
  expect(c.querySelector(".pickerHead strong").textContent).toBe("Февраль 2025");
  await click(c.querySelector('[aria-label="3 февр. 2025"]'));
  expect(select).toHaveBeenCalledWith("2025-02-03");
});

test("the multi matrix lists the chosen days to remove, or asks for some", async () => {
  const { container: c } = await render(
    <DayPicker days={["2030-03-05", "2031-01-02"]} select={() => {}} multi today="2030-03-01" />,
  );
  expect([...c.querySelectorAll(".chosenDays button")].map((b) => b.textContent)).toEqual([
    "Убрать 5 мар.",
    "Убрать 2 янв. 2031",
  ]);
  await cleanup();
  const empty = await render(<DayPicker days={[]} select={() => {}} multi today="2030-03-01" />);
  expect(empty.container.textContent).toContain("Выберите даты в календаре");
});

function Clock({ start }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <ClockPicker value={value} choose={setValue} />
      <output>{value}</output>
    </>
  );
}

test("23 + 1 hour gives 00; minutes 58 + a Shift step give 03; one typed digit is padded on leaving", async () => {
  const { container: c } = await render(<Clock start="23:58" />);
  const out = () => c.querySelector("output").textContent;
  await click(c.querySelector('[aria-label="Часы 00"]'));
  expect(out()).toBe("00:58");
  const minutes = c.querySelector('input[aria-label="Минуты"]');
  await act(async () =>
    minutes.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowUp", shiftKey: true, bubbles: true })),
  );
  expect(out()).toBe("00:03");
  const hours = c.querySelector('input[aria-label="Часы"]');
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(hours, "7");
    hours.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await act(async () => hours.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
  expect(out()).toBe("07:03");
  expect(c.querySelector('[aria-label="Установить минуты 00"]').getAttribute("aria-pressed")).toBe("false");
});

test("the date field opens its picker with F4; Сегодня is disabled outside the limits; a chosen day is reported", async () => {
  const onChange = vi.fn();
  const now = new Date(2024, 5, 1, 12).getTime();
  const { container: c } = await render(
    <div className="shell">
      <DateField label="Срок" value="" min="2025-01-01" onChange={onChange} now={now} />
    </div>,
  );
  await act(async () =>
    c.querySelector("input").dispatchEvent(new KeyboardEvent("keydown", { key: "F4", bubbles: true })),
  );
  const picker = c.querySelector(".shell dialog.fieldPicker");
  expect(picker.getAttribute("aria-label")).toBe("Выбор даты");
  expect(byText(picker, "button", "Сегодня").disabled).toBe(true);
  await click(picker.querySelector('[aria-label="2 янв. 2025"]'));
  expect(onChange).toHaveBeenCalledWith({ target: { value: "2025-01-02" } });
  expect(c.querySelector("dialog.fieldPicker")).toBeNull();
});

test("a date-and-time field goes from the day to the clock and reports both", async () => {
  const onChange = vi.fn();
  const { container: c } = await render(
    <DateField
      type="datetime-local"
      label="Когда"
      value="2030-03-01T10:15"
      onChange={onChange}
      now={new Date(2030, 2, 1).getTime()}
    />,
  );
  await click(c.querySelector('[aria-label="Открыть календарь"]'));
  const picker = c.querySelector("dialog.fieldPicker");
  await click(picker.querySelector('[aria-label="4 мар. 2030"]'));
  expect(picker.getAttribute("aria-label")).toBe("Выбор времени");
  expect(byText(picker, "button", "4 мар. 2030")).not.toBeNull();
  await click(byText(picker, "button", "Готово"));
  expect(onChange).toHaveBeenCalledWith({ target: { value: "2030-03-04T10:15" } });
});

test("a date field is empty until a value is typed, and takes what the user types", async () => {
  const onChange = vi.fn();
  const now = new Date(2026, 11, 31, 12).getTime();
  const { container: c } = await render(
    <>
      <DateField label="Срок" value="" min="2026-01-01" onChange={onChange} now={now} />
      <DateField type="time" label="Время" value="" onChange={onChange} now={now} />
    </>,
  );
  const [day, time] = c.querySelectorAll("input");
  expect([day.value, day.placeholder, time.placeholder]).toEqual(["", "ДД.ММ.ГГГГ", "ЧЧ:ММ"]);
  const type = async (input, text) => {
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => input.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
  };
  await type(time, "0829");
  expect(onChange).toHaveBeenLastCalledWith({ target: { value: "08:29" } });
  await type(day, "31122026");
  expect(onChange).toHaveBeenLastCalledWith({ target: { value: "2026-12-31" } });
  onChange.mockClear();
  await type(day, "31.12.2025");
  expect(onChange).not.toHaveBeenCalled();
  expect(day.getAttribute("aria-invalid")).toBe("true");
});

test("a day that does not exist stays in the field with its reason, and the form is told", async () => {
  const onChange = vi.fn();
  const now = new Date(2026, 11, 31, 12).getTime();
  const { container: c } = await render(
    <form>
      <DateField label="Срок" name="due" value="2026-12-31" onChange={onChange} now={now} />
    </form>,
  );
  const day = c.querySelector("input");
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(day, "31.02.2026");
    day.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await act(async () => day.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
  expect(onChange).not.toHaveBeenCalled();
  expect(day.value).toBe("31.02.2026");
  const told = c.querySelector(".fieldProblem");
  expect(told.textContent).toBe("Такой даты не существует. Проверьте число и месяц.");
  expect(day.getAttribute("aria-describedby")).toBe(told.id);
  expect(refusedDate(c.querySelector("form"))).toEqual({ field: day, message: told.textContent });
  // Mended, the field takes the day and nothing is refused any more.
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(day, "28.02.2026");
    day.dispatchEvent(new Event("input", { bubbles: true }));
  });
  expect(onChange).toHaveBeenLastCalledWith({ target: { value: "2026-02-28" } });
  expect(c.querySelector(".fieldProblem")).toBeNull();
  expect(refusedDate(c.querySelector("form"))).toBeNull();
});
