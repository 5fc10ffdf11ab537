// The counters page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function CountersPage() {
  return <PageFrame page="counters" title="Счётчики" />;
}
