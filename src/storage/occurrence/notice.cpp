/*
 * Delivers one reminder through two callbacks, testing the payload and the popup callback before
 * the call so neither is used when absent.
 */
#include "storage/occurrence/notice.hpp"

namespace sorvik::storage {

Result<void> deliver_reminder_notice(const ReminderNotice& notice, const ShowPopup& show_popup,
                                     const ShowNotification& show_notification) {
  if (notice.popup && show_popup && show_popup(*notice.popup)) return {};
  return show_notification(notice.title, notice.text, notice.options);
}

}  // namespace sorvik::storage
