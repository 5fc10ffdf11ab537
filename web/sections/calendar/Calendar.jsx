// The calendar page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function Calendar() {
  return <PageFrame page="calendar" title="Календарь" />;
}
