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
    using TGetCellFontColorEvent =
        std::function<void(THalvane4* sender, int recNo, int colNo, const QString& value, TColor& color)>;

    explicit THalvane4HTML(QObject* owner = nullptr);
    ~THalvane4HTML() override;

    TUsingCSS UsingCSS() const { return FUsingCSS; }
    void SetUsingCSS(TUsingCSS value) { FUsingCSS = value; }
    QString CSSFileName() const { return FCSSFileName; }
    void SetCSSFileName(const QString& value) { FCSSFileName = value; }
    bool OverwriteCSSFile() const { return FOverwriteCSSFile; }
    void SetOverwriteCSSFile(bool value) { FOverwriteCSSFile = value; }
    TTableOptions& TableOptions() { return FTableOptions; }
    THTMLOptions& HTMLOptions() { return FHTMLOptions; }
    THalvaneHTMLNavigation& Navigation() { return FNavigation; }
    THTMLTemplate HTMLTemplate() const { return FTemplate; }
    // Copies the template's colours; htCustom keeps the colours as they are.
    void SetHTMLTemplate(THTMLTemplate value);
    int MaxRecords() const { return FMaxRecords; }
    void SetMaxRecords(int value) { FMaxRecords = std::max(0, value); }
    bool GenerateIndex() const { return FGenerateIndex; }
    void SetGenerateIndex(bool value) { FGenerateIndex = value; }
    bool BoolAsCheckBox() const { return FBoolAsCheckBox; }
    void SetBoolAsCheckBox(bool value) { FBoolAsCheckBox = value; }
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
    bool PageFiles() const { return FMaxRecords > 0 && FWritingFile; }
    void StartPage();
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

    TUsingCSS FUsingCSS = usInternal;
    QString FCSSFileName;
    bool FOverwriteCSSFile = true;
    TTableOptions FTableOptions;
    THTMLOptions FHTMLOptions;
    THalvaneHTMLNavigation FNavigation;
    THTMLTemplate FTemplate = htCustom;
    int FMaxRecords = 0;
    bool FGenerateIndex = false;
    bool FBoolAsCheckBox = false;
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
