// The habits page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function HabitsPage() {
  return <PageFrame page="habits" title="Привычки" />;
}
