/*
 * Turns XML text into an editable tree of nodes and back, with a text form for copying nodes and
 * helpers for attribute strings. LoadFromBytes decodes the bytes, hands the text to SetText and
 * records any well-formedness error; BuildTree then pulls tokens from ReadToken, which advances
 * FPos, and hangs them under an artificial root. The reader is lenient, so a tree can be built
 * even from text that failed the check. Parents own their children through unique_ptr, while
 * Parent is a plain back pointer that InsertChild and Take maintain. For writing, NodeToXml gives
 * a node's own markup and SubtreeToXml adds the children and the closing tag.
 */
#include "dataview/editors/XmlDecoder.h"

#include "foundation/util/StringHelpers.h"
#include "foundation/util/XmlCheck.h"

#include <QStringDecoder>

namespace harlock {

// -- nodes -------------------------------------------------------------------------------------

TXmlNode* TXmlNode::AddChild(int kind, const QString& name, const QString& attributes)
{
    // The returned pointer is a borrowed one: the node belongs to Children and lives until it is
    // taken out or its parent is destroyed.
    auto node = std::make_unique<TXmlNode>();
    node->Kind = kind;
    node->Name = name;
    node->Attributes = attributes;
    node->Unique = kind == xnkDeclaration;
    return InsertChild(Children.size(), std::move(node));
}

TXmlNode* TXmlNode::InsertChild(size_t index, std::unique_ptr<TXmlNode> node)
{
    node->Parent = this;
    // Fetched before the move, which leaves node empty.
    TXmlNode* raw = node.get();
    // An index past the end is clamped and appends: 9 in a list of 3 inserts at 3.
    Children.insert(Children.begin() + std::ptrdiff_t(std::min(index, Children.size())), std::move(node));
    return raw;
}

// Searches direct children, not deeper ones, and gives null when child is not among them. The
// caller becomes the owner, so dropping the result deletes the node with its whole subtree.
std::unique_ptr<TXmlNode> TXmlNode::Take(TXmlNode* child)
{
    for (auto it = Children.begin(); it != Children.end(); ++it)
        if (it->get() == child) {
            std::unique_ptr<TXmlNode> taken = std::move(*it);
            Children.erase(it);
            // A detached node must not point at its old parent, or Level would go on counting
            // through it.
            taken->Parent = nullptr;
            return taken;
        }
    return nullptr;
}

// Counts the parents above the node: the root is 0, a top-level element 1. The clipboard records
// depend on this number.
int TXmlNode::Level() const
{
    int level = 0;
    for (const TXmlNode* p = Parent; p; p = p->Parent)
        ++level;
    return level;
}

std::unique_ptr<TXmlNode> TXmlNode::Clone() const
{
    auto copy = std::make_unique<TXmlNode>();
    copy->Name = Name;
    copy->Attributes = Attributes;
    copy->Value = Value;
    copy->Kind = Kind;
    copy->Unique = Unique;
    for (const auto& child : Children)
        copy->InsertChild(copy->Children.size(), child->Clone());
    return copy;
}

// -- reading -----------------------------------------------------------------------------------

void TXmlDecoder::SetText(const QString& text)
{
    FText = text;
    FPos = 0;
}

namespace {

// Treats chars as a set, not as a suffix: with "/?" the text "br/" becomes "br", and "x?/" becomes
// "x".
QString TrimRight(QString text, const QString& chars)
{
    while (!text.isEmpty() && chars.contains(text.back()))
        text.chop(1);
    return text;
}

QString TrimLeft(QString text, const QString& chars)
{
    qsizetype i = 0;
    while (i < text.size() && chars.contains(text.at(i)))
        ++i;
    return text.mid(i);
}

QString Unescape(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    return text;
}

} // namespace

// Reads one token at FPos and moves past it. Input that has run out yields the token as
// constructed, which is also how the unclosed markup below ends.
TXmlToken TXmlDecoder::ReadToken()
{
    TXmlToken token;
    // Line breaks before a token are skipped, but blanks are not; BuildTree drops the runs that
    // turn out to be blank.
    while (FPos < FText.size() && (FText.at(FPos) == QLatin1Char('\r') || FText.at(FPos) == QLatin1Char('\n')))
        ++FPos;
    if (FPos >= FText.size())
        return token;
    const bool tag = FText.at(FPos) == QLatin1Char('<');
    if (tag && FText.mid(FPos, 2) == QLatin1String("<!")) {
        // Comments, CDATA sections and document types end at their own closing marks.
        qsizetype end = -1;
        if (FText.mid(FPos, 4) == QLatin1String("<!--")) {
            // The search starts behind the opening mark, so the dashes of "<!-->" cannot serve as
            // opening and closing at once.
            end = FText.indexOf(QLatin1String("-->"), FPos + 4);
            end = end < 0 ? -1 : end + 3;
        } else if (FText.mid(FPos, 9) == QLatin1String("<![CDATA[")) {
            end = FText.indexOf(QLatin1String("]]>"), FPos + 9);
            end = end < 0 ? -1 : end + 3;
        } else {
            // Counts square brackets so that a document type's internal subset does not end it
            // early: in "<!DOCTYPE a [<!ELEMENT b ANY>]>" the first ">" is at depth 1 and is
            // passed over, the last is at depth 0 and ends the token.
            int depth = 0;
            for (qsizetype i = FPos + 2; i < FText.size(); ++i) {
                const QChar c = FText.at(i);
                if (c == QLatin1Char('['))
                    ++depth;
                else if (c == QLatin1Char(']'))
                    --depth;
                else if (c == QLatin1Char('>') && depth <= 0) {
                    end = i + 1;
                    break;
                }
            }
        }
        if (end < 0) {
            // Without a closing mark the rest of the text is consumed; leaving FPos in place would
            // make BuildTree read the same spot forever.
            FPos = FText.size();
            return token;
        }
        token.Kind = xnkMarkup;
        // The whole markup, marks included, is stored as the name, and NodeToXml writes it back
        // unchanged.
        token.Name = FText.mid(FPos, end - FPos);
        FPos = end;
        return token;
    }
    if (tag && FText.mid(FPos, 2) == QLatin1String("</"))
        token.Kind = xnkEndTag;
    const QChar terminator = tag ? QLatin1Char('>') : QLatin1Char('<');
    QString text;
    bool nameTaken = false;
    qsizetype i = FPos;
    for (; i < FText.size() && FText.at(i) != terminator; ++i) {
        const QChar c = FText.at(i);
        // The first blank ends the name. What follows is collected as the attribute string, with
        // its later blanks kept.
        if (tag && !nameTaken && c == QLatin1Char(' ')) {
            token.Name = text;
            text.clear();
            nameTaken = true;
            continue;
        }
        text.append(c);
    }
    if (!tag) {
        // A text run; one the text ends in is kept rather than lost.
        token.Kind = xnkText;
        token.Text = Unescape(text);
        FPos = i;
        return token;
    }
    if (i >= FText.size()) {
        // An unterminated tag is dropped.
        FPos = i;
        return token;
    }
    // The character before ">" decides the kind: "/" means an empty element, "?" a declaration. An
    // end tag such as "</a>" has neither and keeps the kind set above.
    const QChar before = i > FPos ? FText.at(i - 1) : QChar();
    if (!nameTaken) {
        token.Name = TrimRight(text, QStringLiteral("/?"));
        token.Attributes.clear();
    } else {
        token.Attributes = text + QLatin1Char('>');
    }
    if (before == QLatin1Char('/'))
        token.Kind = xnkEmptyElement;
    else if (before == QLatin1Char('?'))
        token.Kind = xnkDeclaration;
    else if (token.Kind != xnkEndTag)
        token.Kind = xnkElement;
    FPos = i + 1;
    // Strips what the scan left on both parts. From "<a id="1"/>" the name arrives as "<a" and the
    // attributes as "id="1"/>"; they leave as "a" and "id="1"".
    token.Attributes = TrimRight(token.Attributes.trimmed(), QStringLiteral("/>?"));
    token.Name = TrimLeft(token.Name, QStringLiteral("/<?"));
    return token;
}

std::unique_ptr<TXmlNode> TXmlDecoder::BuildTree()
{
    // This node stands for the document and is not part of it: DocumentToXml writes its children
    // and skips the root itself.
    auto root = std::make_unique<TXmlNode>();
    root->Name = QStringLiteral("Root");
    root->Kind = xnkElement;
    TXmlNode* current = root.get();
    // Number of open elements below the root; it moves together with current, up on a start tag
    // and down on an end tag.
    int depth = 0;
    // Starting over here allows the tree to be built again from the same text.
    FPos = 0;
    while (FPos < FText.size() && (FText.at(FPos) == QLatin1Char(' ') || FText.at(FPos) == QLatin1Char('\r') ||
                                   FText.at(FPos) == QLatin1Char('\n')))
        ++FPos;
    while (!AtEnd()) {
        const TXmlToken token = ReadToken();
        switch (token.Kind) {
        case xnkDeclaration:
        case xnkEmptyElement:
            current->AddChild(token.Kind, token.Name, token.Attributes);
            break;
        case xnkElement:
            // Nesting stops at the parser's own depth limit; deeper elements stay at it.
            if (depth < MaxDepth) {
                current = current->AddChild(token.Kind, token.Name, token.Attributes);
                ++depth;
            } else {
                current->AddChild(token.Kind, token.Name, token.Attributes);
            }
            break;
        case xnkMarkup:
            current->AddChild(xnkMarkup, token.Name);
            break;
        case xnkText:
            // Indentation between tags is dropped, so it does not show up as rows.
            if (token.Text.trimmed().isEmpty())
                break;
            // The only content of an element becomes its value; text beside other content
            // (and text outside every element) gets a row of its own.
            if (current != root.get() && current->Children.empty() && current->Value.isEmpty()) {
                // In "<a>x<b/></a>" the "x" becomes the value of a, and b its child. In
                // "<a><b/>x</a>" the child is already there, so "x" gets a nameless text row
                // behind it and the order survives writing.
                current->Value = token.Text;
                current->Kind = xnkText;
            } else {
                current->AddChild(xnkText)->Value = token.Text;
            }
            break;
        case xnkEndTag:
            // An end tag without an open element closes nothing.
            if (current->Parent) {
                current = current->Parent;
                --depth;
            }
            break;
        default:
            break;
        }
    }
    // Elements still open when the text ends stay in the tree where they were added.
    return root;
}

void TXmlDecoder::LoadFromBytes(const QByteArray& bytes, bool wide, int loadMode)
{
    FLastError.clear();
    QString text;
    if (wide) {
        // Rounds up so an odd last byte is not lost: the bytes 41 00 42 give two characters, the
        // second with a high byte of 0. The low byte comes first in each pair.
        text.resize((bytes.size() + 1) / 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto lo = uchar(bytes.at(2 * i));
            const auto hi = 2 * i + 1 < bytes.size() ? uchar(bytes.at(2 * i + 1)) : uchar(0);
            text[i] = QChar(char16_t(lo | (hi << 8)));
        }
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
    }
    // A byte order mark left in place would be read as text in front of the first tag.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Stored before the check, so BuildTree has the text to work on whatever the result is.
    SetText(text);
    if (text.isEmpty())
        return;
    QString error;
    bool ok;
    // Mode 0 checks the document as it stands, using the raw bytes when they are not wide. Mode 2
    // checks it inside a root element, so a fragment such as "<a/><b/>" can pass. Mode 1 tries the
    // plain text first and the wrapped form after a failure, and reports the wrapped form's error
    // if both fail.
    if (!wide && loadMode == 0)
        ok = CheckXmlWellFormed(bytes, &error);
    else if (loadMode == 2)
        ok = CheckXmlTextWellFormed(QStringLiteral("<root>") + text + QStringLiteral("</root>"), &error);
    else {
        ok = CheckXmlTextWellFormed(text, &error);
        if (!ok && loadMode == 1) {
            QString wrapped;
            ok = CheckXmlTextWellFormed(QStringLiteral("<root>") + text + QStringLiteral("</root>"), &wrapped);
            if (!ok)
                error = wrapped;
        }
    }
    if (!ok)
        FLastError = error;
}

// -- writing -----------------------------------------------------------------------------------

QString TXmlDecoder::Escape(const QString& value)
{
    QString text = value;
    // The ampersand has to go first. Replaced last, it would hit the entities just written and
    // turn "<" into "&amp;lt;".
    text.replace(QLatin1String("&"), QLatin1String("&amp;"));
    text.replace(QLatin1String("<"), QLatin1String("&lt;"));
    text.replace(QLatin1String(">"), QLatin1String("&gt;"));
    text.replace(QLatin1String("'"), QLatin1String("&apos;"));
    text.replace(QLatin1String("\""), QLatin1String("&quot;"));
    return text;
}

// Writes a node without its children: "<a />" when empty, "<a>x</a>" with just a value, and "<a>"
// or "<a>x" when children follow, leaving the closing tag to SubtreeToXml.
QString TXmlDecoder::NodeToXml(const TXmlNode& node)
{
    if (node.Kind == xnkMarkup)
        return node.Name;
    const QString value = node.Value.isEmpty() ? QString() : Escape(node.Value);
    // A nameless text row is bare text beside other content, so its escaped value is written
    // without tags.
    if (node.Name.isEmpty())
        return node.Kind == xnkText ? value : QString();
    const bool declaration = node.Kind == xnkDeclaration;
    QString xml = QStringLiteral("<");
    if (declaration)
        xml += QLatin1Char('?');
    xml += node.Name;
    if (!node.Attributes.isEmpty())
        xml += QLatin1Char(' ') + node.Attributes;
    if (declaration)
        xml += QLatin1Char('?');
    else if (node.Children.empty() && node.Value.isEmpty())
        xml += QStringLiteral(" /");
    xml += QLatin1Char('>');
    if (declaration)
        return xml;
    xml += value;
    if (node.Children.empty() && !node.Value.isEmpty() && !node.Unique)
        xml += QStringLiteral("</") + node.Name + QLatin1Char('>');
    return xml;
}

QString TXmlDecoder::SubtreeToXml(const TXmlNode& node)
{
    QString xml = NodeToXml(node);
    for (const auto& child : node.Children)
        xml += child->Children.empty() ? NodeToXml(*child) : SubtreeToXml(*child);
    // Closes what NodeToXml left open. The test for children mirrors the one there, so an element
    // is not closed twice.
    if (!node.Name.isEmpty() && node.Kind != xnkDeclaration && node.Kind != xnkMarkup && !node.Children.empty())
        xml += QStringLiteral("</") + node.Name + QLatin1Char('>');
    return xml;
}

QString TXmlDecoder::DocumentToXml(const TXmlNode& root)
{
    QString xml;
    for (const auto& child : root.Children)
        xml += SubtreeToXml(*child);
    return xml;
}

QByteArray TXmlDecoder::DocumentToBytes(const TXmlNode& root, bool wide)
{
    const QString xml = DocumentToXml(root);
    if (!wide)
        return xml.toUtf8();
    QByteArray bytes;
    // Two bytes per UTF-16 unit, low byte first, as LoadFromBytes reads them: "A" becomes 41 00.
    // No byte order mark is written.
    bytes.reserve(xml.size() * 2);
    for (QChar c : xml) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// -- node clipboard ----------------------------------------------------------------------------

namespace {

QString Quoted(const QString& text)
{
    return QuotedText(text, QLatin1Char('"'));
}

// Writes a record of five fields for the node, then those of its children. Parents come before
// their children, and PasteNodes needs that order to rebuild the tree from levels alone.
void AppendRecords(const TXmlNode& node, int baseLevel, QString& out)
{
    // The three strings share one arg() call, so a "%4" inside a name or value is not replaced by
    // a later argument.
    out += QStringLiteral("%1;%2;%3;%4;%5;")
               .arg(node.Level() - baseLevel)
               .arg(node.Kind)
               .arg(Quoted(node.Name), Quoted(node.Attributes), Quoted(node.Value));
    for (const auto& child : node.Children)
        AppendRecords(*child, baseLevel, out);
}

// Fields separated by ";" outside double quotes; quoted fields lose their quotes.
QStringList ClipboardFields(const QString& text)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside a quoted field stands for one quote and does not end the
                // field.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // A field counts once its ";" is seen, so an unfinished tail is left out; AppendRecords ends
    // its fields that way, the last one too.
    return fields;
}

} // namespace

QString TXmlDecoder::NodesToClipboard(const TXmlNode& node)
{
    QString out;
    // Levels are kept as in the tree; pasting only compares them.
    AppendRecords(node, 0, out);
    return out;
}

// Inserts the first node as the first child of parent and returns it, or null with a message in
// error if nothing was pasted. The error pointer may be null.
TXmlNode* TXmlDecoder::PasteNodes(TXmlNode& parent, const QString& clipboard, QString* error)
{
    const QStringList fields = ClipboardFields(clipboard);
    if (fields.size() < 5) {
        if (error)
            *error = QStringLiteral("The node clipboard is empty");
        return nullptr;
    }
    TXmlNode* first = nullptr;
    TXmlNode* previous = nullptr;
    int previousLevel = 0;
    std::vector<std::pair<int, TXmlNode*>> pasted; // recorded level, row
    for (qsizetype at = 0; at + 5 <= fields.size(); at += 5) {
        bool levelOk = false;
        bool kindOk = false;
        const int level = fields.at(at).toInt(&levelOk);
        const int kind = fields.at(at + 1).toInt(&kindOk);
        // An unreadable level or kind ends the paste, but nodes inserted before it stay and the
        // result is still the first of them.
        if (!levelOk || !kindOk)
            break;
        auto node = std::make_unique<TXmlNode>();
        node->Kind = kind;
        node->Name = fields.at(at + 2);
        node->Attributes = fields.at(at + 3);
        node->Value = fields.at(at + 4);
        node->Unique = kind == xnkDeclaration;
        TXmlNode* owner = nullptr;
        if (!first) {
            first = parent.InsertChild(0, std::move(node));
            previous = first;
            previousLevel = level;
            pasted.push_back({level, first});
            continue;
        }
        if (level > previousLevel) {
            owner = previous;
        } else if (level == previousLevel) {
            owner = previous->Parent;
        } else {
            // Going back up, the owner is the latest node one level higher. With levels 2, 3, 4, 3
            // the last record looks for level 2 and finds the first node, so it becomes a sibling
            // of the second.
            for (auto it = pasted.rbegin(); it != pasted.rend(); ++it)
                if (it->first == level - 1) {
                    owner = it->second;
                    break;
                }
        }
        // With no recorded owner the node is added beside the first one, under parent.
        if (!owner)
            owner = &parent;
        previous = owner->InsertChild(owner->Children.size(), std::move(node));
        previousLevel = level;
        pasted.push_back({level, previous});
    }
    if (!first && error)
        *error = QStringLiteral("The node clipboard holds no node");
    return first;
}

// -- attributes --------------------------------------------------------------------------------

std::vector<std::pair<QString, QString>> TXmlDecoder::SplitAttributes(const QString& attributes)
{
    std::vector<std::pair<QString, QString>> rows;
    if (attributes.isEmpty())
        return rows;
    QString text = attributes;
    // One pass may leave pairs behind: three blanks become two, then one. Without this the split
    // would yield empty pieces, and with them blank rows.
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    for (const QString& piece : text.split(QLatin1Char(' '))) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        QString name = eq < 0 ? QString() : piece.left(eq);
        QString value = eq < 0 ? piece : piece.mid(eq + 1);
        // Removes a surrounding pair of quotes: "id="5"" gives the name id and the value 5. The
        // length test keeps a lone quote from counting as both ends.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        else if (value.startsWith(QLatin1Char('"')))
            value.remove(0, 1);
        else if (value.endsWith(QLatin1Char('"')))
            value.chop(1);
        rows.emplace_back(name, value);
    }
    return rows;
}

// Puts the quotes back that SplitAttributes removed, so id and 5 become "id="5"" again. Values are
// inserted as they are, without escaping.
QString TXmlDecoder::JoinAttributes(const std::vector<std::pair<QString, QString>>& attributes)
{
    QStringList pieces;
    for (const auto& [name, value] : attributes)
        pieces << name + QStringLiteral("=\"") + value + QLatin1Char('"');
    return pieces.join(QLatin1Char(' '));
}

} // namespace harlock
