/*
 * Compares workspaces and hands the reading and writing of Workspace to the generic record
 * functions.
 */
#include "records/workspace.hpp"

namespace sorvik {

bool same_workspace(const Workspace& a, const Workspace& b) { return a == b; }

// The members are listed by hand, unlike in the defaulted ==, so a new Workspace member goes
// unnoticed here until it is added.
bool same_as_saved(const Workspace& loaded, const Workspace& request) {
  return loaded.uploads.empty() && loaded.version == request.version && loaded.current == request.current &&
         loaded.design == request.design && loaded.boards == request.boards && loaded.personal == request.personal &&
         loaded.reminders == request.reminders;
}

}  // namespace sorvik

namespace sorvik::json {

void Codec<Workspace>::read(TextSource& s, Workspace& out) { read_record(s, out); }
void Codec<Workspace>::read(const ValueSource& s, Workspace& out) { read_record(s, out); }
void Codec<Workspace>::write(Writer& w, const Workspace& v) { write_record(w, v); }

}  // namespace sorvik::json
