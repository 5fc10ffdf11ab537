/*
 * Compiles the JSON codec of Attachment once, for the files that include its header.
 */
#include "records/attachment.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Attachment>;

}  // namespace sorvik::json
