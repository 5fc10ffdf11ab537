// The bodies of the command table, one file per domain. Each takes its arguments in the declared
// order and answers exactly once.
#pragma once

#include "commands/args.hpp"

namespace sorvik::commands::bodies {

// storage.cpp
void storage(Args&, Answer&);
void calendars(Args&, Answer&);

// shot.cpp
void shot_copy(Args&, Answer&);
void shot_save(Args&, Answer&);
void shot_start(Args&, Answer&);
void shot_frame(Args&, Answer&);
void shot_config(Args&, Answer&);
void shot_present(Args&, Answer&);
void shot_message(Args&, Answer&);

// focus.cpp
void focus_sync(Args&, Answer&);
void focus_sleep(Args&, Answer&);
void watch_focus(Args&, Answer&);
void focus_control(Args&, Answer&);
void focus_snapshot(Args&, Answer&);

// quick.cpp
void quick_show(Args&, Answer&);
void quick_hide(Args&, Answer&);
void quick_config(Args&, Answer&);
void quick_message(Args&, Answer&);

// preview.cpp
void preview_send(Args&, Answer&);
void preview_open(Args&, Answer&);
void preview_ready(Args&, Answer&);
void preview_visible(Args&, Answer&);

// notices.cpp
void listen_sound(Args&, Answer&);
void hide_to_tray(Args&, Answer&);
// Hides the window of this label to the tray; the answer is null or the refusal.
void hide_window_to_tray(host::ManagedStates& states, std::string_view label, Answer& out);
void care_available(Args&, Answer&);
void focus_finished(Args&, Answer&);
void calendar_notice(Args&, Answer&);
void test_notification(Args&, Answer&);

// clipboard.cpp
void clipboard_files(Args&, Answer&);

// system.cpp
void set_startup(Args&, Answer&);
void open_note_link(Args&, Answer&);
void startup_status(Args&, Answer&);

}  // namespace sorvik::commands::bodies
