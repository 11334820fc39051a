// Runs every registered test class in name order; the exit code is the number of classes
// that had a failure. A first argument naming a class ("TestScrambler") runs only that one,
// passing the remaining arguments (test functions, options) on to it.
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto& list = testregistry::entries();
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });

    const char* only = argc > 1 && std::strncmp(argv[1], "Test", 4) == 0 ? argv[1] : nullptr;
    std::vector<char*> args{argv[0]};
    for (int i = only ? 2 : 1; i < argc; ++i)
        args.push_back(argv[i]);

    int failedClasses = 0;
    for (const auto& entry : list) {
        if (only && std::strcmp(only, entry.name) != 0)
            continue;
        std::unique_ptr<QObject> test = entry.create();
        if (QTest::qExec(test.get(), static_cast<int>(args.size()), args.data()) != 0)
            ++failedClasses;
    }
    return failedClasses;
}
