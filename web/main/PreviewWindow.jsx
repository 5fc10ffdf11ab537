// The reminder banner window. Its banner fills this stage.
export default function PreviewWindow() {
  return <div className="kestStage" />;
}
