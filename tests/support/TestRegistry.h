#pragma once
// The tests' registry, without the Qt headers: the tests' main compiles in no time.

namespace quorvane::test {

using TestRun = int (*)(int argc, char **argv);

// Registers `run` under the name of the file `sourceFile` without its folder and suffix.
bool registerTest(const char *sourceFile, TestRun run);

} // namespace quorvane::test
