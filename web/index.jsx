// The entry of every window: it carries the shell interface and React for all other modules and
// loads the view that the window's label asks for. The views import this chunk back, so the
// entry must finish before they run: no top-level await here.
import "./styles/index.css";
import "./styles/controls.css";
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { currentLabel, insideShell } from "./shell.js";
import { chooseView } from "./routing.js";

const root = document.getElementById("mk");

if (chooseView(insideShell, currentLabel()) === "Screenshot") {
  import("./shot/Screenshot.jsx").then(({ default: Screenshot }) => {
    createRoot(root).render(createElement(Screenshot));
  });
} else {
  import("./main.jsx");
}
