#pragma once

// The package machinery of the Office Open XML and OpenDocument exports: the package
// folder and its packing (through foundation's zip writer) and the streaming XML writer.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QFile;
class QIODevice;

namespace harlock {

class TDeflatingFile;

namespace halvanezip {

// Bytes gathered for a stream, appended without a check of sharing or aliasing.
class TByteBuffer {
public:
    void Append(const char* bytes, qsizetype n)
    {
        // An empty view may have no bytes at all.
        if (n <= 0)
            return;
        std::memcpy(Room(n), bytes, size_t(n));
        FSize += n;
    }
    void Append(QByteArrayView bytes) { Append(bytes.data(), bytes.size()); }
    void Append(char c)
    {
        *Room(1) = c;
        ++FSize;
    }
    // n bytes of room after the end; Commit takes what was filled of them.
    char* Room(qsizetype n)
    {
        if (FCapacity - FSize < n)
            Grow(n);
        return FData.get() + FSize;
    }
    void Commit(qsizetype n) { FSize += n; }
    // Appends n bytes that the buffer holds from at on.
    void AppendOwn(qsizetype at, qsizetype n)
    {
        char* to = Room(n);
        std::memmove(to, FData.get() + at, size_t(n));
        FSize += n;
    }
    const char* Data() const { return FData.get(); }
    qsizetype Size() const { return FSize; }
    bool IsEmpty() const { return FSize == 0; }
    void Clear() { FSize = 0; }
    void Reserve(qsizetype n)
    {
        if (n > FCapacity)
            Grow(n - FSize);
    }

private:
    void Grow(qsizetype n);

    std::unique_ptr<char[]> FData;
    qsizetype FSize = 0;
    qsizetype FCapacity = 0;
};

// A name, a value or a text the XML writer appends: ASCII or UTF-8 bytes, Latin-1 or
// UTF-16 text. It only refers to its characters: it lives for one call.
class TXmlPiece {
public:
    TXmlPiece() = default;
    TXmlPiece(const char* bytes) : FBytes(bytes) {}
    TXmlPiece(QByteArrayView bytes) : FBytes(bytes) {}
    TXmlPiece(QLatin1StringView text) : FBytes(text.data(), text.size()), FKind(kLatin1) {}
    TXmlPiece(const QString& text) : FText(text), FKind(kText) {}
    TXmlPiece(QStringView text) : FText(text), FKind(kText) {}

    bool IsEmpty() const { return FKind == kText ? FText.isEmpty() : FBytes.isEmpty(); }
    // Appends the piece's UTF-8 bytes.
    void AppendTo(TByteBuffer& out) const;

private:
    enum TKind { kBytes, kLatin1, kText };
    QByteArrayView FBytes;
    QStringView FText;
    TKind FKind = kBytes;
};

// Appends the UTF-8 form of text, as QString::toUtf8 gives it, without a copy of its own.
void AppendUtf8(TByteBuffer& out, QStringView text);

// The open elements of a TQXMLWriter (their UTF-8 names); one StartTagOpen flag for the
// whole stack.
class TNodeStack {
public:
    void Push(QByteArrayView name)
    {
        FStarts.push_back(FNames.size());
        FNames.append(name);
        StartTagOpen = true;
    }
    // The innermost element's name; empty when none is open.
    QByteArrayView Peek() const
    {
        return FStarts.empty() ? QByteArrayView() : QByteArrayView(FNames).sliced(FStarts.back());
    }
    void Drop()
    {
        if (!FStarts.empty()) {
            FNames.truncate(FStarts.back());
            FStarts.pop_back();
        }
        StartTagOpen = false;
    }
    int Count() const { return int(FStarts.size()); }

    bool StartTagOpen = false;

private:
    QByteArray FNames;
    std::vector<qsizetype> FStarts;
};

// A forward-only XML writer on UTF-8 bytes. Start tags are completed lazily; nothing is
// escaped (callers use EscapeXMLText). Unbuffered, each call hands its bytes to the
// stream at once; buffered (a part of a package), the bytes gather in a block that goes
// to the stream when it is full, at Flush and at the end. A failed write raises the
// export's error.
class TQXMLWriter {
public:
    enum TMode { Unbuffered, Buffered };
    // The size of the blocks a buffered writer hands to its stream.
    static constexpr qsizetype kBlockSize = 256 * 1024;

    explicit TQXMLWriter(QIODevice* stream, TMode mode = Unbuffered);
    // Hands what is left to the stream; a failure then is seen in the stream's error state.
    ~TQXMLWriter();
    TQXMLWriter(const TQXMLWriter&) = delete;
    TQXMLWriter& operator=(const TQXMLWriter&) = delete;

    // The stream, with every byte written so far handed to it.
    QIODevice* Stream();
    void SetStream(QIODevice* stream);
    TNodeStack& Stack() { return FStack; }
    // The stream's position after the bytes written so far.
    qint64 Pos() const;
    // Hands the gathered bytes to the stream and the stream's buffer to its file.
    void Flush();

    void WriteDeclaration(const QString& version, const QString& encoding, const QString& standalone);
    void OpenElement(TXmlPiece name);
    void WriteAttribute(TXmlPiece name, TXmlPiece value);
    void OpenElementWithAttributes(TXmlPiece name, std::initializer_list<TXmlPiece> names,
                                   std::initializer_list<TXmlPiece> values);
    void OpenElementWithAttributes(TXmlPiece name, const QStringList& names, const QStringList& values);
    void CloseElement(bool lineBreak);
    void WriteElement(TXmlPiece name, std::initializer_list<TXmlPiece> names, std::initializer_list<TXmlPiece> values,
                      TXmlPiece text);
    void WriteEmptyElement(TXmlPiece name, std::initializer_list<TXmlPiece> names,
                           std::initializer_list<TXmlPiece> values);
    void WriteEmptyElement(TXmlPiece name, const QStringList& names, const QStringList& values);
    void WriteTextElement(TXmlPiece name, TXmlPiece text);
    void WriteStartTag(TXmlPiece name, TXmlPiece text, std::initializer_list<TXmlPiece> names,
                       std::initializer_list<TXmlPiece> values);
    void WriteStartTag(TXmlPiece name, TXmlPiece text, const QStringList& names, const QStringList& values);
    void WriteEndTag(TXmlPiece name, bool lineBreak);
    void WriteFullElement(TXmlPiece name, TXmlPiece text, std::initializer_list<TXmlPiece> names,
                          std::initializer_list<TXmlPiece> values);
    void WriteFullElement(TXmlPiece name, TXmlPiece text, const QStringList& names, const QStringList& values);
    void WriteRaw(TXmlPiece text);
    void WriteRawLine(TXmlPiece text);

    // Bytes already in XML form (a table's row built whole), and text as UTF-8; nothing
    // is handed on before Done, which goes as the writer's mode says.
    void AppendBytes(QByteArrayView bytes) { FBuffer.Append(bytes); }
    void AppendText(QStringView text) { AppendUtf8(FBuffer, text); }
    void AppendPiece(TXmlPiece piece) { piece.AppendTo(FBuffer); }
    void Done()
    {
        if (FMode == Unbuffered || FBuffer.Size() >= kBlockSize)
            Flush();
    }

private:
    void Open(TXmlPiece name);
    void Close(bool lineBreak);
    template <typename L>
    void AppendAttributes(const L& names, const L& values, bool startTagForm);
    template <typename L>
    void WriteFullElementOf(TXmlPiece name, TXmlPiece text, const L& names, const L& values);
    template <typename L>
    void WriteStartTagOf(TXmlPiece name, TXmlPiece text, const L& names, const L& values);

    TNodeStack FStack;
    QIODevice* FStream;
    TMode FMode;
    TByteBuffer FBuffer;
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
    // A large part of a package folder, deflated while it is written; FinishDeflatedPart
    // ends it, and Compress then copies it into the archive as it is. A failure raises the
    // export's error with the system's reason.
    // A part finished as not last is a piece of a larger part: SpliceDeflatedPart adds it
    // to the part being written (the ODF content part and its table).
    static std::unique_ptr<TDeflatingFile> CreateDeflatedPartFile(const QString& path);
    static void FinishDeflatedPart(TDeflatingFile& file, bool last = true);
    // Whether path is a finished deflated part; then SpliceDeflatedPart appends it to into.
    static bool IsDeflatedPart(const QString& path);
    static void SpliceDeflatedPart(TDeflatingFile& into, const QString& path);
    // Zips the package folder into the target file (Compress on a temporary archive).
    static void PackFolder(const QString& tempDir, const QString& target);

private:
    QString FFileName;
};

// The package folder an Office Open XML file is written into: made with its subfolders,
// packed into the target file, and removed with its maker when it is still there.
class TPackageFolderMaker {
public:
    TPackageFolderMaker(const TPackageFolderMaker&) = delete;
    TPackageFolderMaker& operator=(const TPackageFolderMaker&) = delete;

    QString TempDir() const { return FTempDir; }
    void CreateFolders();
    bool FoldersExist() const;
    void Pack();

protected:
    TPackageFolderMaker(const QString& targetFileName,
                        std::initializer_list<const char*> subfolders);
    ~TPackageFolderMaker();
    // Writes the XML part at path below the folder (path starts with '/').
    void WritePart(const QString& path, const std::function<void(halvanezip::TQXMLWriter&)>& write);
    // The package's relationships: its properties parts and the main document at target.
    void WritePackageRelationships(const char* documentTarget);

    QString FTargetFileName;
    QString FTempDir;

private:
    std::vector<const char*> FSubfolders;
};

} // namespace harlock
