// The main module: every window except the screenshot windows renders its root from here.
import "./styles/main.css";
import "./styles/board.css";
import { mountRoot } from "./main/root.jsx";
import { realHost } from "./main/host.js";

mountRoot(document.getElementById("mk"), realHost);
