// The board page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function BoardView() {
  return <PageFrame page="board" title="Доска" />;
}
