// The query builder's layout storage over any INI text: the statement and the places of
// its boxes and links are read into a one-query and a multi-query builder and written
// back; reading ends whatever the sections, names and numbers hold.
#include "platform/db/MemData.h"
#include "querybuilder/QBWindow.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace harlock;

namespace {

void EnsureWidgets()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

// Two columns for every table the statement names.
void AnyTable(const QString&, TDataSet*& data)
{
    static std::unique_ptr<TdxMemData> columns = [] {
        auto made = std::make_unique<TdxMemData>();
        made->FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0);
        made->FieldDefs().Add(QStringLiteral("NAME"), ftInteger, 0);
        return made;
    }();
    data = columns.get();
}

template <class TBuilder>
void LoadAndSave(TBuilder& builder, const QString& file, const QString& copy)
{
    builder.OnGetTableFieldsW = AnyTable;
    try {
        builder.LoadFromIniFile(file, true);
        builder.SaveToIniFile(copy, true);
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureWidgets();
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    {
        TCustomQueryBuilder one(nullptr);
        LoadAndSave(one, file, copy);
    }
    {
        TFullQueryBuilder full;
        LoadAndSave(full, file, copy);
    }
    return 0;
}
