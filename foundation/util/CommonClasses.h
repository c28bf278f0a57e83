#pragma once

#include "foundation/util/Classes.h"
#include "foundation/util/Exception.h"
#include "foundation/util/SafeThread.h"
#include "foundation/util/ServerTypes.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QString>

#include <atomic>
#include <QStringList>
#include <QWaitCondition>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;

namespace harlock {

class ELogFileException : public Exception {
public:
    using Exception::Exception;
};

class TLogFile;

// Waits at idle priority until the log asks for a flush, then has the main
// thread flush the file to disk.
class TLogFileThread : public TSafeThread {
    Q_OBJECT
public:
    explicit TLogFileThread(TLogFile* logFile);
    void RequestFlush();
    void Stop();

protected:
    void Execute() override;

private:
    TLogFile* LogFile;
    QMutex FWakeMutex;
    QWaitCondition FWake;
    bool FWakeSignalled = false;
    QAtomicInt FlushPending;
};

// A text log appended line by line and kept below MaxSize by cutting its
// oldest part; the newest text always survives.
class TLogFile {
public:
    TLogFile(const QString& fileName, int32_t maxSize);
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    void SetFileName(const QString& fileName);
    // Rounded up to a multiple of 1024; 0 or less: no limit.
    void SetMaxSize(int32_t maxSize);
    void WriteBuffer(const void* buffer, int32_t count);
    void WriteLine(const QByteArray& text);

    QString FileName() const { return FFileName; }
    int32_t MaxSize() const { return FMaxSize; }
    int32_t CutSize() const { return FCutSize; }
    bool QuietErrors = true;

private:
    friend class TLogFileThread;
    void CheckSize(int64_t extra);
    void Cut(int64_t extra);
    void Flush();
    void CloseStreams();

    std::unique_ptr<TLogFileThread> Thread;
    std::unique_ptr<QFile> WriteStream;
    std::unique_ptr<QFile> ReadStream;
    QString FFileName;
    int32_t FMaxSize = 0;
    int32_t FCutSize = 0;
};

// Options of a find or replace.
struct TSearchInfo {
    enum : uint8_t {
        soCaseSensitive = 0x01,
        soWholeWords = 0x02,
        soRegularExpression = 0x04,
        soPrompt = 0x08,
        soRegExSubstitution = 0x10,
        soMarkLines = 0x20,
    };
    static constexpr int32_t ActionAll = 8;

    int32_t Reserved = 0;
    uint8_t Backward = 0;
    uint8_t Reserved2 = 0;
    uint8_t Options = 0;
    uint8_t EntireScope = 0;
    int32_t Action = 0;
    uint8_t SelectedOnly = 0;
    uint8_t Reserved3 = 0;
    QString ReplaceText;
    QString FindText;
};

// Equal in everything but Action.
bool SameSearchInfo(const TSearchInfo& a, const TSearchInfo& b);

// The options of the last find and of the last replace, kept for the process.
TSearchInfo& FindInfo();
TSearchInfo& ReplaceInfo();

// Searches Text for Info.FindText between the 1-based positions Start and End
// (End <= 0: the end of the text). On success Start is the first matched
// character and End the position after the match. A regular expression's attempt
// at one position is bounded (a pattern that backtracks without end fails there);
// a set Stop ends the search between two positions, as not found.
bool SearchText(const QString& text, int32_t& start, const TSearchInfo& info, bool backward,
                int32_t& end, QString* matched = nullptr, const std::atomic<bool>* stop = nullptr);
// Letters, digits and @ # $ % _.
bool IsSearchWordChar(QChar c);

// What the search engine needs of a text editor. Positions are 0-based
// character offsets into Text().
class ISearchMemo {
public:
    virtual ~ISearchMemo() = default;
    virtual QString Text() const = 0;
    virtual int32_t CaretPos() const = 0;
    virtual void SetCaretPos(int32_t pos) = 0;
    virtual int32_t SelStart() const = 0;
    virtual int32_t SelLength() const = 0;
    virtual void Select(int32_t start, int32_t length) = 0;
    virtual QString WordAtCaret() const = 0;
    virtual void MarkSearchResult(int32_t start, int32_t length) = 0;
    virtual void ClearSearchMarks() = 0;
    virtual void MarkLine(int32_t pos) = 0;
    virtual void ReplaceRange(int32_t start, int32_t length, const QString& text) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Repaint() = 0;
    virtual void SetFocus() = 0;
    // The editor option that shows a match selected rather than marked.
    virtual bool SelectSearchResult() const = 0;
};

// What the search engine needs of a tree list; nodes are opaque, 0 is none.
class ISearchTree {
public:
    using Node = quintptr;
    virtual ~ISearchTree() = default;
    virtual Node FocusedNode() const = 0;
    virtual Node FirstNode() const = 0;
    virtual Node LastNode() const = 0;
    virtual Node NextNode(Node node) const = 0;
    virtual Node PrevNode(Node node) const = 0;
    virtual QString NodeText(Node node, int32_t column) const = 0;
    virtual int32_t SelectedCount() const = 0;
    // Selected itself or below a selected node.
    virtual bool InSelection(Node node) const = 0;
    virtual void ShowNode(Node node) = 0; // expand the parent, focus and select the node
    virtual void SetFocus() = 0;
};

// Find and replace in an editor or find in a tree list, with the prompts and
// result messages of the program.
class TSearchingEngine {
public:
    enum TReplaceAnswer { raYes, raNo, raCancel, raYesToAll };

    explicit TSearchingEngine(ISearchMemo* memo);
    explicit TSearchingEngine(ISearchTree* tree);
    TSearchingEngine(const TSearchingEngine&) = delete;
    TSearchingEngine& operator=(const TSearchingEngine&) = delete;

    void CopyFrom(const TSearchingEngine& other);
    void Find();
    void FindNext();
    void Replace();
    bool SearchText(const QString& text, int32_t& start, const TSearchInfo& info, bool backward,
                    int32_t& end, QString* matched = nullptr) const;

    int32_t Column = 0;
    std::function<void(TSearchingEngine* sender, ISearchTree::Node node, uint8_t& answer)> OnCanSelectNode;
    std::function<bool(TSearchingEngine* sender, const QString& text, bool selectedOnly)> OnReplaceDialog;
    std::function<bool(TSearchingEngine* sender)> OnFindDialog;
    // The program's information box and replace prompt.
    std::function<void(const QString& text)> OnInformation;
    std::function<TReplaceAnswer(const QString& text)> OnAskReplace;

    TSearchInfo* Info = nullptr;
    TSearchInfo OwnInfo;
    ISearchTree::Node LastNode = 0;
    int32_t MatchStart = 0;
    int32_t MatchEnd = 0;

private:
    void PresetFromMemo(TSearchInfo& info) const;
    void SearchRange(const TSearchInfo& info, int32_t& start, int32_t& end) const;
    void ShowMatch(int32_t start, int32_t end, bool backward);
    void FindInMemo(bool fromDialog);
    void FindInTree(bool fromDialog);
    void Inform(const QString& text) const;

    ISearchMemo* FMemo = nullptr;
    ISearchTree* FTree = nullptr;
};

// ---------------------------------------------------------------------------
// Settings groups

// The registry branch of the product below HKEY_CURRENT_USER, "\Software\Tolv\Fenwold4"
// until start-up installs the product's own.
QString SettingsRegistryBranch();
void SetSettingsRegistryBranch(const QString& branch);

// Colours: RGB values, or a system colour (0x80000000 + the system colour index).
using TColor = int32_t;
constexpr TColor clWindow = int32_t(0x80000005);
constexpr TColor clWindowText = int32_t(0x80000008);
constexpr TColor clBtnFace = int32_t(0x8000000F);

// A font as the settings keep it.
class TFont : public TPersistent {
    Q_OBJECT
public:
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

private:
    Q_PROPERTY(int Color MEMBER Color)
    Q_PROPERTY(QByteArray Name MEMBER Name)
    Q_PROPERTY(int Size MEMBER Size)
    Q_PROPERTY(TFontStyles Style READ GetStyle WRITE SetStyle)

public:
    explicit TFont(QObject* parent = nullptr) : TPersistent(parent) {}
    void Assign(TPersistent* source) override;
    bool operator==(const TFont& other) const;
    TFontStyles GetStyle() const { return Style; }
    void SetStyle(TFontStyles value) { Style = value; }

    TColor Color = clWindowText;
    QByteArray Name = "MS Sans Serif";
    int32_t Size = 8;
    TFontStyles Style;
};

// A group of related settings published as properties.
class TSettingsGroup : public TPersistent {
    Q_OBJECT
public:
    explicit TSettingsGroup(QObject* parent = nullptr) : TPersistent(parent) {}
    // Resets every setting of the group.
    virtual void SetDefaults() = 0;
    // Another settings group is accepted and nothing is copied; descendants copy
    // their own settings first. Other sources: the inherited assignment.
    void Assign(TPersistent* source) override;
    // True at the first published property (other than objects) whose value
    // differs from the property of the same name of other.
    bool DiffersFrom(const TSettingsGroup* other) const;

protected:
    // Copies the published properties of source (objects through Assign).
    void AssignPublished(const QObject* source);
};

class TAppFonts : public TSettingsGroup {
    Q_OBJECT
    Q_PROPERTY(QByteArray SysFontName MEMBER SysFontName)
    Q_PROPERTY(int SysFontSize MEMBER SysFontSize)
    Q_PROPERTY(QByteArray GridFontName MEMBER GridFontName)
    Q_PROPERTY(int GridFontSize MEMBER GridFontSize)
public:
    explicit TAppFonts(QObject* parent = nullptr) : TSettingsGroup(parent) {}
    void SetDefaults() override;
    void Assign(TPersistent* source) override;

    QByteArray SysFontName;
    int32_t SysFontSize = 0;
    QByteArray GridFontName;
    int32_t GridFontSize = 0;
};

class TAppLanguage : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QByteArray Name MEMBER Name)
    Q_PROPERTY(QByteArray FileName MEMBER FileName)
public:
    explicit TAppLanguage(TCollection* collection = nullptr) : TCollectionItem(collection) {}
    void Assign(TPersistent* source) override;

    QByteArray Name;
    QByteArray FileName;
    QByteArray Translator;
};

class TAppLanguages : public TTypedCollection<TAppLanguage> {
    Q_OBJECT
public:
    using TTypedCollection::TTypedCollection;
    // Exact comparison; -1 when absent.
    int32_t IndexOfFileName(const QByteArray& text) const;
    int32_t IndexOfName(const QByteArray& text) const;
};

class TAppLocalization : public TSettingsGroup {
    Q_OBJECT
    Q_PROPERTY(int ActiveLanguage MEMBER ActiveLanguage)
    Q_PROPERTY(harlock::TAppLanguages* Languages READ GetLanguages CONSTANT)
    Q_PROPERTY(QByteArray DefaultDir READ GetDefaultDir WRITE SetDefaultDir)
    Q_PROPERTY(bool AutoScanLangs MEMBER AutoScanLangs)
public:
    explicit TAppLocalization(QObject* parent = nullptr);
    void SetDefaults() override;
    void Assign(TPersistent* source) override;

    // Lists the "*.lng" files of DefaultDir not yet listed (all when clear).
    void ScanLanguages(bool clear);
    // The entry of a language file, named by its "LanguageName" (section
    // "General Settings") or after the file.
    TAppLanguage* AddLanguageFile(const QByteArray& fileName);

    TAppLanguages* GetLanguages() { return &Languages; }
    QByteArray GetDefaultDir() const { return FDefaultDir; }
    // Appends "/" to a text that does not end with one.
    void SetDefaultDir(const QByteArray& value);

    int32_t ActiveLanguage = -1; // -1: the built-in texts
    TAppLanguages Languages;
    bool AutoScanLangs = true;

private:
    QByteArray FDefaultDir;
};

class TKeyTemplate : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(bool Active MEMBER Active)
    Q_PROPERTY(bool OldStyle MEMBER OldStyle)
    Q_PROPERTY(QByteArray Name MEMBER Name)
    Q_PROPERTY(QByteArray Value MEMBER Value)
public:
    explicit TKeyTemplate(TCollection* collection = nullptr) : TCollectionItem(collection) {}
    void Assign(TPersistent* source) override;

    bool Active = false;
    bool OldStyle = true;
    QByteArray Name;
    QByteArray Value;
};

// The editor's key templates, kept under "\KeyTemplates" of the product branch.
class TKeyTemplates : public TTypedCollection<TKeyTemplate> {
    Q_OBJECT
    Q_PROPERTY(int TemplateCase MEMBER TemplateCase)
public:
    using TTypedCollection::TTypedCollection;
    // Another key template list: only TemplateCase is copied.
    void Assign(TPersistent* source) override;
    // Writes the default templates into the registry when "\KeyTemplates" is missing.
    void InstallDefaults();
    // Deletes "\KeyTemplates", so that the next start installs the defaults again.
    void RemoveStored();
    // The registry key of the templates (below HKEY_CURRENT_USER).
    static QString RegistryKey();

    int32_t TemplateCase = 0;
};

// One border line of a syntax format: its line type and colour.
class TSyntaxBorder : public TPersistent {
    Q_OBJECT
public:
    enum TBorderLineType {
        blNone,
        blSolid,
        blDash,
        blDot,
        blDashDot,
        blDashDotDot,
        blSolid2,
        blSolid3,
        blWavyLine,
        blDouble
    };
    Q_ENUM(TBorderLineType)

private:
    Q_PROPERTY(TBorderLineType Style MEMBER Style)
    Q_PROPERTY(int Color MEMBER Color)

public:
    explicit TSyntaxBorder(QObject* parent = nullptr) : TPersistent(parent) {}
    void Assign(TPersistent* source) override;

    TBorderLineType Style = blNone;
    int32_t Color = 0;
};

// A format of the editor's syntax highlighting.
class TSyntaxFormat : public TCollectionItem {
    Q_OBJECT
public:
    enum TFormatType { ftDefault, ftCustomFont, ftFontAttr, ftColor, ftBackGround };
    Q_ENUM(TFormatType)
    enum TVertAlignment { vaTop, vaCenter, vaBottom };
    Q_ENUM(TVertAlignment)
    enum TChangeCase { ccNone, ccUpper, ccLower, ccToggle, ccTitle };
    Q_ENUM(TChangeCase)
    enum TFormatFlag {
        ffBold = 1,
        ffItalic = 2,
        ffUnderline = 4,
        ffStrikeOut = 8,
        ffReadOnly = 16,
        ffHidden = 32,
        ffFontName = 64,
        ffFontSize = 128,
        ffFontCharset = 256,
        ffVertAlign = 512
    };
    Q_DECLARE_FLAGS(TFormatFlags, TFormatFlag)
    Q_FLAG(TFormatFlags)

private:
    Q_PROPERTY(QByteArray DisplayName READ GetDisplayName WRITE SetDisplayName)
    Q_PROPERTY(harlock::TFont* Font READ GetFont CONSTANT)
    Q_PROPERTY(int BgColor MEMBER BgColor)
    Q_PROPERTY(TVertAlignment VertAlignment MEMBER VertAlignment)
    Q_PROPERTY(TFormatType FormatType MEMBER FormatType)
    Q_PROPERTY(bool Hidden MEMBER Hidden)
    Q_PROPERTY(harlock::TSyntaxBorder* BorderLeft READ GetBorderLeft CONSTANT)
    Q_PROPERTY(harlock::TSyntaxBorder* BorderTop READ GetBorderTop CONSTANT)
    Q_PROPERTY(harlock::TSyntaxBorder* BorderRight READ GetBorderRight CONSTANT)
    Q_PROPERTY(harlock::TSyntaxBorder* BorderBottom READ GetBorderBottom CONSTANT)
    Q_PROPERTY(bool MultiLineBorder MEMBER MultiLineBorder)
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    Q_PROPERTY(TChangeCase ChangeCase MEMBER ChangeCase)
    Q_PROPERTY(TFormatFlags FormatFlags READ GetFormatFlags WRITE SetFormatFlags)
    Q_PROPERTY(bool Enabled MEMBER Enabled)

public:
    explicit TSyntaxFormat(TCollection* collection = nullptr);
    // Copies the format (another syntax format only).
    void Assign(TPersistent* source) override;
    QString DisplayName() const override { return QString::fromUtf8(FDisplayName); }
    QByteArray GetDisplayName() const { return FDisplayName; }
    void SetDisplayName(const QByteArray& value) { FDisplayName = value; }
    TFont* GetFont() { return &Font; }
    TFormatFlags GetFormatFlags() const { return FormatFlags; }
    void SetFormatFlags(TFormatFlags value) { FormatFlags = value; }
    TSyntaxBorder* GetBorderLeft() { return &BorderLeft; }
    TSyntaxBorder* GetBorderTop() { return &BorderTop; }
    TSyntaxBorder* GetBorderRight() { return &BorderRight; }
    TSyntaxBorder* GetBorderBottom() { return &BorderBottom; }
    // The borders left, top, right, bottom by index 0-3.
    TSyntaxBorder* Border(int index);

    TFont Font;
    TColor BgColor = clWindow;
    TVertAlignment VertAlignment = vaCenter;
    TFormatType FormatType = ftDefault;
    bool Hidden = false;
    TSyntaxBorder BorderLeft;
    TSyntaxBorder BorderTop;
    TSyntaxBorder BorderRight;
    TSyntaxBorder BorderBottom;
    bool MultiLineBorder = false;
    bool ReadOnly = false;
    TChangeCase ChangeCase = ccNone;
    TFormatFlags FormatFlags;
    bool Enabled = true;

private:
    QByteArray FDisplayName;
};

class TEditorColorAttribute : public TSyntaxFormat {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(bool UseDefBackground MEMBER UseDefBackground)
    Q_PROPERTY(bool UseDefForeground MEMBER UseDefForeground)
public:
    explicit TEditorColorAttribute(TCollection* collection = nullptr) : TSyntaxFormat(collection) {}
    // The platform format, then the two flags and Tag.
    void Assign(TPersistent* source) override;
    // The stored caption, or the display name when none.
    QByteArray Caption() const;
    // Stores the text only when it differs from the display name.
    void SetCaption(const QByteArray& value);

    int32_t Tag = -1;
    bool UseDefBackground = false;
    bool UseDefForeground = false;

private:
    QByteArray FCaption;
};

class TEditorColorCollection : public TTypedCollection<TEditorColorAttribute> {
    Q_OBJECT
public:
    using TTypedCollection::TTypedCollection;
    // Adds a copy of every attribute of other whose Tag none here has.
    void MergeMissing(const TEditorColorCollection* other);
};

// What the settings need of the SQL editor's syntax analyser (made by the editor).
class ISQLSyntaxAnalyser {
public:
    virtual ~ISQLSyntaxAnalyser() = default;
    virtual void SetServerType(int32_t serverType) = 0;
    virtual void SetSQLDialect(int32_t dialect) = 0;
    // The highlighting format of that name, or none.
    virtual TSyntaxFormat* FindFormat(const QString& name) = 0;
};

class TEditorGeneral : public TSettingsGroup {
    Q_OBJECT
public:
    enum TSyntaxMemoOption : uint32_t {
        soOverwriteBlocks = 1u << 0,
        soPersistentBlocks = 1u << 1,
        soEnableBlockSel = 1u << 2,
        soDoubleClickLine = 1u << 3,
        soKeepCaretInText = 1u << 4,
        soCopyAsRTF = 1u << 5,
        soHideSelection = 1u << 6,
        soHideDynamic = 1u << 7,
        soAutoIndentMode = 1u << 8,
        soBackUnindent = 1u << 9,
        soGroupUndo = 1u << 10,
        soGroupRedo = 1u << 11,
        soFixedLineHeight = 1u << 12,
        soDragText = 1u << 13,
        soCallapseEmptyLines = 1u << 14,
        soAutoSelect = 1u << 15,
        soKeepTrailingBlanks = 1u << 16,
        soFloatMarkers = 1u << 17,
        soUndoAfterSave = 1u << 18,
        soDisableSelection = 1u << 19,
        soAlwaysShowCaret = 1u << 20,
        soDrawCurLineFocus = 1u << 21,
        soHideCursorOnType = 1u << 22,
        soScrollLastLine = 1u << 23,
        soGreedySelect = 1u << 24,
        soKeepSelMode = 1u << 25,
        soSmartCaret = 1u << 26,
        soBreakOnRightMargin = 1u << 27,
        soOptimalFill = 1u << 28,
        soFixedColumnMove = 1u << 29,
        soVariableHorzScrollBar = 1u << 30,
        soUnindentKeepAlign = 1u << 31
    };
    Q_DECLARE_FLAGS(TSyntaxMemoOptions, TSyntaxMemoOption)
    Q_FLAG(TSyntaxMemoOptions)
    enum TSynMemoExOption { smeoFindTextAtCursor = 1, smeoShowHyperlinks = 2 };
    Q_DECLARE_FLAGS(TSynMemoExOptions, TSynMemoExOption)
    Q_FLAG(TSynMemoExOptions)
    enum TTabMode { tmTabChar, tmSpaces, tmDialog, tmSmartTab };
    Q_ENUM(TTabMode)
    enum TSyntaxMemoOptionEx { soSmartPaste = 1, soAutoLineNumGutter = 2 };
    Q_DECLARE_FLAGS(TSyntaxMemoOptionsEx, TSyntaxMemoOptionEx)
    Q_FLAG(TSyntaxMemoOptionsEx)

private:
    Q_PROPERTY(QByteArray TabStops MEMBER TabStops)
    Q_PROPERTY(int UndoLimit MEMBER UndoLimit)
    Q_PROPERTY(TSyntaxMemoOptions Options READ GetOptions WRITE SetOptions)
    Q_PROPERTY(
        TSynMemoExOptions AdditionalOptions READ GetAdditionalOptions WRITE SetAdditionalOptions)
    Q_PROPERTY(TTabMode TabMode MEMBER TabMode)
    Q_PROPERTY(int CommentIndex MEMBER CommentIndex)
    Q_PROPERTY(int BlockIndent MEMBER BlockIndent)
    Q_PROPERTY(int CollapseLevel MEMBER CollapseLevel)
    Q_PROPERTY(bool ShowLineNumbers MEMBER ShowLineNumbers)
    Q_PROPERTY(bool CodeFolding MEMBER CodeFolding)
    Q_PROPERTY(TSyntaxMemoOptionsEx OptionsEx READ GetOptionsEx WRITE SetOptionsEx)
    Q_PROPERTY(bool SelectSearchResult MEMBER SelectSearchResult)
    Q_PROPERTY(bool ReplaceMode MEMBER ReplaceMode)
    Q_PROPERTY(bool WordWrap MEMBER WordWrap)
    Q_PROPERTY(bool ResolveAliases MEMBER ResolveAliases)
    Q_PROPERTY(bool SeekVariables MEMBER SeekVariables)
    Q_PROPERTY(bool DontAddBOM MEMBER DontAddBOM)

public:
    explicit TEditorGeneral(QObject* parent = nullptr) : TSettingsGroup(parent) {}
    void SetDefaults() override;
    void Assign(TPersistent* source) override;
    TSyntaxMemoOptions GetOptions() const { return Options; }
    void SetOptions(TSyntaxMemoOptions value) { Options = value; }
    TSynMemoExOptions GetAdditionalOptions() const { return AdditionalOptions; }
    void SetAdditionalOptions(TSynMemoExOptions value) { AdditionalOptions = value; }
    TSyntaxMemoOptionsEx GetOptionsEx() const { return OptionsEx; }
    void SetOptionsEx(TSyntaxMemoOptionsEx value) { OptionsEx = value; }

    QByteArray TabStops;
    int32_t UndoLimit = 0;
    TSyntaxMemoOptions Options;
    TSynMemoExOptions AdditionalOptions;
    TTabMode TabMode = tmTabChar;
    int32_t CommentIndex = 0;
    int32_t BlockIndent = 0;
    int32_t CollapseLevel = 0;
    bool ShowLineNumbers = false;
    bool CodeFolding = false;
    TSyntaxMemoOptionsEx OptionsEx;
    bool SelectSearchResult = false;
    bool ReplaceMode = false;
    bool WordWrap = false;
    bool ResolveAliases = false;
    bool SeekVariables = false;
    bool DontAddBOM = false;
};

class TEditorDisplay : public TSettingsGroup {
    Q_OBJECT
public:
    enum TLineNumberingStyle { lsDefault, lsBDS, lsEach5, lsOnlyCurent, lsUser1, lsUser2, lsUser3 };
    Q_ENUM(TLineNumberingStyle)

private:
    Q_PROPERTY(bool VisibleRightMargin MEMBER VisibleRightMargin)
    Q_PROPERTY(bool VisibleGutter MEMBER VisibleGutter)
    Q_PROPERTY(int RightMargin MEMBER RightMargin)
    Q_PROPERTY(int GutterWidth MEMBER GutterWidth)
    Q_PROPERTY(harlock::TFont* EditorFont READ GetEditorFont CONSTANT)
    Q_PROPERTY(harlock::TFont* NumberFont READ GetNumberFont CONSTANT)
    Q_PROPERTY(int GutterColor MEMBER GutterColor)
    Q_PROPERTY(int BGColor MEMBER BGColor)
    Q_PROPERTY(TLineNumberingStyle NumberingStyle MEMBER NumberingStyle)
    Q_PROPERTY(int RightMarginColor MEMBER RightMarginColor)
    Q_PROPERTY(bool DisplayLineState MEMBER DisplayLineState)
    Q_PROPERTY(int StaplesColor MEMBER StaplesColor)
    Q_PROPERTY(int StaplesOffset MEMBER StaplesOffset)
    Q_PROPERTY(bool VisibleStaples MEMBER VisibleStaples)
    Q_PROPERTY(bool RandomStapleColors MEMBER RandomStapleColors)
    Q_PROPERTY(bool DisableLexer MEMBER DisableLexer)

public:
    explicit TEditorDisplay(QObject* parent = nullptr);
    void SetDefaults() override;
    void Assign(TPersistent* source) override;
    TFont* GetEditorFont() { return &EditorFont; }
    TFont* GetNumberFont() { return &NumberFont; }

    bool VisibleRightMargin = false;
    bool VisibleGutter = false;
    int32_t RightMargin = 0;
    int32_t GutterWidth = 0;
    TFont EditorFont;
    TFont NumberFont;
    TColor GutterColor = 0;
    TColor BGColor = 0;
    TLineNumberingStyle NumberingStyle = lsDefault;
    TColor RightMarginColor = 0;
    bool DisplayLineState = false;
    TColor StaplesColor = 0;
    int32_t StaplesOffset = 0;
    bool VisibleStaples = false;
    bool RandomStapleColors = false;
    bool DisableLexer = false;
};

#define HARLOCK_COLOR_ATTRI(Name, Index)                                                           \
    Q_PROPERTY(harlock::TEditorColorAttribute* Name READ Get##Name WRITE Set##Name)                \
public:                                                                                            \
    TEditorColorAttribute* Get##Name() const                                                       \
    {                                                                                              \
        return Attri(Index);                                                                       \
    }                                                                                              \
    void Set##Name(TEditorColorAttribute* value)                                                   \
    {                                                                                              \
        Attri(Index)->Assign(value);                                                               \
    }                                                                                              \
                                                                                                   \
private:

class TEditorColors : public TSettingsGroup {
    Q_OBJECT
public:
    using TServerType = harlock::TServerType;
    static constexpr int32_t AttributeCount = 24;

private:
    HARLOCK_COLOR_ATTRI(DefaultAttri, 0)
    HARLOCK_COLOR_ATTRI(CommentAttri, 5)
    HARLOCK_COLOR_ATTRI(KeyAttri, 3)
    HARLOCK_COLOR_ATTRI(LinkAttri, 6)
    HARLOCK_COLOR_ATTRI(NumberAttri, 2)
    HARLOCK_COLOR_ATTRI(StringAttri, 1)
    HARLOCK_COLOR_ATTRI(SymbolAttri, 4)
    HARLOCK_COLOR_ATTRI(WrongAttri, 12)
    HARLOCK_COLOR_ATTRI(SelectedAttri, 16)
    HARLOCK_COLOR_ATTRI(FunctionAttri, 11)
    HARLOCK_COLOR_ATTRI(DataTypeAttri, 9)
    HARLOCK_COLOR_ATTRI(TblAliasAttri, 8)
    HARLOCK_COLOR_ATTRI(VariableAttri, 10)
    HARLOCK_COLOR_ATTRI(ExceptionAttri, 13)
    HARLOCK_COLOR_ATTRI(ParenthesisAttri, 14)
    HARLOCK_COLOR_ATTRI(HighlightedLinkAttri, 7)
    HARLOCK_COLOR_ATTRI(DebugAttri, 21)
    HARLOCK_COLOR_ATTRI(BreakpointAttri, 18)
    HARLOCK_COLOR_ATTRI(DisabledBreakpointAttri, 19)
    HARLOCK_COLOR_ATTRI(AvailableBreakpointAttri, 20)
    HARLOCK_COLOR_ATTRI(SearchAttri, 17)
    HARLOCK_COLOR_ATTRI(CurLineAttri, 15)
    HARLOCK_COLOR_ATTRI(DirectiveAttri, 22)
    HARLOCK_COLOR_ATTRI(CollationAttri, 23)
    Q_PROPERTY(harlock::TServerTypes::TServerType ServerType MEMBER ServerType)
    Q_PROPERTY(int SQLDialect MEMBER SQLDialect)

public:
    explicit TEditorColors(QObject* parent = nullptr);
    void SetDefaults() override;
    // Copies the attribute collection only.
    void Assign(TPersistent* source) override;
    // Takes the analyser's format of the attribute's display name for the given
    // attribute (all 24 when none); only when OnInitLexer is set and the editor
    // installed its analyser factory.
    void ResetToLexerDefaults(TEditorColorAttribute* attribute = nullptr);

    TEditorColorAttribute* Attri(int32_t index) const { return Attributes.GetItem(index); }

    using TInitLexerEvent = std::function<void(ISQLSyntaxAnalyser* analyser)>;
    using TAnalyserFactory =
        std::function<std::unique_ptr<ISQLSyntaxAnalyser>(const TInitLexerEvent& onInit)>;
    // Installed by the SQL editor.
    static void SetSyntaxAnalyserFactory(TAnalyserFactory factory);

    TEditorColorCollection Attributes;
    TInitLexerEvent OnInitLexer;
    TServerType ServerType = TServerTypes::sqlStandard;
    int32_t SQLDialect = 0;
};

#undef HARLOCK_COLOR_ATTRI

class TEditorQuickCode : public TSettingsGroup {
    Q_OBJECT
public:
    enum TQuickCodeSort { qsByScope, qsByName };
    Q_ENUM(TQuickCodeSort)

private:
    Q_PROPERTY(harlock::TEditorColorCollection* AttrCollection READ GetAttrCollection CONSTANT)
    Q_PROPERTY(bool CodeParameters MEMBER CodeParameters)
    Q_PROPERTY(bool CodeCompletion MEMBER CodeCompletion)
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(int Height MEMBER Height)
    Q_PROPERTY(bool CodeComplSortFields MEMBER CodeComplSortFields)
    Q_PROPERTY(int CodeDelay MEMBER CodeDelay)
    Q_PROPERTY(int CodeSensitivity MEMBER CodeSensitivity)
    Q_PROPERTY(bool UseKeyboardTemplate MEMBER UseKeyboardTemplate)
    Q_PROPERTY(TQuickCodeSort ListSort MEMBER ListSort)
    Q_PROPERTY(bool ShowInfoHint MEMBER ShowInfoHint)
    Q_PROPERTY(bool RefreshCodeComplitionsNames MEMBER RefreshCodeComplitionsNames)
    Q_PROPERTY(bool AcceptBySpace MEMBER AcceptBySpace)

public:
    explicit TEditorQuickCode(QObject* parent = nullptr);
    void SetDefaults() override;
    void Assign(TPersistent* source) override;
    TEditorColorAttribute* FindAttrByTag(int32_t tag) const;
    void NotifyAttributeChanged(TEditorColorAttribute* attribute);
    TEditorColorCollection* GetAttrCollection() { return &AttrCollection; }

    TEditorColorCollection AttrCollection;
    bool CodeParameters = false;
    bool CodeCompletion = false;
    int32_t Width = 0;
    int32_t Height = 0;
    bool CodeComplSortFields = false;
    int32_t CodeDelay = 0;
    int32_t CodeSensitivity = 0;
    bool UseKeyboardTemplate = false;
    TQuickCodeSort ListSort = qsByName;
    std::function<void(TEditorQuickCode* sender)> OnSetDefaults;
    std::function<void(TEditorQuickCode* sender, TEditorColorAttribute* attribute)>
        OnAttributeChanged;
    bool ShowInfoHint = false;
    bool RefreshCodeComplitionsNames = false;
    bool AcceptBySpace = false;
};

class TMisprint : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(bool Ignore MEMBER Ignore)
    Q_PROPERTY(QByteArray Name MEMBER Name)
public:
    explicit TMisprint(TCollection* collection = nullptr) : TCollectionItem(collection) {}
    void Assign(TPersistent* source) override;
    bool Ignore = false;
    QByteArray Name;
};

class TMisprints : public TTypedCollection<TMisprint> {
    Q_OBJECT
public:
    using TTypedCollection::TTypedCollection;
    int32_t IndexOfName(const QByteArray& text) const; // exact
};

class TSubstitution : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(harlock::TMisprints* Misprints READ GetMisprints CONSTANT)
    Q_PROPERTY(QByteArray Name MEMBER Name)
public:
    explicit TSubstitution(TCollection* collection = nullptr);
    void Assign(TPersistent* source) override;
    TMisprints* GetMisprints() { return &Misprints; }
    TMisprints Misprints;
    QByteArray Name;
};

class TSubstitutions : public TTypedCollection<TSubstitution> {
    Q_OBJECT
public:
    using TTypedCollection::TTypedCollection;
    // Compared after lower-casing both.
    int32_t IndexOfName(const QByteArray& text) const;
    // Writes the default list into the registry when the product branch exists (or
    // makeBranch is set) and its "\Preferences\Editor2\AutoCorrection" does not, then LoadNames.
    void InstallDefaults(bool makeBranch = false);
    // One substitution per stored "Substitutions\Item<n>" key, with its Name.
    void LoadNames();
    static QString RegistryKey(); // the auto-correction key below HKEY_CURRENT_USER
};

class TEditorAutoCorrection : public TSettingsGroup {
    Q_OBJECT
public:
    enum TSubstCorrectionMode { scmdHighlight, scmdAuto, scmdNone };
    Q_ENUM(TSubstCorrectionMode)

private:
    Q_PROPERTY(harlock::TSubstitutions* Substitutions READ GetSubstitutions CONSTANT)
    Q_PROPERTY(bool IgnoreCase MEMBER IgnoreCase)
    Q_PROPERTY(bool CaseConsistancy MEMBER CaseConsistancy)
    Q_PROPERTY(bool MaintainCase MEMBER MaintainCase)
    Q_PROPERTY(TSubstCorrectionMode Mode MEMBER Mode)
    Q_PROPERTY(QByteArray Separator MEMBER Separator)

public:
    explicit TEditorAutoCorrection(QObject* parent = nullptr);
    void SetDefaults() override;
    // The stored list is replaced by the default words with their misprints (the store's
    // branch made when missing); the group holds the words without misprints.
    void ResetStoredDefaults();
    void Assign(TPersistent* source) override;
    // "<misprint> <separator> <word>" for each misprint not ignored, the bare
    // word for a substitution without misprints; sorted.
    void GetReplaceList(QStringList& list) const;
    int32_t GetCount() const { return Substitutions.Count(); }
    TSubstitution* GetSubstitution(int32_t index) const;
    TSubstitutions* GetSubstitutions() { return &Substitutions; }

    TSubstitutions Substitutions;
    bool MaintainCase = false;
    bool CaseConsistancy = false;
    bool IgnoreCase = false;
    TSubstCorrectionMode Mode = scmdHighlight;
    QByteArray Separator;
};

class TEditorProperties : public TSettingsGroup {
    Q_OBJECT
    Q_PROPERTY(harlock::TEditorGeneral* General READ GetGeneral WRITE SetGeneral)
    Q_PROPERTY(harlock::TEditorDisplay* Display READ GetDisplay WRITE SetDisplay)
    Q_PROPERTY(harlock::TEditorColors* Colors READ GetColors WRITE SetColors)
    Q_PROPERTY(harlock::TEditorQuickCode* QuickCode READ GetQuickCode WRITE SetQuickCode)
    Q_PROPERTY(harlock::TEditorAutoCorrection* AutoCorrection READ GetAutoCorrection WRITE
                   SetAutoCorrection)
    Q_PROPERTY(bool Ver4BeenRun MEMBER Ver4BeenRun)
    Q_PROPERTY(QByteArray LastOpenFileCharsetName READ GetLastOpenFileCharsetName WRITE
                   SetLastOpenFileCharsetName)
    Q_PROPERTY(QByteArray LastSaveFileCharsetName READ GetLastSaveFileCharsetName WRITE
                   SetLastSaveFileCharsetName)
    Q_PROPERTY(bool LastSaveByteOrderMark MEMBER LastSaveByteOrderMark)
public:
    static constexpr const char* AutodetectCharset = "- Autodetect character set -";
    static constexpr const char* SelectCharsetManually = "- Select character set manually -";
    // The editor settings key below the product branch.
    static QString RegistrySubKey() { return QStringLiteral("\\Preferences\\Editor2"); }

    explicit TEditorProperties(QObject* parent = nullptr);
    void SetDefaults() override;
    void Assign(TPersistent* source) override;

    TEditorGeneral* GetGeneral() { return &General; }
    void SetGeneral(TEditorGeneral* value) { General.Assign(value); }
    TEditorDisplay* GetDisplay() { return &Display; }
    void SetDisplay(TEditorDisplay* value) { Display.Assign(value); }
    TEditorColors* GetColors() { return &Colors; }
    void SetColors(TEditorColors* value) { Colors.Assign(value); }
    TEditorQuickCode* GetQuickCode() { return &QuickCode; }
    void SetQuickCode(TEditorQuickCode* value) { QuickCode.Assign(value); }
    TEditorAutoCorrection* GetAutoCorrection() { return &AutoCorrection; }
    void SetAutoCorrection(TEditorAutoCorrection* value) { AutoCorrection.Assign(value); }

    // The stored text, or the last saved name when it is empty.
    QByteArray GetLastOpenFileCharsetName() const;
    void SetLastOpenFileCharsetName(const QByteArray& value) { FLastOpenFileCharsetName = value; }
    // The stored text, or the last opened name unless that is a pseudo entry.
    QByteArray GetLastSaveFileCharsetName() const;
    void SetLastSaveFileCharsetName(const QByteArray& value) { FLastSaveFileCharsetName = value; }

    TEditorGeneral General;
    TEditorDisplay Display;
    TEditorColors Colors;
    TEditorQuickCode QuickCode;
    TEditorAutoCorrection AutoCorrection;
    bool Ver4BeenRun = false;
    bool LastSaveByteOrderMark = false;

private:
    QByteArray FLastOpenFileCharsetName;
    QByteArray FLastSaveFileCharsetName;
};

class TExtTool : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QByteArray Name MEMBER Name)
    Q_PROPERTY(QByteArray ProgramFile MEMBER ProgramFile)
    Q_PROPERTY(QByteArray Params MEMBER Params)
    Q_PROPERTY(QByteArray WorkDir MEMBER WorkDir)
    Q_PROPERTY(ushort ShortCut MEMBER ShortCut)
public:
    explicit TExtTool(TCollection* collection = nullptr) : TCollectionItem(collection) {}
    // Copies all five from another tool; any other source is ignored.
    void Assign(TPersistent* source) override;
    QByteArray Name;
    QByteArray ProgramFile;
    QByteArray Params;
    QByteArray WorkDir;
    uint16_t ShortCut = 0;
};

class TExtTools : public TTypedCollection<TExtTool> {
    Q_OBJECT
public:
    using TTypedCollection::TTypedCollection;
};

class TExternalTools : public TSettingsGroup {
    Q_OBJECT
    Q_PROPERTY(harlock::TExtTools* Items READ GetItems WRITE SetItems)
public:
    explicit TExternalTools(QObject* parent = nullptr);
    void SetDefaults() override {}
    void Assign(TPersistent* source) override;
    TExtTools* GetItems() { return &Items; }
    void SetItems(TExtTools* value) { Items.Assign(value); }
    TExtTools Items;
};

class TPluginTools : public TSettingsGroup {
    Q_OBJECT
    Q_PROPERTY(QByteArray ActivePluginName MEMBER ActivePluginName)
public:
    explicit TPluginTools(QObject* parent = nullptr) : TSettingsGroup(parent) {}
    void SetDefaults() override { ActivePluginName.clear(); }
    void Assign(TPersistent* source) override;
    QByteArray ActivePluginName;
};


// A menu or toolbar layout: actions, separators and sub-menus.
class TActionsList : public QStringList {
public:
    int AddAction(QAction* action, bool separatorBefore);
    int AddMenu(const QString& caption, bool separatorBefore, QObject* subItem = nullptr);
    QAction* GetAction(int index) const;
    bool HasSeparatorBefore(int index) const;
    bool IsSubMenu(int index) const;
    QString GetCaption(int index) const;
    QObject* GetSubItem(int index) const;

private:
    QList<QPointer<QObject>> FObjects;
};

// The header of the volume being read, and the names of a decompression.
struct TCompressedFileHeader {
    uint8_t Bytes[9] = {};
    int64_t Counter = 0;
    QString SourceName;
    QString OutputName;
};

// Restores the text of a compressed script (all its volumes) into a plain file.
class TDecompressor {
public:
    // terminated answers whether the worker running the decompression was stopped.
    TDecompressor(const QString& fileName, std::function<bool()> terminated,
                  const QString& outputFileName, const TCompressedFileHeader& header);

    // Writes the text to the output file (a new temporary file when none was
    // given) and answers its name.
    QString Decompress();

    // sender, first volume's name, size of the volume being read, position in it (-1 at its start).
    std::function<void(TDecompressor* sender, const QString& fileName, int64_t volumeSize,
                       int64_t position)>
        OnProgress;

    const TCompressedFileHeader& HeaderRecord() const { return FHeaderRecord; }

    // The most bytes of text a restore writes; a set that holds more, or more than
    // the output's disk can take, is refused and its output file removed.
    int64_t MaxTextSize = DefaultMaxTextSize;
    static constexpr int64_t DefaultMaxTextSize = int64_t(2) << 30;

private:
    void Restore(QFile& output);
    bool Terminated() const { return FOwner && FOwner(); }
    // The highest volume number after the first that exists, or 0.
    int32_t LastVolumeNumber() const;

    QString FFileName;
    TCompressedFileHeader FHeaderRecord;
    int64_t FVolumeSize = 0;
    QString FOutputFileName;
    std::function<bool()> FOwner;
};


// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TFont::TFontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSyntaxFormat::TFormatFlags)
Q_DECLARE_OPERATORS_FOR_FLAGS(TEditorGeneral::TSyntaxMemoOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TEditorGeneral::TSynMemoExOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TEditorGeneral::TSyntaxMemoOptionsEx)

} // namespace harlock
