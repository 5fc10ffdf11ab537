// The one icon set of every view, drawn by name, and the icon button.
import { ICON_PATHS } from "./icons.js";

function Shape({ name }) {
  switch (name) {
    case "grip":
      return [8, 16].flatMap((x) =>
        [5, 12, 19].map((y) => <circle key={`${x}-${y}`} cx={x} cy={y} r="1.85" fill="currentColor" stroke="none" />),
      );
    case "dots":
      return [4, 12, 20].map((x) => <circle key={x} cx={x} cy="12" r="1.55" fill="currentColor" stroke="none" />);
    case "todo":
      return <circle cx="12" cy="12" r="9" strokeDasharray="3 4" />;
    case "doing":
      return (
        <>
          <circle cx="12" cy="12" r="9" />
          <path d="M12 6a6 6 0 0 1 0 12z" fill="currentColor" stroke="none" />
        </>
      );
    case "done":
      return (
        <>
          <circle cx="12" cy="12" r="10" fill="currentColor" stroke="none" />
          <path d="M7.5 12.5l3 3 6-6.5" stroke="var(--bg)" strokeWidth="2.4" />
        </>
      );
    default:
      return <path d={ICON_PATHS[name] ?? ICON_PATHS.board} />;
  }
}

export function Icon({ name }) {
  return (
    <svg
      className="icon"
      aria-hidden="true"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      strokeLinecap="round"
      strokeLinejoin="round"
    >
      <Shape name={name} />
    </svg>
  );
}

export function IconButton({ name, label, action, className = "", ...rest }) {
  return (
    <button
      type="button"
      className={className ? `ic ${className}` : "ic"}
      title={label}
      aria-label={label}
      onClick={action}
      {...rest}
    >
      <Icon name={name} />
    </button>
  );
}
