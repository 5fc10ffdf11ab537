// The program's version and the platform it was built for, fixed when the front-end is built.
import { version } from "virtual:sorvik-identity";

export { platform, version } from "virtual:sorvik-identity";
// "1.2" of "1.2.0", as the sidebar shows it.
export const shortVersion = version.split(".").slice(0, 2).join(".");
