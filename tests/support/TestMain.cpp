#include "TestRegistry.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace quorvane::test {
namespace {

std::map<std::string, TestRun, std::less<>> &registry()
{
    static std::map<std::string, TestRun, std::less<>> tests;
    return tests;
}

// "/a/b/test_x.cpp" -> "test_x"
std::string_view fileStem(std::string_view path)
{
    path.remove_prefix(path.find_last_of('/') + 1);
    return path.substr(0, path.find_last_of('.'));
}

} // namespace

bool registerTest(const char *sourceFile, TestRun run)
{
    return registry().emplace(std::string(fileStem(sourceFile)), run).second;
}

} // namespace quorvane::test

// <program> <test> [Qt Test options and functions]
int main(int argc, char *argv[])
{
    const auto &tests = quorvane::test::registry();
    const auto test = argc > 1 ? tests.find(std::string_view(argv[1])) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "Usage: %s <test> [Qt Test options]\nTests:\n", argv[0]);
        for (const auto &entry : tests)
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    // The test sees the program's name followed by its own options.
    argv[1] = argv[0];
    return test->second(argc - 1, argv + 1);
}
