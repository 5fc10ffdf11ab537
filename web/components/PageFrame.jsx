// The frame a page shows until its own view is in place: its name in the page area.
export function PageFrame({ page, title, children }) {
  return (
    <section className="page pageFrame" data-page={page} aria-label={title}>
      <h2>{title}</h2>
      {children}
    </section>
  );
}
