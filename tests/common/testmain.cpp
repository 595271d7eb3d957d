#include "testreg.h"

#include <QApplication>
#include <QTest>
#include <cstring>

std::vector<testreg::Entry> &testreg::entries()
{
    static std::vector<Entry> all;
    return all;
}

// Usage: tst_area [-class Name] [qtest options]
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const char *only = nullptr;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc) {
            only = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int failures = 0;
    for (auto &entry : testreg::entries()) {
        if (only && std::strcmp(only, entry.name) != 0)
            continue;
        auto test = entry.make();
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}
