// The reminder popup's page: a queue of banners shown one at a time. It tells the native side
// when a banner shows or the queue empties, and sends the user's answer to the main window.
import { useCallback, useEffect, useRef, useState } from "react";
import { Banner } from "../components/Banner.jsx";
import { answerAction, bannerContent, queueSample, visibleArgs } from "../model/banner.js";
import { THEMES, isLightTheme } from "../model/look.js";

const DELAY_MS = 5000;

export default function PreviewWindow({ host }) {
  const [queue, setQueue] = useState([]);
  const counter = useRef(0);
  const delayed = useRef(0);
  const timers = useRef(new Set());
  const commands = host.commands;

  const add = useCallback(
    (sample) => {
      counter.current += 1;
      const key = counter.current;
      setQueue((q) => queueSample(q, sample, key, host.now()));
    },
    [host],
  );

  const later = useCallback((fn, ms) => {
    const id = setTimeout(() => {
      timers.current.delete(id);
      fn();
    }, ms);
    timers.current.add(id);
    return id;
  }, []);

  const cancelDelayed = useCallback(() => {
    if (!delayed.current) return;
    clearTimeout(delayed.current);
    timers.current.delete(delayed.current);
    delayed.current = 0;
  }, []);

  useEffect(() => {
    let open = true;
    let stop = null;
    host
      .listen("kest-sample", ({ payload }) => {
        if (!open || !Array.isArray(payload)) return;
        const [sample, wait] = payload;
        if (!sample || typeof sample !== "object") return;
        if ("event" in sample) {
          add(bannerContent(sample));
          return;
        }
        cancelDelayed();
        if (wait) {
          delayed.current = later(() => {
            delayed.current = 0;
            add(sample);
          }, DELAY_MS);
        } else add(sample);
      })
      .then(
        (off) => {
          if (!open) {
            off();
            return;
          }
          stop = off;
          commands.previewReady().catch(() => {});
        },
        () => {},
      );
    const pending = timers.current;
    return () => {
      open = false;
      stop?.();
      for (const id of pending) clearTimeout(id);
      pending.clear();
    };
    // The listener lives as long as the page: all of these last as long as `host`.
  }, [host, commands, add, later, cancelDelayed]);

  // Tell the native side whenever the shown entry changes.
  const shown = queue[0] ?? null;
  const reported = useRef(null);
  useEffect(() => {
    const key = shown?.key ?? null;
    if (reported.current === key) return;
    const wasShowing = reported.current !== null;
    reported.current = key;
    if (!shown) {
      if (wasShowing) commands.previewVisible({ visible: false }).catch(() => {});
      return;
    }
    const sample = shown.sample;
    commands.previewVisible(visibleArgs(sample)).then(
      () => {
        if (sample.care && !sample.careTest)
          commands.previewOpen({ care: { ...sample.care, action: "shown" } }).catch(() => {});
      },
      () => setQueue((q) => q.filter((e) => e.key !== key)),
    );
  }, [shown, commands]);

  const finish = (entry, choice) => {
    setQueue((q) => q.filter((e) => e.key !== entry.key));
    const outcome = answerAction(entry.sample, choice);
    if (!outcome) return;
    if (outcome.again !== undefined) {
      cancelDelayed();
      delayed.current = later(() => {
        delayed.current = 0;
        add(entry.sample);
      }, outcome.again * 1000);
      return;
    }
    commands.previewOpen(outcome.open).catch(() => {});
  };

  if (!shown) return null;
  const theme = THEMES.some((t) => t.id === shown.sample.theme) ? shown.sample.theme : "dark";
  return (
    <div
      className={"shell kestStage" + (isLightTheme(theme) ? " light" : "")}
      data-theme={theme}
      onContextMenu={(event) => event.preventDefault()}
    >
      <Banner key={shown.key} sample={shown.sample} finish={(choice) => finish(shown, choice)} />
    </div>
  );
}
