export function benchFeed({ singles = 2000, daily = 70, years = 10, month = "2026-03" }) {
  const lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//bench//RU"];
  const pad = (n) => String(n).padStart(2, "0");
  const [y, m] = month.split("-").map(Number);
  const filler = "Обсуждение плана, задачи команды, заметки к встрече и ссылки на документы. ".repeat(6);
  for (let i = 0; i < singles; i += 1) {
    const d = new Date(Date.UTC(y - 2, 0, 1) + (i * 3 * 86400000) / 2 + (i % 9) * 3600000);
    const stamp = `${d.getUTCFullYear()}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}T${pad(d.getUTCHours())}0000Z`;
    const end = `${d.getUTCFullYear()}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}T${pad(Math.min(23, d.getUTCHours() + 1))}0000Z`;
    lines.push(
      "BEGIN:VEVENT",
      `UID:single-${i}@bench`,
      `DTSTAMP:${stamp}`,
      `DTSTART:${stamp}`,
      `DTEND:${end}`,
      `SUMMARY:Встреча ${i}`,
      `LOCATION:Переговорная ${i % 12}`,
      `DESCRIPTION:${filler}${i}`,
      "END:VEVENT",
    );
  }
  for (let i = 0; i < daily; i += 1) {
    lines.push(
      "BEGIN:VEVENT",
      `UID:daily-${i}@bench`,
      `DTSTART:${y - years}${pad(m)}01T${pad(7 + (i % 12))}${pad((i * 5) % 60)}00`,
      `DTEND:${y - years}${pad(m)}01T${pad(8 + (i % 12))}${pad((i * 5) % 60)}00`,
      "RRULE:FREQ=DAILY",
      `SUMMARY:Ежедневно ${i}`,
      "END:VEVENT",
    );
  }
  lines.push("END:VCALENDAR");
  return lines.join("\r\n");
}
