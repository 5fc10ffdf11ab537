// A scripted storage call for the panel's tests: each request type answers with a value, a
// function of the request, or an Error whose text is the refusal.
import { vi } from "vitest";
import { act } from "react";

export function scripted(replies = {}) {
  const requests = [];
  const call = vi.fn(async (request) => {
    requests.push(structuredClone(request));
    const reply = replies[request.type];
    const value = typeof reply === "function" ? await reply(request) : reply;
    if (value instanceof Error) throw value.message;
    return value ?? null;
  });
  return { call, requests, replies };
}

export const typed = (field, value) => {
  field.value = value;
};

export const submit = (form) =>
  act(async () => {
    form.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
  });

// A promise with its resolve and reject at hand.
export function gate() {
  let resolve;
  let reject;
  const promise = new Promise((ok, no) => {
    resolve = ok;
    reject = no;
  });
  return { promise, resolve, reject };
}
