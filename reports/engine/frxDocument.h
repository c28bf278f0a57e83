#pragma once

// Report documents: the XML tree of a report (root "TfrxReport") with its pages, bands,
// views and data components. Every element and attribute read is kept in its order and
// written back, so a document the program does not fully understand survives a save.
// Documents are outside input: no DTD, a fixed nesting depth, scripts only kept.

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class EfrxLoadError : public Exception {
public:
    using Exception::Exception;
};

// Pixels per millimetre of the document's 96-dpi positions.
inline constexpr double frxMmToPx = 3.77953;
// "no colour" (a transparent fill).
inline constexpr uint32_t frxclNone = 0x1FFFFFFF;

// Frame sides (Frame.Typ).
enum TfrxFrameType : int { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8 };
// Font styles (Font.Style).
enum TfrxFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// One element: its class (the element name), its attributes in document order and its
// children. Character content between child elements is kept as written.
class TfrxComponent {
public:
    QString ClassName;
    QList<QPair<QString, QString>> Attributes;
    std::vector<std::unique_ptr<TfrxComponent>> Objects;
    QString Text;
    TfrxComponent* Parent = nullptr;

    QString Name() const { return Prop(QStringLiteral("Name")); }
    bool HasProp(const QString& name) const;
    QString Prop(const QString& name, const QString& def = {}) const;
    double PropFloat(const QString& name, double def = 0) const;
    int PropInt(const QString& name, int def = 0) const;
    bool PropBool(const QString& name, bool def = false) const;
    // Sets an attribute; one equal to the default is removed (documents keep no defaults).
    void SetProp(const QString& name, const QString& value, const QString& def = {});
    void SetPropFloat(const QString& name, double value, double def = 0);
    void SetPropInt(const QString& name, int value, int def = 0);
    void SetPropBool(const QString& name, bool value, bool def = false);

    TfrxComponent* AddObject(const QString& className, const QString& name = {});
    void RemoveObject(TfrxComponent* object);
    // The first object of that name anywhere below, or nullptr.
    TfrxComponent* FindObject(const QString& name) const;
    // Every object of the class anywhere below, in document order.
    std::vector<TfrxComponent*> FindObjects(const QString& className) const;
    void ForEach(const std::function<void(TfrxComponent&)>& visit);

    // Position and size in 96-dpi pixels.
    double Left() const { return PropFloat(QStringLiteral("Left")); }
    double Top() const { return PropFloat(QStringLiteral("Top")); }
    double Width() const { return PropFloat(QStringLiteral("Width")); }
    double Height() const { return PropFloat(QStringLiteral("Height")); }
};

// The font of a view: Font.Name, Font.Height (negative: pixels at 96 dpi), Font.Style,
// Font.Color; the usual Windows faces come out as their metric-compatible fonts.
QFont frxFont(const TfrxComponent& view, const QString& prefix = QStringLiteral("Font."));
QString frxFontFamily(const QString& name);
// A TColor (red in the low byte); frxclNone gives an invalid colour.
QColor frxColor(uint32_t color);
QColor frxColorProp(const TfrxComponent& view, const QString& name, uint32_t def);

class TfrxReport {
public:
    // Nesting beyond this depth is refused.
    static constexpr int MaxDepth = 64;

    TfrxReport();
    ~TfrxReport();

    TfrxComponent& Root() { return *FRoot; }
    const TfrxComponent& Root() const { return *FRoot; }
    // An empty report: the root only.
    void Clear();

    // Replaces the document; on any failure raises EfrxLoadError and keeps the current one.
    void LoadFromBytes(const QByteArray& bytes);
    void LoadFromFile(const QString& fileName);
    QByteArray SaveToBytes() const;
    void SaveToFile(const QString& fileName) const;

    // The report pages (TfrxReportPage) and the data pages (TfrxDataPage), in order.
    std::vector<TfrxComponent*> Pages() const;
    std::vector<TfrxComponent*> DataPages() const;
    TfrxComponent* FindObject(const QString& name) const { return FRoot->FindObject(name); }

    bool DoublePass() const;
    void SetDoublePass(bool value);
    // Kept and written back; never run.
    QString ScriptText() const;
    QString FileName;

private:
    std::unique_ptr<TfrxComponent> FRoot;
};

} // namespace harlock
