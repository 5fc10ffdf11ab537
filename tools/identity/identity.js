// The program's identity for the pages, served as the module "virtual:sorvik-identity": the
// version from package.json, the window labels from src/host/labels.json (the native side reads
// both through CMake) and the platform the front-end is built on, which is the one the program is
// built for.
import { readFileSync } from "node:fs";

const ID = "virtual:sorvik-identity";
const PACKAGE = new URL("../../package.json", import.meta.url);
const LABELS = new URL("../../src/host/labels.json", import.meta.url);

const SYSTEMS = { linux: "Linux", win32: "Windows", darwin: "macOS", freebsd: "FreeBSD" };

// "Linux x64" from Node's names of the system and the processor.
export function platformName(system, arch) {
  return `${SYSTEMS[system] ?? system} ${arch}`;
}

export function identitySource() {
  const { version } = JSON.parse(readFileSync(PACKAGE, "utf8"));
  const labels = JSON.parse(readFileSync(LABELS, "utf8"));
  return [
    `export const version = ${JSON.stringify(version)};`,
    `export const platform = ${JSON.stringify(platformName(process.platform, process.arch))};`,
    `export const labels = Object.freeze(${JSON.stringify(labels)});`,
    "",
  ].join("\n");
}

export default function identity() {
  return {
    name: "sorvik-identity",
    resolveId: (id) => (id === ID ? "\0" + ID : null),
    load(id) {
      if (id !== "\0" + ID) return null;
      this.addWatchFile(PACKAGE.pathname);
      this.addWatchFile(LABELS.pathname);
      return identitySource();
    },
  };
}
