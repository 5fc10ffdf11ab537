// The text a failure shows: the native side refuses with a string, everything else throws an Error.
export const errorText = (error) =>
  typeof error === "string" ? error : error && typeof error.message === "string" ? error.message : String(error);
