import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

export default defineConfig({
  root: "tools/bench/board",
  base: "./",
  plugins: [react()],
  build: { outDir: process.env.BENCH_OUT || "../../../build/bench-board", emptyOutDir: true, target: "es2022" },
});
