// The licence texts of what the program links and bundles, read at build time from the
// installed packages (Debian copyright files, the npm packages' own licence files) and served to
// the front-end as the module "virtual:sorvik-licences". Nothing here is typed by hand: a text
// that cannot be found stops the build.
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";

const DOC = "/usr/share/doc";
const COMMON = "/usr/share/common-licenses";

// Native components: the name shown and the Debian packages that may carry the copyright file
// (the first one present wins).
export const NATIVE = [
  ["WebKitGTK", ["libwebkit2gtk-4.1-0"]],
  ["GTK", ["libgtk-3-0"]],
  ["GLib", ["libglib2.0-0"]],
  ["OpenSSL", ["libssl3"]],
  ["libcurl", ["libcurl4"]],
  ["Brotli", ["libbrotli1"]],
  ["libsecret", ["libsecret-1-0"]],
  ["ICU", ["libicu72"]],
  ["libX11", ["libx11-6"]],
  ["libXext", ["libxext6"]],
  ["libXrandr", ["libxrandr2"]],
  ["libXss", ["libxss1"]],
  ["libXtst", ["libxtst6"]],
  ["libayatana-appindicator", ["libayatana-appindicator3-1"]],
  ["libnotify", ["libnotify4"]],
  ["PulseAudio", ["libpulse0"]],
];

// Front-end packages in the bundle, with their dependencies.
export const BUNDLED = [
  "react",
  "react-dom",
  "scheduler",
  "markdown-it",
  "argparse",
  "entities",
  "linkify-it",
  "mdurl",
  "punycode.js",
  "uc.micro",
  "ical.js",
  "fflate",
  "saxes",
  "xmlchars",
];

const SQLCIPHER = "@journeyapps/sqlcipher/deps/sqlcipher-amalgamation/sqlite3.c";

function fail(what) {
  throw new Error(`licences: ${what}`);
}

// The shared licence texts a copyright file refers to; they follow the list once each.
const commonNames = (text) =>
  [...text.matchAll(/\/usr\/share\/common-licenses\/([A-Za-z0-9.+-]*[A-Za-z0-9+])/g)].map((m) => m[1]);

function nativeText(name, packages, doc) {
  for (const pkg of packages) {
    const path = join(doc, pkg, "copyright");
    if (existsSync(path)) return `${name}\n(${pkg})\n\n${readFileSync(path, "utf8").trimEnd()}`;
  }
  return fail(`no copyright file for ${name} (${packages.join(", ")}) in ${doc}`);
}

// The comment blocks of the amalgamation that carry the SQLCipher licence and the SQLite
// dedication.
function sqlcipherText(modules) {
  const path = join(modules, SQLCIPHER);
  if (!existsSync(path)) fail(`missing ${path}`);
  const source = readFileSync(path, "utf8");
  const cipher = source.match(/\/\*\n\*\* SQLCipher\n[\s\S]*?\*\//);
  const blessing = source.match(
    /\*\* The author disclaims copyright to this source code\.[\s\S]*?\*\* {4}May you share freely, never taking more than you give\./,
  );
  if (!cipher || !blessing) fail("the SQLCipher licence was not found in the amalgamation");
  const version = source.match(/version ([0-9.]*[0-9])\.\s+By combining/);
  const plain = (block) =>
    block
      .split("\n")
      .map((line) => line.replace(/^\/?\*\*? ?|\*\/$/g, ""))
      .join("\n")
      .trim();
  return `SQLCipher\n(SQLite ${version?.[1] ?? ""})\n\n${plain(cipher[0])}\n\nSQLite:\n${plain(blessing[0])}`;
}

const LICENCE_FILE = /^(licen[cs]e|copying)(\..*|-.*)?$/i;

function packageText(name, modules) {
  const folder = join(modules, name);
  const meta = JSON.parse(readFileSync(join(folder, "package.json"), "utf8"));
  const files = readdirSync(folder)
    .filter((file) => LICENCE_FILE.test(file))
    .sort();
  const head = `${name}\n(${meta.version}, ${typeof meta.license === "string" ? meta.license : "license"})`;
  if (files.length)
    return `${head}\n\n${files.map((file) => readFileSync(join(folder, file), "utf8").trimEnd()).join("\n\n")}`;
  // A package that ships no licence file: what its own manifest says, and its readme's licence
  // section when it has one.
  const readme = readdirSync(folder).find((file) => /^readme/i.test(file));
  const section = readme
    ? readFileSync(join(folder, readme), "utf8").match(/^#+\s*licen[cs]e[\s\S]*?(?=^#|$(?![\s\S]))/im)
    : null;
  const author = typeof meta.author === "string" ? meta.author : meta.author?.name;
  if (!meta.license) fail(`${name} names no licence`);
  return `${head}\n\nThe package carries no licence file; its manifest names the licence ${meta.license}${author ? `, author ${author}` : ""}.${section ? `\n\n${section[0].trim()}` : ""}`;
}

export function collectLicences({ modules = resolve("node_modules"), doc = DOC, common = COMMON } = {}) {
  const native = NATIVE.map(([name, packages]) => nativeText(name, packages, doc));
  const shared = [...new Set(native.flatMap(commonNames))].filter((name) => existsSync(join(common, name))).sort();
  return [
    sqlcipherText(modules),
    ...native,
    ...BUNDLED.map((name) => packageText(name, modules)),
    ...shared.map(
      (name) => `${name}\n(${join(COMMON, name)})\n\n${readFileSync(join(common, name), "utf8").trimEnd()}`,
    ),
  ];
}

const ID = "virtual:sorvik-licences";

export default function licences(options = {}) {
  return {
    name: "sorvik-licences",
    resolveId: (id) => (id === ID ? "\0" + ID : null),
    load(id) {
      if (id !== "\0" + ID) return null;
      return `export default ${JSON.stringify(collectLicences(options))};`;
    },
  };
}
