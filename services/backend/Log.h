#pragma once
// The server's log: one line per event to standard error, with the UTC time. Never a ticket, an
// identifier or a request body.
#include <string_view>

namespace mopo::backend {

void logLine(std::string_view text);

}  // namespace mopo::backend
