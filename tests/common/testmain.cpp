#include "testreg.h"

#include "toolkit/fbapi.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <cstring>

std::vector<testreg::Entry> &testreg::entries()
{
    static std::vector<Entry> all;
    return all;
}

std::map<std::string, testreg::ChildMain> &testreg::children()
{
    static std::map<std::string, ChildMain> all;
    return all;
}

// Usage: tst_area [-class Name] [qtest options]
//        tst_area --child name [args]   (a child process started by a test)
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        const auto child = testreg::children().find(argv[2]);
        const int result = child == testreg::children().end() ? 2 : child->second(argc - 3, argv + 3);
        fb::shutdown();
        return result;
    }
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
    if (!only && testreg::entries().size() > 1) {
        // Each class in a process of its own: Qt Test keeps state from one
        // qExec to the next (a skip in initTestCase skips every later class).
        QStringList rest;
        for (std::size_t i = 1; i < args.size(); ++i)
            rest << QString::fromLocal8Bit(args[i]);
        for (auto &entry : testreg::entries()) {
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedChannels);
            one.start(QCoreApplication::applicationFilePath(),
                      QStringList{QStringLiteral("-class"), QString::fromLatin1(entry.name)} + rest);
            one.waitForFinished(-1);
            if (one.exitStatus() != QProcess::NormalExit || one.exitCode() != 0)
                ++failures;
        }
        return failures == 0 ? 0 : 1;
    }
    for (auto &entry : testreg::entries()) {
        if (only && std::strcmp(only, entry.name) != 0)
            continue;
        auto test = entry.make();
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    // The engine must stop before its library is unloaded at exit.
    fb::shutdown();
    return failures == 0 ? 0 : 1;
}
