// The workspace as the front-end holds and sends it, by concern: record factories and task
// views, interface names and themes, the demo workspace, and the legacy copy's repair.
export * from "./records.js";
export * from "./look.js";
export * from "./demo.js";
export * from "./legacy.js";
