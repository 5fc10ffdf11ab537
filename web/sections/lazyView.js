// A page view whose module loads on first use, or ahead with `warm`. React's `lazy` suspends for a
// turn even when its module is already there, and a loading text shown even briefly holds the page
// back by React's reveal throttle (300 ms); this one renders at once once the module is loaded.
import { createElement, use } from "react";

export function lazyView(load) {
  let module = null;
  const loaded = () => {
    if (!module) {
      const loading = load();
      // Marked the way `use` reads a settled promise, so a module loaded ahead does not suspend.
      loading.then(
        (value) => Object.assign(loading, { status: "fulfilled", value }),
        (reason) => {
          Object.assign(loading, { status: "rejected", reason });
          // A failed load is tried again the next time the page is shown.
          if (module === loading) module = null;
        },
      );
      module = loading;
    }
    return module;
  };
  function LazyView(props) {
    return createElement(use(loaded()).default, props);
  }
  // Loads the module and lets it prepare from the workspace (its export `prepare`), for a page
  // likely to be opened soon.
  LazyView.warm = (workspace) =>
    loaded().then(
      (m) => m.prepare?.(workspace),
      () => {},
    );
  return LazyView;
}
