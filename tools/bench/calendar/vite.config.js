import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

export default defineConfig({
  root: "tools/bench/calendar",
  base: "./",
  plugins: [react()],
  build: { outDir: process.env.BENCH_OUT || "../../../build/bench-calendar", emptyOutDir: true, target: "es2022" },
});
