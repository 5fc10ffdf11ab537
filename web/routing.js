// Which view a window gets: screenshot windows their own view, every other window (and the page
// outside the shell) the main module.
export function chooseView(inside, label) {
  return inside && typeof label === "string" && label.startsWith("shot-") ? "Screenshot" : "main";
}
