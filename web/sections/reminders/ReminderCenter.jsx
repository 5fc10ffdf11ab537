// The reminders page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function ReminderCenter() {
  return <PageFrame page="reminders" title="Напоминания" />;
}
