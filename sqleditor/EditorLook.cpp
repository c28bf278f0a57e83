/*
 * Turns the editor settings into the look and behaviour of an SQL memo control. Style looks come
 * from two tables, one for token colours and one for marks such as the selection or the breakpoint
 * lines, and both feed the default formats that an analyser factory offers to the settings. A
 * settings attribute becomes a memo style in StyleOfAttribute, which ApplyHighlightStyles calls
 * for the memo's styles and again for the marks. ApplyEditorLook sets palette, font and base
 * colours first and the highlighting after them, since its base pass rewrites all the memo's
 * styles.
 */
#include "sqleditor/EditorLook.h"

#include "settings/SQLFormatterSettings.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Controls.h"

#include <QPalette>

#include <array>

namespace harlock {

namespace {

// The built-in look of a token style, as the control sets it up.
TMemoStyle BuiltInStyle(int style)
{
    // A style with no row in the looks table keeps the colour and weight of a fresh TMemoStyle,
    // and a number outside the name list leaves Name empty.
    TMemoStyle look;
    if (style >= 0 && style < SQLStyleNames().size())
        look.Name = SQLStyleNames()[style];
    for (const TSQLStyleLook& entry : DefaultSQLStyleLooks())
        if (entry.Style == style) {
            look.Color = entry.Color;
            look.Bold = entry.Bold;
        }
    return look;
}

QColor Resolved(TColor color, const QPalette& palette)
{
    return ColorToQColor(color, &palette);
}

// Looks of the styles that are marks rather than tokens: foreground, background, bold.
struct TMarkLook {
    TSQLStyle Style;
    TColor Color;
    TColor Background;
};
constexpr TColor clHighlight = int32_t(0x8000000D);
constexpr TColor clHighlightText = int32_t(0x8000000E);
// Rows are found by Style, so their order is free. The array size must match the row count: a
// larger size would add zeroed rows whose Style is 0, and DefaultFormatOfStyle would then treat
// style 0 as a mark.
constexpr std::array<TMarkLook, 9> MarkLooks{{
    {ssWrongSymbol, 0x0000FF, clWindow},
    {ssException, 0xFFFFFF, 0x000080},
    {ssCurrentLine, clWindowText, 0xE0FFFF},
    {ssSelectedText, clHighlightText, clHighlight},
    {ssSearchMark, clWindowText, 0x00FFFF},
    {ssBreakpoint, 0xFFFFFF, 0x0000C0},
    {ssDisabledBreakpoint, clWindowText, 0xC0C0C0},
    {ssAvailableBreakpoint, clWindowText, 0xC0FFC0},
    {ssDebugLine, 0xFFFFFF, 0x800000},
}};

// Holds one default format for each highlighting attribute, built once in the constructor. Server
// type and dialect are ignored because the looks do not depend on them. FindFormat hands out
// pointers to formats that stay owned by FFormats and end with the analyser.
class TDefaultStylesAnalyser : public ISQLSyntaxAnalyser {
public:
    TDefaultStylesAnalyser()
    {
        for (int i = 0; i < TEditorColors::AttributeCount; ++i) {
            auto format = std::make_unique<TSyntaxFormat>();
            format->SetDisplayName(SQLStyleNames()[i].toUtf8());
            DefaultFormatOfStyle(SQLStyleNames()[i], *format);
            FFormats.push_back(std::move(format));
        }
    }
    void SetServerType(int32_t) override {}
    void SetSQLDialect(int32_t) override {}
    TSyntaxFormat* FindFormat(const QString& name) override
    {
        for (auto& format : FFormats)
            if (format->DisplayName().compare(name, Qt::CaseInsensitive) == 0)
                return format.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<TSyntaxFormat>> FFormats;
};

} // namespace

// Writes a plain baseline first, then lets the two tables override it. A name that is not in the
// list gives style -1, which no row of MarkLooks has. The mark table runs second, so for a style
// in both tables its type and colours win.
void DefaultFormatOfStyle(const QString& displayName, TSyntaxFormat& format)
{
    const int style = int(SQLStyleNames().indexOf(displayName));
    format.Font.Name = "Courier New";
    format.Font.Size = 10;
    format.Font.Color = clWindowText;
    format.Font.Style = {};
    format.BgColor = clWindow;
    format.FormatType = TSyntaxFormat::ftDefault;
    format.FormatFlags = {};
    format.Enabled = true;
    for (const TSQLStyleLook& look : DefaultSQLStyleLooks())
        if (look.Style == style) {
            format.FormatType = TSyntaxFormat::ftFontAttr;
            format.Font.Color = QColorToColor(look.Color);
            format.Font.Style = look.Bold ? TFont::TFontStyles(TFont::fsBold) : TFont::TFontStyles();
            // StyleOfAttribute drops a font style whose flag is not set, so without ffBold here
            // the bold of the table row would be lost.
            format.FormatFlags = TSyntaxFormat::TFormatFlags(TSyntaxFormat::ffBold | TSyntaxFormat::ffItalic |
                                                             TSyntaxFormat::ffUnderline | TSyntaxFormat::ffStrikeOut);
        }
    for (const TMarkLook& look : MarkLooks)
        if (look.Style == style) {
            format.FormatType = TSyntaxFormat::ftColor;
            format.Font.Color = look.Color;
            format.BgColor = look.Background;
        }
}

TMemoStyle StyleOfAttribute(const TEditorColorAttribute& attr, const TEditorColorAttribute* def,
                            const TMemoStyle& base)
{
    // A disabled or default element hands back base whole; past this point just its Name is kept
    // and the rest is built from attr.
    if (!attr.Enabled || attr.FormatType == TSyntaxFormat::ftDefault)
        return base;
    TMemoStyle style;
    style.Name = base.Name;
    const QPalette palette;
    // Without a Default element the attribute's own colours are used, even when it asks for the
    // default ones.
    const TColor fore = attr.UseDefForeground && def ? def->Font.Color : attr.Font.Color;
    const TColor back = attr.UseDefBackground && def ? def->BgColor : attr.BgColor;
    const bool custom = attr.FormatType == TSyntaxFormat::ftCustomFont;
    const bool fontAttributes = custom || attr.FormatType == TSyntaxFormat::ftFontAttr;
    if (custom) {
        style.FontName = QString::fromUtf8(attr.Font.Name);
        style.FontSize = attr.Font.Size;
    }
    if (fontAttributes) {
        // A flag outside FormatFlags is left to the default text (plain).
        auto imposed = [&](TSyntaxFormat::TFormatFlag flag, TFont::TFontStyle fontStyle) {
            // A custom font imposes its styles whatever the flags say. For ftFontAttr both bits
            // are needed: fsBold set with ffBold clear gives false, so the text is not bold.
            return (custom || attr.FormatFlags.testFlag(flag)) && attr.Font.Style.testFlag(fontStyle);
        };
        style.Bold = imposed(TSyntaxFormat::ffBold, TFont::fsBold);
        style.Italic = imposed(TSyntaxFormat::ffItalic, TFont::fsItalic);
        style.Underline = imposed(TSyntaxFormat::ffUnderline, TFont::fsUnderline);
        style.StrikeOut = imposed(TSyntaxFormat::ffStrikeOut, TFont::fsStrikeOut);
    }
    // A background-only format leaves Color as TMemoStyle sets it up, which is why
    // ApplyHighlightStyles tests isValid() before using it for the selection.
    if (attr.FormatType != TSyntaxFormat::ftBackGround)
        style.Color = Resolved(fore, palette);
    style.BgColor = Resolved(back, palette);
    // Hidden and ReadOnly need their flag even with a custom font, unlike the four font styles
    // above.
    style.Hidden = attr.Hidden && attr.FormatFlags.testFlag(TSyntaxFormat::ffHidden);
    style.ReadOnly = attr.ReadOnly && attr.FormatFlags.testFlag(TSyntaxFormat::ffReadOnly);
    return style;
}

void ApplyHighlightStyles(TSQLUniMemo* memo, const TEditorColors& colors, const TEditorDisplay* display)
{
    if (!memo)
        return;
    const TEditorColorAttribute* def = colors.Attri(0);
    for (int i = 0; i < TEditorColors::AttributeCount && i < colors.Attributes.Count(); ++i) {
        // SQLStyle translates the element number into the memo's own style number; an element
        // whose number falls outside the memo's styles is passed over.
        const int index = memo->SQLStyle(TSQLStyle(i));
        if (index < 0 || index >= memo->StyleCount())
            continue;
        // The base is made anew from the built-in table, not read from the memo, so applying
        // settings twice does not build on the colours of the first pass.
        TMemoStyle base = BuiltInStyle(i);
        if (i == 0 && display)
            // The default text: the editor font's colour on the editor's background.
            base.Color = ColorToQColor(display->EditorFont.Color);
        memo->SetStyle(index, StyleOfAttribute(*colors.Attri(i), def, base));
    }
    // The marks drawn by the control itself.
    const TEditorColorAttribute* selected = colors.Attri(ssSelectedText);
    if (selected && selected->Enabled && selected->FormatType != TSyntaxFormat::ftDefault) {
        const TMemoStyle look = StyleOfAttribute(*selected, def, {});
        memo->setSelectionBackgroundColor(look.BgColor);
        if (look.Color.isValid())
            memo->setSelectionForegroundColor(look.Color);
    } else {
        // The reset is needed because an earlier call may have set selection colours that the
        // present settings no longer want.
        memo->resetSelectionBackgroundColor();
        memo->resetSelectionForegroundColor();
    }
    const TEditorColorAttribute* line = colors.Attri(ssCurrentLine);
    const bool lineShown = line && line->Enabled && line->FormatType != TSyntaxFormat::ftDefault;
    memo->setCaretLineVisible(lineShown);
    if (lineShown)
        memo->setCaretLineBackgroundColor(StyleOfAttribute(*line, def, {}).BgColor);
    // The error, debug and breakpoint lines in their elements' backgrounds.
    const std::pair<TLineMark, int> marks[] = {{lmError, ssException},
                                               {lmDebug, ssDebugLine},
                                               {lmBreakpoint, ssBreakpoint},
                                               {lmDisabledBreakpoint, ssDisabledBreakpoint}};
    for (const auto& [mark, element] : marks) {
        const TEditorColorAttribute* attr = colors.Attri(element);
        const bool own = attr && attr->Enabled && attr->FormatType != TSyntaxFormat::ftDefault;
        // An element that is off still reaches the setter, with an invalid QColor in place of a
        // background.
        memo->SetLineMarkBackground(mark, own ? StyleOfAttribute(*attr, def, {}).BgColor : QColor());
    }
}

void ApplyEditorLook(TSQLUniMemo* memo, const TEditorProperties* settings)
{
    if (!memo || !settings)
        return;
    const TEditorGeneral& g = settings->General;
    const TEditorDisplay& d = settings->Display;
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Text, ColorToQColor(d.EditorFont.Color));
    palette.setColor(QPalette::Base, ColorToQColor(d.BGColor));
    memo->setPalette(palette);
    memo->setFont(FontToQFont(d.EditorFont));
    memo->setPaper(ColorToQColor(d.BGColor));
    memo->setColor(ColorToQColor(d.EditorFont.Color));
    // Every style takes the new font and colours before the highlighting styles go on top.
    for (int i = 0; i < memo->StyleCount(); ++i)
        memo->SetStyle(i, memo->Style(i));
    ApplyHighlightStyles(memo, settings->Colors, &d);
    memo->setMarginsFont(FontToQFont(d.NumberFont));
    memo->setMarginsBackgroundColor(ColorToQColor(d.GutterColor));
    memo->setMarginsForegroundColor(ColorToQColor(d.NumberFont.Color));
    // A hidden margin is passed as column 0.
    memo->SetRightEdge(d.VisibleRightMargin ? d.RightMargin : 0);
    memo->SetRightEdgeColor(ColorToQColor(d.RightMarginColor));
    switch (d.NumberingStyle) {
    case TEditorDisplay::lsEach5:
        memo->SetLineNumberStyle(lnEveryFifth);
        break;
    case TEditorDisplay::lsOnlyCurent:
        memo->SetLineNumberStyle(lnCurrentOnly);
        break;
    default:
        memo->SetLineNumberStyle(lnEvery);
        break;
    }
    memo->setTabWidth(FormatterTabWidth(g.TabStops));
    memo->setIndentationsUseTabs(g.TabMode == TEditorGeneral::tmTabChar);
    memo->SetMaxUndo(g.UndoLimit);
    memo->setWrapMode(g.WordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    // The memo's flags and those of TEditorGeneral are separate enums with similar names, hence
    // the copy flag by flag. The set starts empty, so memo options other than these four are
    // passed as off.
    TSyntaxMemoOptions options;
    options.setFlag(soKeepCaretInText, g.Options.testFlag(TEditorGeneral::soKeepCaretInText));
    options.setFlag(soHideSelection, g.Options.testFlag(TEditorGeneral::soHideSelection));
    options.setFlag(soScrollLastLine, g.Options.testFlag(TEditorGeneral::soScrollLastLine));
    options.setFlag(soAutoIndent, g.Options.testFlag(TEditorGeneral::soAutoIndentMode));
    memo->SetOptions(options);
    memo->setOverwriteMode(g.ReplaceMode);
}

void InstallEditorStyleDefaults()
{
    // The factory builds a fresh analyser on each call and lets onInit adjust its formats before
    // handing it over, so changes made there do not carry into the next analyser.
    TEditorColors::SetSyntaxAnalyserFactory([](const TEditorColors::TInitLexerEvent& onInit) {
        std::unique_ptr<ISQLSyntaxAnalyser> analyser = std::make_unique<TDefaultStylesAnalyser>();
        if (onInit)
            onInit(analyser.get());
        return analyser;
    });
}

void RemoveEditorStyleDefaults()
{
    // Clears the factory; one that was set before InstallEditorStyleDefaults is not put back.
    TEditorColors::SetSyntaxAnalyserFactory(nullptr);
}

} // namespace harlock
