// Runs a fuzz target without libFuzzer: every file named on the command line, and every file
// in every folder named there, goes through LLVMFuzzerTestOneInput once, then the empty input.
// The test suite builds each target with this driver, so a target that no longer compiles, or
// a seed that now breaks an invariant, fails the ordinary build and test run.
#include "fuzz_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void replay(const QByteArray &bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                           static_cast<size_t>(bytes.size()));
}

bool replayFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
        return false;
    }
    replay(file.readAll());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int inputs = 0;
    bool complete = true;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        if (!QFileInfo(path).isDir()) {
            complete = replayFile(path) && complete;
            ++inputs;
            continue;
        }
        QDirIterator files(path, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            complete = replayFile(files.next()) && complete;
            ++inputs;
        }
    }
    replay({});
    std::printf("replay: %d inputs and the empty one\n", inputs);
    QDir(archvane::fuzz::scratchFolder()).removeRecursively();
    return complete ? 0 : 1;
}
