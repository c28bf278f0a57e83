// Replays stored inputs through one harness's LLVMFuzzerTestOneInput, without
// libFuzzer: the ordinary test build runs every harness over its corpus and its
// regression inputs in seconds.
//   replay_NAME [--bound-ms N] FILE|FOLDER...
// An input fails when it throws out of the harness, takes more CPU time than the
// bound (2 s by default, 20 s under a sanitizer, HARLOCK_FUZZ_BOUND_MS: a check of
// complexity, far above what any input needs; CPU time, which a loaded machine does
// not stretch as it does the wall clock), asks for a single block of more
// than 1 GB (HARLOCK_FUZZ_MALLOC_LIMIT_MB), as libFuzzer's malloc limit does, or holds
// more than 512 MB at once above what was held before it (HARLOCK_FUZZ_PEAK_LIMIT_MB,
// --peak-mb N): a bound on the memory one input may take as a whole.
//
// A file named *.rep is a shape rather than an input: each line is "COUNT TEXT",
// and the input is every TEXT repeated COUNT times, in order; TEXT takes the
// escapes \n \r \t \0 \\ and \xHH. Deep nesting and long runs stay small files.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A sanitizer's allocator owns malloc and the rest: there the block sizes are watched
// through its allocation hook. Elsewhere wrappers around glibc's allocator watch them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HARLOCK_REPLAY_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HARLOCK_REPLAY_SANITIZER_ALLOCATOR 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define HARLOCK_REPLAY_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HARLOCK_REPLAY_THREAD_SANITIZER 1
#endif
#endif

#if defined(HARLOCK_REPLAY_SANITIZER_ALLOCATOR)
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void* block, size_t size),
    void (*freeHook)(const volatile void* block));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* block);
#else
#include <malloc.h>
extern "C" void __libc_free(void* block);
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
#endif

namespace {

size_t gMallocLimit = size_t(1024) << 20;
// Bytes held now, the most held during the current input, and what was held before it.
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};
long long gBaseline = 0;
long long gPeakLimit = 512LL << 20;
std::atomic<bool> gWatching{false};
char gCurrent[512] = "(none)";

void writeText(const char* text)
{
    const ssize_t ignored = ::write(2, text, std::strlen(text));
    (void)ignored;
}

// Called from inside the allocator: no allocation, no stdio.
[[noreturn]] void refuseBlock(size_t size)
{
    char number[32];
    int at = sizeof(number) - 1;
    number[at] = '\0';
    do {
        number[--at] = char('0' + size % 10);
        size /= 10;
    } while (size > 0 && at > 0);
    writeText("FAIL ");
    writeText(gCurrent);
    writeText(": one allocation of ");
    writeText(number + at);
    writeText(" bytes, above the limit\n");
    ::_exit(1);
}

void writeNumber(long long value)
{
    char number[32];
    int at = sizeof(number) - 1;
    number[at] = '\0';
    do {
        number[--at] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && at > 0);
    writeText(number + at);
}

void check(size_t size)
{
    if (size > gMallocLimit)
        refuseBlock(size);
}

// Called from inside the allocator after a block of size bytes was given out.
void allocated(size_t size)
{
    const long long live = gLive.fetch_add((long long)size, std::memory_order_relaxed) + (long long)size;
    long long peak = gPeak.load(std::memory_order_relaxed);
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    if (gWatching.load(std::memory_order_relaxed) && live - gBaseline > gPeakLimit) {
        gWatching.store(false);
        writeText("FAIL ");
        writeText(gCurrent);
        writeText(": ");
        writeNumber(live - gBaseline);
        writeText(" bytes held at once, above the limit of ");
        writeNumber(gPeakLimit);
        writeText("\n");
        ::_exit(1);
    }
}

void released(size_t size)
{
    gLive.fetch_sub((long long)size, std::memory_order_relaxed);
}

QByteArray unescape(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char e = text.at(++i);
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '0':
            out += '\0';
            break;
        case 'x':
            if (i + 2 < text.size() && std::isxdigit(uchar(text.at(i + 1))) &&
                std::isxdigit(uchar(text.at(i + 2)))) {
                out += QByteArray::fromHex(text.mid(i + 1, 2));
                i += 2;
            } else {
                out += "\\x";
            }
            break;
        default:
            out += e;
            break;
        }
    }
    return out;
}

// The input a *.rep shape describes; false for a line that is not "COUNT TEXT".
bool expandShape(const QByteArray& shape, QByteArray& input)
{
    input.clear();
    for (QByteArray line : shape.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        const qlonglong count = line.left(blank < 0 ? line.size() : blank).toLongLong(&ok);
        if (!ok || count < 0 || count > (qlonglong(1) << 26))
            return false;
        const QByteArray piece = blank < 0 ? QByteArray() : unescape(line.mid(blank + 1));
        if (qlonglong(input.size()) + count * piece.size() > (qlonglong(1) << 28))
            return false;
        input.reserve(input.size() + qsizetype(count) * piece.size());
        for (qlonglong k = 0; k < count; ++k)
            input += piece;
    }
    return true;
}

} // namespace

#if defined(HARLOCK_REPLAY_SANITIZER_ALLOCATOR)
namespace {

// Called by the sanitizer's allocator after each allocation, as libFuzzer's malloc limit is.
void watchBlock(const volatile void*, size_t size)
{
    check(size);
    allocated(size);
}

void watchFree(const volatile void* block)
{
    if (block)
        released(__sanitizer_get_allocated_size(block));
}

// The sanitizer takes the hooks as a pair, both given.
void installWatch()
{
    if (__sanitizer_install_malloc_and_free_hooks(watchBlock, watchFree) == 0) {
        writeText("FAIL the allocation hook could not be installed\n");
        ::_exit(1);
    }
}

} // namespace
#else
namespace {

void installWatch() {}

// Each block is counted at its usable size, as free gives it back.
void* counted(void* block)
{
    if (block)
        allocated(malloc_usable_size(block));
    return block;
}

} // namespace

extern "C" void* malloc(size_t size)
{
    check(size);
    return counted(__libc_malloc(size));
}

extern "C" void free(void* block)
{
    if (block)
        released(malloc_usable_size(block));
    __libc_free(block);
}

extern "C" void* calloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        refuseBlock(SIZE_MAX);
    check(count * size);
    return counted(__libc_calloc(count, size));
}

extern "C" void* realloc(void* block, size_t size)
{
    check(size);
    const size_t before = block ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved || size == 0) {
        released(before);
        counted(moved);
    }
    return moved;
}

extern "C" void* memalign(size_t alignment, size_t size)
{
    check(size);
    return counted(__libc_memalign(alignment, size));
}

extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    check(size);
    return counted(__libc_memalign(alignment, size));
}

extern "C" int posix_memalign(void** block, size_t alignment, size_t size)
{
    check(size);
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *block = counted(p);
    return 0;
}
#endif

// The CPU time the process has used, in milliseconds.
static qint64 cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int main(int argc, char** argv)
{
    qint64 boundMs = 2000;
#if defined(HARLOCK_REPLAY_SANITIZER_ALLOCATOR)
    // Every access is checked, in a build at -O1: some ten times slower.
    boundMs *= 10;
#endif
    if (const char* bound = std::getenv("HARLOCK_FUZZ_BOUND_MS"))
        boundMs = std::atoll(bound);
    if (const char* limit = std::getenv("HARLOCK_FUZZ_MALLOC_LIMIT_MB"))
        gMallocLimit = size_t(std::atoll(limit)) << 20;
    if (const char* limit = std::getenv("HARLOCK_FUZZ_PEAK_LIMIT_MB"))
        gPeakLimit = std::atoll(limit) << 20;
    installWatch();
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--bound-ms") && i + 1 < argc) {
            boundMs = std::atoll(argv[++i]);
            continue;
        }
        if (argument == QLatin1String("--peak-mb") && i + 1 < argc) {
            gPeakLimit = std::atoll(argv[++i]) << 20;
            continue;
        }
        const QFileInfo info(argument);
        if (info.isDir()) {
            QStringList found;
            QDirIterator it(argument, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            found.sort();
            files << found;
        } else if (info.isFile()) {
            files << argument;
        } else {
            std::fprintf(stderr, "FAIL %s: no such file or folder\n", argv[i]);
            return 1;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: %s [--bound-ms N] FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    int failures = 0;
    qsizetype skipped = 0;
    qint64 slowest = -1;
    QString slowestName;
    long long largest = -1;
    QString largestName;
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "FAIL %s: cannot be read\n", qPrintable(name));
            ++failures;
            continue;
        }
        QByteArray input = file.readAll();
        if (name.endsWith(QLatin1String(".rep"))) {
            const QByteArray shape = input;
#if defined(HARLOCK_REPLAY_THREAD_SANITIZER)
            // ThreadSanitizer keeps the whole call stack of every allocation: a shape
            // that nests tens of thousands deep needs gigabytes there, and a replay runs
            // on one thread, where it has nothing to check.
            static const QByteArray marker("#! not under ThreadSanitizer");
            if (shape.startsWith(marker) || shape.contains("\n" + marker)) {
                std::printf("SKIP %s: not under ThreadSanitizer\n", qPrintable(name));
                ++skipped;
                continue;
            }
#endif
            if (!expandShape(shape, input)) {
                std::fprintf(stderr, "FAIL %s: not a shape of \"COUNT TEXT\" lines\n",
                             qPrintable(name));
                ++failures;
                continue;
            }
        }
        std::snprintf(gCurrent, sizeof(gCurrent), "%s", qPrintable(name));
        const qint64 started = cpuMs();
        gBaseline = gLive.load();
        gPeak.store(gBaseline);
        gWatching.store(true);
        try {
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()),
                                   size_t(input.size()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "FAIL %s: exception out of the harness: %s\n", qPrintable(name),
                         e.what());
            ++failures;
        } catch (...) {
            std::fprintf(stderr, "FAIL %s: exception out of the harness\n", qPrintable(name));
            ++failures;
        }
        gWatching.store(false);
        const qint64 ms = cpuMs() - started;
        const long long held = gPeak.load() - gBaseline;
        if (held > largest) {
            largest = held;
            largestName = name;
        }
        if (ms > boundMs) {
            std::fprintf(stderr, "FAIL %s: %lld ms of CPU, above the bound of %lld ms\n", qPrintable(name),
                         qlonglong(ms), qlonglong(boundMs));
            ++failures;
        }
        if (ms > slowest) {
            slowest = ms;
            slowestName = name;
        }
    }
    std::printf("%lld input(s), %d failure(s); slowest %lld ms of CPU: %s; most held %lld KB: %s\n",
                qlonglong(files.size() - skipped), failures, qlonglong(slowest),
                qPrintable(QFileInfo(slowestName).fileName()), largest >> 10,
                qPrintable(QFileInfo(largestName).fileName()));
    return failures == 0 ? 0 : 1;
}
