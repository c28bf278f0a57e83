/*
 * Parses XML held in memory with libxml2 and tells whether it is well-formed, turning away
 * whatever lies outside the document. Two hooks do the refusing: a process-wide resource loader
 * that counts and denies loads, and an entity declaration handler that finds its TParseState
 * through the context's _private pointer, records the refusal and stops the parser. The byte check
 * and the text check both end in ParseXmlDocument, so set-up, error text and the freeing of the
 * document live in one place.
 */
#include "foundation/util/XmlCheck.h"

#include <libxml/parser.h>
#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <atomic>
#include <climits>
#include <mutex>

namespace harlock {

namespace {

std::atomic<int> refusedLoads{0};

// Every resource the parser would read (external subsets, entities, XInclude) is refused.
xmlParserInputPtr RefuseLoad(const char*, const char*, xmlParserCtxtPtr context)
{
    ++refusedLoads;
    if (context)
        xmlStopParser(context);
    return nullptr;
}

void InstallLoader()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseLoad);
    });
}

struct TParseState {
    QString Error;
    bool External = false;
    // The handler the hook replaced; internal entities are passed on to it, so they still get
    // declared.
    void (*EntityDecl)(void*, const xmlChar*, int, const xmlChar*, const xmlChar*,
                       xmlChar*) = nullptr;
};

void OnEntityDecl(void* ctx, const xmlChar* name, int type, const xmlChar* publicId,
                  const xmlChar* systemId, xmlChar* content)
{
    auto* context = static_cast<xmlParserCtxtPtr>(ctx);
    auto* state = static_cast<TParseState*>(context->_private);
    // A systemId alone is enough to refuse, whatever the type says; an entity with a plain quoted
    // value has none and goes on to the saved handler.
    if (type == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
        type == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY ||
        systemId) {
        state->External = true;
        state->Error = QStringLiteral("External entity \"%1\" refused (line %2)")
                           .arg(QString::fromUtf8(reinterpret_cast<const char*>(name)))
                           .arg(xmlSAX2GetLineNumber(ctx));
        xmlStopParser(context);
        return;
    }
    if (state->EntityDecl)
        state->EntityDecl(ctx, name, type, publicId, systemId, content);
}

} // namespace

void InstallRefusingXmlLoader()
{
    InstallLoader();
}

bool CheckXmlWellFormed(const QByteArray& bytes, QString* error)
{
    return ParseXmlDocument(bytes, {}, error);
}

bool ParseXmlDocument(const QByteArray& bytes, const std::function<void(_xmlDoc* doc)>& use,
                      QString* error, bool keepBlanks)
{
    InstallLoader();
    // xmlCtxtReadMemory takes the length as an int, so a larger size would be cut by the cast
    // below.
    if (bytes.size() > INT_MAX) {
        if (error)
            *error = QStringLiteral("Document too large");
        return false;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        if (error)
            *error = QStringLiteral("Out of memory");
        return false;
    }
    TParseState state;
    context->_private = &state;
    // The old handler is saved before the hook takes its slot; the other way round OnEntityDecl
    // would call itself.
    state.EntityDecl = context->sax->entityDecl;
    context->sax->entityDecl = OnEntityDecl;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                        (keepBlanks ? 0 : XML_PARSE_NOBLANKS);
    xmlDocPtr doc =
        xmlCtxtReadMemory(context, bytes.constData(), int(bytes.size()), nullptr, nullptr, options);
    bool ok = doc && context->wellFormed && !state.External;
    // A refused entity keeps its own message. Otherwise the parser's last error is used, which has
    // to be read before the context is freed.
    if (!ok && state.Error.isEmpty()) {
        const xmlError* last = xmlCtxtGetLastError(context);
        if (last && last->message)
            state.Error = QStringLiteral("%1 (line %2)")
                              .arg(QString::fromUtf8(last->message).trimmed())
                              .arg(last->line);
        else
            state.Error = QStringLiteral("The document is not well-formed");
    }
    context->_private = nullptr;
    xmlFreeParserCtxt(context);
    if (error)
        *error = ok ? QString() : state.Error;
    if (ok && use) {
        try {
            use(doc);
        } catch (...) {
            xmlFreeDoc(doc);
            throw;
        }
    }
    // This hangs on doc, not on ok, so a document that was built but rejected is freed too.
    if (doc)
        xmlFreeDoc(doc);
    return ok;
}

bool CheckXmlTextWellFormed(const QString& text, QString* error)
{
    // The text is already decoded: a declared encoding must not re-decode its UTF-8 bytes.
    QByteArray bytes = text.toUtf8();
    if (text.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = bytes.indexOf("?>");
        if (end > 0) {
            QByteArray declaration = bytes.left(end);
            const qsizetype at = declaration.indexOf("encoding");
            if (at > 0) {
                // 8 is the length of the word encoding. The scan stops at the first quote of
                // either kind, and the same kind must close the value; without it the bytes stay
                // as they are.
                qsizetype stop = at + 8;
                while (stop < declaration.size() && declaration.at(stop) != '"' &&
                       declaration.at(stop) != '\'')
                    ++stop;
                const char quote = stop < declaration.size() ? declaration.at(stop) : '"';
                const qsizetype close = declaration.indexOf(quote, stop + 1);
                if (close > stop)
                    bytes.replace(at, close + 1 - at, "encoding=\"UTF-8\"");
            }
        }
    }
    return CheckXmlWellFormed(bytes, error);
}

int RefusedXmlLoads()
{
    return refusedLoads.load();
}

} // namespace harlock
