#pragma once

#include "foundation/util/Classes.h"
#include "foundation/util/Exception.h"

#include <QString>

#include <cstdint>

class QIODevice;

namespace harlock {

class TCollection;
class TCollectionItem;
struct TPropInfo;

// Malformed input: "XMLSerializerException" CR LF CR LF and the detail.
class XMLSerializerException : public Exception {
public:
    explicit XMLSerializerException(const QString& detail)
        : Exception(QStringLiteral("XMLSerializerException\r\n\r\n") + detail), Detail(detail)
    {
    }
    QString Detail;
};

// Fills an existing object, its owned objects and its collections from XML text
// in which every published property is an element named after the property.
//
// The text is scanned, not parsed: element names compare case-sensitively, an
// element's content ends at the first closing tag of its name, and attributes,
// comments and declarations are not understood. So files whose texts hold
// unescaped reserved characters, as older writers left them, still read.
// The root element is named after the object's class (without namespace); a
// collection is read from a sequence of root-level item elements.
class TXMLSerializer : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool GenerateFormattedXML MEMBER GenerateFormattedXML)
    Q_PROPERTY(bool ExcludeEmptyValues MEMBER ExcludeEmptyValues)
    Q_PROPERTY(bool ExcludeDefaultValues MEMBER ExcludeDefaultValues)
    Q_PROPERTY(bool ReplaceReservedSymbols MEMBER ReplaceReservedSymbols)
    Q_PROPERTY(bool StrongConformity MEMBER StrongConformity)
public:
    explicit TXMLSerializer(QObject* owner = nullptr) : TComponent(owner) {}

    // The writing side's decisions (not called when reading).
    virtual bool CanSerializeObject(QObject* object) { return true; }
    virtual bool CanSerializeCollection(TCollection* collection) { return true; }
    // The item that the element whose first child holds firstElementText fills;
    // nullptr makes a new item.
    virtual TCollectionItem* CreateCollectionItem(TCollection* collection,
                                                  const QString& firstElementText)
    {
        return nullptr;
    }

    // Reads the rest of the stream as UTF-16LE text (the caller skips a byte-order
    // mark) and fills the object. Raises XMLSerializerException; conversion errors
    // (EConvertError) pass unchanged. A collection's items end at the first error,
    // which is dropped.
    void Deserialize(QObject* object, QIODevice* stream);
    void Deserialize(QObject* object, const QString& text);
    // Fills one object from the element of that name found from the current
    // position; limit >= 0: the closing tag must lie before it. Answers false when
    // the start tag is missing and StrongConformity is off.
    bool DeSerializeInternal(QObject* object, const QString& name, qsizetype limit);

    bool GenerateFormattedXML = true;
    bool ExcludeEmptyValues = false;
    bool ExcludeDefaultValues = false;
    bool ReplaceReservedSymbols = false;
    bool StrongConformity = true;

    // The class name an element is named after ("TIFProject").
    static QString ElementNameOf(const QMetaObject* meta);

private:
    void SetProperty(QObject* object, const TPropInfo& info, const QString& content,
                     qsizetype contentStart, qsizetype contentEnd);
    void ReadCollection(TCollection* collection, qsizetype limit);
    qsizetype SkipBlanks(qsizetype pos) const;

    QString FText;
    qsizetype FPos = 0;
};

} // namespace harlock
