#pragma once

#include <QCoreApplication>

namespace archvane::test {

// The process's QCoreApplication, created on first use for tests that need an event loop,
// settings or resources. Widget tests create a QApplication first (tests/ui).
QCoreApplication &testApplication();

} // namespace archvane::test
