// The canvas page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function CanvasView() {
  return <PageFrame page="canvas" title="Холст" />;
}
