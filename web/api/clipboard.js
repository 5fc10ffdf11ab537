// Files pasted into an editor. The web view's paste events carry no files, so when a paste
// brings none the native clipboard is asked instead.
import { clipboardFiles } from "./commands.js";
import { base64Bytes } from "./attachments.js";

export async function pastedFiles(event, { inside, read = clipboardFiles } = {}) {
  const own = [...(event?.clipboardData?.files ?? [])];
  if (own.length || !inside) return own;
  const items = (await read()) ?? [];
  return items.map((item) => new File([base64Bytes(item.data)], item.name, { type: item.mime ?? "" }));
}
