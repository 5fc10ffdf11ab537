// The focus page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function FocusPage() {
  return <PageFrame page="focus" title="Фокус" />;
}
