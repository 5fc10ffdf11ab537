// Which view a window gets: screenshot windows their own view, every other window (and the page
// outside the shell) the main module.
import { labels } from "virtual:sorvik-identity";

export function chooseView(inside, label) {
  return inside && typeof label === "string" && label.startsWith(labels.shotPrefix) ? "Screenshot" : "main";
}
