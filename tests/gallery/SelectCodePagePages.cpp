// The script code-page dialog: a UTF-16 script asked about (Unicode chosen in the list) and
// a cp1251 script with its encoding picked.
#include "dataio/SelectCodePageF.h"
#include "tests/gallery/Gallery.h"

#include <QBuffer>
#include <QListWidget>

using namespace harlock;

namespace {

QWidget* Dialog(QBuffer& stream, TCharsetType other)
{
    if (!stream.isOpen())
        stream.open(QIODevice::ReadOnly);
    auto* dialog = new TfmSelectCodePage;
    dialog->SetStream(&stream);
    dialog->ChooseOther(other);
    return dialog;
}

} // namespace

HARLOCK_GALLERY_PAGE("ScriptCodePage", "unicode", [] {
    static QByteArray script = [] {
        const QString text = QStringLiteral("-- Отчёт по заказам\nselect * from CUSTOMER;\n");
        QByteArray bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return bytes;
    }();
    static QBuffer stream(&script);
    return Dialog(stream, ctUnicode);
});
HARLOCK_GALLERY_PAGE("ScriptCodePage", "cp1251", [] {
    static QByteArray script("-- \xCE\xF2\xF7\xE5\xF2 \xEF\xEE \xE7\xE0\xEA\xE0\xE7\xE0\xEC\n"
                             "select * from CUSTOMER;\n");
    static QBuffer stream(&script);
    return Dialog(stream, ctCp1251);
});
