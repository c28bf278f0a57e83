#pragma once

// The package machinery of the Office Open XML and OpenDocument exports: the package
// folder and its packing (through foundation's zip writer) and the streaming XML writer.

#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QIODevice;

namespace harlock {

namespace halvanezip {

// The open elements of a TQXMLWriter; one StartTagOpen flag for the whole stack.
class TNodeStack {
public:
    void Push(const QString& name)
    {
        FNames.append(name);
        StartTagOpen = true;
    }
    QString Pop()
    {
        const QString name = Peek();
        FNames.removeLast();
        StartTagOpen = false;
        return name;
    }
    QString Peek() const { return FNames.isEmpty() ? QString() : FNames.last(); }
    int Count() const { return int(FNames.size()); }

    bool StartTagOpen = false;

private:
    QStringList FNames;
};

// A forward-only XML writer: each call appends its UTF-8 bytes to the stream at once.
// Start tags are completed lazily; nothing is escaped (callers use EscapeXMLText).
class TQXMLWriter {
public:
    explicit TQXMLWriter(QIODevice* stream);
    TQXMLWriter(const TQXMLWriter&) = delete;
    TQXMLWriter& operator=(const TQXMLWriter&) = delete;

    QIODevice* Stream() const { return FStream; }
    void SetStream(QIODevice* stream) { FStream = stream; }
    TNodeStack& Stack() { return FStack; }

    static QString PrepareText(const QString& text) { return text; }

    void WriteDeclaration(const QString& version, const QString& encoding, const QString& standalone);
    void OpenElement(const QString& name);
    void WriteAttribute(const QString& name, const QString& value);
    void OpenElementWithAttributes(const QString& name, const QStringList& names, const QStringList& values);
    void CloseElement(bool lineBreak);
    void WriteElement(const QString& name, const QStringList& names, const QStringList& values,
                      const QString& text);
    void WriteEmptyElement(const QString& name, const QStringList& names, const QStringList& values);
    void WriteTextElement(const QString& name, const QString& text);
    void WriteStartTag(const QString& name, const QString& text, const QStringList& names,
                       const QStringList& values);
    void WriteEndTag(const QString& name, bool lineBreak);
    void WriteFullElement(const QString& name, const QString& text, const QStringList& names,
                          const QStringList& values);
    void WriteRaw(const QString& text);
    void WriteRawLine(const QString& text);

private:
    void Write(const QString& text);
    void WriteAttributes(const QStringList& names, const QStringList& values);

    TNodeStack FStack;
    QIODevice* FStream;
};

} // namespace halvanezip

// A package laid out as loose files in a private folder and zipped into FileName.
class TBaseArchiveClass {
public:
    TBaseArchiveClass();
    virtual ~TBaseArchiveClass() = default;
    TBaseArchiveClass(const TBaseArchiveClass&) = delete;
    TBaseArchiveClass& operator=(const TBaseArchiveClass&) = delete;

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& value)
    {
        if (value != FFileName)
            FFileName = value;
    }
    // Overwritable by the owner before Compress; still only a package folder of this
    // process is ever deleted.
    QString TempDir;
    // An entry Compress writes first and stores uncompressed (an OpenDocument
    // package's "mimetype"); empty: none.
    QString StoredFirst;

    // Zips TempDir into FileName, entries sorted by path (StoredFirst before them), and
    // removes TempDir (also when the target cannot be made).
    void Compress();
    bool DeleteTempDir();

    // A new folder name under the temporary path: a braced QUuid.
    static QString GetTempFolderName();
    // Creates path with its parents, the package folder itself with mode 0700, and
    // records it as a package folder of this process.
    static bool CreatePackageFolder(const QString& path);
    // Deletes the tree at path without following symbolic links. Refuses "", "/", the
    // home folder and anything that is not inside a package folder this process made.
    static bool DeleteFolder(const QString& path, bool clearAttributes, bool stopOnFailure, bool removeFolder);
    // A part file of a package folder, created empty for writing; a failure raises the
    // export's error with the system's reason.
    static std::unique_ptr<QFile> CreatePartFile(const QString& path);
    // Zips the package folder into the target file (Compress on a temporary archive).
    static void PackFolder(const QString& tempDir, const QString& target);

private:
    QString FFileName;
};

} // namespace harlock
