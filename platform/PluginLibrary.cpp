/*
 * Loads a plug-in through QLibrary after reading and checking its ELF structure, and unmaps it
 * when Qt's meta-type registry does not point into it. Load drops a former library, runs CheckFile
 * on the path and then hands the path to QLibrary. CheckFile opens the file and lets CheckImage
 * follow the headers through a read callback, so the same checks work on an image that is no file.
 * A check answers with a problem text, and an empty text means that it passed.
 */
#include "platform/PluginLibrary.h"

#include <QFile>
#include <QMetaType>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harlock {

namespace {

#if defined(__x86_64__)
// The value e_machine must have, chosen when this code is built: a plug-in has to be made for the
// same processor as the program itself.
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kMachine = EM_ARM;
#elif defined(__powerpc64__)
constexpr uint16_t kMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr uint16_t kMachine = EM_S390;
#elif defined(__riscv)
constexpr uint16_t kMachine = EM_RISCV;
#else
#error "the ELF machine of this platform is not known"
#endif

#if UINTPTR_MAX > 0xFFFFFFFFu
using TEhdr = Elf64_Ehdr;
using TPhdr = Elf64_Phdr;
using TShdr = Elf64_Shdr;
// Pointer width picks the header structs and the class together, because CheckImage reads the raw
// bytes straight into these structs; with another class the fields would stand at other offsets.
constexpr unsigned char kClass = ELFCLASS64;
#else
using TEhdr = Elf32_Ehdr;
using TPhdr = Elf32_Phdr;
using TShdr = Elf32_Shdr;
constexpr unsigned char kClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kData = ELFDATA2LSB;
#else
constexpr unsigned char kData = ELFDATA2MSB;
#endif

// Whether count items of size bytes from offset lie inside a file of fileSize bytes.
bool Inside(uint64_t offset, uint64_t count, uint64_t size, uint64_t fileSize)
{
    if (offset > fileSize)
        return false;
    // Dividing the room left avoids the overflow that count * size could have with values taken
    // from a file. For example, offset 900 in a file of 1000 bytes leaves 100, and 100 / 56 = 1,
    // so one item of 56 bytes fits and two do not.
    return size == 0 || count <= (fileSize - offset) / size;
}

QString NotComplete(const QString& why)
{
    return QStringLiteral("The file is not a complete shared library of this computer: %1.").arg(why);
}

using TRanges = std::vector<std::pair<uintptr_t, uintptr_t>>;

// The address ranges of the segments of the loaded library at path; empty when it is not loaded.
TRanges MappedRanges(const QString& path)
{
    TRanges ranges;
    // RTLD_NOLOAD maps nothing: it gives a handle only for a library that is already in the
    // process, and that handle counts as one more reference, which the dlclose below gives back.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return ranges;
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) {
        struct TFind {
            const link_map* Map;
            TRanges* Ranges;
        } find{map, &ranges};
        // Looks for the loaded object whose base address and name both equal those of the link
        // map; the callback returns 0 to go on to the next object and 1 to stop once the ranges
        // are collected.
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                auto* f = static_cast<TFind*>(data);
                if (info->dlpi_addr != f->Map->l_addr || !info->dlpi_name ||
                    std::strcmp(info->dlpi_name, f->Map->l_name) != 0)
                    return 0;
                for (int i = 0; i < info->dlpi_phnum; ++i)
                    if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                        // The size is p_memsz rather than p_filesz, so that zero-filled data
                        // counts too: base 0x7000000 with p_vaddr 0x1000 and p_memsz 0x500 gives
                        // the range from 0x7001000 up to but not including 0x7001500.
                        const uintptr_t low = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                        f->Ranges->emplace_back(low, low + info->dlpi_phdr[i].p_memsz);
                    }
                return 1;
            },
            &find);
    }
    dlclose(handle);
    return ranges;
}

// Whether Qt's meta-type registry holds the description of a type that lies in ranges.
bool RegistryPointsInto(const TRanges& ranges)
{
    if (ranges.empty())
        return false;
    // Types beyond Qt's own are numbered after User in the order they were registered
    // (isRegistered asks without the warning a QMetaType of an unused number prints).
    for (int id = QMetaType::User + 1; QMetaType::isRegistered(id); ++id) {
        const auto at = reinterpret_cast<uintptr_t>(QMetaType(id).iface());
        for (const auto& [low, high] : ranges)
            if (at >= low && at < high)
                return true;
    }
    return false;
}

} // namespace

QString TPluginLibrary::CheckImage(uint64_t size, const TReadAt& readAt)
{
    TEhdr header{};
    if (size < sizeof(header) || !readAt(0, &header, sizeof(header)))
        return NotComplete(QStringLiteral("the ELF header is missing"));
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return NotComplete(QStringLiteral("no ELF header"));
    if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kData ||
        header.e_machine != kMachine)
        return NotComplete(QStringLiteral("it is made for another kind of computer"));
    if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT)
        return NotComplete(QStringLiteral("an unknown ELF version"));
    if (header.e_type != ET_DYN)
        return NotComplete(QStringLiteral("it is no shared object"));
    if (header.e_ehsize < sizeof(TEhdr))
        return NotComplete(QStringLiteral("the ELF header is too short"));
    // Program headers: every segment the loader maps lies inside the file.
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(TPhdr) ||
        !Inside(header.e_phoff, header.e_phnum, sizeof(TPhdr), size))
        return NotComplete(QStringLiteral("the program headers lie outside the file"));
    bool loadable = false;
    bool dynamic = false;
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        TPhdr segment{};
        if (!readAt(header.e_phoff + uint64_t(i) * sizeof(TPhdr), &segment, sizeof(segment)))
            return NotComplete(QStringLiteral("the program headers cannot be read"));
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        if (!Inside(segment.p_offset, segment.p_filesz, 1, size) || segment.p_filesz > segment.p_memsz)
            return NotComplete(QStringLiteral("a segment lies outside the file"));
        loadable |= segment.p_type == PT_LOAD;
        dynamic |= segment.p_type == PT_DYNAMIC;
    }
    if (!loadable || !dynamic)
        return NotComplete(QStringLiteral("it is no shared object"));
    // The section table, which a file cut short loses first.
    if (header.e_shoff == 0)
        return NotComplete(QStringLiteral("the section table is missing"));
    // Only the first entry is checked here, since the number of entries may itself have to be read
    // from it; the whole table is checked once the number is known.
    if (header.e_shentsize != sizeof(TShdr) || !Inside(header.e_shoff, 1, sizeof(TShdr), size))
        return NotComplete(QStringLiteral("the section table lies outside the file"));
    uint64_t sections = header.e_shnum;
    if (sections == 0) {
        // Many sections: the count stands in the first entry.
        TShdr first{};
        if (!readAt(header.e_shoff, &first, sizeof(first)))
            return NotComplete(QStringLiteral("the section table cannot be read"));
        sections = first.sh_size;
    }
    if (!Inside(header.e_shoff, sections, sizeof(TShdr), size))
        return NotComplete(QStringLiteral("the section table lies outside the file"));
    for (uint64_t i = 0; i < sections; ++i) {
        TShdr section{};
        if (!readAt(header.e_shoff + i * sizeof(TShdr), &section, sizeof(section)))
            return NotComplete(QStringLiteral("the section table cannot be read"));
        // SHT_NOBITS sections such as .bss take no room in the file, so their offset and size say
        // nothing about its length.
        if (section.sh_type != SHT_NOBITS && section.sh_type != SHT_NULL &&
            !Inside(section.sh_offset, section.sh_size, 1, size))
            return NotComplete(QStringLiteral("a section lies outside the file"));
    }
    return {};
}

QString TPluginLibrary::CheckFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("The file cannot be opened: %1.").arg(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    QString problem;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        problem = QStringLiteral("The file is no regular file.");
    else if (info.st_uid != ::geteuid() && info.st_uid != 0)
        problem = QStringLiteral("The file belongs to another user.");
    else if (info.st_mode & S_IWOTH)
        problem = QStringLiteral("The file may be changed by any user.");
    else
        problem = CheckImage(uint64_t(info.st_size), [fd](uint64_t offset, void* to, size_t count) {
            size_t done = 0;
            while (done < count) {
                // pread may deliver fewer bytes than asked, so the loop goes on behind what has
                // arrived; 0 means the end of the file, which makes the read fail instead of
                // leaving part of the struct unset.
                const ssize_t n = ::pread(fd, static_cast<char*>(to) + done, count - done, off_t(offset + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                done += size_t(n);
            }
            return true;
        });
    ::close(fd);
    return problem;
}

TPluginLibrary::~TPluginLibrary() { Unload(); }

// FPath is set before the checks, so Path() names the file that was tried even when Load fails.
// FLibrary is filled only after a successful load, so IsLoaded() stays false after a failure.
bool TPluginLibrary::Load(const QString& path)
{
    Unload();
    FPath = path;
    const QString problem = CheckFile(path);
    if (!problem.isEmpty()) {
        FError = QStringLiteral("%1\n%2").arg(path, problem);
        return false;
    }
    auto library = std::make_unique<QLibrary>(path);
    // Set before load(), which uses the hints. With all symbols resolved at once, a missing
    // function makes load() fail with a message here, where lazy binding would end the process at
    // the first call of it.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        FError = library->errorString();
        return false;
    }
    FError.clear();
    FLibrary = std::move(library);
    return true;
}

// The ranges are taken while the library is still mapped, as the check needs its segments. With no
// library loaded nothing happens, so Load and the destructor call this without asking first.
void TPluginLibrary::Unload()
{
    if (!FLibrary)
        return;
    // Qt's meta-type registry keeps the first description it is given of a type for the rest
    // of the process: one of the library's own would dangle once the library is unmapped, and
    // the next lookup of the type's name (the library's next load among them) would read it.
    // Such a library stays mapped; dropping the QLibrary does not unload it.
    if (!RegistryPointsInto(MappedRanges(FLibrary->fileName())))
        FLibrary->unload();
    FLibrary.reset();
}

void* TPluginLibrary::Resolve(const char* name) const
{
    return FLibrary ? reinterpret_cast<void*>(FLibrary->resolve(name)) : nullptr;
}

} // namespace harlock
