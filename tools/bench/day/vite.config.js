import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

export default defineConfig({
  root: "tools/bench/day",
  base: "./",
  plugins: [react()],
  build: { outDir: process.env.BENCH_OUT || "../../../build/bench-day", emptyOutDir: true, target: "es2022" },
});
