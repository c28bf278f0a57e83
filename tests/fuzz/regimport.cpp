// The registry export text importer, into a registry store of its own; what it wrote
// is exported again into a device that keeps nothing, and removed for the next input.
#include "foundation/storing/RegistrySerializer.h"
#include "foundation/util/TolvCommonFunx.h"
#include "platform/Registry.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QIODevice>
#include <QTemporaryDir>

using namespace harlock;

namespace {

class TCountingDevice : public QIODevice {
public:
    qint64 Written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        Written += size;
        return size;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString store = dir.filePath(QStringLiteral("fuzz.sqlite"));
    static TRegistry registry(store);
    try {
        ImportRegText(fuzz::Bytes(data, size), &registry);
    } catch (const std::exception&) {
    }
    qint64 written = 0;
    try {
        QStringList top;
        if (registry.OpenKeyReadOnly(QStringLiteral("\\")))
            top = registry.GetKeyNames();
        registry.CloseKey();
        {
            TCountingDevice out;
            out.open(QIODevice::WriteOnly);
            TRegistrySerializer writer(&out, store);
            for (const QString& name : top)
                writer.ExportKey(HKEY_CURRENT_USER, QLatin1Char('\\') + name, true);
            written = out.Written;
        }
        for (const QString& name : top)
            registry.DeleteKey(QLatin1Char('\\') + name);
    } catch (const std::exception&) {
    }
    return written < 0;
}
