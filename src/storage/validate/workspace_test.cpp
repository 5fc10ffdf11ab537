/*
 * Checks that validate_workspace answers broken rules with the right sentence and in a fixed
 * order. The first test walks a table: each row copies the shared fixture, applies a small change
 * through short accessor functions and compares the outcome with the expected sentence, or with
 * ok. The other two tests plant several faults in one workspace and look at which sentence comes
 * back. Rows reach records by position, so reordering the fixture's records can make a row change
 * the wrong one.
 */
#include "storage/validate/workspace.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "storage/validate/fixture.hpp"

namespace sorvik::storage {
namespace {

using testing::fixture_workspace;

// Folds success and failure into one string, so a row needs a single expected value and a mismatch
// prints the sentence that really came back.
std::string outcome(const Workspace& ws) {
  auto r = validate_workspace(ws);
  return r ? std::string("ok") : r.error();
}

// Like the accessors below, returns a reference into the given workspace, so a change made through
// it lands in the row's own copy.
Personal& P(Workspace& w) { return w.personal; }
// Dereferences the optional without a test, so the workspace must still hold its finance records.
Finance& F(Workspace& w) { return *w.personal.finance; }
// Works while the diary is a Shelf. Once a row has assigned a single Vault to the diary, std::get
// would throw std::bad_variant_access, so such rows take what they need from the shelf beforehand.
Shelf& S(Workspace& w) { return std::get<Shelf>(*w.personal.diary); }
Board& B(Workspace& w) { return w.boards[0]; }
Task& T(Workspace& w, std::size_t i = 0) { return w.boards[0].items[i]; }
// The details are optional and are dereferenced without a test, so i must name a task that has
// them. Fields of the task itself, such as art, go through T and have no such condition.
Details& D(Workspace& w, std::size_t i = 0) { return *w.boards[0].items[i].details; }

// One case of the table. The change must leave the rules that run earlier satisfied, or one of
// their sentences would come back in place of the one the row is about.
struct Row {
  const char* what;
  std::function<void(Workspace&)> mutate;
  const char* message;  // "ok" where the change is allowed
};

// One row per message at least, in the order the rules run, each a small change of a valid
// workspace; rows that pass show where a rule stops.
TEST(ValidateWorkspace, EveryRuleAnswersItsMessage) {
  // Some neighbouring rows pin a limit from both sides: a deadline of 3650 passes and 3651 fails,
  // and 29 February passes for 2024 but not for 2025. Others show how far an id must be unique: a
  // view may reuse a template's id, while an automation rule may not.
  const Row rows[] = {
      {"the fixture itself", [](Workspace&) {}, "ok"},
      // Board identifiers.
      {"board id blank", [](Workspace& w) { B(w).id = "   "; }, "Отсутствует или повторяется идентификатор доски"},
      {"board ids repeat", [](Workspace& w) { w.boards[1].id = w.boards[0].id; },
       "Отсутствует или повторяется идентификатор доски"},
      {"board ids differ in case", [](Workspace& w) { w.boards[0].id = "abc"; w.boards[1].id = "ABC"; }, "ok"},
      // Habits.
      {"habit goal 0 for check", [](Workspace& w) { P(w).habits[0].plans[0].goal = 0; },
       "Проверьте расписание и отметки привычек."},
      // Event counters.
      {"counter start equals day", [](Workspace& w) { P(w).counters[3].start = P(w).counters[3].day; },
       "Проверьте даты и оформление счётчиков событий."},
      {"counter start a day before", [](Workspace& w) { P(w).counters[3].start = "2025-04-12"; }, "ok"},
      {"counter id with slash", [](Workspace& w) { P(w).counters[0].id = "a/b"; },
       "Проверьте даты и оформление счётчиков событий."},
      {"counter colour empty", [](Workspace& w) { P(w).counters[0].color = ""; },
       "Проверьте даты и оформление счётчиков событий."},
      {"counter cover not JPEG", [](Workspace& w) { P(w).counters[1].cover = "data:image/png;base64,AAAA"; },
       "Проверьте даты и оформление счётчиков событий."},
      {"counter time 24:00", [](Workspace& w) { P(w).counters[1].time = "24:00"; },
       "Проверьте даты и оформление счётчиков событий."},
      {"counter unit unknown", [](Workspace& w) { P(w).counters[1].unit = "years"; },
       "Проверьте даты и оформление счётчиков событий."},
      {"counter icon empty", [](Workspace& w) { P(w).counters[1].icon = ""; },
       "Проверьте даты и оформление счётчиков событий."},
      // Canvases.
      {"canvas zoom 5.01", [](Workspace& w) { P(w).canvases[0].camera.zoom = 5.01; },
       "Проверьте название, объекты и связи на холсте."},
      // Diaries.
      {"single vault without salt",
       [](Workspace& w) {
         // The vault is copied out first, because it lives inside the shelf that the assignment to
         // the diary below replaces. The missing salt is then the sole difference from the next
         // row, which passes.
         Vault v = *S(w).legacy;
         v.salt.clear();
         P(w).diary = v;
       },
       "Нет данных защиты прежнего дневника."},
      {"single vault with salt", [](Workspace& w) { P(w).diary = Vault(*S(w).legacy); }, "ok"},
      {"shelf version 1", [](Workspace& w) { S(w).version = 1; }, "Проверьте список дневников."},
      {"shelf empty",
       [](Workspace& w) {
         // Books and the legacy vault both go, so that the shelf is left with no vault of either
         // sort.
         S(w).books.clear();
         S(w).legacy.reset();
       },
       "Проверьте список дневников."},
      {"slot named new", [](Workspace& w) { S(w).books[0].id = "new"; }, "Проверьте список дневников."},
      {"slot ids repeat", [](Workspace& w) { S(w).books[2].id = S(w).books[0].id; }, "Проверьте список дневников."},
      {"slot name blank", [](Workspace& w) { S(w).books[0].name = " "; }, "Проверьте список дневников."},
      {"unnamed slot without salt", [](Workspace& w) { S(w).books[1].vault.salt.clear(); }, "Проверьте список дневников."},
      {"legacy without salt", [](Workspace& w) { S(w).legacy->salt.clear(); }, "Нет данных защиты прежнего дневника."},
      {"vault version 2", [](Workspace& w) { S(w).books[0].vault.version = 2; }, "Проверьте зашифрованные данные дневника."},
      {"salt of 15 bytes", [](Workspace& w) { S(w).books[0].vault.salt = "AAAAAAAAAAAAAAAAAAAA"; },
       "Проверьте зашифрованные данные дневника."},
      {"body not a multiple of 4", [](Workspace& w) { S(w).books[0].vault.body += "A"; },
       "Проверьте зашифрованные данные дневника."},
      {"body with a space", [](Workspace& w) { S(w).books[0].vault.body[5] = ' '; },
       "Проверьте зашифрованные данные дневника."},
      {"diary file id twice in one diary",
       [](Workspace& w) { S(w).books[0].vault.files[1].id = S(w).books[0].vault.files[0].id; },
       "Проверьте зашифрованные данные дневника."},
      {"diary file with a thumbnail", [](Workspace& w) { S(w).books[0].vault.files[0].thumb = "x"; },
       "Проверьте зашифрованные данные дневника."},
      {"diary file of 27 bytes", [](Workspace& w) { S(w).books[0].vault.files[0].size = 27; },
       "Проверьте зашифрованные данные дневника."},
      {"same file id in two diaries",
       [](Workspace& w) { S(w).books[1].vault.files[0].id = S(w).books[0].vault.files[0].id; },
       "Вложения разных дневников должны быть независимы."},
      // Finance, one row per message; the finance tests hold the edge cases.
      {"finance day 29", [](Workspace& w) { F(w).day = 29; }, "Проверьте счета и начало финансового месяца"},
      {"category parent nested", [](Workspace& w) { F(w).categories[1].parent = "00000000-0000-4000-8000-000000000070"; },
       "Проверьте категории финансов"},
      {"budget amount 0", [](Workspace& w) { F(w).budgets[0].amount = 0; }, "Проверьте лимиты бюджета"},
      {"bill plan without due", [](Workspace& w) { F(w).plans[0].due = ""; }, "Проверьте подписки, долги и цели"},
      {"entry day 1899", [](Workspace& w) { F(w).entries[0].day = "1899-12-31"; }, "Проверьте финансовые операции"},
      {"transfer received differs", [](Workspace& w) { F(w).entries[11].received = 50001; },
       "Проверьте перевод между счетами"},
      {"expense with a receiving account", [](Workspace& w) { F(w).entries[14].to = F(w).accounts[0].id; },
       "Лишний счёт зачисления"},
      {"sums past 2^53 - 1",
       [](Workspace& w) {
         // Starts from an entry that already passes, so that everything but the amount and the id
         // stays acceptable. It is a copy, which keeps it usable while push_back grows, and may
         // move, the vector it came from.
         FinanceEntry big = F(w).entries.back();
         big.amount = 999'999'999'999;
         // 9,100 entries of 999,999,999,999 add up to about 9.1 * 10^15, above 2^53 - 1, which is
         // 9,007,199,254,740,991. Counted from zero, 9,007 of them would still fit, at
         // 9,006,999,999,990,993, and the 9,008th would go over.
         for (int i = 0; i < 9100; ++i) {
           // Distinct ids, big-0 to big-9099, keep a repeated id from being a second fault.
           big.id = "big-" + std::to_string(i);
           F(w).entries.push_back(big);
         }
       },
       "Слишком большие суммы"},
      {"plan of another account", [](Workspace& w) { F(w).entries[7].account = F(w).accounts[1].id; },
       "Не найден план операции"},
      {"pay on a goal", [](Workspace& w) { F(w).entries[10].kind = "pay"; }, "Проверьте операцию по плану"},
      {"pay without a plan", [](Workspace& w) { F(w).entries[16].kind = "pay"; }, "Нет связанного плана"},
      {"debt overpaid", [](Workspace& w) { F(w).entries[7].amount = 2'000'001; }, "Проверьте остаток по долгу или цели"},
      // Note folders.
      {"folder name blank", [](Workspace& w) { P(w).folders[0].name = "\u00a0"; }, "Проверьте папки заметок"},
      {"folder ids repeat", [](Workspace& w) { P(w).folders[1].id = P(w).folders[0].id; }, "Проверьте папки заметок"},
      {"folders each other's parent", [](Workspace& w) { P(w).folders[0].parent = P(w).folders[1].id; },
       "Папка не может содержать саму себя"},
      {"folder its own parent", [](Workspace& w) { P(w).folders[0].parent = P(w).folders[0].id; },
       "Папка не может содержать саму себя"},
      {"folder parent missing", [](Workspace& w) { P(w).folders[1].parent = "nowhere"; }, "Не найдена родительская папка"},
      // Folders of notes.
      {"note in a missing folder", [](Workspace& w) { P(w).notes[0].folder = "nowhere"; }, "Не найдена папка заметки"},
      {"note in a folder with no folders",
       [](Workspace& w) {
         // An empty folder list is itself acceptable, so the folder rules pass and the lookup of
         // the note's folder is reached.
         P(w).folders.clear();
         // An empty string is still a value: the optional is set, the id is looked up among no
         // folders and the note is refused. A note outside any folder leaves the optional unset.
         P(w).notes[1].folder = "";
       },
       "Не найдена папка заметки"},
      // Inbox, notes and archive.
      {"entry ids repeat across lists", [](Workspace& w) { P(w).archive[0].id = P(w).inbox[0].id; },
       "Повреждена запись во входящих или заметках"},
      {"entry with nothing in it",
       [](Workspace& w) {
         // An entry needs a title, a text that is not blank, or a file, and one of them is enough,
         // so all three must go before the rule fails. The two spaces below count as blank.
         P(w).inbox[0].title.reset();
         P(w).inbox[0].text = "  ";
         P(w).inbox[0].files.clear();
       },
       "Повреждена запись во входящих или заметках"},
      {"entry with an empty title only",
       [](Workspace& w) {
         // The title is set but empty. entry_sound asks whether the optional holds a value, not
         // what the value is, so the entry passes.
         P(w).inbox[0].title = "";
         P(w).inbox[0].text = "";
       },
       "ok"},
      {"entry links repeat",
       [](Workspace& w) { P(w).notes[0].links = {TaskRef{"b", "t"}, TaskRef{"b", "t"}}; },
       "Повреждена запись во входящих или заметках"},
      {"entry result task blank", [](Workspace& w) { P(w).archive[0].result_task = TaskRef{"b", ""}; },
       "Повреждена запись во входящих или заметках"},
      {"entry result note blank", [](Workspace& w) { P(w).archive[0].result_note = ""; },
       "Повреждена запись во входящих или заметках"},
      // Personal attachments.
      {"inbox file with a PNG thumbnail",
       [](Workspace& w) { P(w).inbox[1].files[0].thumb = "data:image/png;base64,AAAA"; },
       "Проверьте вложения в личных разделах"},
      {"note file over 20 MiB", [](Workspace& w) { P(w).inbox[1].files[0].size = 20 * 1024 * 1024 + 1; },
       "Проверьте вложения в личных разделах"},
      {"diary file without a name", [](Workspace& w) { S(w).legacy->files.push_back(Attachment{"x", "", 1, "", {}}); },
       "Проверьте зашифрованные данные дневника."},
      {"single vault file of 20 MiB + 1",
       [](Workspace& w) {
         Vault v = *S(w).legacy;
         // This is 20,971,521 bytes, one over 20 MiB. The expected sentence is the one about
         // personal attachments, which shows that the diary rules, though they run earlier, let
         // this size through and rules::notes refuses it.
         v.files[0].size = 20 * 1024 * 1024 + 1;
         P(w).diary = v;
       },
       "Проверьте вложения в личных разделах"},
      // Day plans.
      {"day plan key not a date", [](Workspace& w) { P(w).days["2025-02-30"] = {}; }, "Проверьте дату и задачи в плане дня"},
      {"day plan task blank", [](Workspace& w) { P(w).days["2025-03-13"][0].task = " "; },
       "Проверьте дату и задачи в плане дня"},
      // Main tasks of a day.
      {"four main tasks all planned",
       [](Workspace& w) {
         // This reference into the days map stays valid below, since the main tasks are kept in a
         // different member.
         auto& plan = P(w).days["2025-03-14"];
         plan.push_back(TaskRef{"b", "t"});
         // The main tasks become a copy of the whole plan, four after the addition. Each of them
         // is therefore planned, and their number is what gets refused.
         P(w).important["2025-03-14"] = plan;
       },
       "Проверьте главные задачи дня"},
      {"main task day not planned", [](Workspace& w) { P(w).important["2025-03-20"] = {}; },
       "Проверьте главные задачи дня"},
      {"main task not in the plan", [](Workspace& w) { P(w).important["2025-03-14"].push_back(TaskRef{"b", "t"}); },
       "Проверьте главные задачи дня"},
      // Day layout.
      {"block twice across columns", [](Workspace& w) { P(w).layout->right.push_back("plan"); },
       "Проверьте расположение блоков дня"},
      {"unknown block", [](Workspace& w) { P(w).layout->left.push_back("weather"); }, "Проверьте расположение блоков дня"},
      // Focus intervals.
      {"work of 241 minutes", [](Workspace& w) { P(w).intervals->work = 241; }, "Проверьте интервалы фокуса"},
      {"interval mode break", [](Workspace& w) { P(w).intervals->mode = "break"; }, "Проверьте интервалы фокуса"},
      // Focus timer.
      {"work timer past its limit", [](Workspace& w) { P(w).timer->elapsed = 1501; }, "Проверьте время фокуса"},
      {"watch timer past its limit",
       [](Workspace& w) {
         // The row before refuses the same 1501 for the work timer; in watch mode the limit does
         // not bound the elapsed time.
         P(w).timer->mode = "watch";
         P(w).timer->elapsed = 1501;
       },
       "ok"},
      {"ready at the limit, stopped",
       [](Workspace& w) {
         // Three fields have to agree here: elapsed has reached the limit of 1500, ready is set,
         // and since is 0, meaning stopped. The next two rows are refused: one has 1500 without
         // ready, the other has ready on a running timer.
         P(w).timer->elapsed = 1500;
         P(w).timer->ready = true;
         P(w).timer->since = 0;
       },
       "ok"},
      {"at the limit, not ready", [](Workspace& w) { P(w).timer->elapsed = 1500; }, "Проверьте время фокуса"},
      {"ready while running", [](Workspace& w) { P(w).timer->ready = true; }, "Проверьте время фокуса"},
      {"review while stopped",
       [](Workspace& w) {
         // The combination is what the row is about: a review on a timer that a since of 0 marks
         // as stopped.
         P(w).timer->review = 1;
         P(w).timer->since = 0;
       },
       "Проверьте время фокуса"},
      {"no mode counts as work, no limit as 1500",
       [](Workspace& w) {
         // With mode and limit both unset, 1501 is refused just as for a work timer limited to
         // 1500. If an unset mode counted as watch, the row would pass.
         P(w).timer->mode.reset();
         P(w).timer->limit.reset();
         P(w).timer->elapsed = 1501;
       },
       "Проверьте время фокуса"},
      {"empty run", [](Workspace& w) { P(w).timer->run = ""; }, "Проверьте время фокуса"},
      // Focus data.
      {"session id of a note", [](Workspace& w) { P(w).sessions[0].id = P(w).notes[0].id; }, "Проверьте данные фокусировки"},
      {"session ids repeat", [](Workspace& w) { P(w).sessions[1].id = P(w).sessions[0].id; }, "Проверьте данные фокусировки"},
      {"focus task blank", [](Workspace& w) { P(w).focus->task = ""; }, "Проверьте данные фокусировки"},
      // Care reminders.
      {"care every 14 minutes", [](Workspace& w) { w.design.care->interval = 14; },
       "Проверьте настройки заботливых напоминаний"},
      {"care on with nothing to remind",
       [](Workspace& w) { w.design.care->water = w.design.care->walk = false; },
       "Проверьте настройки заботливых напоминаний"},
      // Notification settings.
      {"volume 101", [](Workspace& w) { w.design.alerts->sounds->volume = 101; },
       "Проверьте время в настройках уведомлений"},
      {"custom sound of odd length", [](Workspace& w) { w.design.alerts->sounds->custom = "AA=="; },
       "Проверьте время в настройках уведомлений"},
      {"quiet from 7:00", [](Workspace& w) { w.design.alerts->from = "7:00"; },
       "Проверьте время в настройках уведомлений"},
      // Personal reminders.
      {"reminder on 29 February of 2025", [](Workspace& w) { w.reminders[0].at = "2025-02-29T10:00"; },
       "Проверьте название, время и идентификатор напоминания"},
      {"reminder on 29 February of 2024", [](Workspace& w) { w.reminders[0].at = "2024-02-29T10:00"; }, "ok"},
      {"reminder at hour 24", [](Workspace& w) { w.reminders[0].at = "2024-02-29T24:00"; },
       "Проверьте название, время и идентификатор напоминания"},
      {"reminder without T", [](Workspace& w) { w.reminders[0].at = "2024-02-29 10:00"; },
       "Проверьте название, время и идентификатор напоминания"},
      {"reminder ids repeat", [](Workspace& w) { w.reminders[1].id = w.reminders[0].id; },
       "Проверьте название, время и идентификатор напоминания"},
      {"weekly rule off its day", [](Workspace& w) { w.reminders[2].at = "2025-03-11T19:30"; },
       "Проверьте название, время и идентификатор напоминания"},
      // Version and main settings.
      {"version 2", [](Workspace& w) { w.version = 2; }, "Неизвестная версия или неверные настройки Sorvik"},
      {"card width 441", [](Workspace& w) { w.design.cardWidth = 441; }, "Неизвестная версия или неверные настройки Sorvik"},
      {"current past the boards", [](Workspace& w) { w.current = 4; }, "Неизвестная версия или неверные настройки Sorvik"},
      {"no boards at all",
       [](Workspace& w) {
         // The rule on board ids runs earlier and finds nothing to refuse in an empty list, so the
         // main settings get to answer. Views and automation rules name boards by index, so they
         // are cleared as well and leave no index to a removed board.
         w.boards.clear();
         w.design.views.clear();
         w.design.rules.clear();
       },
       "Неизвестная версия или неверные настройки Sorvik"},
      {"key colour in capitals", [](Workspace& w) { w.design.key = "#8062EE"; },
       "Неизвестная версия или неверные настройки Sorvik"},
      // Saved views.
      {"board view of board -1", [](Workspace& w) { w.design.views[0].board = -1; },
       "Проверьте настройки сохранённого представления"},
      {"search view past the boards", [](Workspace& w) { w.design.views[1].board = 4; },
       "Проверьте настройки сохранённого представления"},
      {"view ids repeat", [](Workspace& w) { w.design.views[1].id = w.design.views[0].id; },
       "Проверьте настройки сохранённого представления"},
      {"view id of a template", [](Workspace& w) { w.design.views[0].id = w.design.templates[0].id; }, "ok"},
      // Templates.
      {"card template with two cards",
       [](Workspace& w) { w.design.templates[1].board.items.push_back(w.design.templates[1].board.items[0]); },
       "Проверьте шаблон"},
      {"template kind list", [](Workspace& w) { w.design.templates[0].kind = "list"; }, "Проверьте шаблон"},
      // Automation rules.
      {"rule id of a template", [](Workspace& w) { w.design.rules[0].id = w.design.templates[0].id; },
       "Проверьте правило автоматизации"},
      {"deadline 3650", [](Workspace& w) { w.design.rules[3].value = "3650"; }, "ok"},
      {"deadline +7", [](Workspace& w) { w.design.rules[3].value = "+7"; }, "ok"},
      {"deadline 3651", [](Workspace& w) { w.design.rules[3].value = "3651"; }, "Проверьте правило автоматизации"},
      {"deadline -1", [](Workspace& w) { w.design.rules[3].value = "-1"; }, "Проверьте правило автоматизации"},
      {"deadline empty", [](Workspace& w) { w.design.rules[3].value = ""; }, "Проверьте правило автоматизации"},
      {"priority 4", [](Workspace& w) { w.design.rules[1].value = "4"; }, "Проверьте правило автоматизации"},
      {"unknown action", [](Workspace& w) { w.design.rules[4].action = "delete"; }, "Проверьте правило автоматизации"},
      {"rule event moved", [](Workspace& w) { w.design.rules[0].event = "moved"; }, "Проверьте правило автоматизации"},
      // Boards, lanes and tasks.
      {"board without lanes", [](Workspace& w) { B(w).cols.clear(); }, "Проверьте название доски и колонки"},
      {"lane stage unknown", [](Workspace& w) { B(w).cols[0].stage = "later"; }, "Проверьте название доски и колонки"},
      {"lane colour empty", [](Workspace& w) { B(w).cols[0].color = ""; }, "ok"},
      {"board bin unknown", [](Workspace& w) { B(w).bin = "bin"; }, "Проверьте название доски и колонки"},
      {"milestone done past total", [](Workspace& w) { D(w).history[0].done = 4; }, "Проверьте историю задачи"},
      {"percent 101", [](Workspace& w) { D(w).percent = 101; }, "Проверьте историю задачи"},
      {"repeat without due",
       [](Workspace& w) {
         // Here a repeat is filled in and the empty due is the point. The following row turns this
         // round: it leaves the due alone and gives the same repeat a 0 as its last field.
         D(w).repeat = Repeat{"week", 1, "done", "", 14};
         T(w).due = "";
       },
       "Проверьте настройки повтора задачи"},
      {"repeat anchor 0", [](Workspace& w) { D(w).repeat = Repeat{"week", 1, "done", "", 0}; },
       "Проверьте настройки повтора задачи"},
      {"cover of a missing picture", [](Workspace& w) { T(w, 1).art = "file:nothing"; }, "Проверьте вложения и метки задачи"},
      {"cover picture without a thumbnail", [](Workspace& w) { D(w, 1).files[0].thumb = ""; },
       "Проверьте вложения и метки задачи"},
      {"cover of another form", [](Workspace& w) { T(w, 1).art = "fil:nothing"; }, "ok"},
      {"cover without details", [](Workspace& w) { T(w, 3).art = "file:nothing"; }, "ok"},
      {"label colour short", [](Workspace& w) { D(w).labels[0].color = "#abc"; }, "Проверьте вложения и метки задачи"},
      {"task lane past the lanes", [](Workspace& w) { T(w).col = 4; }, "Повреждены данные карточки"},
      {"task ids repeat on a board", [](Workspace& w) { T(w, 1).id = T(w, 0).id; }, "Повреждены данные карточки"},
      {"task ids repeat across boards", [](Workspace& w) { w.boards[1].items[0].id = T(w, 0).id; }, "ok"},
      {"task priority 4", [](Workspace& w) { T(w).p = 4; }, "Повреждены данные карточки"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The fixture is one shared constant, so each row works on its own copy and its faults can't
    // leak into the next row.
    Workspace ws = fixture_workspace();
    row.mutate(ws);
    // EXPECT lets the remaining rows run after a mismatch. Comparing the whole sentence, not just
    // success, catches a change that trips the wrong rule.
    EXPECT_EQ(outcome(ws), row.message);
  }
}

// With several faults only the earliest rule speaks.
TEST(ValidateWorkspace, EarliestRuleWins) {
  // Faults pile up in one workspace, from the last rule group back to the first check. Each new
  // one belongs to a rule that runs sooner, so it must take over the answer while the older faults
  // stay in place.
  Workspace ws = fixture_workspace();
  ws.boards[0].name = "";
  EXPECT_EQ(outcome(ws), "Проверьте название доски и колонки");
  ws.personal.counters[0].color = "";
  EXPECT_EQ(outcome(ws), "Проверьте даты и оформление счётчиков событий.");
  ws.personal.habits[0].kind = "often";
  EXPECT_EQ(outcome(ws), "Проверьте расписание и отметки привычек.");
  // The check of board ids opens validate_workspace, ahead of the habits, so this fault outranks
  // the three already planted.
  ws.boards[1].id = ws.boards[0].id;
  EXPECT_EQ(outcome(ws), "Отсутствует или повторяется идентификатор доски");
}

// A task's own rules run before its card rules, and a board's before the next board's.
TEST(ValidateWorkspace, TasksAreCheckedOneAfterAnother) {
  // Two tasks of one board are broken in different ways. If all histories were checked before any
  // card data, the second task's fault would answer; the card sentence shows that the first task
  // is finished before the second is looked at.
  Workspace ws = fixture_workspace();
  ws.boards[0].items[0].p = 9;                              // card fault of the first task
  ws.boards[0].items[1].details->history[0].percent = 101;  // history fault of the second
  EXPECT_EQ(outcome(ws), "Повреждены данные карточки");
  // Starts over from the fixture, or the card fault set above would answer again and the next two
  // lines would prove nothing.
  ws = fixture_workspace();
  // This fault sits deep in the first board, in a card, while the second board's is in its name.
  // The card still answers, so the first board is checked down to its cards before the next one
  // begins.
  ws.boards[0].items[0].col = 99;
  ws.boards[1].name = "";
  EXPECT_EQ(outcome(ws), "Повреждены данные карточки");
}

}  // namespace
}  // namespace sorvik::storage
