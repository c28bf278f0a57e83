#include "importkit/readers/Sorrel3XMLDoc.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/util/SysErrors.h"
#include "foundation/util/XmlCheck.h"
#include "importkit/base/Sorrel3Utils.h"

#include <QFile>
#include <QHash>

#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace harlock {

namespace sorrel {

namespace {

const QString kFileNotFound = QStringLiteral("File %1 not found");
const QString kNotNodes = QStringLiteral("The expression %1 does not select nodes");

QString Text(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

QString QualifiedName(const xmlChar* name, const xmlNs* ns)
{
    if (ns && ns->prefix)
        return Text(ns->prefix) + QLatin1Char(':') + Text(name);
    return Text(name);
}

// The DOM's name of a node.
QString NodeName(const xmlNode* node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        return QualifiedName(node->name, node->ns);
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return QStringLiteral("#document");
    case XML_DOCUMENT_FRAG_NODE:
        return QStringLiteral("#document-fragment");
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_DTD_NODE:
        return Text(node->name);
    case XML_NAMESPACE_DECL: {
        const auto* ns = reinterpret_cast<const xmlNs*>(node);
        return ns->prefix ? QStringLiteral("xmlns:") + Text(ns->prefix) : QStringLiteral("xmlns");
    }
    default:
        return QString();
    }
}

// The text of the node and its descendants: text and CDATA only; an entity reference gives
// nothing, so no entity is ever expanded.
void AppendText(const xmlNode* node, QByteArray& out)
{
    switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        if (node->content)
            out += reinterpret_cast<const char*>(node->content);
        return;
    case XML_NAMESPACE_DECL:
        if (const xmlChar* href = reinterpret_cast<const xmlNs*>(node)->href)
            out += reinterpret_cast<const char*>(href);
        return;
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        break;
    default:
        return;
    }
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (child->content)
                out += reinterpret_cast<const char*>(child->content);
        } else if (child->type == XML_ELEMENT_NODE) {
            AppendText(child, out);
        }
    }
}

QString NodeText(const xmlNode* node)
{
    QByteArray out;
    AppendText(node, out);
    return QString::fromUtf8(out);
}

QString AttributeValue(const xmlAttr* attr)
{
    QByteArray out;
    for (const xmlNode* child = attr->children; child; child = child->next)
        if (child->type == XML_TEXT_NODE && child->content)
            out += reinterpret_cast<const char*>(child->content);
    return QString::fromUtf8(out);
}

// Every prefix the document declares, and the elements of a default namespace taken out
// of it so that unprefixed names select them.
void CollectNamespaces(xmlNode* node, QHash<QByteArray, QByteArray>& prefixes)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (const xmlNs* ns = node->nsDef; ns; ns = ns->next)
            if (ns->prefix && ns->href) {
                const QByteArray prefix(reinterpret_cast<const char*>(ns->prefix));
                if (!prefixes.contains(prefix))
                    prefixes.insert(prefix, QByteArray(reinterpret_cast<const char*>(ns->href)));
            }
        if (node->ns && !node->ns->prefix)
            node->ns = nullptr;
        CollectNamespaces(node->children, prefixes);
    }
}

// The first error of an evaluation tells the cause; later ones only that it failed.
void KeepFirstXPathError(void* user, xmlErrorPtr error)
{
    auto* first = static_cast<QString*>(user);
    if (first->isEmpty() && error && error->message)
        *first = QString::fromUtf8(error->message).trimmed();
}

// Far above what a selection of rows needs (a predicate over a million nodes).
constexpr unsigned long kXPathOperationLimit = 50'000'000;

struct TXPathResult {
    xmlXPathContextPtr Context = nullptr;
    xmlXPathObjectPtr Object = nullptr;
    ~TXPathResult()
    {
        if (Object)
            xmlXPathFreeObject(Object);
        if (Context)
            xmlXPathFreeContext(Context);
    }
};

} // namespace

TXMLDocFile::TXMLDocFile()
{
    FTable.resize(2, std::vector<QString>(1));
}

void TXMLDocFile::SetFileName(const QString& name)
{
    if (name != FFileName)
        FFileName = name;
}

void TXMLDocFile::CheckFile()
{
    FLoaded = false;
    CheckSourceFileName(FFileName);
}

void TXMLDocFile::Load()
{
    CheckFile();
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(kFileNotFound.arg(FFileName));
    LoadFromBytes(file.readAll());
}

void TXMLDocFile::LoadFromBytes(const QByteArray& bytes)
{
    // Parsed at each evaluation: the document lives only while it is queried.
    FBytes = bytes;
    FParseMessage.clear();
    FLoaded = true;
}

bool TXMLDocFile::CheckDocument()
{
    FParseMessage.clear();
    return CheckXmlWellFormed(FBytes, &FParseMessage);
}

void TXMLDocFile::SetXPath(const QString& expression)
{
    if (expression != FXPath)
        FXPath = expression;
    if (FLoaded)
        Evaluate();
}

QString TXMLDocFile::Cell(int column, int row) const
{
    if (column < 0 || row < 0 || column >= int(FTable.size()))
        return QString();
    const std::vector<QString>& cells = FTable[size_t(column)];
    return row < int(cells.size()) ? cells[size_t(row)] : QString();
}

void TXMLDocFile::Put(int column, int row, const QString& text)
{
    std::vector<QString>& cells = FTable[size_t(column)];
    if (int(cells.size()) <= row)
        cells.resize(size_t(row) + 1);
    cells[size_t(row)] = text;
}

void TXMLDocFile::Evaluate()
{
    FTable.assign(2, std::vector<QString>(1));
    FRowCount = 1;
    if (FXPath.isEmpty() || FBytes.isEmpty())
        return;
    const QByteArray expression = FXPath.toUtf8();
    FParseMessage.clear();
    ParseXmlDocument(FBytes, [&](xmlDoc* doc) {
        QHash<QByteArray, QByteArray> prefixes;
        CollectNamespaces(xmlDocGetRootElement(doc), prefixes);
        TXPathResult result;
        result.Context = xmlXPathNewContext(doc);
        if (!result.Context)
            throw Exception(QStringLiteral("Out of memory"));
        // An expression whose work grows with a power of the document ends at a bound.
        result.Context->opLimit = kXPathOperationLimit;
        result.Context->opCount = 0;
        // libxml2 words the message only when it reports through the thread's handler.
        QString firstError;
        const xmlStructuredErrorFunc oldHandler = xmlStructuredError;
        void* const oldContext = xmlStructuredErrorContext;
        xmlSetStructuredErrorFunc(&firstError, KeepFirstXPathError);
        for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it)
            xmlXPathRegisterNs(result.Context, reinterpret_cast<const xmlChar*>(it.key().constData()),
                               reinterpret_cast<const xmlChar*>(it.value().constData()));
        result.Object =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.constData()), result.Context);
        xmlSetStructuredErrorFunc(oldContext, oldHandler);
        if (!result.Object) {
            throw Exception(firstError.isEmpty() ? QStringLiteral("Invalid expression") : firstError);
        }
        if (result.Object->type != XPATH_NODESET)
            throw Exception(kNotNodes.arg(FXPath));
        FTable[0][0] = QStringLiteral("Node name");
        FTable[1][0] = QStringLiteral("Text");
        QHash<QString, int> columns; // case-folded name -> column
        auto column = [&](const QString& name) {
            const QString key = name.toCaseFolded();
            auto it = columns.constFind(key);
            if (it != columns.constEnd())
                return *it;
            const int index = int(FTable.size());
            FTable.emplace_back(1, name);
            columns.insert(key, index);
            return index;
        };
        const xmlNodeSet* nodes = result.Object->nodesetval;
        int r = 1;
        for (int i = 0; nodes && i < nodes->nodeNr; ++i) {
            const xmlNode* node = nodes->nodeTab[i];
            if (!node || node->type == XML_TEXT_NODE || node->type == XML_COMMENT_NODE)
                continue;
            Put(0, r, NodeName(node));
            if (const QString text = NodeText(node); !text.isEmpty())
                Put(1, r, text.trimmed());
            if (node->type == XML_ELEMENT_NODE && DataLocation == TReaderEnums::tlAttributes) {
                for (const xmlAttr* a = node->properties; a; a = a->next) {
                    const QString name = QualifiedName(a->name, a->ns);
                    if (!name.isEmpty())
                        Put(column(name), r, AttributeValue(a));
                }
            } else if (DataLocation == TReaderEnums::tlSubNodes && node->type != XML_NAMESPACE_DECL) {
                for (const xmlNode* child = node->children; child; child = child->next) {
                    const QString name = NodeName(child);
                    if (name.isEmpty())
                        continue;
                    const int c = column(name);
                    QString text = NodeText(child);
                    if (child->type == XML_ELEMENT_NODE) {
                        if (xmlChar* type = xmlGetNoNsProp(
                                child, reinterpret_cast<const xmlChar*>("datatype"))) {
                            if (Text(type) == QLatin1String("binary.base64"))
                                text = BytesToBinaryText(Base64Decode(text.toLatin1()));
                            xmlFree(type);
                        }
                    }
                    Put(c, r, text);
                }
            }
            ++r;
        }
        FRowCount = r;
    }, &FParseMessage);
}

} // namespace sorrel

// ---------------------------------------------------------------------------------------------
// TSorrel3XMLDoc

using namespace sorrel;

namespace {

const QByteArray kXmlSection = QByteArrayLiteral("XML_OPTIONS");

} // namespace

TSorrel3XMLDoc::TSorrel3XMLDoc(QObject* owner) : TSorrel3TableReader(owner) {}

TSorrel3XMLDoc::~TSorrel3XMLDoc() = default;

int TSorrel3XMLDoc::OpenSource()
{
    FReader = std::make_unique<TXMLDocFile>();
    FReader->SetFileName(FileName());
    FReader->Load();
    FReader->DataLocation = FDataLocation;
    FReader->SetXPath(FXPath);
    return std::max(0, FReader->RowCount());
}

void TSorrel3XMLDoc::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3TableReader::SaveConfiguration(ini);
    ini.WriteInteger(kXmlSection, "SkipLines", SkipFirstRows());
}

void TSorrel3XMLDoc::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3TableReader::LoadConfiguration(ini);
    SetSkipFirstRows(ini.ReadInteger(kXmlSection, "SkipLines", SkipFirstRows()));
}

} // namespace harlock
