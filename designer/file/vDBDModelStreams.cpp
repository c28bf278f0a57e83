// The diagram model read from and written to streams: the legacy stream or the diagram file.
#include "designer/diagram/vDBDModel.h"
#include "designer/file/vDBDDiagramFile.h"

namespace harlock {

void TvDBDModel::LoadFromStream(QIODevice& stream, const QString& fileName)
{
    LoadFromBytes(stream.readAll(), fileName);
}

void TvDBDModel::LoadFromBytes(const QByteArray& bytes, const QString& fileName)
{
    if (!bytes.isEmpty() && uint8_t(bytes.at(0)) == 2)
        LoadLegacyStream(bytes, fileName);
    else
        vDBDLoadDiagramFile(*this, bytes, fileName);
}

void TvDBDModel::SaveToStream(QIODevice& stream) const
{
    const QByteArray bytes = SaveToBytes();
    if (stream.write(bytes) != bytes.size())
        throw EvDBDDiagramError(
            QStringLiteral("Cannot write the diagram: %1").arg(stream.errorString()));
}

QByteArray TvDBDModel::SaveToBytes() const
{
    return vDBDSaveDiagramFile(*this);
}

} // namespace harlock
