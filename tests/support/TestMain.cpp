#include "TestMain.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace quorvane::test {
namespace {

std::map<std::string, TestRun> &registry()
{
    static std::map<std::string, TestRun> tests;
    return tests;
}

} // namespace

bool registerTest(const char *sourceFile, TestRun run)
{
    return registry().emplace(QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName().toStdString(), run)
        .second;
}

} // namespace quorvane::test

// <program> <test> [Qt Test options and functions]
int main(int argc, char *argv[])
{
    const auto &tests = quorvane::test::registry();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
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
