// The screenshot window's view; its editor comes with the screenshot windows themselves.
export default function Screenshot() {
  return <div className="shell kestStage" />;
}
