// A stand-in main window for the daily pages' tests: it keeps the workspace and the page state.
import { act, useState } from "react";
import { ConfirmHost } from "../components/confirm.jsx";
import { render } from "../components/testkit.jsx";
import { inPage } from "./page.testkit.jsx";

export function typeInto(element, value) {
  const proto =
    element.tagName === "TEXTAREA"
      ? HTMLTextAreaElement.prototype
      : element.tagName === "SELECT"
        ? HTMLSelectElement.prototype
        : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value").set.call(element, value);
  element.dispatchEvent(new Event(element.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
}

export const submit = (form) =>
  act(async () => form.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })));

// `params` are the page's own parameters (the chosen day, the counter to open); `visit` its count
// of fresh starts; `state.setNow` moves the window's minute on.
export async function mountPage(
  Page,
  initial,
  {
    now = "2025-03-14T10:00",
    page: pageFields = {},
    params: initialParams = {},
    visit = 0,
    open = () => {},
    go = () => {},
    props = {},
  } = {},
) {
  const state = { workspace: initial, commits: [], page: null, params: null };
  function Window() {
    const [workspace, setWorkspace] = useState(initial);
    const [minute, setMinute] = useState(now);
    state.setNow = (next) => act(async () => setMinute(next));
    const [page, setPage] = useState({ filter: { query: "", tag: "", level: "" }, ...pageFields });
    const [params, setParams] = useState(initialParams);
    const [extra, setExtra] = useState(props);
    state.workspace = workspace;
    state.page = page;
    state.setPage = setPage;
    state.params = params;
    state.setProps = (fields) => setExtra((p) => ({ ...p, ...fields }));
    const commit = (next) => {
      state.commits.push(next);
      setWorkspace(next);
    };
    const context = {
      workspace,
      commit,
      now: minute,
      page,
      setPage,
      open,
      go,
      params,
      visit,
      setParams: (fields) => setParams((p) => ({ ...p, ...fields })),
      ...extra,
    };
    return (
      <>
        {inPage(<Page />, context)}
        <ConfirmHost />
      </>
    );
  }
  const view = await render(<Window />);
  return { view, state };
}
