/*
 * Holds a report as a tree of components and converts it from and to XML. Each element becomes a
 * component with the element's name as its class, its attributes in order and its text; a parent
 * owns its children and each child points back to it. Properties are kept as attribute strings:
 * the typed getters parse them on each call and the setters format them again. Fonts and colours
 * are worked out from the same strings. Loading builds a whole new tree before it replaces the
 * current one, and saving walks the tree recursively.
 */
#include "reports/engine/frxDocument.h"

#include "foundation/util/XmlEscape.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace harlock {

namespace {

const QString sReportClass = QStringLiteral("TfrxReport");

// Whole numbers are written without a point or exponent, so 20.0 gives "20". The 1e15 limit keeps
// the cast to qint64 in range, also for infinity. Other values get 15 significant digits, which
// hides binary noise: 0.1 + 0.2 is written as "0.3".
QString FormatFloat(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// Attribute values and element text through the one XML escaper; a CR in element text
// as a reference too, so that CR LF reads back as written.
void EscapeInto(QString& out, const QString& text, bool attribute)
{
    if (attribute) {
        AppendXmlEscaped(out, text, TXmlEscape::Attribute);
        return;
    }
    // Only the part appended from here on is searched and rewritten; what the buffer already holds
    // is finished markup.
    const qsizetype start = out.size();
    AppendXmlEscaped(out, text, TXmlEscape::Text);
    if (out.indexOf(QLatin1Char('\r'), start) >= 0) {
        QString tail = out.mid(start);
        tail.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
        out.truncate(start);
        out += tail;
    }
}

// The text goes directly after the start tag, before any children. The line break and indent added
// for children therefore become part of the element's text when read back, and ReadDocument trims
// them off. An element with text alone gets no layout inside it, so its blanks survive.
void WriteComponent(QString& out, const TfrxComponent& c, int depth)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    out += indent;
    out += QLatin1Char('<');
    out += c.ClassName;
    for (const auto& [name, value] : c.Attributes) {
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        EscapeInto(out, value, true);
        out += QLatin1Char('"');
    }
    if (c.Objects.empty() && c.Text.isEmpty()) {
        out += QLatin1String("/>\n");
        return;
    }
    out += QLatin1Char('>');
    EscapeInto(out, c.Text, false);
    if (!c.Objects.empty()) {
        out += QLatin1Char('\n');
        for (const auto& child : c.Objects)
            WriteComponent(out, *child, depth + 1);
        out += indent;
    }
    out += QLatin1String("</");
    out += c.ClassName;
    out += QLatin1String(">\n");
}

// Builds the tree in one pass: root owns everything read so far and current is the innermost open
// element. A failure throws EfrxLoadError with the reader's position, and the partial tree is
// freed with root.
std::unique_ptr<TfrxComponent> ReadDocument(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    std::unique_ptr<TfrxComponent> root;
    TfrxComponent* current = nullptr;
    int depth = 0;
    auto fail = [&](const QString& why) {
        throw EfrxLoadError(QStringLiteral("Error loading report: %1 (line %2, column %3).")
                                .arg(why)
                                .arg(xml.lineNumber())
                                .arg(xml.columnNumber()));
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // A report has no document type; its entities could reach outside the file.
            fail(QStringLiteral("a document type declaration is not allowed"));
            break;
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("the entity \"%1\" is not allowed").arg(xml.name().toString()));
            break;
        case QXmlStreamReader::StartElement: {
            // The root counts as depth 1. The limit also bounds the recursion of the writer and of
            // the searches, which go one call deeper per level.
            if (++depth > TfrxReport::MaxDepth)
                fail(QStringLiteral("objects are nested too deep"));
            auto c = std::make_unique<TfrxComponent>();
            c->ClassName = xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            c->Attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute& a : attributes)
                c->Attributes.append({a.qualifiedName().toString(), a.value().toString()});
            // Taken before the move below, which leaves c empty.
            TfrxComponent* raw = c.get();
            if (!current) {
                if (c->ClassName != sReportClass)
                    fail(QStringLiteral("the root is not a report"));
                root = std::move(c);
            } else {
                c->Parent = current;
                current->Objects.push_back(std::move(c));
            }
            current = raw;
            break;
        }
        case QXmlStreamReader::EndElement:
            // Text beside child elements is kept without the layout around it; text
            // that is only blanks is layout.
            if (!current->Objects.empty() || current->Text.trimmed().isEmpty())
                current->Text = current->Text.trimmed();
            --depth;
            current = current->Parent;
            break;
        case QXmlStreamReader::Characters:
            // Appended, because the reader may deliver one element's text in several pieces, and
            // text between child elements is gathered here too.
            if (current)
                current->Text += xml.text();
            break;
        default:
            break;
        }
    }
    // The loop also ends at a parse error, so a truncated file arrives here with a partial tree
    // that must not be returned.
    if (xml.hasError())
        fail(xml.errorString());
    if (!root)
        fail(QStringLiteral("the document is empty"));
    return root;
}

// The children of the component that are of the class, in order.
std::vector<TfrxComponent*> ChildrenOfClass(const TfrxComponent& parent, QLatin1String className)
{
    // Direct children only, unlike FindObjects, which searches all levels. The pointers stay owned
    // by the parent.
    std::vector<TfrxComponent*> out;
    for (const auto& c : parent.Objects)
        if (c->ClassName == className)
            out.push_back(c.get());
    return out;
}

} // namespace

bool TfrxComponent::HasProp(const QString& name) const
{
    for (const auto& a : Attributes)
        if (a.first == name)
            return true;
    return false;
}

// Names are matched with case, unlike the object names in FindObject, and the first match wins.
QString TfrxComponent::Prop(const QString& name, const QString& def) const
{
    for (const auto& a : Attributes)
        if (a.first == name)
            return a.second;
    return def;
}

double TfrxComponent::PropFloat(const QString& name, double def) const
{
    bool ok = false;
    const double v = Prop(name).toDouble(&ok);
    // Text such as "inf" or "nan" parses as a number, so it is turned away separately and gives
    // the default.
    return ok && std::isfinite(v) ? v : def;
}

int TfrxComponent::PropInt(const QString& name, int def) const
{
    const QString text = Prop(name);
    bool ok = false;
    int v = text.toInt(&ok);
    // A "$" marks hexadecimal: "$FF" gives 255. It is parsed unsigned so that values with the top
    // bit set fit: "$FFFFFFFF" becomes -1, whereas a signed parse would fail and give the default.
    if (!ok && text.startsWith(QLatin1Char('$')))
        v = int(text.mid(1).toUInt(&ok, 16));
    return ok ? v : def;
}

// Only the two words count, in any case; other text, "1" included, gives the default.
bool TfrxComponent::PropBool(const QString& name, bool def) const
{
    const QString text = Prop(name);
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

// A value equal to the default removes the attribute, so the default passed here must be the one
// the readers of that property assume, or the value changes on reading. An existing attribute is
// changed in place, which keeps the attribute order in the saved file.
void TfrxComponent::SetProp(const QString& name, const QString& value, const QString& def)
{
    for (qsizetype i = 0; i < Attributes.size(); ++i)
        if (Attributes[i].first == name) {
            if (value == def)
                Attributes.removeAt(i);
            else
                Attributes[i].second = value;
            return;
        }
    if (value != def)
        Attributes.append({name, value});
}

void TfrxComponent::SetPropFloat(const QString& name, double value, double def)
{
    // Value and default are compared as formatted text, so a difference beyond 15 digits counts as
    // none.
    SetProp(name, FormatFloat(value), FormatFloat(def));
}

void TfrxComponent::SetPropInt(const QString& name, int value, int def)
{
    SetProp(name, QString::number(value), QString::number(def));
}

void TfrxComponent::SetPropBool(const QString& name, bool value, bool def)
{
    const auto text = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    SetProp(name, text(value), text(def));
}

// The new object goes last among the children. The returned pointer stays valid while more objects
// are added, because the list holds pointers and not the components themselves. The name is not
// checked for duplicates.
TfrxComponent* TfrxComponent::AddObject(const QString& className, const QString& name)
{
    auto c = std::make_unique<TfrxComponent>();
    c->ClassName = className;
    c->Parent = this;
    if (!name.isEmpty())
        c->SetProp(QStringLiteral("Name"), name);
    Objects.push_back(std::move(c));
    return Objects.back().get();
}

// Destroys the object with everything below it, so pointers into that subtree must be dropped by
// the caller. Only direct children are looked at; for another object nothing happens.
void TfrxComponent::RemoveObject(TfrxComponent* object)
{
    for (auto it = Objects.begin(); it != Objects.end(); ++it)
        if (it->get() == object) {
            Objects.erase(it);
            return;
        }
}

// Searches depth first in document order and ignores case; with duplicate names the first is
// found. The component itself is not tested.
TfrxComponent* TfrxComponent::FindObject(const QString& name) const
{
    for (const auto& c : Objects) {
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
        if (TfrxComponent* found = c->FindObject(name))
            return found;
    }
    return nullptr;
}

std::vector<TfrxComponent*> TfrxComponent::FindObjects(const QString& className) const
{
    std::vector<TfrxComponent*> out;
    for (const auto& c : Objects) {
        if (c->ClassName == className)
            out.push_back(c.get());
        auto below = c->FindObjects(className);
        // The matches below a child follow the child itself, which gives document order.
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

// Each object is visited before its children, so children the callback adds to the visited object
// are visited too. The callback must not add to or remove from the list that holds the visited
// object, as that breaks the running loop.
void TfrxComponent::ForEach(const std::function<void(TfrxComponent&)>& visit)
{
    for (const auto& c : Objects) {
        visit(*c);
        c->ForEach(visit);
    }
}

// The Liberation families have the same character widths as the fonts they replace, so lines break
// at the same places. Other names pass unchanged.
QString frxFontFamily(const QString& name)
{
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (name.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    if (name.compare(QLatin1String("Times"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    return name;
}

QFont frxFont(const TfrxComponent& view, const QString& prefix)
{
    QFont font(frxFontFamily(view.Prop(prefix + QLatin1String("Name"), QStringLiteral("Arial"))));
    const int height = view.PropInt(prefix + QLatin1String("Height"), -13);
    // The sign of the height is dropped, so -13 gives 13 pixels. The lower bound matters because
    // Qt does not accept a pixel size of 0.
    font.setPixelSize(std::clamp(std::abs(height), 1, 2000));
    const int style = view.PropInt(prefix + QLatin1String("Style"), 0);
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    // Hinting would fit glyphs to the pixel grid and so make text widths depend on the output
    // resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QColor frxColor(uint32_t color)
{
    // An invalid QColor stands for no colour, so callers must test isValid before painting.
    if (color == frxclNone)
        return {};
    if (color & 0xFF000000u) {
        // System colours: the usual window text and window fills.
        return (color & 0xFF) == 5 ? QColor(Qt::white) : QColor(Qt::black);
    }
    // Red is in the lowest byte and blue in the third: 0x0000FF is red, 0xFF0000 is blue.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QColor frxColorProp(const TfrxComponent& view, const QString& name, uint32_t def)
{
    // The default passes through int and back, which keeps its bits, so defaults with the top bit
    // set work too.
    return frxColor(uint32_t(view.PropInt(name, int(def))));
}

// A root exists from the start, so the other methods use FRoot without testing it.
TfrxReport::TfrxReport() { Clear(); }
TfrxReport::~TfrxReport() = default;

// Frees the whole old tree; component pointers taken from it earlier are dangling afterwards.
void TfrxReport::Clear()
{
    FRoot = std::make_unique<TfrxComponent>();
    FRoot->ClassName = sReportClass;
}

void TfrxReport::LoadFromBytes(const QByteArray& bytes)
{
    // A failed read throws before the assignment, so the current document stays as it was.
    FRoot = ReadDocument(bytes);
}

void TfrxReport::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EfrxLoadError(QStringLiteral("Unable to load report from file '%1'.").arg(fileName));
    LoadFromBytes(file.readAll());
    // Set only once the load has succeeded, so a failed load keeps the former name.
    FileName = fileName;
}

QByteArray TfrxReport::SaveToBytes() const
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    WriteComponent(out, *FRoot, 0);
    return out.toUtf8();
}

void TfrxReport::SaveToFile(const QString& fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // save leaves the old file intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(SaveToBytes()) < 0 || !file.commit())
        throw Exception(QStringLiteral("Can't save report \"%1\".\r\n%2").arg(fileName, file.errorString()));
}

std::vector<TfrxComponent*> TfrxReport::Pages() const
{
    return ChildrenOfClass(*FRoot, QLatin1String("TfrxReportPage"));
}

std::vector<TfrxComponent*> TfrxReport::DataPages() const
{
    return ChildrenOfClass(*FRoot, QLatin1String("TfrxDataPage"));
}

// Report options and the script are attributes of the root element, so they are saved and loaded
// with the tree.
bool TfrxReport::DoublePass() const { return FRoot->PropBool(QStringLiteral("EngineOptions.DoublePass")); }

void TfrxReport::SetDoublePass(bool value) { FRoot->SetPropBool(QStringLiteral("EngineOptions.DoublePass"), value); }

QString TfrxReport::ScriptText() const { return FRoot->Prop(QStringLiteral("ScriptText.Text")); }

} // namespace harlock
