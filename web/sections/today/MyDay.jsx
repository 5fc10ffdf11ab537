// The today page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function MyDay() {
  return <PageFrame page="today" title="Мой день" />;
}
