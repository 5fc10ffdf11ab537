// The panel host of the main window: one dialog per panel kind. Each kind's dialog fills its
// frame; until then the frame can only be closed.
import { DayDialog } from "../components/confirm.jsx";
import SettingsDialog from "./Settings.jsx";

const TITLES = {
  newBoard: "Новая доска", templates: "Шаблоны", rules: "Автоматизация", archive: "Архив", trash: "Корзина",
  settings: "Настройки", themes: "Галерея тем", column: "Колонка", task: "Задача", reminder: "Напоминание",
  boardView: "Вид доски", view: "Представление", filter: "Фильтр",
};

export default function Dialogs(props) {
  const { panel, close } = props;
  if (panel.kind === "settings") return <SettingsDialog {...props} />;
  return <DayDialog title={TITLES[panel.kind] ?? panel.kind} close={close} className={"panel " + panel.kind} />;
}
