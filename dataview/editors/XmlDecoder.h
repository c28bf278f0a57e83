#pragma once

// The XML page's tolerant reader and its writer. Malformed values are read as far as the
// tokenizer gets, so that they can be shown and repaired; the writer puts the tree back
// without indentation, so that a value read from compact XML is written back unchanged.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace harlock {

// Row kinds of the tree.
enum TXmlNodeKind {
    xnkDeclaration = 0, // "<?name attributes?>"
    xnkElement = 1,
    xnkEndTag = 2,      // tokens only
    xnkText = 3,        // a text, or an element whose only content is text
    xnkEmptyElement = 4, // read from "<name/>"
    xnkNothing = 5,     // tokens only
    xnkMarkup = 6,      // comments, CDATA sections, document types: written as read
};

struct TXmlNode {
    QString Name;
    QString Attributes; // as they stand in the tag after the name
    QString Value;      // unescaped
    int Kind = xnkElement;
    bool Unique = false; // true exactly for declarations
    TXmlNode* Parent = nullptr;
    std::vector<std::unique_ptr<TXmlNode>> Children;

    TXmlNode* AddChild(int kind, const QString& name = {}, const QString& attributes = {});
    TXmlNode* InsertChild(size_t index, std::unique_ptr<TXmlNode> node);
    std::unique_ptr<TXmlNode> Take(TXmlNode* child);
    int Level() const;
    std::unique_ptr<TXmlNode> Clone() const;
};

// One token: a tag or a text run.
struct TXmlToken {
    int Kind = xnkNothing;
    QString Name;
    QString Attributes;
    QString Text;
};

class TXmlDecoder {
public:
    // Deepest nesting the tree builder makes (the XML parser's own limit).
    static constexpr int MaxDepth = 256;

    // Reading.
    void SetText(const QString& text);
    QString Text() const { return FText; }
    // The next token from the position; xnkNothing at the end.
    TXmlToken ReadToken();
    bool AtEnd() const { return FPos >= FText.size(); }
    // The tree of the text under a "Root" row.
    std::unique_ptr<TXmlNode> BuildTree();

    // Decoding of a value and its check by the XML parser (outside input: no network, no
    // external entities). wide: UTF-16LE bytes; loadMode 0 checks the bytes as they are,
    // 1 checks the text and retries wrapped in "<root>", 2 checks it wrapped.
    void LoadFromBytes(const QByteArray& bytes, bool wide, int loadMode);
    // The parser's message when the value is not well-formed; empty when it is.
    QString LastError() const { return FLastError; }

    // Writing.
    static QString Escape(const QString& value);
    static QString NodeToXml(const TXmlNode& node);
    static QString SubtreeToXml(const TXmlNode& node);
    // The children of the root row, concatenated.
    static QString DocumentToXml(const TXmlNode& root);
    // UTF-16LE (wide) or UTF-8, no byte-order mark.
    static QByteArray DocumentToBytes(const TXmlNode& root, bool wide);

    // The internal node clipboard: one record per row in pre-order.
    static QString NodesToClipboard(const TXmlNode& node);
    // Rebuilds the rows of a clipboard text under the parent as its new first child; the
    // pasted top row, nullptr (with a message) when the text holds no record.
    static TXmlNode* PasteNodes(TXmlNode& parent, const QString& clipboard, QString* error = nullptr);

    // The attribute text as rows of name and value, and back.
    static std::vector<std::pair<QString, QString>> SplitAttributes(const QString& attributes);
    static QString JoinAttributes(const std::vector<std::pair<QString, QString>>& attributes);

private:
    QString FText;
    qsizetype FPos = 0;
    QString FLastError;
};

} // namespace harlock
