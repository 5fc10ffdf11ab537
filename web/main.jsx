// The main module. Until its own root arrives it shows the launch screen's loading state.
import "./styles/main.css";
import { createRoot } from "react-dom/client";

createRoot(document.getElementById("mk")).render(
  <div className="shell launch">
    <img src="./sorvik.svg" width="48" alt="" />
    <h1>Открываем Sorvik…</h1>
  </div>,
);
