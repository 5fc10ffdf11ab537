// The dialog router of the main window: one dialog per panel kind. A dialog asks for another by
// handing a new descriptor to `open` and changes the workspace only through `commit`.
import { DayDialog } from "../components/confirm.jsx";
import { saveViews } from "../model/changes.js";
import { filterRecord, saveView } from "../model/search.js";
import { FilterDialog, SavedViewDialog } from "../components/filters.jsx";
import { BinDialog, BoardSettings, LaneSettings, RemoveDialog } from "./BoardDialogs.jsx";
import { TaskEditorPanel } from "./TaskEditor.jsx";
import { ReminderPanel } from "./ReminderEditor.jsx";
import { ThemeGallery } from "./ThemeGallery.jsx";
import {
  EditRuleDialog,
  MakeTemplateDialog,
  RemoveFlowDialog,
  RulesDialog,
  TemplatesDialog,
  UseTemplateDialog,
} from "./FlowDialogs.jsx";
import SettingsDialog from "./Settings.jsx";

const TITLES = {
  newBoard: "Новая доска",
  templates: "Шаблоны",
  rules: "Автоматизация",
  archive: "Архив",
  trash: "Корзина",
  settings: "Настройки",
  themes: "Галерея тем",
  column: "Колонка",
  task: "Задача",
  reminder: "Напоминание",
  boardView: "Вид доски",
  view: "Представление",
  filter: "Фильтр",
};

export default function Dialogs(props) {
  const {
    panel,
    close,
    workspace,
    commit,
    open = () => {},
    filter,
    setFilter,
    mode = "board",
    allBoards = false,
    viewInUse = "",
    setViewInUse,
  } = props;
  const clearFilter = setFilter ? () => setFilter(null) : undefined;
  const common = { panel, workspace, commit, close, open, clearFilter };
  switch (panel.kind) {
    case "settings":
      return <SettingsDialog {...props} />;
    case "filter":
      return (
        <FilterDialog
          workspace={workspace}
          allBoards={allBoards}
          filter={filter ?? filterRecord()}
          mode={mode}
          close={close}
          apply={(next) => {
            setFilter?.(filterRecord(next));
            close();
          }}
        />
      );
    case "view": {
      const views = workspace.design.views ?? [];
      const existing = panel.view ?? views.find((v) => v.id === viewInUse) ?? null;
      const source = panel.view
        ? { filter: panel.view.filter, board: panel.view.board, mode: panel.view.mode }
        : { filter: filterRecord(filter), board: allBoards ? -1 : workspace.current, mode };
      const write = (list) => commit(saveViews(workspace, list), true);
      return (
        <SavedViewDialog
          workspace={workspace}
          source={source}
          view={existing}
          close={close}
          save={(view) => {
            write(saveView(views, view));
            setViewInUse?.(view.id);
            close();
          }}
          remove={(view) => {
            write(views.filter((v) => v.id !== view.id));
            if (viewInUse === view.id) setViewInUse?.("");
            close();
          }}
        />
      );
    }
    case "remove":
      return <RemoveDialog {...common} />;
    case "archive":
    case "trash":
      return <BinDialog {...common} />;
    case "board":
    case "newBoard":
      return <BoardSettings {...common} />;
    case "column":
      return <LaneSettings {...common} />;
    case "templates":
      return <TemplatesDialog {...common} />;
    case "makeTemplate":
    case "renameTemplate":
      return <MakeTemplateDialog {...common} />;
    case "useTemplate":
      return <UseTemplateDialog {...common} now={props.now} />;
    case "rules":
      return <RulesDialog {...common} />;
    case "editRule":
      return <EditRuleDialog {...common} />;
    case "removeFlow":
      return <RemoveFlowDialog {...common} />;
    case "themes":
      return <ThemeGallery workspace={workspace} commit={commit} close={close} preview={props.previewLook} />;
    case "reminder":
      return <ReminderPanel {...common} setFilter={setFilter} now={props.now} />;
    case "task":
      return <TaskEditorPanel {...props} />;
    default:
      return <DayDialog title={TITLES[panel.kind] ?? panel.kind} close={close} className={"panel " + panel.kind} />;
  }
}
