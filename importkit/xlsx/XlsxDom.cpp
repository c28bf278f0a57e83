/*
 * Wraps libxml2's pull parser over a package part or a byte array, so that workbook code can walk
 * elements, attributes and text in document order. The moves all go through one step function,
 * which turns parser errors, failed stream reads and DTDs into EDocumentFileError. Callers steer
 * by depth: they note the depth of an element start, then ask for nodes below it until the answer
 * is false. Parser, input and error state live together in one heap object, whose address libxml2
 * holds as its read context.
 */
#include "importkit/xlsx/XlsxDom.h"

#include "foundation/util/XmlCheck.h"

#include <libxml/xmlreader.h>

#include <climits>
#include <cstring>
#include <vector>

namespace harlock::sorrel {

namespace {

// No entity substitution, DTD loading, network or huge mode.
constexpr int kReaderOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

QString Text(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// The text of a value that is present: empty, never null.
QString PresentText(const xmlChar* text)
{
    QString t = Text(text);
    if (t.isNull())
        t = QLatin1String("");
    return t;
}

// An attribute value the reader handed over, freed: null when absent.
QString TakeValue(xmlChar* value)
{
    if (!value)
        return QString();
    QString text = PresentText(value);
    xmlFree(value);
    return text;
}

// The values of up to three attributes of the reader's element (null names are not read);
// an attribute missing gives a null text, an empty one an empty text. With a namespace
// URI, only attributes of that namespace count, by their local names.
void ReadAttributes(xmlTextReaderPtr reader, const char* namespaceUri, const char* a,
                    QString& va, const char* b, QString& vb, const char* c, QString& vc)
{
    // Cleared first: the early return below and names not found must leave null texts, not what
    // the caller's strings held before.
    va = QString();
    vb = QString();
    vc = QString();
    if (xmlTextReaderMoveToFirstAttribute(reader) != 1)
        return;
    do {
        const char* name = nullptr;
        if (!namespaceUri) {
            name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
        } else {
            const char* uri =
                reinterpret_cast<const char*>(xmlTextReaderConstNamespaceUri(reader));
            // In a do-while, continue goes to the loop condition, so the walk still moves on. An
            // attribute without a prefix has no namespace URI and is passed over here.
            if (!uri || std::strcmp(uri, namespaceUri) != 0)
                continue;
            name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
            if (!name)
                continue;
        }
        QString* into = nullptr;
        if (a && std::strcmp(name, a) == 0)
            into = &va;
        else if (b && std::strcmp(name, b) == 0)
            into = &vb;
        else if (c && std::strcmp(name, c) == 0)
            into = &vc;
        if (into)
            *into = PresentText(xmlTextReaderConstValue(reader));
    } while (xmlTextReaderMoveToNextAttribute(reader) == 1);
    // The walk left the reader on an attribute node. Without this, name and depth queries that
    // follow would answer for the attribute instead of its element.
    xmlTextReaderMoveToElement(reader);
}

} // namespace

// ReadPart gets the address of this object from libxml2, so it must not move while the parser
// lives. The input is Part when that is set, otherwise Bytes from BytesAt on.
struct TXlsxXmlReader::TState {
    std::unique_ptr<TPackagePart> Part;
    QByteArray Bytes;
    qsizetype BytesAt = 0;
    QString PartName;
    QString FileName;
    xmlTextReaderPtr Reader = nullptr;
    // Set when an error is raised; Step then reports the end instead of touching the broken parser
    // again.
    bool Failed = false;
    // ElementText's stack of open elements, kept between calls.
    std::vector<bool> Open;
    QString Failure; // an error of the part stream, raised after the parser returned
    // The parser is freed in the destructor body, while the part and bytes it reads from still
    // exist; members are destroyed after the body.
    ~TState()
    {
        if (Reader)
            xmlFreeTextReader(Reader);
    }
};

namespace {

// Gives the count of bytes put into buffer, 0 at the end of the input and -1 for an error. The
// caller is C code, through which no C++ exception may pass, so the message waits in Failure until
// Malformed raises it.
int ReadPart(void* context, char* buffer, int length)
{
    auto* state = static_cast<TXlsxXmlReader::TState*>(context);
    try {
        if (state->Part)
            return int(state->Part->Read(buffer, length));
        const qsizetype n = std::min<qsizetype>(length, state->Bytes.size() - state->BytesAt);
        std::memcpy(buffer, state->Bytes.constData() + state->BytesAt, size_t(n));
        state->BytesAt += n;
        return int(n);
    } catch (const Exception& e) {
        state->Failure = e.Message();
        return -1;
    }
}

int ClosePart(void*)
{
    return 0;
}

} // namespace

TXlsxXmlReader::TXlsxXmlReader(std::unique_ptr<TPackagePart> part, const QString& fileName)
    : FState(std::make_unique<TState>())
{
    InstallRefusingXmlLoader();
    // Read before the move below, which leaves part empty.
    FState->PartName = part->Entry().Name;
    FState->FileName = fileName;
    FState->Part = std::move(part);
    FState->Reader =
        xmlReaderForIO(ReadPart, ClosePart, FState.get(), nullptr, nullptr, kReaderOptions);
    if (!FState->Reader)
        Malformed();
}

TXlsxXmlReader::TXlsxXmlReader(const QByteArray& bytes, const QString& partName,
                               const QString& fileName)
    : FState(std::make_unique<TState>())
{
    InstallRefusingXmlLoader();
    FState->Bytes = bytes;
    FState->PartName = partName;
    FState->FileName = fileName;
    FState->Reader =
        xmlReaderForIO(ReadPart, ClosePart, FState.get(), nullptr, nullptr, kReaderOptions);
    if (!FState->Reader)
        Malformed();
}

TXlsxXmlReader::~TXlsxXmlReader() = default;

// A pending stream error is raised in place of the XML message, which would only describe its
// consequence. Also reached when the parser could not be created; the line is then 0.
void TXlsxXmlReader::Malformed()
{
    FState->Failed = true;
    if (!FState->Failure.isEmpty())
        throw EDocumentFileError(FState->Failure);
    const int line = FState->Reader ? xmlTextReaderGetParserLineNumber(FState->Reader) : 0;
    throw EDocumentFileError(
        QStringLiteral("The part %1 of the file %2 is not well-formed XML (line %3)")
            .arg(FState->PartName, FState->FileName)
            .arg(line));
}

bool TXlsxXmlReader::Step()
{
    if (FState->Failed)
        return false;
    const int rc = xmlTextReaderRead(FState->Reader);
    // Failure is tested besides rc, as the parser may still hand out nodes buffered before the
    // read failed.
    if (rc < 0 || !FState->Failure.isEmpty())
        Malformed();
    if (rc == 0)
        return false;
    const int type = xmlTextReaderNodeType(FState->Reader);
    if (type == XML_READER_TYPE_DOCUMENT_TYPE || type == XML_READER_TYPE_ENTITY_REFERENCE) {
        FState->Failed = true;
        throw EDocumentFileError(
            QStringLiteral("The file %1 is not a safe office document: the part %2 declares a DTD")
                .arg(FState->FileName, FState->PartName));
    }
    return true;
}

bool TXlsxXmlReader::NextElement()
{
    while (Step())
        if (xmlTextReaderNodeType(FState->Reader) == XML_READER_TYPE_ELEMENT)
            return true;
    return false;
}

// The element at depth ends with a node of that same depth, so depth or less means its subtree is
// used up. An empty element gets no end node: stepping on from it would land on its next sibling
// and swallow that, hence the test up front.
bool TXlsxXmlReader::NextElementWithin(int depth)
{
    // An empty element has no descendants.
    if (xmlTextReaderDepth(FState->Reader) == depth &&
        xmlTextReaderNodeType(FState->Reader) == XML_READER_TYPE_ELEMENT &&
        xmlTextReaderIsEmptyElement(FState->Reader))
        return false;
    while (Step()) {
        const int type = xmlTextReaderNodeType(FState->Reader);
        const int at = xmlTextReaderDepth(FState->Reader);
        if (at <= depth)
            return false;
        if (type == XML_READER_TYPE_ELEMENT)
            return true;
    }
    return false;
}

QByteArray TXlsxXmlReader::Name() const
{
    return QByteArray(reinterpret_cast<const char*>(xmlTextReaderConstName(FState->Reader)));
}

bool TXlsxXmlReader::NameIs(const char* name) const
{
    const xmlChar* own = xmlTextReaderConstName(FState->Reader);
    return own && std::strcmp(reinterpret_cast<const char*>(own), name) == 0;
}

void TXlsxXmlReader::Attributes(const char* a, QString& va, const char* b, QString& vb,
                                const char* c, QString& vc) const
{
    ReadAttributes(FState->Reader, nullptr, a, va, b, vb, c, vc);
}

int TXlsxXmlReader::Depth() const
{
    return xmlTextReaderDepth(FState->Reader);
}

bool TXlsxXmlReader::IsEmptyElement() const
{
    return xmlTextReaderIsEmptyElement(FState->Reader) == 1;
}

QString TXlsxXmlReader::Attribute(const char* name) const
{
    return TakeValue(
        xmlTextReaderGetAttribute(FState->Reader, reinterpret_cast<const xmlChar*>(name)));
}

// Joins the text nodes below the element. An si with the t text "Tokyo" and an rPh holding its
// reading gives "Tokyo" alone. An empty element returns at once, because it has no end node to
// stop at.
QString TXlsxXmlReader::ElementText()
{
    if (IsEmptyElement())
        return QString();
    xmlTextReaderPtr reader = FState->Reader;
    const int depth = Depth();
    QString text;
    // Whether each open element below this one is a "t": whitespace is kept there only.
    std::vector<bool>& open = FState->Open;
    open.assign(1, NameIs("t"));
    // A phonetic run (rPh, the reading of the text above it) is no part of the text.
    int phonetic = -1;
    while (Step()) {
        const int type = xmlTextReaderNodeType(reader);
        if (type == XML_READER_TYPE_END_ELEMENT) {
            // The reader stays on the end of the starting element, so the parent's next
            // NextElementWithin goes on with the following sibling.
            if (xmlTextReaderDepth(reader) <= depth)
                break;
            // Only an end at the depth of the rPh start closes the run; the t elements inside it
            // end deeper.
            if (xmlTextReaderDepth(reader) == phonetic)
                phonetic = -1;
            if (!open.empty())
                open.pop_back();
            continue;
        }
        if (type == XML_READER_TYPE_ELEMENT) {
            // No end node will come to pop an empty element, so it must not be pushed.
            if (!xmlTextReaderIsEmptyElement(reader)) {
                if (phonetic < 0 && NameIs("rPh"))
                    phonetic = xmlTextReaderDepth(reader);
                open.push_back(NameIs("t"));
            }
            continue;
        }
        if (phonetic >= 0)
            continue;
        const bool space =
            type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
        if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
            (space && !open.empty() && open.back()))
            text += Text(xmlTextReaderConstValue(reader));
    }
    return text;
}

// Leaves the reader on the element's end, or on the element itself when it is empty; the next step
// reaches what follows in both cases.
void TXlsxXmlReader::Skip()
{
    if (IsEmptyElement())
        return;
    const int depth = Depth();
    while (Step()) {
        if (xmlTextReaderNodeType(FState->Reader) == XML_READER_TYPE_END_ELEMENT &&
            xmlTextReaderDepth(FState->Reader) <= depth)
            return;
    }
}

bool TXlsxXmlReader::Is(const char* namespaceUri, const char* localName) const
{
    const xmlChar* local = xmlTextReaderConstLocalName(FState->Reader);
    const xmlChar* uri = xmlTextReaderConstNamespaceUri(FState->Reader);
    return local && uri && std::strcmp(reinterpret_cast<const char*>(local), localName) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(uri), namespaceUri) == 0;
}

QString TXlsxXmlReader::AttributeNs(const char* namespaceUri, const char* localName) const
{
    return TakeValue(
        xmlTextReaderGetAttributeNs(FState->Reader, reinterpret_cast<const xmlChar*>(localName),
                                    reinterpret_cast<const xmlChar*>(namespaceUri)));
}

void TXlsxXmlReader::AttributesNs(const char* namespaceUri, const char* a, QString& va,
                                  const char* b, QString& vb, const char* c, QString& vc) const
{
    ReadAttributes(FState->Reader, namespaceUri, a, va, b, vb, c, vc);
}

// Works like NextElementWithin, but reports ends and text too. The end of the element at depth
// gives false, not nkEnd, so nkEnd stands for descendants alone.
bool TXlsxXmlReader::NextNodeWithin(int depth, TNodeKind& kind)
{
    xmlTextReaderPtr reader = FState->Reader;
    if (xmlTextReaderDepth(reader) == depth &&
        xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT &&
        xmlTextReaderIsEmptyElement(reader))
        return false;
    while (Step()) {
        const int type = xmlTextReaderNodeType(reader);
        if (xmlTextReaderDepth(reader) <= depth)
            return false;
        switch (type) {
        case XML_READER_TYPE_ELEMENT:
            kind = nkElement;
            return true;
        case XML_READER_TYPE_END_ELEMENT:
            kind = nkEnd;
            return true;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            kind = nkText;
            return true;
        // Comments and processing instructions are passed over without a report.
        default:
            break;
        }
    }
    return false;
}

QString TXlsxXmlReader::Value() const
{
    return Text(xmlTextReaderConstValue(FState->Reader));
}

} // namespace harlock::sorrel
