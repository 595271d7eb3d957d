#pragma once
// Several Qt Test classes share one executable per area: each registers a factory
// here, and the common main runs them all (or those named on the command line).
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testreg {
struct Entry {
    const char *name;
    std::function<std::unique_ptr<QObject>()> make;
};
std::vector<Entry> &entries();
struct Registrar {
    Registrar(const char *name, std::function<std::unique_ptr<QObject>()> make)
    {
        entries().push_back({name, std::move(make)});
    }
};

// A test may start its own executable as a child process (`tst_area --child
// name args...`) to run code that must live in another process, e.g. to be
// killed. The child's exit code is the function's result.
using ChildMain = std::function<int(int argc, char **argv)>;
std::map<std::string, ChildMain> &children();
struct ChildRegistrar {
    ChildRegistrar(const char *name, ChildMain main) { children()[name] = std::move(main); }
};
} // namespace testreg

#define QUORVEL_TEST(Class)                                                                                  \
    static testreg::Registrar registrar_##Class(#Class, [] { return std::make_unique<Class>(); });

#define QUORVEL_TEST_CHILD(name, function) static testreg::ChildRegistrar child_##name(#name, function);
