// The diary page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function DiaryPage() {
  return <PageFrame page="diary" title="Дневник" />;
}
