#pragma once

namespace archvane::test {

// Makes sure a QCoreApplication exists (QProcess, timers and event loops need one).
// Creates one for the rest of the test program unless the program made its own.
void ensureCoreApplication();

} // namespace archvane::test
