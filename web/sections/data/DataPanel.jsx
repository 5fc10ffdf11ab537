// The data and backups panel. Its view fills this dialog; until then it can only be closed.
import { DayDialog } from "../../components/confirm.jsx";

export default function DataPanel({ close }) {
  return <DayDialog title="Данные и резервные копии" close={close} className="dataPanel" />;
}
