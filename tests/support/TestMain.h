#pragma once
// Each test folder builds one program; every test file registers its test class under the
// file's name, and the program's first argument picks the class to run. So each test keeps
// its own process and its own CTest name while the folder compiles in a few units.
#include "TestRegistry.h"

#include <QApplication>
#include <QTest>

#include <type_traits>

namespace quorvane::test {

struct NoApplication {
    NoApplication(int &, char **) {}
};

template <typename Application, typename TestObject>
int runTest(int argc, char **argv, const char *sourceFile)
{
    QTest::Internal::callInitMain<TestObject>();
    Application app(argc, argv);
    if constexpr (std::is_base_of_v<QCoreApplication, Application>)
        app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    QTest::setMainSourcePath(sourceFile, QT_TESTCASE_BUILDDIR);
    return QTest::qExec(&test, argc, argv);
}

} // namespace quorvane::test

#define QUORVANE_TEST_MAIN_WITH(TestObject, Application)                                       \
    [[maybe_unused]] const bool TestObject##Registered = ::quorvane::test::registerTest(      \
        __FILE__, [](int argc, char **argv) {                                                  \
            return ::quorvane::test::runTest<Application, TestObject>(argc, argv, __FILE__);   \
        });
#define QUORVANE_TEST_MAIN(TestObject) QUORVANE_TEST_MAIN_WITH(TestObject, QApplication)
#define QUORVANE_TEST_GUILESS_MAIN(TestObject) QUORVANE_TEST_MAIN_WITH(TestObject, QCoreApplication)
#define QUORVANE_TEST_APPLESS_MAIN(TestObject)                                                 \
    QUORVANE_TEST_MAIN_WITH(TestObject, ::quorvane::test::NoApplication)
