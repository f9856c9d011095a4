#pragma once

#include "scan/code_signature.h"
#include "support/temp_dir.h"

#include <QString>
#include <QStringList>

namespace archvane::test {

// Runs archvane-fixture-sign on a copy of a toolchain fixture (see fixturePath) and returns
// the signed file's path inside dir. The arguments are the tool's own (--identifier, --team,
// --common-name, --subject, --adhoc, ...). A failing run fails the test.
QString signFixture(const TempDir &dir, const QString &output, const QString &fixture,
                    const QStringList &arguments);

// The same on any file (for example a signed file signed again, slice by slice).
QString signFile(const QString &input, const QString &output, const QStringList &arguments);

// The signing information of the file at path (the empty value when it cannot be opened).
SigningInfo signingInfoOf(const QString &path);

// The leaf subjects the signature tests use, as tool arguments.
QStringList developerIdArguments(const QString &identifier = QStringLiteral("com.example.editor"));

} // namespace archvane::test
