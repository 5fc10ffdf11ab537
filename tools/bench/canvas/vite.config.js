import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

export default defineConfig({
  root: "tools/bench/canvas",
  base: "./",
  plugins: [react()],
  build: { outDir: process.env.BENCH_OUT || "../../../build/bench-canvas", emptyOutDir: true, target: "es2022" },
});
