#pragma once

#include "exportkit/Halvane4Font.h"
#include "exportkit/Halvane4Text.h"
#include "foundation/util/CommonClasses.h"

#include <QFont>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QFile;

namespace harlock {

// The data table's attributes and colours.
struct TTableOptions {
    Q_GADGET
    Q_PROPERTY(int Border MEMBER Border)
    Q_PROPERTY(int CellPadding MEMBER CellPadding)
    Q_PROPERTY(int CellSpacing MEMBER CellSpacing)
    Q_PROPERTY(QStringList AdvancedAttributes MEMBER AdvancedAttributes)
    Q_PROPERTY(int HeadersRowBgColor MEMBER HeadersRowBgColor)
    Q_PROPERTY(int HeadersRowFontColor MEMBER HeadersRowFontColor)
    Q_PROPERTY(int TableBgColor MEMBER TableBgColor)
    Q_PROPERTY(int TableFontColor MEMBER TableFontColor)
    Q_PROPERTY(int OddRowBgColor MEMBER OddRowBgColor)
    Q_PROPERTY(int BorderColor MEMBER BorderColor)
    Q_PROPERTY(QString BackgroundFileName MEMBER BackgroundFileName)
public:
    int Border = 1;
    int CellPadding = 4;
    int CellSpacing = 1;
    QStringList AdvancedAttributes; // kept for the templates, not written
    TColor HeadersRowBgColor = 0;
    TColor HeadersRowFontColor = 0;
    TColor TableBgColor = 0;
    TColor TableFontColor = 0;
    TColor OddRowBgColor = 0;
    TColor BorderColor = 0xFFFFFF; // any other colour wraps the table in one of that colour
    QString BackgroundFileName;

    bool operator==(const TTableOptions&) const = default;
};

enum TDefaultOption : int { doFontName = 1, doFontSize = 2 };

// The page's colours and text font.
struct THTMLOptions {
    Q_GADGET
public:
    // The font properties left to the browser, as a template stores them.
    enum TStoredDefaultOption { doStoredFontName = doFontName, doStoredFontSize = doFontSize };
    Q_DECLARE_FLAGS(TStoredDefaultOptions, TStoredDefaultOption)
    Q_FLAG(TStoredDefaultOptions)

private:
    Q_PROPERTY(int BackgroundColor MEMBER BackgroundColor)
    Q_PROPERTY(QString BackgroundFileName MEMBER BackgroundFileName)
    Q_PROPERTY(int LinkColor MEMBER LinkColor)
    Q_PROPERTY(int VLinkColor MEMBER VLinkColor)
    Q_PROPERTY(int ALinkColor MEMBER ALinkColor)
    Q_PROPERTY(QStringList AdvancedAttributes MEMBER AdvancedAttributes)
    Q_PROPERTY(harlock::THTMLOptions::TStoredDefaultOptions DefaultOptions READ StoredDefaultOptions
                   WRITE SetStoredDefaultOptions)
    Q_PROPERTY(harlock::THalvaneFont TextFont READ StoredTextFont WRITE SetStoredTextFont)

public:
    THTMLOptions();
    TStoredDefaultOptions StoredDefaultOptions() const
    {
        return TStoredDefaultOptions::fromInt(DefaultOptions);
    }
    void SetStoredDefaultOptions(TStoredDefaultOptions value)
    {
        DefaultOptions = value.toInt() & (doFontName | doFontSize);
    }
    THalvaneFont StoredTextFont() const { return {TextFont, TextColor, TextCharset, TextPitch}; }
    void SetStoredTextFont(const THalvaneFont& value);

    TColor BackgroundColor = 0;
    QString BackgroundFileName;
    TColor LinkColor = 0;
    TColor VLinkColor = 0;
    TColor ALinkColor = 0;
    QFont TextFont;
    TColor TextColor = 0;
    int TextCharset = 1; // kept for the templates, not written
    THalvaneFont::TFontPitch TextPitch = THalvaneFont::fpDefault; // the pitch asked for
    QStringList AdvancedAttributes; // kept for the templates, not written
    int DefaultOptions = doFontSize; // the font properties left to the browser

    bool operator==(const THTMLOptions&) const = default;
};

struct THalvaneHTMLNavigation {
    Q_GADGET
    Q_PROPERTY(QString IndexLinkTemplate MEMBER IndexLinkTemplate)
    Q_PROPERTY(bool OnTop MEMBER OnTop)
    Q_PROPERTY(bool OnBottom MEMBER OnBottom)
    Q_PROPERTY(QString IndexLinkTitle MEMBER IndexLinkTitle)
    Q_PROPERTY(QString FirstLinkTitle MEMBER FirstLinkTitle)
    Q_PROPERTY(QString PriorLinkTitle MEMBER PriorLinkTitle)
    Q_PROPERTY(QString NextLinkTitle MEMBER NextLinkTitle)
    Q_PROPERTY(QString LastLinkTitle MEMBER LastLinkTitle)
public:
    QString IndexLinkTemplate;
    bool OnTop = true;
    bool OnBottom = true;
    QString IndexLinkTitle = QStringLiteral("Index");
    QString FirstLinkTitle = QStringLiteral("First");
    QString PriorLinkTitle = QStringLiteral("Prior");
    QString NextLinkTitle = QStringLiteral("Next");
    QString LastLinkTitle = QStringLiteral("Last");

    bool operator==(const THalvaneHTMLNavigation&) const = default;
};

// Where the style sheet goes and the page's colour scheme.
struct THTMLEnums {
    Q_GADGET
public:
    enum TUsingCSS : int { usInternal, usExternal };
    Q_ENUM(TUsingCSS)
    enum THTMLTemplate : int {
        htBW,
        htClassic,
        htColorFul,
        htGray,
        htMS_Money,
        htMurky,
        htOlive,
        htPlain,
        htSimple,
        htCustom
    };
    Q_ENUM(THTMLTemplate)
};

// What an HTML export template stores, in its order. UseMultiFile is the caller's: the
// component writes page files of MaxRecords rows whatever it says.
struct THalvane4HTMLOptions {
    Q_GADGET
    Q_PROPERTY(harlock::THTMLEnums::THTMLTemplate HTMLTemplate MEMBER HTMLTemplate)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(harlock::THTMLEnums::TUsingCSS UsingCSS MEMBER UsingCSS)
    Q_PROPERTY(QString CSSFileName MEMBER CSSFileName)
    Q_PROPERTY(bool OverwriteCSSFile MEMBER OverwriteCSSFile)
    Q_PROPERTY(bool UseMultiFile MEMBER UseMultiFile)
    Q_PROPERTY(int MaxRecords READ GetMaxRecords WRITE SetMaxRecords)
    Q_PROPERTY(bool GenerateIndex MEMBER GenerateIndex)
    Q_PROPERTY(bool BoolAsCheckBox MEMBER BoolAsCheckBox)
    Q_PROPERTY(harlock::THTMLOptions HTMLOptions MEMBER HTMLOptions)
    Q_PROPERTY(harlock::TTableOptions TableOptions MEMBER TableOptions)
    Q_PROPERTY(harlock::THalvaneHTMLNavigation Navigation MEMBER Navigation)
public:
    int GetMaxRecords() const { return MaxRecords; }
    void SetMaxRecords(int value) { MaxRecords = std::max(0, value); }

    // The scheme the colours were last taken from; THalvane4HTML::SetHTMLTemplate copies them.
    THTMLEnums::THTMLTemplate HTMLTemplate = THTMLEnums::htCustom;
    QString Title;
    THTMLEnums::TUsingCSS UsingCSS = THTMLEnums::usInternal;
    QString CSSFileName;
    bool OverwriteCSSFile = true;
    bool UseMultiFile = false;
    int MaxRecords = 0; // rows per page file; 0: one file
    bool GenerateIndex = false;
    bool BoolAsCheckBox = false; // logical values as check boxes instead of their texts
    THTMLOptions HTMLOptions;
    TTableOptions TableOptions;
    THalvaneHTMLNavigation Navigation;
};

class THalvane4HTML;

// Writes into the component's current page file.
class TQHTMLWriter : public THalvaneWriter {
public:
    using THalvaneWriter::THalvaneWriter;
    void Write(const QString& text) override;
    QString AlignToStr(THalvaneColAlign align) const override;
};

// Writes the rows as an HTML table styled from the colour options, in one file or
// in numbered page files of MaxRecords rows with navigation links and an index.
class THalvane4HTML : public THalvane4FormatText {
    Q_OBJECT
    Q_PROPERTY(QStringList ColumnsAlign READ ColumnsAlign WRITE SetColumnsAlign)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    using TUsingCSS = THTMLEnums::TUsingCSS;
    using enum THTMLEnums::TUsingCSS;
    using THTMLTemplate = THTMLEnums::THTMLTemplate;
    using enum THTMLEnums::THTMLTemplate;
    using TGetCellFontColorEvent =
        std::function<void(THalvane4* sender, int recNo, int colNo, const QString& value, TColor& color)>;

    explicit THalvane4HTML(QObject* owner = nullptr);
    ~THalvane4HTML() override;

    // The stored options; setting them copies no scheme's colours.
    THalvane4HTMLOptions& Options() { return FOptions; }
    const THalvane4HTMLOptions& Options() const { return FOptions; }
    void SetOptions(const THalvane4HTMLOptions& value) { FOptions = value; }
    QString Title() const override { return FOptions.Title; }
    void SetTitle(const QString& value) override { FOptions.Title = value; }
    TUsingCSS UsingCSS() const { return FOptions.UsingCSS; }
    void SetUsingCSS(TUsingCSS value) { FOptions.UsingCSS = value; }
    QString CSSFileName() const { return FOptions.CSSFileName; }
    void SetCSSFileName(const QString& value) { FOptions.CSSFileName = value; }
    bool OverwriteCSSFile() const { return FOptions.OverwriteCSSFile; }
    void SetOverwriteCSSFile(bool value) { FOptions.OverwriteCSSFile = value; }
    TTableOptions& TableOptions() { return FOptions.TableOptions; }
    THTMLOptions& HTMLOptions() { return FOptions.HTMLOptions; }
    THalvaneHTMLNavigation& Navigation() { return FOptions.Navigation; }
    THTMLTemplate HTMLTemplate() const { return FOptions.HTMLTemplate; }
    // Chooses a scheme: copies its colours; htCustom keeps the colours as they are.
    void SetHTMLTemplate(THTMLTemplate value);
    int MaxRecords() const { return FOptions.MaxRecords; }
    void SetMaxRecords(int value) { FOptions.SetMaxRecords(value); }
    bool GenerateIndex() const { return FOptions.GenerateIndex; }
    void SetGenerateIndex(bool value) { FOptions.GenerateIndex = value; }
    bool BoolAsCheckBox() const { return FOptions.BoolAsCheckBox; }
    void SetBoolAsCheckBox(bool value) { FOptions.BoolAsCheckBox = value; }
    // On: the markup characters of cells and captions become entities.
    bool InterpretTags() const { return FInterpretTags; }
    void SetInterpretTags(bool value) { FInterpretTags = value; }

    // Raised after OnGetCellParams with the cell's text colour (a QFont has none).
    TGetCellFontColorEvent OnGetCellFontColor;

    void Execute() override;
    void LoadStyleFromFile(const QString& fileName);
    void SaveStyleToFile(const QString& fileName);
    static QString HTMLColor(TColor color);
    static QList<QChar> GetSpecialChars() { return {u'"', u'&', u'<', u'>'}; }
    // The charset the page names: that of the bytes written.
    static QString CharsetName(THalvaneEncoding encoding);

    QIODevice* CurrentStream() const { return FCurrent; }
    // The style sheet lines of the last export.
    const QStringList& StyleSheet() const { return FStyle; }

protected:
    std::unique_ptr<THalvaneWriter> CreateWriter(QIODevice* stream) override;
    void BeginExport() override;
    void BeforeExportData() override;
    void AfterExportData() override;
    void EndExport() override;
    void WriteDataRow() override;
    QString FormatCellValue(const QString& text, const THalvaneColumn& column) override;
    QString EscapeText(const QString& text) override;
    QString GetShowFileName() override;
    QString GetPrintFileName() override;

private:
    struct TPage {
        QString FileName;
        qint64 HeaderPos = -1;
        qint64 FooterPos = -1;
    };
    bool PageFiles() const { return FOptions.MaxRecords > 0 && FWritingFile; }
    void StartPage();
    // The page's opening up to its title, and its style sheet inside the page.
    void WriteHeadOpening();
    void WriteInlineStyle();
    void WritePageStart(const QString& pageFileName);
    void WritePageEnd();
    void OpenPageFile();
    void WriteStyleFile();
    void WriteIndexFile();
    void InsertNavigation();
    QStringList BuildNavigation(int page, bool top) const;
    QString PageFileName(int page) const;
    void AddFontLines(const QString& indent);
    bool HasTableBackground() const;
    QString Line(const QString& text) const;

    THalvane4HTMLOptions FOptions;
    bool FInterpretTags = true;

    // run state
    QStringList FStyle;
    std::vector<TPage> FPages;
    QIODevice* FBase = nullptr;
    QIODevice* FCurrent = nullptr;
    std::unique_ptr<QFile> FPageFile;
    bool FWritingFile = false;
    bool FPageOpen = false;
    bool FWrapper = false;
    bool FStyleWritten = false;
};

} // namespace harlock
