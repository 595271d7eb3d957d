#pragma once
// Several Qt Test classes share one executable per area: each registers a factory
// here, and the common main runs them all (or those named on the command line).
#include <QObject>
#include <functional>
#include <memory>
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
} // namespace testreg

#define QUORVEL_TEST(Class)                                                                        \
    static testreg::Registrar registrar_##Class(#Class, [] { return std::make_unique<Class>(); });
