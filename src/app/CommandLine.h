#pragma once

#include <optional>

namespace quorvane {

// Answers --help and --version, before any window or display is needed. Returns the exit
// code when it answered; nothing when the program is to start.
std::optional<int> answerCommandLine(int argc, char *argv[]);

} // namespace quorvane
