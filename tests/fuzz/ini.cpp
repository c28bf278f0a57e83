// The INI text reader and writer.
#include "foundation/storing/IniFiles.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

// Each value that the section and key lists name is looked up, then the text written from the
// parsed file is parsed by a second instance.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemIniFile ini(QString{});
    ini.SetText(fuzz::Bytes(data, size));
    for (const QByteArray& section : ini.ReadSections())
        for (const QByteArray& ident : ini.ReadSection(section))
            ini.ReadString(section, ident, QByteArray());
    TMemIniFile again(QString{});
    again.SetText(ini.Text());
    return 0;
}
