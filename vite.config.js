import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import licences from "./tools/licences/licences.js";
import identity from "./tools/identity/identity.js";

// The entry carries React, the shell interface and the bundler's runtime by itself: no chunk is
// named by hand, since a named chunk moves the runtime into a script of its own. The bundler puts
// what both the screenshot view and the main module load into one common chunk; it is only renamed.
const web = (name) => fileURLToPath(new URL(`./web/${name}`, import.meta.url));

function staticClosure(plugin, start) {
  const seen = new Set();
  const stack = [start];
  while (stack.length) {
    const id = stack.pop();
    const info = seen.has(id) ? null : plugin.getModuleInfo(id);
    if (!info) continue;
    seen.add(id);
    stack.push(...info.importedIds);
  }
  return seen;
}

const screenshots = {
  name: "screenshots-chunk",
  shared: new Set(),
  buildEnd() {
    const entry = staticClosure(this, web("index.jsx"));
    const main = staticClosure(this, web("main.jsx"));
    const shot = staticClosure(this, web("shot/Screenshot.jsx"));
    screenshots.shared = new Set([...shot].filter((id) => main.has(id) && !entry.has(id)));
  },
};

export default defineConfig({
  root: "web",
  base: "./",
  plugins: [react(), licences(), identity(), screenshots],
  // The finance worker is started as a module worker.
  worker: { format: "es" },
  build: {
    outDir: process.env.SORVIK_WEB_OUT || "../build/web-dist",
    emptyOutDir: true,
    target: "es2022",
    modulePreload: { polyfill: false },
    // The licence texts are one big lazily loaded chunk.
    chunkSizeWarningLimit: 800,
    rolldownOptions: {
      output: {
        chunkFileNames: (chunk) =>
          chunk.moduleIds.some((id) => screenshots.shared.has(id))
            ? "assets/screenshots-[hash].js"
            : "assets/[name]-[hash].js",
      },
    },
  },
  test: {
    root: ".",
    include: ["web/**/*.test.{js,jsx}", "tools/*/*.test.js"],
    environment: "node",
    // A loaded machine must not turn a slow render into a failure.
    testTimeout: 30000,
  },
});
