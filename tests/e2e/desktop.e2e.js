// The fake desktop services that later tests read the tray and the notices from.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { control, gdbus, startDesktop } from "./lib.js";

describe("the fake desktop services", () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop();
  });
  after(async () => {
    await desktop?.stop();
  });

  it("keeps every notice", async () => {
    const id = await gdbus([
      "call",
      "--session",
      "--dest",
      "org.freedesktop.Notifications",
      "--object-path",
      "/org/freedesktop/Notifications",
      "--method",
      "org.freedesktop.Notifications.Notify",
      "Sorvik",
      "0",
      "",
      "Sorvik · Проверка уведомлений",
      "Напоминания о задачах будут появляться здесь.",
      "['open', 'Открыть']",
      "{}",
      "5000",
    ]);
    assert.match(id, /^\(uint32 \d+,\)$/);
    const notices = JSON.parse(await control("Notifications"));
    assert.deepEqual(notices.at(-1), {
      id: Number(/(\d+),\)$/.exec(id)[1]),
      app: "Sorvik",
      summary: "Sorvik · Проверка уведомлений",
      body: "Напоминания о задачах будут появляться здесь.",
      icon: "",
      timeout: 5000,
      closed: false,
      actions: ["open", "Открыть"],
      hints: {},
    });
  });

  it("is a tray host that records registered items", async () => {
    const host = await gdbus([
      "call",
      "--session",
      "--dest",
      "org.kde.StatusNotifierWatcher",
      "--object-path",
      "/StatusNotifierWatcher",
      "--method",
      "org.freedesktop.DBus.Properties.Get",
      "org.kde.StatusNotifierWatcher",
      "IsStatusNotifierHostRegistered",
    ]);
    assert.equal(host, "(<true>,)");
    await gdbus([
      "call",
      "--session",
      "--dest",
      "org.kde.StatusNotifierWatcher",
      "--object-path",
      "/StatusNotifierWatcher",
      "--method",
      "org.kde.StatusNotifierWatcher.RegisterStatusNotifierItem",
      "/org/ayatana/NotificationItem/sorvik",
    ]);
    const items = await control("Items");
    assert.match(items, /^:1\.\d+\/org\/ayatana\/NotificationItem\/sorvik$/m);
    // That caller has gone, so its menu cannot be read.
    await assert.rejects(control("Menu", items.split("\n").at(-1)));
  });
});
