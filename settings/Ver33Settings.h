/*
 * Holds the version 3.3 editor settings as plain data classes whose values can be reached by name
 * through Qt's property system. The values sit in public fields, and the properties read and write
 * those same fields, so code that uses a field directly and code that goes through the meta-object
 * see one state. Fonts and colour attributes are nested objects handed out by pointer and owned by
 * the object that contains them. The initial values in the declarations are what remains for a
 * setting that was never read.
 */
#pragma once

#include "foundation/util/CommonClasses.h"
#include "settings/OptionsGroup.h"

namespace harlock {

// The editor settings of version 3.3, only read to carry them over once.
class TEditorGeneralVer33 : public TPersistent {
    Q_OBJECT
public:
    // Each option is one bit, so a set is the sum of its members: 5 means smeoAutoIndent (1) plus
    // smeoSyntaxHighlight (4). The values are written out so that inserting an option cannot shift
    // the others.
    enum TOption {
        smeoAutoIndent = 1,
        smeoInsertMode = 2,
        smeoSyntaxHighlight = 4,
        smeoFindTextAtCursor = 8,
        smeoShowHyperlinks = 16,
        smeoShowLineNums = 32,
    };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)
    enum TAdditionalOption {
        // These bits reuse the numbers of TOption: 2 is smeoGroupUndo here but smeoInsertMode
        // there. The two sets therefore need separate flag types and separate properties.
        smeoDragDropEditing = 1,
        smeoGroupUndo = 2,
        smeoKeepCaretX = 4,
        smeoTrimTrailingSpaces = 8,
    };
    Q_DECLARE_FLAGS(TAdditionalOptions, TAdditionalOption)
    Q_FLAG(TAdditionalOptions)

private:
    // The accessors are private, yet the property works, because the code moc generates for it is
    // a member of this class.
    Q_PROPERTY(TOptions Options READ GetOptions WRITE SetOptions)
    TOptions GetOptions() const { return Options; }
    void SetOptions(TOptions value) { Options = value; }
    Q_PROPERTY(TAdditionalOptions AdditionalOptions READ GetAdditionalOptions WRITE SetAdditionalOptions)
    TAdditionalOptions GetAdditionalOptions() const { return AdditionalOptions; }
    void SetAdditionalOptions(TAdditionalOptions value) { AdditionalOptions = value; }
    Q_PROPERTY(bool SmartTabs MEMBER SmartTabs)
    Q_PROPERTY(int TabStops MEMBER TabStops)
    Q_PROPERTY(int UndoLimit MEMBER UndoLimit)
    Q_PROPERTY(int CommentIndex MEMBER CommentIndex)

public:
    using TPersistent::TPersistent;
    // Same storage as the Options property; assigning here needs no setter and sends no signal.
    TOptions Options;
    TAdditionalOptions AdditionalOptions;
    bool SmartTabs = false;
    int32_t TabStops = 8;
    int32_t UndoLimit = 0;
    int32_t CommentIndex = 0;
};

// Margin, gutter and font settings. The font is a nested object, so its own properties are reached
// through the EditorFont pointer and not by replacing it.
class TEditorDisplayVer33 : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(bool VisibleRightMargin MEMBER VisibleRightMargin)
    Q_PROPERTY(bool VisibleGutter MEMBER VisibleGutter)
    Q_PROPERTY(int RightMargin MEMBER RightMargin)
    Q_PROPERTY(int GutterWidth MEMBER GutterWidth)
    Q_PROPERTY(harlock::TFont* EditorFont READ GetEditorFont CONSTANT)
public:
    explicit TEditorDisplayVer33(QObject* parent = nullptr) : TPersistent(parent)
    {
        // The font becomes a QObject child although it is a member held by value. That is sound
        // because members are destroyed before the QObject base: the font takes itself off the
        // child list before the parent would delete its children.
        EditorFont.setParent(this);
    }
    // The property is CONSTANT because this address stays the same for the object's lifetime; the
    // font behind it may still be changed.
    TFont* GetEditorFont() { return &EditorFont; }
    bool VisibleRightMargin = false;
    bool VisibleGutter = false;
    int32_t RightMargin = 0;
    int32_t GutterWidth = 0;
    TFont EditorFont;
};

// One text element's look. Both colour properties are declared int over TColor fields, so TColor
// has to stay convertible to and from int.
class TEditorColorAttributeVer33 : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int Background MEMBER Background)
    Q_PROPERTY(int Foreground MEMBER Foreground)
    Q_PROPERTY(harlock::TFont::TFontStyles Style READ GetStyle WRITE SetStyle)
    harlock::TFont::TFontStyles GetStyle() const { return Style; }
    void SetStyle(harlock::TFont::TFontStyles value) { Style = value; }
    Q_PROPERTY(bool UseDefForeground MEMBER UseDefForeground)
    Q_PROPERTY(bool UseDefBackground MEMBER UseDefBackground)
public:
    using TPersistent::TPersistent;
    TColor Background = clNone;
    TColor Foreground = clNone;
    TFont::TFontStyles Style;
    bool UseDefForeground = false;
    bool UseDefBackground = false;
    // No property names this field, so filling the object by property name leaves it false; C++
    // code has to set it.
    bool Read = false;
};

// One attribute object per text element, each exposed as a read-only pointer whose target can be
// changed.
class TEditorColorsVer33 : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* DefaultAttri READ GetDefaultAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* CommentAttri READ GetCommentAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* IdentifierAttri READ GetIdentifierAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* KeyAttri READ GetKeyAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* LinkAttri READ GetLinkAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* NumberAttri READ GetNumberAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* StringAttri READ GetStringAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* SymbolAttri READ GetSymbolAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* WrongAttri READ GetWrongAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* SelectedAttri READ GetSelectedAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* FunctionAttri READ GetFunctionAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* DataTypeAttri READ GetDataTypeAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* VariableAttri READ GetVariableAttri CONSTANT)
    Q_PROPERTY(harlock::TEditorColorAttributeVer33* ExceptionAttri READ GetExceptionAttri CONSTANT)
public:
    explicit TEditorColorsVer33(QObject* parent = nullptr);
// Makes a getter and a public member from one name: HARLOCK_VER33_ATTR(KeyAttri) yields
// GetKeyAttri() and KeyAttri. The list below and the Q_PROPERTY list above have to name the same
// attributes, since each property reads through its getter.
#define HARLOCK_VER33_ATTR(Name)                                                                   \
    TEditorColorAttributeVer33* Get##Name() { return &Name; }                                      \
    TEditorColorAttributeVer33 Name;
    HARLOCK_VER33_ATTR(DefaultAttri)
    HARLOCK_VER33_ATTR(CommentAttri)
    HARLOCK_VER33_ATTR(IdentifierAttri)
    HARLOCK_VER33_ATTR(KeyAttri)
    HARLOCK_VER33_ATTR(LinkAttri)
    HARLOCK_VER33_ATTR(NumberAttri)
    HARLOCK_VER33_ATTR(StringAttri)
    HARLOCK_VER33_ATTR(SymbolAttri)
    HARLOCK_VER33_ATTR(WrongAttri)
    HARLOCK_VER33_ATTR(SelectedAttri)
    HARLOCK_VER33_ATTR(FunctionAttri)
    HARLOCK_VER33_ATTR(DataTypeAttri)
    HARLOCK_VER33_ATTR(VariableAttri)
    HARLOCK_VER33_ATTR(ExceptionAttri)
#undef HARLOCK_VER33_ATTR
};

// Code completion settings. Enum values are registered with Q_ENUM, so the meta-object can turn
// their names into numbers and back.
class TEditorQuickCodeVer33 : public TPersistent {
    Q_OBJECT
public:
    // The numbers follow the order, 0 for eccLower up to 2 for eccFirstUpper, so reordering
    // changes what a stored number means.
    enum TCodeCase { eccLower, eccUpper, eccFirstUpper };
    Q_ENUM(TCodeCase)
    enum TListSort { qsByScope, qsByName };
    Q_ENUM(TListSort)

private:
    Q_PROPERTY(bool CodeComplSortFields MEMBER CodeComplSortFields)
    Q_PROPERTY(bool CodeCompletion MEMBER CodeCompletion)
    Q_PROPERTY(bool CodeParameters MEMBER CodeParameters)
    Q_PROPERTY(int CodeDelay MEMBER CodeDelay)
    Q_PROPERTY(TCodeCase CodeCase MEMBER CodeCase)
    Q_PROPERTY(bool UseKeyboardTemplate MEMBER UseKeyboardTemplate)
    Q_PROPERTY(TListSort ListSort MEMBER ListSort)

public:
    using TPersistent::TPersistent;
    bool CodeComplSortFields = true;
    bool CodeCompletion = true;
    bool CodeParameters = true;
    int32_t CodeDelay = 1000;
    TCodeCase CodeCase = eccUpper;
    bool UseKeyboardTemplate = false;
    TListSort ListSort = qsByName;
};

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TEditorGeneralVer33::TOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TEditorGeneralVer33::TAdditionalOptions)

} // namespace harlock
