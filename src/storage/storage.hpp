// The workspace database as the rest of the program uses it: open, load, save, upgrade,
// attachments and the shared queries.
#pragma once

#include "storage/attachments.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"
#include "storage/queries.hpp"
#include "storage/save.hpp"
#include "storage/schema.hpp"
#include "storage/upgrade.hpp"
