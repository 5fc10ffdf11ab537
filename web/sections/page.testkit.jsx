// Pages under test read what the main window offers through the page context; `inPage` gives it
// from the fields a test names (the names of components/pageContext.jsx; `go` stands for
// `navigate`).
import { PageContext } from "../components/pageContext.jsx";

export function pageContextOf(fields = {}) {
  return { ...fields, navigate: fields.navigate ?? fields.go };
}

export function inPage(element, fields) {
  return <PageContext.Provider value={pageContextOf(fields)}>{element}</PageContext.Provider>;
}
