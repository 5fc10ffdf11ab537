// A bar that fills to a whole percent, read out as a progress bar; the page's style draws the
// track (`className`) and its fill (`fillClass` on the inner span).
export function ProgressBar({ percent, label, className = "bar", fillClass }) {
  return (
    <div
      className={className}
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent}
    >
      <span className={fillClass} style={{ width: percent + "%" }} />
    </div>
  );
}
