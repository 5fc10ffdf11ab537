// The quick input window. Its form fills this stage.
export default function QuickWindow() {
  return <div className="shell kestStage quickWindow" />;
}
