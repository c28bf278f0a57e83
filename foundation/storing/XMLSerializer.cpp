#include "foundation/storing/XMLSerializer.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/storing/PropInfo.h"

#include <QIODevice>
#include <QLocale>

namespace harlock {

namespace {

// Clears the working text when a read ends, however it ends.
struct TextHolder {
    QString& Text;
    ~TextHolder() { Text.clear(); }
};

QString startTag(const QString& name)
{
    return QLatin1Char('<') + name + QLatin1Char('>');
}

QString closeTag(const QString& name)
{
    return QStringLiteral("</") + name + QLatin1Char('>');
}

[[noreturn]] void convertError(const QString& text, const char* kind)
{
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind)));
}

int64_t parseInteger(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    int64_t value = QLocale().toLongLong(t, &ok);
    if (ok)
        return value;
    if (TextToInt(t.toUtf8(), value))
        return value;
    convertError(text, "integer");
}

} // namespace

QString TXMLSerializer::ElementNameOf(const QMetaObject* meta)
{
    QString name = QString::fromLatin1(meta->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

void TXMLSerializer::Deserialize(QObject* object, QIODevice* stream)
{
    const QByteArray bytes = stream->readAll();
    QString text((bytes.size() + 1) / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto lo = uchar(bytes[2 * i]);
        const auto hi = 2 * i + 1 < bytes.size() ? uchar(bytes[2 * i + 1]) : uchar(0);
        text[i] = QChar(char16_t(lo | (hi << 8)));
    }
    Deserialize(object, text);
}

void TXMLSerializer::Deserialize(QObject* object, const QString& text)
{
    FText = text;
    TextHolder holder{FText};
    FPos = 0;
    auto* collection = qobject_cast<TCollection*>(object);
    if (!collection) {
        DeSerializeInternal(object, ElementNameOf(object->metaObject()), -1);
        return;
    }
    const QString itemName = ElementNameOf(collection->ItemClass().MetaObject);
    for (;;) {
        TCollectionItem* item = collection->Add();
        bool found = false;
        try {
            found = DeSerializeInternal(item, itemName, -1);
        } catch (const std::exception&) {
            found = false;
        }
        if (!found) {
            delete item;
            return;
        }
    }
}

qsizetype TXMLSerializer::SkipBlanks(qsizetype pos) const
{
    while (pos < FText.size() && FText[pos].unicode() < 34)
        ++pos;
    return pos;
}

bool TXMLSerializer::DeSerializeInternal(QObject* object, const QString& name, qsizetype limit)
{
    auto* collection = qobject_cast<TCollection*>(object);
    QString elementName = name;
    bool createItem = false;
    if (collection && name.isEmpty()) {
        elementName = ElementNameOf(collection->ItemClass().MetaObject);
        createItem = true;
    }
    const QString open = startTag(elementName);
    const qsizetype start = FText.indexOf(open, FPos);
    if (start < 0) {
        if (StrongConformity)
            throw XMLSerializerException(QStringLiteral("Starting tag not found: ") + open);
        return false;
    }
    const QString close = closeTag(elementName);
    const qsizetype end = FText.indexOf(close, start + open.size());
    if (end < 0 || (limit >= 0 && end >= limit))
        throw XMLSerializerException(QStringLiteral("Closing tag not found: ") + open);

    QObject* target = object;
    const std::vector<TPropInfo>* props = nullptr;
    qsizetype cursor = SkipBlanks(start + open.size());
    while (cursor < end) {
        const qsizetype lt = FText.indexOf(QLatin1Char('<'), cursor);
        const qsizetype gt = lt < 0 ? -1 : FText.indexOf(QLatin1Char('>'), lt);
        if (lt < 0 || gt < 0 || lt >= end)
            break;
        const QString childName = FText.mid(lt + 1, gt - lt - 1);
        FPos = lt;
        const qsizetype contentStart = gt + 1;
        const QString childClose = closeTag(childName);
        const qsizetype contentEnd = FText.indexOf(childClose, contentStart);
        if (contentEnd < 0 || contentEnd > end)
            throw XMLSerializerException(QStringLiteral("Closing tag not found: ") +
                                         startTag(childName));
        const QString content = FText.mid(contentStart, contentEnd - contentStart);

        if (createItem) {
            createItem = false;
            TCollectionItem* item = CreateCollectionItem(collection, content);
            target = item ? item : collection->Add();
        }
        if (!props)
            props = &GetPropList(target);
        const TPropInfo* info = nullptr;
        for (const TPropInfo& p : *props)
            if (QLatin1String(p.Name) == childName) {
                info = &p;
                break;
            }
        if (!info)
            throw XMLSerializerException(
                QStringLiteral("TXMLSerializer.DeSerializeInternal: Uncknown property: ") +
                childName);
        SetProperty(target, *info, content, contentStart, contentEnd);
        cursor = SkipBlanks(contentEnd + childClose.size());
    }
    FPos = end + close.size();
    return true;
}

void TXMLSerializer::ReadCollection(TCollection* collection, qsizetype limit)
{
    for (;;) {
        try {
            if (!DeSerializeInternal(collection, QString(), limit))
                return;
        } catch (const std::exception&) {
            return;
        }
    }
}

void TXMLSerializer::SetProperty(QObject* object, const TPropInfo& info, const QString& content,
                                 qsizetype contentStart, qsizetype contentEnd)
{
    QString text = content;
    if (ReplaceReservedSymbols && info.Kind != TPropKind::pkClass) {
        text.replace(QLatin1String("%lt;"), QLatin1String("<"));
        text.replace(QLatin1String("%gt;"), QLatin1String(">"));
        text.replace(QLatin1Char('%'), QLatin1Char('&'));
    }
    switch (info.Kind) {
    case TPropKind::pkInteger:
        SetOrdProp(object, info, parseInteger(text));
        break;
    case TPropKind::pkChar:
        SetOrdProp(object, info, parseInteger(text) & 0xFF);
        break;
    case TPropKind::pkWChar:
        SetOrdProp(object, info, text.isEmpty() ? 0 : text[0].unicode());
        break;
    case TPropKind::pkEnumeration: {
        int64_t ordinal = 0;
        if (!GetEnumValue(info, text.trimmed().toUtf8(), ordinal))
            convertError(text, "enumeration");
        SetOrdProp(object, info, ordinal);
        break;
    }
    case TPropKind::pkFloat: {
        double value = 0;
        if (!TextToFloat(text.trimmed().toUtf8(), value))
            convertError(text, "floating point");
        SetFloatProp(object, info, value);
        break;
    }
    case TPropKind::pkString:
        SetStrProp(object, info, WideToAnsi(text));
        break;
    case TPropKind::pkWString:
        SetWideStrProp(object, info, text);
        break;
    case TPropKind::pkSet: {
        int64_t bits = 0;
        for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QByteArray member = part.trimmed().toUtf8();
            bool found = false;
            for (const TSetElement& e : info.Elements)
                if (qstricmp(e.Name.constData(), member.constData()) == 0) {
                    bits |= int64_t(1) << e.Ordinal;
                    found = true;
                }
            if (!found)
                convertError(part, "set element");
        }
        SetOrdProp(object, info, bits);
        break;
    }
    case TPropKind::pkVariant:
        info.Property.write(object, QVariant(text));
        break;
    case TPropKind::pkStringList:
        SetStringListProp(object, info, CommaTextToStringList(text.toUtf8()));
        break;
    case TPropKind::pkClass: {
        QObject* value = GetObjectProp(object, info);
        if (!value)
            break;
        // Nested reads stay inside this property's element.
        if (auto* collection = qobject_cast<TCollection*>(value)) {
            FPos = contentStart;
            ReadCollection(collection, contentEnd);
        } else {
            DeSerializeInternal(value, QString::fromLatin1(info.Name), contentEnd + 1);
        }
        break;
    }
    default:
        break; // events, 64-bit integers and other kinds are not read
    }
}

} // namespace harlock
