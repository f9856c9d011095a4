// Measures one full scan of a volume against a floor: the least any scan of the same tree
// must do (list every folder, stat every entry, read the first 4 bytes of every regular
// file). Prints the figures; run through bench/scan, which builds the volumes.
//
//   archvane-bench-scan VOLUME [--repeat N]

#include "scan/scan_engine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

struct FloorCount {
    long entries = 0;
    long regularFiles = 0;
};

void floorWalk(const std::string &folder, FloorCount &count)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string path = folder + '/' + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        ++count.entries;
        if (S_ISDIR(info.st_mode)) {
            floorWalk(path, count);
        } else if (S_ISREG(info.st_mode)) {
            ++count.regularFiles;
            const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                char magic[4];
                [[maybe_unused]] const ssize_t n = ::read(fd, magic, sizeof magic);
                ::close(fd);
            }
        }
    }
    ::closedir(dir);
}

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Wall time and the processor time of this thread (user and kernel), best of all rounds.
// On a shared machine the processor time is the steadier figure.
struct Timing {
    double wall = 1e9;
    double cpu = 1e9;

    template <typename Work> void measure(Work &&work)
    {
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        wall = std::min(
            wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu = std::min(cpu, threadCpuSeconds() - cpuStart);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs("usage: archvane-bench-scan VOLUME [--repeat N]\n", stderr);
        return 2;
    }
    const QString volume = QFileInfo(arguments.first()).absoluteFilePath();
    const qsizetype repeatAt = arguments.indexOf(QStringLiteral("--repeat"));
    const int repeat = repeatAt > 0 && repeatAt + 1 < arguments.size()
                           ? std::max(1, arguments[repeatAt + 1].toInt())
                           : 5;

    archvane::ScanOptions options; // every group, the system's applications too
    options.includeSystemApps = true;
    const archvane::ScanLocations locations{volume, volume + QStringLiteral("/Users/anna")};
    const std::string root = QFile::encodeName(volume).toStdString();

    FloorCount count;
    floorWalk(root, count); // warms the file-system caches for both contestants
    Timing floor;
    Timing scan;
    qsizetype items = 0;
    for (int round = 0; round < repeat; ++round) {
        floor.measure([&] {
            FloorCount again;
            floorWalk(root, again);
        });
        scan.measure(
            [&] { items = archvane::ScanEngine::scan(options, locations, {}, {}).size(); });
    }

    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("entries %ld  regular files %ld  items %lld\n", count.entries, count.regularFiles,
                static_cast<long long>(items));
    std::printf(
        "wall: floor walk %.3f s  scan %.3f s  ratio %.2f  %.0f entries/s  %.2f us per entry\n",
        floor.wall, scan.wall, scan.wall / floor.wall, count.entries / scan.wall,
        1e6 * scan.wall / count.entries);
    std::printf(
        "cpu:  floor walk %.3f s  scan %.3f s  ratio %.2f  %.0f entries/s  %.2f us per entry\n",
        floor.cpu, scan.cpu, scan.cpu / floor.cpu, count.entries / scan.cpu,
        1e6 * scan.cpu / count.entries);
    std::printf("peak RSS %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
