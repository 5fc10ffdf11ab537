// Start with the system, and links opened outside the program.
#include <string>

#include "commands/bodies.hpp"
#include "commands/storage_dispatch.hpp"
#include "host/desktop.hpp"
#include "platform/core/autostart.hpp"
#include "platform/core/url.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::commands::bodies {

// The steps run in a fixed order: arguments, window label, autostart place, then the change
// itself. Each failure returns at once with its own refusal, so the null answer means the platform
// call succeeded.
void set_startup(Args& a, Answer& out) {
  auto window = a.window();
  auto mode = a.required<std::string>("mode");
  auto expected = a.required<std::string>("expected");
  if (window.label != identity::kMainLabel) return out.refuse(std::string(kNoDataAccess));
  auto place = platform::default_autostart_place();
  if (!place) return out.refuse(place.error());
  auto r = platform::set_startup(window.label, mode, expected, *place);
  if (!r) return out.refuse(r.error());
  out.null();
}

void open_note_link(Args& a, Answer& out) {
  auto window = a.window();
  auto url = a.required<std::string>("url");
  auto parsed = platform::parse_url(url);
  // Parsing comes before the window check, so an unparsable link gets this message from whichever
  // window sent it.
  if (!parsed) return out.refuse("Некорректная ссылка");
  const std::string web_only = "Доступны только веб-ссылки";
  if (window.label != identity::kMainLabel) return out.refuse(web_only);
  if (parsed->scheme != "http" && parsed->scheme != "https") return out.refuse(web_only);
  // A web scheme alone is not enough: a parsed link with an empty host gets the same refusal as
  // one with a scheme such as ftp.
  if (parsed->host.empty()) return out.refuse(web_only);
  // The parser's own serialisation, never the text as sent; the desktop opens it, no shell.
  host::Desktop* desktop = a.states().try_get<host::Desktop>();
  // Order matters here: the state may be absent, then its callback unset, and only then is it
  // called; a false result ends in the same refusal.
  if (!desktop || !desktop->open_uri || !desktop->open_uri(parsed->href))
    return out.refuse("Не удалось открыть ссылку");
  out.null();
}

void startup_status(Args& a, Answer& out) {
  auto window = a.window();
  if (window.label != identity::kMainLabel) return out.refuse(std::string(kNoDataAccess));
  auto place = platform::default_autostart_place();
  if (!place) return out.refuse(place.error());
  auto status = platform::startup_status(window.label, *place);
  if (!status) return out.refuse(status.error());
  out.text(*status);
}

}  // namespace sorvik::commands::bodies
