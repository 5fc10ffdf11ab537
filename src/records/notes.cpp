/*
 * Instantiates the note and folder codecs that notes.hpp declares extern.
 */
#include "records/notes.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<NoteEntry>;
template struct Compiled<Folder>;

}  // namespace sorvik::json
