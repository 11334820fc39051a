#pragma once

// Several Qt Test classes in one executable (one precompiled header and one link instead
// of one per class): each class registers itself, TestMain.cpp runs them all.
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace testregistry {

struct Entry
{
    const char* name;
    std::function<std::unique_ptr<QObject>()> create;
};

inline std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

struct Registrar
{
    Registrar(const char* name, std::function<std::unique_ptr<QObject>()> create)
    {
        entries().push_back({name, std::move(create)});
    }
};

} // namespace testregistry

#define KESTREL_TEST_CLASS(Class)                                                                  \
    static const testregistry::Registrar registrar##Class(                                         \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });
