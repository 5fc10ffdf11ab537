// The analytics page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function Analytics() {
  return <PageFrame page="analytics" title="Аналитика" />;
}
