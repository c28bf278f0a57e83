#pragma once

// Rows of two kinds of XML file: the data packet of a client data set (its ROW elements'
// attributes are the values) and the XML export of an Access database (one element per
// record whose child elements hold the values, field types from the schema beside it).
// A small 8-bit reader of its own: the file's bytes stay as they are, names and values
// are decoded by the file's encoding when an element is made.

#include "importkit/base/Sorrel3TableReader.h"
#include "importkit/readers/Sorrel3Charsets.h"
#include "importkit/readers/Sorrel3ReaderEnums.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace harlock {

namespace sorrel {

class TXMLTagList;

// An element: its name (a closing tag's "/" excluded), its attributes in order of first
// appearance and its children.
class TXMLTag {
public:
    TXMLTag();
    ~TXMLTag();
    TXMLTag(const TXMLTag&) = delete;
    TXMLTag& operator=(const TXMLTag&) = delete;

    TXMLTag* Parent = nullptr;
    TXMLTagList* Owner = nullptr;
    QString Name;

    // By name without regard to case; empty when the element has none.
    QString Value(const QString& name) const;
    bool HasValue(const QString& name) const;
    // A name met before keeps its place and takes the new value.
    void SetValue(const QString& name, const QString& value);
    int ValueCount() const { return int(FValues.size()); }
    const std::pair<QString, QString>& ValueAt(int index) const { return FValues[size_t(index)]; }
    QStringList AttrNames() const;
    void ClearValues() { FValues.clear(); }
    TXMLTagList& Children() { return *FChildren; }
    const TXMLTagList& Children() const { return *FChildren; }

private:
    std::vector<std::pair<QString, QString>> FValues;
    std::unique_ptr<TXMLTagList> FChildren;
};

class TXMLTagList {
public:
    explicit TXMLTagList(TXMLTag* owner = nullptr) : FOwner(owner) {}
    TXMLTag* OwnerTag() const { return FOwner; }
    TXMLTag& Add();
    TXMLTag& Items(int index) const { return *FItems[size_t(index)]; }
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    TXMLTag* FOwner;
    std::vector<std::unique_ptr<TXMLTag>> FItems;
};

// Elements nest at most this deep; deeper mark-up is refused.
constexpr int kMaxXmlNesting = 256;

// The document: read whole into memory (ReadText), then parsed into Tags, or walked start
// tag by start tag (NextTag). Messages are raised as Exception.
class TXMLFile {
public:
    TXMLFile();
    ~TXMLFile();

    QString FileName;
    // ctWinDefined: the byte-order mark, else the declaration's encoding, else UTF-8 when
    // the bytes are, else the system page.
    TSlCharsetType Encoding = TSlCharsetEnums::ctWinDefined;
    TSlXMLDocType DocumentType = TReaderEnums::xtDataPacket2;

    TXMLTag& Header() { return *FHeader; }
    TXMLTagList& Tags() { return *FTags; }
    bool Loaded() const { return FLoaded; }
    bool ParseError() const { return FParseError; }
    bool AtEnd() const { return FAtEnd; }
    // 1-based index into Data of the next byte.
    qsizetype Position() const { return FPos + 1; }
    const QByteArray& Data() const { return FData; }

    // Raises "File name is not defined" and "File %s not found".
    void ReadText();
    // The text from bytes instead of the file (FileName still gives the folder of a schema).
    void SetText(const QByteArray& bytes);
    void CloseText();
    void Load(bool fieldsOnly);
    bool LoadDetect(bool fieldsOnly);
    // The next start tag's element, alone (owned by the caller); none at the end.
    std::unique_ptr<TXMLTag> NextTag();
    void Clear();

    TXMLTagList* Fields();
    int FieldCount();
    TXMLTagList* RowData();
    int RowCount();

    // Bytes of the text in its encoding.
    QString Decode(const char* data, qsizetype length) const;

private:
    class TParser;
    void ParsePacket(bool fieldsOnly, bool silent);
    void ParseAccess(bool fieldsOnly);
    TXMLTag* FindPacketChild(const char* name);

    std::unique_ptr<TXMLTag> FHeader;
    std::unique_ptr<TXMLTagList> FTags;
    QByteArray FData;
    TCharsetType FCharset = ctUtf8;
    qsizetype FPos = 0;
    qsizetype FTagStart = 0;
    bool FLoaded = false;
    bool FParseError = false;
    bool FAtEnd = true;
    bool FHeaderRead = false;
};

// Entities of a value decoded in one pass: &quot; &amp; &lt; &gt; &apos; without regard
// to case, "&#160;" as a space and other character references as their character; anything
// else stays as written.
QString DecodeXmlEntities(const QString& text);

} // namespace sorrel

// Imports the ROW elements of a data packet or the records of an Access XML export. Map
// lines are "Field=attribute" (the source name without regard to case).
class TSorrel3XML : public TSorrel3TableReader {
    Q_OBJECT
    Q_PROPERTY(bool WriteOnFly READ WriteOnFly WRITE SetWriteOnFly)
    Q_PROPERTY(harlock::TSlCharsetEnums::TSlCharsetType Encoding READ Encoding WRITE SetEncoding)
    Q_PROPERTY(harlock::sorrel::TReaderEnums::TSlXMLDocType DocumentType READ DocumentType WRITE
                   SetDocumentType)

public:
    explicit TSorrel3XML(QObject* owner = nullptr);
    ~TSorrel3XML() override;

    // Element by element while scanning (data packets only) instead of the whole document.
    bool WriteOnFly() const { return FWriteOnFly; }
    void SetWriteOnFly(bool v) { FWriteOnFly = v; }
    TSlCharsetType Encoding() const { return FEncoding; }
    void SetEncoding(TSlCharsetType v) { FEncoding = v; }
    // Selects the special conversions of Access exports; detection does not change it.
    sorrel::TSlXMLDocType DocumentType() const { return FDocumentType; }
    void SetDocumentType(sorrel::TSlXMLDocType v) { FDocumentType = v; }
    // The reader of the running import.
    sorrel::TXMLFile* XML() const { return FXML.get(); }

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

protected:
    // Map lines name their source attributes; there are no columns.
    int MapColumn(const TSorrelMapLine& line) override
    {
        Q_UNUSED(line);
        return -1;
    }
    int OpenSource() override;
    void CloseSource() override;
    // The skipped rows count in the total.
    int RecordsToImport(int rows) const override { return rows; }
    bool HasMoreRows() override;
    bool ReadRow(int row) override;
    QString CellText(const TSorrelMapLine& line, int row) override;
    bool CellIsEmptyText(const TSorrelMapLine& line, int row) override;
    QVariant StrToDateTimeValue(const QString& text) override;
    QVariant StrToStringValue(const QString& text, TFieldType type) override;
    QVariant StrToBlobValue(const QString& text, bool binary) override;

private:
    QByteArray DecodeBlob(const QString& text) const;

    bool FWriteOnFly = false;
    TSlCharsetType FEncoding = TSlCharsetEnums::ctWinDefined;
    sorrel::TSlXMLDocType FDocumentType = sorrel::TReaderEnums::xtDataPacket2;
    std::unique_ptr<sorrel::TXMLFile> FXML;
    std::unique_ptr<sorrel::TXMLTag> FStreamed;
    const sorrel::TXMLTag* FRowTag = nullptr; // the row being filled
};

} // namespace harlock
