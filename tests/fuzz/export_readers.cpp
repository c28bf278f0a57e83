// The export pack's readers of outside bytes: Base64 decoding, picture kind
// detection and a component's template.
#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4IniFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QBuffer>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = fuzz::Bytes(data, size);
    const QByteArray decoded = Base64DecodeString(bytes);
    Base64DecodeString(Base64EncodeString(decoded));

    QBuffer picture(&bytes);
    picture.open(QIODevice::ReadOnly);
    int type = gtNone;
    LoadGraphicDetectType(&picture, type);

    TQIniFile ini(QString{});
    ini.SetText(bytes);
    THalvane4ASCII component;
    component.LoadTemplate(ini);
    TQIniFile again(QString{});
    component.SaveTemplate(again);
    return 0;
}
