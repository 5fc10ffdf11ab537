// The request of the `storage` command: a JSON object whose "type" names one of fourteen
// variants. Password fields go straight into wiping buffers.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "base/wiping_buffer.hpp"
#include "json/json.hpp"
#include "json/record.hpp"
#include "records/workspace.hpp"

namespace sorvik::commands {

namespace request {
struct Info {};
struct Load {};
struct OpenFolder {};
struct Attachment {
  std::string id;
};
struct Initialize {
  Workspace workspace;
};
struct Save {
  Workspace workspace;
};
struct Backup {
  std::string kind;
};
struct Inspect {
  std::string name;
  std::optional<WipingBuffer> password;
};
struct Restore {
  std::string name;
  std::optional<WipingBuffer> password;
};
struct Protect {
  WipingBuffer password;
};
struct Unlock {
  WipingBuffer password;
};
struct ChangePassword {
  std::optional<std::vector<WipingBuffer>> copies;  // present, even empty, re-encrypts the copies
  WipingBuffer current;
  WipingBuffer password;
};
struct DisableEncryption {
  WipingBuffer current;
};
struct Switch {
  bool existing = false;
  bool copy = false;
  std::optional<WipingBuffer> password;
};
}  // namespace request

using StorageRequest =
    std::variant<request::Info, request::Load, request::OpenFolder, request::Attachment, request::Initialize,
                 request::Save, request::Backup, request::Inspect, request::Restore, request::Protect, request::Unlock,
                 request::ChangePassword, request::DisableEncryption, request::Switch>;

// Decodes the value of the argument "request"; the error is the reader's reason alone (the
// caller adds the invalid-arguments text). Every password text in `value` is wiped afterwards,
// whether the decoding succeeded or not.
Result<StorageRequest> read_storage_request(json::Value& value);

// Wipes the password fields of a request object: blanked in the body's text for a parsed request,
// zeroed and emptied for one built in memory.
void wipe_request_passwords(json::Value& value);

}  // namespace sorvik::commands

namespace sorvik::json {

// A password: a JSON string read straight into a wiping buffer. Never written.
template <>
struct Codec<WipingBuffer> {
  static void read(TextSource& s, WipingBuffer& out);
  static void read(const ValueSource& s, WipingBuffer& out);
  static void write(Writer& w, const WipingBuffer&) { w.null(); }
};

template <>
inline constexpr auto record<commands::request::Info> = Record<commands::request::Info>{"Info", Unknown::skip};
template <>
inline constexpr auto record<commands::request::Load> = Record<commands::request::Load>{"Load", Unknown::skip};
template <>
inline constexpr auto record<commands::request::OpenFolder> =
    Record<commands::request::OpenFolder>{"OpenFolder", Unknown::skip};
template <>
inline constexpr auto record<commands::request::Attachment> =
    Record{"Attachment", Unknown::skip, field("id", &commands::request::Attachment::id)};
template <>
inline constexpr auto record<commands::request::Initialize> =
    Record{"Initialize", Unknown::skip, field("workspace", &commands::request::Initialize::workspace)};
template <>
inline constexpr auto record<commands::request::Save> =
    Record{"Save", Unknown::skip, field("workspace", &commands::request::Save::workspace)};
template <>
inline constexpr auto record<commands::request::Backup> =
    Record{"Backup", Unknown::skip, field("kind", &commands::request::Backup::kind)};
template <>
inline constexpr auto record<commands::request::Inspect> =
    Record{"Inspect", Unknown::skip, field("name", &commands::request::Inspect::name),
           field("password", &commands::request::Inspect::password)};
template <>
inline constexpr auto record<commands::request::Restore> =
    Record{"Restore", Unknown::skip, field("name", &commands::request::Restore::name),
           field("password", &commands::request::Restore::password)};
template <>
inline constexpr auto record<commands::request::Protect> =
    Record{"Protect", Unknown::skip, field("password", &commands::request::Protect::password)};
template <>
inline constexpr auto record<commands::request::Unlock> =
    Record{"Unlock", Unknown::skip, field("password", &commands::request::Unlock::password)};
template <>
inline constexpr auto record<commands::request::ChangePassword> =
    Record{"ChangePassword", Unknown::skip, field("copies", &commands::request::ChangePassword::copies),
           field("current", &commands::request::ChangePassword::current),
           field("password", &commands::request::ChangePassword::password)};
template <>
inline constexpr auto record<commands::request::DisableEncryption> =
    Record{"DisableEncryption", Unknown::skip, field("current", &commands::request::DisableEncryption::current)};
template <>
inline constexpr auto record<commands::request::Switch> =
    Record{"Switch", Unknown::skip, field("existing", &commands::request::Switch::existing),
           field("copy", &commands::request::Switch::copy), field("password", &commands::request::Switch::password)};

template <>
inline constexpr auto tagged<commands::StorageRequest> = Tagged<commands::StorageRequest, 14>{
    "Request",
    "type",
    {"info", "load", "openFolder", "attachment", "initialize", "save", "backup", "inspect", "restore", "protect",
     "unlock", "changePassword", "disableEncryption", "switch"}};

}  // namespace sorvik::json
