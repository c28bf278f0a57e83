#pragma once

#include "platform/Registry.h"

#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

namespace harlock {

// Writes registry keys as registry export text (UTF-16LE with a byte-order
// mark, "Windows Registry Editor Version 5.00", CR LF line ends). A file it
// creates is readable by its owner only.
class TRegistrySerializer {
public:
    // Lets a caller write the text of a value itself (handled = true).
    using TGetValueTextEvent = std::function<void(TRegistry* registry, const QString& valueName,
                                                  bool& handled, QString& text, uint32_t type,
                                                  int size)>;

    // Creates (or empties) the file and writes the header.
    explicit TRegistrySerializer(const QString& fileName, const QString& registryFile = {});
    // Writes to a stream the caller owns; the header only when it is empty.
    explicit TRegistrySerializer(QIODevice* stream, const QString& registryFile = {});
    ~TRegistrySerializer();
    TRegistrySerializer(const TRegistrySerializer&) = delete;
    TRegistrySerializer& operator=(const TRegistrySerializer&) = delete;

    void ExportKey(HKEY root, const QString& keyPath, bool recursive);
    // Writes the key as if it lay at shownPath (starting with "\") below the root.
    void ExportKeyAs(HKEY root, const QString& keyPath, const QString& shownPath, bool recursive);
    static QString GetRootKeyName(HKEY root) { return RootKeyName(root); }

    TGetValueTextEvent OnGetValueText;
    // Values named like passwords (IsPasswordName: stored passwords, enciphered or
    // not) and pass phrases are left out of the text unless the caller asks for them.
    bool ExportPasswords = false;
    TRegistry& Registry() { return *FRegistry; }

private:
    void WriteHeaderIfEmpty();
    void Write(const QString& text);
    void WriteKey(const QString& keyPath, const QString& shownPath, bool recursive);
    QString ValueText(const QString& name);
    bool IsPasswordValue(const QString& name);

    std::unique_ptr<QIODevice> FOwnedStream;
    QIODevice* FStream = nullptr;
    std::unique_ptr<TRegistry> FRegistry;
};

// The byte list of a hex value as export text: "," between bytes, lines wrapped
// after 76 columns with "\" CR LF and two blanks. nameLength is the length of
// the value's name (it shares the first line).
QString RegistryHexList(const QString& prefix, const QByteArray& bytes, int nameLength);

} // namespace harlock
