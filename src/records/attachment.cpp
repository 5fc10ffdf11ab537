#include "records/attachment.hpp"

#include "records/record.hpp"

namespace sorvik::json {

template struct Compiled<Attachment>;

}  // namespace sorvik::json
