// Measures full scans of a volume against a floor: the least any scan of the same tree must
// do, walked from open folders as the scan walks (list each folder, take each entry's type
// from the listing, open and read the first 4 bytes of each regular file, and for a volume
// scan, which sums the sizes of bundles, describe each file it opens). Two comparisons, each
// in paired rounds that alternate floor and scan:
//   - whole process: `archvane-cli scan --root VOLUME --format json` (with --jobs 1, and
//     with its default bundle workers) against a process that only walks the floor (this
//     program with --floor-walk);
//   - in this process: the scan engine with 1, 2 and 4 bundle workers against the floor
//     walk on this thread, and with 4 workers also against the same floor walked by four
//     threads (several folders at once), the least four workers must do.
// Prints the figures; run through bench/scan, which builds the volumes.
//
//   archvane-bench-scan VOLUME [--repeat N]
//   archvane-bench-scan TREE --path [--repeat N]   (`scan --path TREE` with 1 and 4 workers;
//                                                   bench/folder-scan)
//   archvane-bench-scan --floor-walk VOLUME [THREADS [files|sizes]]   (sizes: fstat each file)

#include "scan/package_scan.h"
#include "scan/scan_engine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// What the floor does with a regular file beyond reading its first bytes: a folder scan needs
// nothing more, a volume scan its size (a bundle's size is the sum of its files).
enum class Floor { folderScan, volumeScan };

struct FloorCount {
    long entries = 0;
    long regularFiles = 0;
};

// One folder of the floor, descriptor-relative: the folder is open; each entry's type is the
// one its listing gives (described only when the listing does not say) and every regular file
// is opened from the folder, never by its full path. Each subfolder, open, goes to the caller's
// descend (walked at once by one thread, queued by several).
template <typename Descend>
void walkFolder(int folder, Floor floor, FloorCount &count, Descend &&descend)
{
    DIR *dir = ::fdopendir(folder);
    if (!dir) {
        ::close(folder);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        ++count.entries;
        if (type == DT_DIR) {
            const int child =
                ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                descend(child);
        } else if (type == DT_REG) {
            ++count.regularFiles;
            const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                struct stat info {};
                if (floor == Floor::volumeScan)
                    ::fstat(fd, &info);
                char magic[4];
                [[maybe_unused]] const ssize_t n = ::read(fd, magic, sizeof magic);
                ::close(fd);
            }
        }
    }
    ::closedir(dir);
}

void floorWalk(int folder, Floor floor, FloorCount &count)
{
    walkFolder(folder, floor, count, [&](int child) { floorWalk(child, floor, count); });
}

FloorCount floorWalk(const std::string &root, Floor floor)
{
    FloorCount count;
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        floorWalk(fd, floor, count);
    return count;
}

// The same floor walked by several threads: each takes an open folder from a shared queue,
// describes its entries, reads its regular files and queues its subfolders.
class ParallelFloorWalk {
public:
    FloorCount walk(const std::string &root, int threads, Floor floor)
    {
        m_floor = floor;
        const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return {};
        m_folders = {fd};
        m_busy = 0;
        std::vector<std::thread> walkers;
        std::vector<FloorCount> counts(static_cast<size_t>(threads));
        for (int i = 0; i < threads; ++i)
            walkers.emplace_back([this, &count = counts[static_cast<size_t>(i)]] { run(count); });
        for (std::thread &walker : walkers)
            walker.join();
        FloorCount total;
        for (const FloorCount &count : counts) {
            total.entries += count.entries;
            total.regularFiles += count.regularFiles;
        }
        return total;
    }

private:
    void run(FloorCount &count)
    {
        while (true) {
            int folder = -1;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return !m_folders.empty() || m_busy == 0; });
                if (m_folders.empty())
                    return; // nothing queued and nobody left to queue more
                folder = m_folders.back();
                m_folders.pop_back();
                ++m_busy;
            }
            std::vector<int> subfolders;
            walkFolder(folder, m_floor, count,
                       [&subfolders](int child) { subfolders.push_back(child); });
            {
                const std::lock_guard lock(m_mutex);
                m_folders.insert(m_folders.end(), subfolders.begin(), subfolders.end());
                --m_busy;
            }
            m_changed.notify_all();
        }
    }

    Floor m_floor = Floor::folderScan;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_folders; // open, not yet walked
    int m_busy = 0;             // walkers inside a folder, who may still queue more
};

FloorCount floorWalk(const std::string &root, Floor floor, int threads)
{
    if (threads <= 1)
        return floorWalk(root, floor);
    return ParallelFloorWalk().walk(root, threads, floor);
}

double seconds(const timeval &time)
{
    return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6;
}

double processCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall time and processor time (user and kernel, every thread) of one run.
struct Run {
    double wall = 0;
    double cpu = 0;
};

template <typename Work> Run measure(Work &&work)
{
    const double cpuStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processCpuSeconds() - cpuStart};
}

// One whole process with its output thrown away: wall time and the child's processor time.
Run runProcess(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Paired rounds of a floor and a contestant: the median of the ratios and the best times.
struct Pairs {
    std::vector<Run> floor;
    std::vector<Run> scan;

    void print(const char *what, long entries) const
    {
        std::vector<double> wallRatios;
        std::vector<double> cpuRatios;
        double floorWall = 1e9, floorCpu = 1e9, scanWall = 1e9, scanCpu = 1e9;
        for (std::size_t i = 0; i < floor.size(); ++i) {
            wallRatios.push_back(scan[i].wall / floor[i].wall);
            cpuRatios.push_back(scan[i].cpu / floor[i].cpu);
            floorWall = std::min(floorWall, floor[i].wall);
            floorCpu = std::min(floorCpu, floor[i].cpu);
            scanWall = std::min(scanWall, scan[i].wall);
            scanCpu = std::min(scanCpu, scan[i].cpu);
        }
        std::printf("%-22s wall: floor %.3f s  scan %.3f s  ratio %.2f (median of %zu)   "
                    "cpu: floor %.3f s  scan %.3f s  ratio %.2f   %.2f us cpu per entry\n",
                    what, floorWall, scanWall, median(wallRatios), floor.size(), floorCpu, scanCpu,
                    median(cpuRatios), 1e6 * scanCpu / entries);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && argc <= 5 && std::strcmp(argv[1], "--floor-walk") == 0) {
        const bool sizes = argc == 5 && std::strcmp(argv[4], "sizes") == 0;
        floorWalk(argv[2], sizes ? Floor::volumeScan : Floor::folderScan,
                  argc >= 4 ? std::atoi(argv[3]) : 1);
        return 0;
    }
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs("usage: archvane-bench-scan VOLUME [--path] [--repeat N]\n", stderr);
        return 2;
    }
    const QString volume = QFileInfo(arguments.first()).absoluteFilePath();
    const qsizetype repeatAt = arguments.indexOf(QStringLiteral("--repeat"));
    const int repeat = repeatAt > 0 && repeatAt + 1 < arguments.size()
                           ? std::max(1, arguments[repeatAt + 1].toInt())
                           : 5;
    const std::string root = QFile::encodeName(volume).toStdString();
    const std::string self =
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();

    const bool folderScan = arguments.contains(QStringLiteral("--path"));
    const Floor floorWork = folderScan ? Floor::folderScan : Floor::volumeScan;
    const std::string floorKind = folderScan ? "files" : "sizes";
    // Warms the file-system caches for everyone.
    const FloorCount count = floorWalk(root, floorWork, 1);
    std::printf("entries %ld  regular files %ld\n", count.entries, count.regularFiles);

    if (folderScan) {
        // A folder scan of the tree with one worker and with four: the whole process, then the
        // walk in this process; four workers also against the floor walked by four threads.
        qsizetype packages = 0;
        for (const int workers : {1, 4}) {
            const std::string jobs = std::to_string(workers);
            Pairs whole;
            Pairs wholeAgainstFour;
            Pairs inProcess;
            Pairs againstFour;
            for (int round = 0; round < repeat; ++round) {
                whole.floor.push_back(runProcess({self, "--floor-walk", root, "1", floorKind}));
                if (workers == 4)
                    wholeAgainstFour.floor.push_back(
                        runProcess({self, "--floor-walk", root, "4", floorKind}));
                whole.scan.push_back(runProcess({ARCHVANE_CLI_PATH, "scan", "--path", root,
                                                 "--format", "json", "--jobs", jobs}));
                wholeAgainstFour.scan.push_back(whole.scan.back());
                inProcess.floor.push_back(measure([&] { floorWalk(root, floorWork, 1); }));
                if (workers == 4)
                    againstFour.floor.push_back(measure([&] { floorWalk(root, floorWork, 4); }));
                inProcess.scan.push_back(measure([&] {
                    packages =
                        archvane::scanFolders({volume}, archvane::ScanLocations(), {}, {}, workers)
                            .items.size();
                }));
                againstFour.scan.push_back(inProcess.scan.back());
            }
            whole.print(("cli --jobs " + jobs).c_str(), count.entries);
            if (workers == 4)
                wholeAgainstFour.print("cli --jobs 4 / 4-thr floor", count.entries);
            inProcess.print(("scanFolders, " + jobs + " worker" + (workers > 1 ? "s" : "")).c_str(),
                            count.entries);
            if (workers == 4)
                againstFour.print("scanFolders, 4 / 4-thr floor", count.entries);
        }
        std::printf("packages %lld\n", static_cast<long long>(packages));
        return 0;
    }

    // The command-line scan of the volume as a user runs it (the fixed folders, no home),
    // on one thread and with its default bundle workers.
    for (const char *jobs : {"1", ""}) {
        std::vector<std::string> command{ARCHVANE_CLI_PATH, "scan", "--root", root,
                                         "--format",        "json"};
        if (*jobs)
            command.insert(command.end(), {"--jobs", jobs});
        Pairs whole;
        Pairs againstFour;
        for (int round = 0; round < repeat; ++round) {
            whole.floor.push_back(runProcess({self, "--floor-walk", root, "1", floorKind}));
            if (!*jobs)
                againstFour.floor.push_back(
                    runProcess({self, "--floor-walk", root, "4", floorKind}));
            whole.scan.push_back(runProcess(command));
            if (!*jobs)
                againstFour.scan.push_back(whole.scan.back());
        }
        whole.print(*jobs ? "cli --jobs 1" : "cli (default jobs)", count.entries);
        if (!*jobs)
            againstFour.print("cli / 4-thread floor", count.entries);
    }

    // Every group, the system's applications and the home folder too, in this process.
    archvane::ScanOptions options;
    options.includeSystemApps = true;
    const archvane::ScanLocations locations{volume, volume + QStringLiteral("/Users/anna")};
    qsizetype items = 0;
    for (const int workers : {1, 2, 4}) {
        Pairs inProcess;
        Pairs againstFour;
        for (int round = 0; round < repeat; ++round) {
            inProcess.floor.push_back(measure([&] { floorWalk(root, floorWork, 1); }));
            if (workers == 4)
                againstFour.floor.push_back(measure([&] { floorWalk(root, floorWork, 4); }));
            inProcess.scan.push_back(measure([&] {
                items = archvane::ScanEngine::scan(options, locations, {}, {}, {}, workers)
                            .items.size();
            }));
            if (workers == 4)
                againstFour.scan.push_back(inProcess.scan.back());
        }
        const std::string what =
            "engine, " + std::to_string(workers) + " worker" + (workers > 1 ? "s" : "");
        inProcess.print(what.c_str(), count.entries);
        if (workers == 4)
            againstFour.print("engine, 4 / 4-thread floor", count.entries);
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("items %lld  peak RSS of this process %.1f MB\n", static_cast<long long>(items),
                usage.ru_maxrss / 1024.0);
    return 0;
}
