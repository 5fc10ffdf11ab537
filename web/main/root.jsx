// Which root each window renders: the focus mini window, the banner window, the quick input,
// or the launch screen of the main window (also outside the shell).
import { lazy, Suspense } from "react";
import { createRoot } from "react-dom/client";
import LaunchScreen from "./LaunchScreen.jsx";
import FocusMiniWindow from "./FocusMiniWindow.jsx";
import { installTooltips } from "../components/tooltips.js";
import { installValidation } from "../components/validation.js";
import { installClickGuard } from "../components/clickGuard.js";
import { labels } from "virtual:sorvik-identity";

const PreviewWindow = lazy(() => import("./PreviewWindow.jsx"));
const QuickWindow = lazy(() => import("./QuickWindow.jsx"));

export function chooseRoot(inside, label) {
  if (inside && label === labels.focusMini) return "focus-mini";
  if (inside && label === labels.preview) return "kest-preview";
  if (inside && label === labels.quick) return "quick";
  return "launch";
}

export function mountRoot(element, host) {
  const kind = chooseRoot(host.inside, host.label);
  // The small windows: no page ground of their own, no scroll bars, no text selection.
  if (kind !== "launch") document.body.classList.add("kestWindow");
  // No compositor: a clear pixel shows black, so the shaped windows paint their ground.
  if (kind !== "launch" && host.composited === false) document.body.classList.add("opaque");
  let view;
  if (kind === "focus-mini") view = <FocusMiniWindow host={host} />;
  else if (kind === "kest-preview")
    view = (
      <Suspense fallback={null}>
        <PreviewWindow host={host} />
      </Suspense>
    );
  else if (kind === "quick")
    view = (
      <Suspense fallback={null}>
        <QuickWindow host={host} />
      </Suspense>
    );
  else view = <LaunchScreen host={host} />;
  installTooltips(element.ownerDocument);
  installValidation(element.ownerDocument);
  installClickGuard(element.ownerDocument);
  const root = createRoot(element);
  root.render(view);
  return root;
}
