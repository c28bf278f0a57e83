// Both BLOB file readers and the array records. The input is a line of reference
// names (":h…", ":a…", ":I…", separated by blanks) and, after a NUL, the file.
#include "ddl/IBCompressedBlobFile.h"
#include "metamodel/core/CompressedBlobFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace harlock;

namespace {

// The setters drop what they are given, so a run exercises the readers' decoding and keeps no
// result; only the name is handed back.
struct TParam : TIFBlobParam {
    QString ParamName;
    explicit TParam(const QString& name) : ParamName(name) {}
    QString Name() const override { return ParamName; }
    void SetDataType(int32_t) override {}
    void SetAsWideString(const QString&) override {}
    void SetAsBytes(const QByteArray&) override {}
    void SetNumber(int32_t) override {}
    void SetAsArray(const TBlobFileArray&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder serves the whole process, and each input overwrites the same f.blb in it.
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("f.blb"));
    QByteArray references, file;
    // Without a NUL the whole input is reference names and the file is empty.
    fuzz::Split(data, size, references, file);
    try {
        DecodeArrayRecord(file);
    } catch (const EBlobFileError&) {
    }
    {
        // The block's end closes the file, which flushes it before the readers open it by name.
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(file);
    }
    // At most 8 names are used, which bounds the work per input.
    const QStringList names =
        QString::fromLatin1(references).split(u' ', Qt::SkipEmptyParts).mid(0, 8);
    try {
        TIFCompressedBlobFile ifFile(name, 0, false, 0, false);
        ifFile.MaxValueSize = 64 << 20;
        TBaseCompressedBlobFile baseFile(name, true, 0, false, 0);
        baseFile.MaxValueSize = 64 << 20;
        for (const QString& reference : names) {
            // Drops one leading colon: ":h0_10" becomes "h0_10", while "h0_10" passes unchanged.
            TParam param(reference.startsWith(u':') ? reference.mid(1) : reference);
            QString out;
            // A try around each call lets the other reader and the later names run after a
            // refusal. Other exception types leave the harness.
            try {
                ifFile.ProcessValue(&param, out);
            } catch (const EBlobFileError&) {
            }
            try {
                baseFile.ProcessBlob(&param, out);
            } catch (const EBlobFileError&) {
            }
        }
    } catch (const EBlobFileError&) {
    }
    return 0;
}
