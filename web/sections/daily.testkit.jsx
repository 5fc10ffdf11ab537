// A stand-in main window for the daily pages' tests: it keeps the workspace and the page state.
import { act, useState } from "react";
import { ConfirmHost } from "../components/confirm.jsx";
import { render } from "../components/testkit.jsx";

export function typeInto(element, value) {
  const proto = element.tagName === "TEXTAREA" ? HTMLTextAreaElement.prototype : element.tagName === "SELECT" ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value").set.call(element, value);
  element.dispatchEvent(new Event(element.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
}

export const submit = (form) => act(async () => form.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })));

export async function mountPage(Page, initial, { now = "2025-03-14T10:00", page: pageFields = {}, open = () => {}, go = () => {}, props = {} } = {}) {
  const state = { workspace: initial, commits: [], page: null };
  function Window() {
    const [workspace, setWorkspace] = useState(initial);
    const [page, setPage] = useState({ chosenDay: "", filter: { query: "", tag: "", level: "" }, counter: "", counterVisit: 0, habit: "", ...pageFields });
    state.workspace = workspace;
    state.page = page;
    state.setPage = setPage;
    const commit = (next) => {
      state.commits.push(next);
      setWorkspace(next);
    };
    return (
      <>
        <Page workspace={workspace} commit={commit} now={now} page={page} setPage={setPage} open={open} go={go} {...props} />
        <ConfirmHost />
      </>
    );
  }
  const view = await render(<Window />);
  return { view, state };
}
