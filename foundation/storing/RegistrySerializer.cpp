#include "foundation/storing/RegistrySerializer.h"

#include "platform/PasswordMask.h"

#include <QFile>

#include <vector>

namespace harlock {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");

QString quotedString(const QByteArray& utf8)
{
    QString s = QString::fromUtf8(utf8);
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

QString RegistryHexList(const QString& prefix, const QByteArray& bytes, int nameLength)
{
    static const char digits[] = "0123456789abcdef";
    QString out = prefix;
    qsizetype lineStart = nameLength + 3;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out += QLatin1Char(',');
            if (lineStart + out.size() - offset > 76) {
                out += QStringLiteral("\\\r\n  ");
                lineStart = 2;
                offset = out.size() - 2;
            }
        }
        const auto b = uint8_t(bytes[i]);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
    }
    return out;
}

TRegistrySerializer::TRegistrySerializer(const QString& fileName, const QString& registryFile)
{
    // Exported settings are for the user's eyes only, whatever the umask says.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) ||
        !file->setPermissions(ownerOnly))
        throw Exception(QStringLiteral("Cannot create file %1: %2").arg(fileName, file->errorString()));
    FOwnedStream = std::move(file);
    FStream = FOwnedStream.get();
    FRegistry = registryFile.isEmpty() ? std::make_unique<TRegistry>()
                                       : std::make_unique<TRegistry>(registryFile);
    WriteHeaderIfEmpty();
}

TRegistrySerializer::TRegistrySerializer(QIODevice* stream, const QString& registryFile)
    : FStream(stream)
{
    FRegistry = registryFile.isEmpty() ? std::make_unique<TRegistry>()
                                       : std::make_unique<TRegistry>(registryFile);
    WriteHeaderIfEmpty();
}

TRegistrySerializer::~TRegistrySerializer()
{
    FRegistry->CloseKey();
    FRegistry.reset();
}

void TRegistrySerializer::WriteHeaderIfEmpty()
{
    if (FStream->size() == 0) {
        FStream->write("\xFF\xFE", 2);
        Write(kHeader + QStringLiteral("\r\n"));
    }
}

void TRegistrySerializer::Write(const QString& text)
{
    FStream->write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

void TRegistrySerializer::ExportKey(HKEY root, const QString& keyPath, bool recursive)
{
    ExportKeyAs(root, keyPath, QString(), recursive);
}

void TRegistrySerializer::ExportKeyAs(HKEY root, const QString& keyPath, const QString& shownPath,
                                      bool recursive)
{
    if (FRegistry->RootKey() != root)
        FRegistry->SetRootKey(root);
    WriteKey(keyPath, shownPath, recursive);
}

void TRegistrySerializer::WriteKey(const QString& keyPath, const QString& shownPath, bool recursive)
{
    const QString saved = FRegistry->CurrentPath();
    const bool hadKey = FRegistry->HasOpenKey();
    auto restore = [&] {
        if (hadKey)
            FRegistry->OpenKeyReadOnly(QLatin1Char('\\') + saved);
        else
            FRegistry->CloseKey();
    };
    TRegistryRead read(*FRegistry);
    if (!FRegistry->OpenKeyReadOnly(keyPath)) {
        restore();
        return;
    }
    const QString rootName = RootKeyName(FRegistry->RootKey());
    // Depth first without recursion: each level keeps its key, the subkeys still to
    // write and how long the paths are there; the one current path is cut back to that
    // length when the walk returns. A subkey is opened by its one name, so that a deep
    // tree costs neither stack nor a walk of the whole path per key, and the memory
    // grows with the depth, not with its square.
    struct TLevel {
        int64_t Key = 0;
        qsizetype PathLength = 0;
        qsizetype ShownLength = 0;
        QStringList SubKeys;
        qsizetype Next = 0;
    };
    std::vector<TLevel> levels;
    QString path = FRegistry->CurrentPath();
    QString shown = shownPath;
    for (;;) {
        Write(QStringLiteral("\r\n"));
        Write(QStringLiteral("[%1]\r\n")
                  .arg(shownPath.isEmpty() ? rootName + QLatin1Char('\\') + path : rootName + shown));
        for (const QString& name : FRegistry->GetValueNames())
            if (ExportPasswords || !IsPasswordValue(name))
                Write(QStringLiteral("\"%1\"=%2\r\n").arg(name, ValueText(name)));
        if (recursive && FRegistry->HasSubKeys())
            levels.push_back({FRegistry->Position().Key, path.size(), shown.size(), FRegistry->GetKeyNames()});
        bool opened = false;
        while (!levels.empty() && !opened) {
            TLevel& level = levels.back();
            if (level.Next == level.SubKeys.size()) {
                levels.pop_back();
                continue;
            }
            const QString sub = level.SubKeys.at(level.Next++);
            path.truncate(level.PathLength);
            shown.truncate(level.ShownLength);
            // The registry's path of the key is the walk's own: it shares its text.
            if (!FRegistry->RestorePosition({level.Key, path, true})) {
                levels.pop_back();
                continue;
            }
            opened = FRegistry->OpenKeyReadOnly(sub);
            if (opened) {
                path = FRegistry->CurrentPath();
                if (!shownPath.isEmpty())
                    shown += QLatin1Char('\\') + sub;
            }
        }
        if (!opened)
            break;
    }
    FRegistry->CloseKey();
    restore();
}

bool TRegistrySerializer::IsPasswordValue(const QString& name)
{
    // A key's pass phrase is as secret as a password.
    if (name.endsWith(QLatin1String("Passphrase"), Qt::CaseInsensitive))
        return true;
    if (!IsPasswordName(name))
        return false;
    // Numbers and the True/False of flags such as "SavePassword" are no secrets.
    uint32_t type = REG_NONE;
    QByteArray data;
    try {
        data = FRegistry->ReadRawData(name, &type);
    } catch (const Exception&) {
        return true;
    }
    if (type == REG_DWORD)
        return false;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        if (data.endsWith('\0'))
            data.chop(1);
        return data.compare("True", Qt::CaseInsensitive) != 0 &&
               data.compare("False", Qt::CaseInsensitive) != 0;
    }
    return true;
}

QString TRegistrySerializer::ValueText(const QString& name)
{
    uint32_t type = REG_NONE;
    QByteArray data;
    try {
        data = FRegistry->ReadRawData(name, &type);
    } catch (const Exception&) {
        return {};
    }
    if (OnGetValueText) {
        bool handled = false;
        QString text;
        OnGetValueText(FRegistry.get(), name, handled, text, type, int(data.size()));
        if (handled)
            return text;
    }
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        QByteArray s = data;
        if (s.endsWith('\0'))
            s.chop(1);
        return quotedString(s);
    }
    case REG_DWORD: {
        uint32_t v = 0;
        for (int i = 0; i < 4 && i < data.size(); ++i)
            v |= uint32_t(uint8_t(data[i])) << (8 * i);
        return QStringLiteral("dword:%1").arg(v, 8, 16, QLatin1Char('0'));
    }
    case REG_BINARY:
        return RegistryHexList(QStringLiteral("hex:"), data, int(name.size()));
    case REG_MULTI_SZ: {
        QByteArray bytes;
        for (const QString& s : FRegistry->ReadMultiSz(name)) {
            if (s.isEmpty())
                continue;
            bytes.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
            bytes.append(2, '\0');
        }
        bytes.append(2, '\0');
        return RegistryHexList(QStringLiteral("hex(7):"), bytes, int(name.size()));
    }
    default:
        return QStringLiteral("\"\"");
    }
}

} // namespace harlock
