#pragma once
// The one debug log: info / warning / error lines to standard error or to a file.
#include <functional>
#include <string>
#include <string_view>

namespace mopo::log {

enum class Level { Info, Warning, Error };

void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void write(Level level, std::string_view message);

// Sends every following line to this file (appending); an empty path goes back to standard error.
// Returns false, and keeps the current target, when the file cannot be opened.
bool toFile(const std::string& path);

// Tests watch the log through a sink; it sees every line in addition to the normal target.
using Sink = std::function<void(Level, std::string_view)>;
void setSink(Sink sink);

// How many warnings and errors have been written since start; cheap checks for tests.
int warningCount();
int errorCount();

}  // namespace mopo::log
