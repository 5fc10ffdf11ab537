// The finance page. Its view fills this frame.
import { PageFrame } from "../../components/PageFrame.jsx";

export default function FinanceView() {
  return <PageFrame page="finance" title="Финансы" />;
}
