// The inbox page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function InboxPage() {
  return <PageFrame page="inbox" title="Входящие" />;
}
