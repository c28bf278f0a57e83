#pragma once

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace harlock {

class TRegistry;

class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// Sections of idents with 8-bit values. Section and ident names compare
// without regard to case.
class TCustomIniFile {
public:
    explicit TCustomIniFile(const QString& fileName) : FFileName(fileName) {}
    virtual ~TCustomIniFile() = default;

    QString FileName() const { return FFileName; }

    virtual QByteArray ReadString(const QByteArray& section, const QByteArray& ident,
                                  const QByteArray& defaultValue) = 0;
    virtual void WriteString(const QByteArray& section, const QByteArray& ident,
                             const QByteArray& value) = 0;
    virtual int32_t ReadInteger(const QByteArray& section, const QByteArray& ident,
                                int32_t defaultValue);
    virtual void WriteInteger(const QByteArray& section, const QByteArray& ident, int32_t value);
    virtual bool SectionExists(const QByteArray& section) = 0;
    virtual bool ValueExists(const QByteArray& section, const QByteArray& ident) = 0;
    // Idents of a section in file order.
    virtual QByteArrayList ReadSection(const QByteArray& section) = 0;
    virtual QByteArrayList ReadSections() = 0;
    virtual void EraseSection(const QByteArray& section) = 0;
    virtual void DeleteKey(const QByteArray& section, const QByteArray& ident) = 0;
    virtual void UpdateFile() {}

private:
    QString FFileName;
};

// An INI file held whole in memory: read at creation (an absent file gives
// an empty one), written back by UpdateFile. Reading trims lines and skips
// empty lines and lines starting with ";"; writing puts a blank line after each
// section and ends every line in CR LF.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const QString& fileName);

    QByteArray ReadString(const QByteArray& section, const QByteArray& ident,
                          const QByteArray& defaultValue) override;
    void WriteString(const QByteArray& section, const QByteArray& ident,
                     const QByteArray& value) override;
    bool SectionExists(const QByteArray& section) override;
    bool ValueExists(const QByteArray& section, const QByteArray& ident) override;
    QByteArrayList ReadSection(const QByteArray& section) override;
    QByteArrayList ReadSections() override;
    void EraseSection(const QByteArray& section) override;
    void DeleteKey(const QByteArray& section, const QByteArray& ident) override;
    // Writes the whole content to the file; raises EIniFileException when it cannot.
    void UpdateFile() override;

    // The file text as UpdateFile writes it.
    QByteArray Text() const;
    void SetText(const QByteArray& text);

private:
    struct Entry {
        QByteArray Ident;
        QByteArray Value;
        bool HasValue = true; // a line without "=" is kept as it was
    };
    struct Section {
        QByteArray Name;
        std::vector<Entry> Entries;
        QHash<QByteArray, size_t> Index; // upper-case ident -> entry
    };
    Section* FindSection(const QByteArray& name);
    Section& AddSection(const QByteArray& name);
    void Reindex(Section& section);

    std::vector<std::unique_ptr<Section>> FSections;
    QHash<QByteArray, Section*> FSectionIndex; // upper-case name -> section
};

// An INI file whose every write goes to the disk at once, like the system's
// profile routines: a value read back loses one enclosing pair of double or
// single quotes.
class TIniFile : public TMemIniFile {
public:
    explicit TIniFile(const QString& fileName) : TMemIniFile(fileName) {}

    QByteArray ReadString(const QByteArray& section, const QByteArray& ident,
                          const QByteArray& defaultValue) override;
    void WriteString(const QByteArray& section, const QByteArray& ident,
                     const QByteArray& value) override;
    void EraseSection(const QByteArray& section) override;
    void DeleteKey(const QByteArray& section, const QByteArray& ident) override;
};

// INI access on a registry key: sections are its subkeys, idents their values.
class TRegistryIniFile : public TCustomIniFile {
public:
    // fileName is the key path below the root.
    explicit TRegistryIniFile(const QString& fileName);
    TRegistryIniFile(const QString& fileName, uint32_t rootKey);
    ~TRegistryIniFile() override;

    TRegistry& RegIniFile() { return *FRegistry; }

    QByteArray ReadString(const QByteArray& section, const QByteArray& ident,
                          const QByteArray& defaultValue) override;
    void WriteString(const QByteArray& section, const QByteArray& ident,
                     const QByteArray& value) override;
    int32_t ReadInteger(const QByteArray& section, const QByteArray& ident,
                        int32_t defaultValue) override;
    void WriteInteger(const QByteArray& section, const QByteArray& ident, int32_t value) override;
    bool SectionExists(const QByteArray& section) override;
    bool ValueExists(const QByteArray& section, const QByteArray& ident) override;
    QByteArrayList ReadSection(const QByteArray& section) override;
    QByteArrayList ReadSections() override;
    void EraseSection(const QByteArray& section) override;
    void DeleteKey(const QByteArray& section, const QByteArray& ident) override;

private:
    bool OpenSection(const QByteArray& section, bool create);

    std::unique_ptr<TRegistry> FRegistry;
};

} // namespace harlock
