import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

export default defineConfig({
  root: "web",
  base: "./",
  plugins: [react()],
  build: {
    outDir: process.env.SORVIK_WEB_OUT || "../build/web-dist",
    emptyOutDir: true,
    target: "es2022",
    modulePreload: { polyfill: false },
  },
  test: {
    root: ".",
    include: ["web/**/*.test.{js,jsx}"],
    environment: "node",
  },
});
