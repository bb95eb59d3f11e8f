#pragma once
// Test helper: Qt's default locale (the thread locale the units under test read) set for a scope.

#include <QLocale>

namespace testenv {

class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const QLocale& pLocale) { QLocale::setDefault(pLocale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(FOld); }
    ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
    ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

private:
    QLocale FOld;
};

} // namespace testenv
