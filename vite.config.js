import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import licences from "./tools/licences/licences.js";
import identity from "./tools/identity/identity.js";

export default defineConfig({
  root: "web",
  base: "./",
  plugins: [react(), licences(), identity()],
  // The finance worker is started as a module worker.
  worker: { format: "es" },
  build: {
    outDir: process.env.SORVIK_WEB_OUT || "../build/web-dist",
    emptyOutDir: true,
    target: "es2022",
    modulePreload: { polyfill: false },
    // The licence texts are one big lazily loaded chunk.
    chunkSizeWarningLimit: 800,
    rollupOptions: {
      output: {
        // The entry carries the shell interface and React for every other module.
        manualChunks(id) {
          if (/[\\/]node_modules[\\/](react|react-dom|scheduler)[\\/]/.test(id)) return "index";
          if (/[\\/]web[\\/](index\.jsx|shell\.js|routing\.js)$/.test(id)) return "index";
          return undefined;
        },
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
