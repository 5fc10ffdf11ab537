// The entry of every window: it carries the shell interface and React for all other modules and
// loads the view that the window's label asks for.
import "./styles/index.css";
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { currentLabel, insideShell } from "./shell.js";
import { chooseView } from "./routing.js";

const root = document.getElementById("mk");

if (chooseView(insideShell, currentLabel()) === "Screenshot") {
  const { default: Screenshot } = await import("./shot/Screenshot.jsx");
  createRoot(root).render(createElement(Screenshot));
} else {
  await import("./main.jsx");
}
