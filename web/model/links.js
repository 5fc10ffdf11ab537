// Web addresses the user types or pastes: http and https only, with a host, kept in their
// normalised form and at most 4,096 characters long.
export const ADDRESS_LIMIT = 4096;

// The normalised address, or "" when the text is not an acceptable web address.
export function webAddress(text) {
  let url;
  try {
    url = new URL(String(text ?? "").trim());
  } catch {
    return "";
  }
  if ((url.protocol !== "http:" && url.protocol !== "https:") || !url.hostname) return "";
  return url.href.length <= ADDRESS_LIMIT ? url.href : "";
}

export function addressHost(text) {
  try {
    return new URL(text).hostname;
  } catch {
    return "";
  }
}
