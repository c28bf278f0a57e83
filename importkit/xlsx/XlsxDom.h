#pragma once

// Read views of the elements of an XLSX part, over libxml2's pull reader straight from
// the part stream: no document tree, no DTD, no entity substitution, no network.

#include "importkit/readers/Sorrel3ZipMcpt.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace harlock::sorrel {

class TXlsxXmlReader {
public:
    // Reads the part; the name and file name go into messages.
    TXlsxXmlReader(std::unique_ptr<TPackagePart> part, const QString& fileName);
    // Reads bytes held in memory (the part readers of the fuzz harness).
    TXlsxXmlReader(const QByteArray& bytes, const QString& partName, const QString& fileName);
    ~TXlsxXmlReader();
    TXlsxXmlReader(const TXlsxXmlReader&) = delete;
    TXlsxXmlReader& operator=(const TXlsxXmlReader&) = delete;

    // Moves to the next element start; false at the end of the part. Raises
    // EDocumentFileError for malformed XML or a DTD.
    bool NextElement();
    // Moves to the next element start below the element at depth (an element start
    // read before); false once that element has ended.
    bool NextElementWithin(int depth);
    // The element's name as written (with its prefix) and its depth (the root is 0).
    QByteArray Name() const;
    // Whether the element's name as written is name (no copy).
    bool NameIs(const char* name) const;
    int Depth() const;
    bool IsEmptyElement() const;
    // The attribute's value as written ("r", "r:id"); isNull() when absent.
    QString Attribute(const char* name) const;
    // The values of up to three attributes in one walk over the element's attributes
    // (null for absent ones, and for null names).
    void Attributes(const char* a, QString& va, const char* b, QString& vb, const char* c,
                    QString& vc) const;
    // The text of the element the reader stands on and all its descendants (whitespace
    // kept inside "t" elements only); the reader then stands on its end.
    QString ElementText();
    // Passes over the element's subtree.
    void Skip();

    // Names by namespace, whatever prefix the document binds.
    bool Is(const char* namespaceUri, const char* localName) const;
    // The attribute of the namespace; isNull() when absent.
    QString AttributeNs(const char* namespaceUri, const char* localName) const;
    // The values of up to three attributes of the namespace in one walk over the element's
    // attributes (null for absent ones, and for null names).
    void AttributesNs(const char* namespaceUri, const char* a, QString& va, const char* b,
                      QString& vb, const char* c, QString& vc) const;
    enum TNodeKind { nkElement, nkEnd, nkText };
    // Moves to the next node below the element at depth: an element start, an element end
    // or text (white space included); false once that element has ended.
    bool NextNodeWithin(int depth, TNodeKind& kind);
    // The text of the text node the reader stands on.
    QString Value() const;

    struct TState;

private:
    bool Step();
    [[noreturn]] void Malformed();
    std::unique_ptr<TState> FState;
};

} // namespace harlock::sorrel
