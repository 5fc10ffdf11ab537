// The search page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function SearchPage() {
  return <PageFrame page="search" title="Поиск" />;
}
