// The notes page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function NotesPage() {
  return <PageFrame page="notes" title="Заметки" />;
}
