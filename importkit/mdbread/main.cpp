// harlock-mdbread: reads an Access file for Harlock and writes frames on its standard
// output (see importkit/readers/Sorrel3MdbFrames.h). Whatever libmdb prints goes to the
// standard error, never into the frames.
#include "importkit/mdbread/MdbReadLoop.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A damaged file can make libmdb ask for absurd amounts of memory: the reader gives up
// instead of the machine.
constexpr rlim_t kMemoryLimit = rlim_t(2) << 30;

} // namespace

int main(int argc, char** argv)
{
    const rlimit limit{kMemoryLimit, kMemoryLimit};
    setrlimit(RLIMIT_AS, &limit);
    const int out = dup(STDOUT_FILENO);
    if (out < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;
    std::FILE* frames = fdopen(out, "wb");
    if (!frames)
        return 2;
    std::vector<std::string> args(argv + 1, argv + argc);
    const int result = harlock::mdbread::MdbReadRun(args, [frames](const harlock::mdbframes::TFrame& f) {
        const std::string bytes = harlock::mdbframes::EncodeFrame(f);
        std::fwrite(bytes.data(), 1, bytes.size(), frames);
        if (f.Kind != harlock::mdbframes::fkRow)
            std::fflush(frames);
    });
    std::fflush(frames);
    return result;
}
