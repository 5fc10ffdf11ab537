// The reminder popup: a card with the mascot above its right end, drawn by its own page in a
// clear window that only its region shows and takes clicks in, in the corner of the work area.
#include "helper_windows/helpers.hpp"
#include "host/window_states.hpp"
#include "json/writer.hpp"

namespace sorvik::windows {

// Needs a non-null shell.windows(); the callers test it. Also used by remake_preview, so the
// handler that clears Ready is attached to each new popup.
bool make_preview_window(host::Shell& shell) {
  host::Windows* w = shell.windows();
  const host::WindowSpec spec{.label = std::string(kPreview),
                              .title = "Sorvik · Напоминание",
                              .width = 416,
                              .height = 284,
                              .always_on_top = false,  // raised into the always-on-top band each time it shows
                              .transparent = true};
  if (!w->create(spec)) return false;
  // A new page must say again that it listens.
  w->on_destroyed(kPreview, [&shell] { shell.states().get<host::Ready>().value.store(false); });
  return true;
}

Result<void> create_preview_window(host::Shell& shell) {
  host::Windows* w = shell.windows();
  if (w == nullptr || !w->exists(kMain)) return unexpected(std::string(kNoMainWindow));
  helpers(shell).main_remembered = true;
  // Lets offer_to_popup, which is given the states alone, reach the shell. The pointer does not
  // own it and is cleared when the main window goes.
  helpers(shell).shell = &shell;
  if (!make_preview_window(shell)) return unexpected(std::string("Не удалось создать окно напоминания"));
  w->on_destroyed(kMain, [&shell] {
    // Both fields are reset before the popup is destroyed, so from then on remake_preview makes no
    // new one and offer_to_popup refuses.
    helpers(shell).main_remembered = false;
    helpers(shell).shell = nullptr;
    if (host::Windows* ws = shell.windows()) ws->destroy(kPreview);
  });
  return {};
}

namespace {

// Ends the current wait, whether the page answered or the time ran out. The new round number makes
// a timer of the old round do nothing. The list is emptied before the calls run, so one that waits
// again joins a new list instead of changing the one being walked.
void run_preview_waiting(host::Shell& shell) {
  Helpers& h = helpers(shell);
  ++h.preview_wait_round;
  auto waiting = std::exchange(h.preview_waiting, {});
  for (auto& then : waiting) then();
}

// A popup whose page process ended was destroyed: make a new one, which loads its page when asked.
void remake_preview(host::Shell& shell) {
  host::Windows* w = shell.windows();
  if (w != nullptr && !w->exists(kPreview) && helpers(shell).main_remembered) make_preview_window(shell);
}

}  // namespace

Result<void> preview_ready(host::Shell& shell, std::string_view caller) {
  if (caller != kPreview) return unexpected(std::string(kPreviewOnly));
  // Stored before the waiting calls run: they may call send_reminder_sample, which refuses while
  // this is false.
  shell.states().get<host::Ready>().value.store(true);
  run_preview_waiting(shell);
  return {};
}

// Starts loading the page ahead of need, so that a later reminder has less to wait for.
void prepare_popup(host::Shell& shell) {
  remake_preview(shell);
  if (host::Windows* w = shell.windows()) w->start_page(kPreview);
}

// Runs the call once the page listens, or after kPreviewWaitMs at the latest. It gets no word of
// which one happened, so it has to cope with a popup that is not ready; send_reminder_sample does
// so by returning an error.
void when_preview_ready(host::Shell& shell, std::function<void()> then) {
  remake_preview(shell);
  host::Windows* w = shell.windows();
  // Without a popup there is nothing to wait for, so the call runs at once, just as it does when
  // the page already listens.
  if (w == nullptr || !w->exists(kPreview) || shell.states().get<host::Ready>().value.load()) return then();
  Helpers& h = helpers(shell);
  w->start_page(kPreview);
  // The first call of a round starts the timer and later ones share its deadline. The timer keeps
  // its round number: if the page answers in round 4, the round becomes 5 and the timer, still
  // holding 4, does nothing.
  if (h.preview_waiting.empty()) {
    const std::uint64_t round = h.preview_wait_round;
    host::Shell* s = &shell;
    const bool timed = w->after(kPreviewWaitMs, [s, round] {
      if (helpers(*s).preview_wait_round == round) run_preview_waiting(*s);
    });
    // A shell without timers cannot bound the wait: answer now.
    if (!timed) return then();
  }
  // Queued after the timer is accepted; otherwise a call could stay in the list with nothing to
  // end its wait.
  h.preview_waiting.push_back(std::move(then));
}

// One answer, kPreviewLoading, covers a wrong caller, a missing popup and a page that does not
// listen yet. A popup just remade here is refused too, since its page has not reported.
Result<void> send_reminder_sample(host::Shell& shell, std::string_view caller, const json::Value& sample, bool tray) {
  remake_preview(shell);
  host::Windows* w = shell.windows();
  if (caller != kMain || w == nullptr || !w->exists(kPreview) || !shell.states().get<host::Ready>().value.load())
    return unexpected(std::string(kPreviewLoading));
  // The page gets an array of two, the sample and the tray flag: [{"title":"x"},true].
  std::string payload = "[" + json::to_text(sample) + (tray ? ",true]" : ",false]");
  return send(shell, kPreview, "kest-sample", std::move(payload));
}

// True means the event went out to a listening popup, not that anything is on screen. kMain is
// passed as the caller to meet the check in send_reminder_sample.
bool offer_to_popup(host::ManagedStates& states, const json::Value& sample) {
  Helpers* h = states.try_get<Helpers>();
  return h != nullptr && h->shell != nullptr && send_reminder_sample(*h->shell, kMain, sample, false).has_value();
}

Result<void> preview_open(host::Shell& shell, std::string_view caller, const json::Value& action) {
  if (caller != kPreview) return unexpected(std::string(kPreviewOnly));
  host::Windows* w = shell.windows();
  if (w == nullptr || !w->exists(kMain)) return unexpected(std::string(kNoMainWindow));
  const bool object = action.is_object();
  // "care" goes before all other keys, and its presence counts, not its value: {"care": null,
  // "minutes": 5} sends null as care-response and nothing else.
  if (const json::Value* care = object ? action.find("care") : nullptr)
    return send(shell, kMain, "care-response", json::to_text(*care));
  if (auto sent = send(shell, kMain, "kest-open", json::to_text(action)); !sent) return sent;
  // Postponing or a focus answer leaves the main window where it is.
  if (!object || (action.find("minutes") == nullptr && action.find("focusAction") == nullptr)) w->present(kMain);
  return {};
}

// Places the popup on the main window's monitor, at that monitor's scale. Unlike the sending
// functions it does not remake a missing popup but reports it.
Result<void> show_popup(host::Shell& shell) {
  host::Windows* w = shell.windows();
  if (w == nullptr || !w->exists(kMain)) return unexpected(std::string(kNoMainWindow));
  auto monitor = w->monitor_of(kMain);
  if (!monitor) return unexpected(std::string(kNoMonitor));
  const PopupShape shape = popup_shape(monitor->scale);
  if (!w->exists(kPreview)) return unexpected(std::string("Нет окна напоминания"));
  auto px = [](Rect r) { return host::PixelRect{r.x, r.y, r.w, r.h}; };
  // Set before the window is shown, so a failure here leaves a hidden popup hidden rather than
  // showing it unshaped. These rectangles count from the popup's own corner, while the place below
  // is in screen pixels.
  if (!w->set_region(kPreview, {px(shape.card), px(shape.mascot)})) return unexpected(std::string(kNoShape));
  const auto& a = monitor->work_area;
  const Rect at = popup_place({a.x, a.y, a.w, a.h}, shape.width, shape.height);
  if (!w->place_passive(kPreview, px(at))) return unexpected(std::string("Не удалось показать напоминание"));
  return {};
}

Result<void> hide_popup(host::Shell& shell, std::string_view caller) {
  if (caller != kPreview) return unexpected(std::string(kPreviewOnly));
  if (host::Windows* w = shell.windows()) w->hide(kPreview);
  return {};
}

}  // namespace sorvik::windows
