/*
 * Shows and edits one field of the current dataset record on six tab pages: hex, text, rich text,
 * image, HTML and XML. The pages share one byte buffer, FBuffer: LoadValue fills it from the
 * field, ShowPage renders it on a page, StorePage takes a page's edits back into it and PostValue
 * writes it to the field. Only the active page is kept up to date, so leaving a page must store it
 * before the next one is shown. FLoading and FFilling mark changes made by the code itself, so
 * that they are not taken for edits or choices of the user.
 */
#include "dataview/editors/BlobFm.h"

#include "dataview/editors/FramePopup.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/charsets/EncoderStream.h"
#include "foundation/locale/LanguageSource.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/print/PrintPreview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringDecoder>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace harlock {

namespace {

// Writes each UTF-16 code unit low byte first, whatever the byte order of the machine: U+20AC
// becomes the bytes AC 20. A surrogate pair is two units and so takes four bytes. No byte order
// mark is added; SaveToFile puts one in front itself.
QByteArray ToUtf16Le(const QString& text)
{
    QByteArray bytes;
    bytes.resize(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        bytes[2 * i] = char(c & 0xFF);
        bytes[2 * i + 1] = char(c >> 8);
    }
    return bytes;
}

// The inverse of ToUtf16Le. The halved size drops a last odd byte, so 7 bytes give 3 characters.
// The uchar casts are needed because a plain char may be signed, and a byte such as AC would
// otherwise spread its sign into the high half.
QString FromUtf16Le(const QByteArray& bytes)
{
    QString text;
    text.resize(bytes.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes.at(2 * i)) | (uchar(bytes.at(2 * i + 1)) << 8)));
    return text;
}

// Like FromUtf16Le with the high byte first. Only LoadFromFile needs it, for files that begin with
// a big-endian mark; the buffer itself keeps wide text low byte first.
QString FromUtf16Be(const QByteArray& bytes)
{
    QString text;
    text.resize(bytes.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t((uchar(bytes.at(2 * i)) << 8) | uchar(bytes.at(2 * i + 1))));
    return text;
}

// Decides in SetDataSource whether a caller's wish to start on the text page is followed. Binary
// and other types give false and leave the active page as it is.
bool IsTextFieldType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool IsMetafileHeader(const QByteArray& b)
{
    // Placeable metafile, or a plain one in memory (1) or on disk (2) with a 9-word header.
    if (b.startsWith("\xD7\xCD\xC6\x9A"))
        return true;
    // The explicit length 4 is needed: the patterns contain zero bytes, at which a plain C string
    // would end. The 18 bytes asked for are the 9 header words of 2 bytes each.
    return b.size() >= 18 && (b.startsWith(QByteArray("\x01\x00\x09\x00", 4)) ||
                              b.startsWith(QByteArray("\x02\x00\x09\x00", 4)));
}

bool IsEnhancedMetafile(const QByteArray& b)
{
    // An enhanced metafile starts with a record of type 1 and carries the signature " EMF" at
    // offset 40, so at least 40 + 4 = 44 bytes must be there.
    return b.size() >= 44 && b.startsWith(QByteArray("\x01\x00\x00\x00", 4)) && b.mid(40, 4) == " EMF";
}

bool IsPcx(const QByteArray& b)
{
    // The length test comes first and keeps the at() calls inside the bytes. The value after it
    // may be zero, which is why the list of allowed values is built with an explicit length of 5.
    return b.size() >= 128 && uchar(b.at(0)) == 0x0A && QByteArray("\x00\x02\x03\x04\x05", 5).contains(b.at(1)) &&
           uchar(b.at(2)) == 1 && QByteArray("\x01\x02\x04\x08", 4).contains(b.at(3));
}

} // namespace

// -- image and HTML rules ----------------------------------------------------------------------

int DetectBlobImageKind(const QByteArray& bytes, QImage* image)
{
    // Tries the formats in the table's order and returns the first that fits. For the formats with
    // a reader the picture must decode completely; a matching signature alone is not enough.
    // Metafiles and PCX are recognised by their headers only, so for them the kind is returned
    // while image stays untouched. The image pointer may be null when only the kind is wanted.
    if (bytes.isEmpty())
        return bikNone;
    const struct {
        int Kind;
        const char* Format;
    } readers[] = {{bikBitmap, "BMP"}, {bikGIF, "GIF"}, {bikPNG, "PNG"}, {bikMetafile, nullptr}, {bikIcon, "ICO"},
                   {bikPCX, nullptr},  {bikJPEG, "JPEG"}, {bikTIFF, "TIFF"}};
    for (const auto& reader : readers) {
        if (reader.Kind == bikMetafile) {
            if (IsEnhancedMetafile(bytes))
                return bikEnhancedMetafile;
            if (IsMetafileHeader(bytes))
                return bikMetafile;
            continue;
        }
        if (reader.Kind == bikPCX) {
            if (IsPcx(bytes))
                return bikPCX;
            continue;
        }
        // A new buffer for each format, so that every reader starts at the first byte whatever the
        // one before it has consumed.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader imageReader(&buffer, reader.Format);
        // Only this format's reader: no guessing from the content.
        imageReader.setAutoDetectImageFormat(false);
        imageReader.setDecideFormatFromContent(false);
        QImage picture;
        if (imageReader.canRead() && imageReader.read(&picture) && !picture.isNull()) {
            if (image)
                *image = picture;
            return reader.Kind;
        }
    }
    return bikNone;
}

QString BlobImageTypeName(int kind)
{
    // Indexed by the kind, so the order must follow the bik constants, and bikNone must not exceed
    // the nine entries because it is the upper bound of the check. "Metafile" stands twice, for
    // the plain and the enhanced kind.
    static const char* const names[] = {"Bitmap", "GIFImage", "PngImage", "Metafile", "Metafile",
                                        "Icon",   "PCXImage", "JPEGImage", "TIFFImage"};
    return kind >= 0 && kind < bikNone ? QString::fromLatin1(names[kind]) : QString();
}

QString BlobImageExtension(int kind)
{
    // Indexed in the same way as the type names; a new kind needs an entry in both tables. Here
    // the two metafile kinds differ, wmf and emf.
    static const char* const extensions[] = {"bmp", "gif", "png", "wmf", "emf", "ico", "pcx", "jpeg", "tiff"};
    return kind >= 0 && kind < bikNone ? QString::fromLatin1(extensions[kind]) : QString();
}

// Guesses from the first 100 bytes what the value is; an empty result means binary data. Leading
// blanks and control bytes are skipped before the prefixes are compared without regard to case, so
// a line feed and a space before "<?xml version" still give ".xml".
QString BlobHtmlExtension(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral(".htm");
    const QByteArray head = bytes.left(100);
    qsizetype start = 0;
    while (start < head.size() && uchar(head.at(start)) <= 0x20)
        ++start;
    const QByteArray prefix = head.mid(start).toUpper();
    if (prefix.startsWith("<?XML "))
        return QStringLiteral(".xml");
    if (prefix.startsWith("MIME "))
        return QStringLiteral(".mht");
    // Looks at the whole head, the skipped leading bytes included. Tab, line feed and carriage
    // return are allowed, and a zero byte does not count as binary. The PNG signature contains
    // byte 26, which lies in 14 to 31, so a PNG value gives the empty extension.
    for (const char c : head) {
        const auto u = uchar(c);
        if ((u >= 1 && u <= 8) || u == 11 || u == 12 || (u >= 14 && u <= 31))
            return QString();
    }
    return QStringLiteral(".htm");
}

TBlobBrowser::TBlobBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // With both link settings off a click on a link of the value opens nothing, neither in this
    // view nor outside the program.
    setObjectName(QStringLiteral("BlobBrowser"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
}

QVariant TBlobBrowser::loadResource(int, const QUrl&)
{
    // Pictures, style sheets and frames of the value are never fetched.
    return {};
}

// Chooses the presentation by the guessed extension: only ".htm" is rendered, while XML and MIME
// text appear as their source.
void TBlobBrowser::ShowBytes(const QByteArray& bytes)
{
    FExtension = BlobHtmlExtension(bytes);
    if (FExtension == QLatin1String(".htm")) {
        setHtml(QString::fromUtf8(bytes));
    } else if (FExtension.isEmpty()) {
        // Binary bytes: shown as text with the control characters dropped.
        QByteArray text = bytes.left(64 * 1024);
        // Replacing in place keeps the length, so each byte still stands for one character;
        // Latin-1 maps every byte to a character and cannot fail. Only the first 64 KB are shown.
        for (char& c : text)
            if (uchar(c) < 0x20 && c != '\n' && c != '\t')
                c = '.';
        setPlainText(QString::fromLatin1(text));
    } else {
        setPlainText(QString::fromUtf8(bytes));
    }
}

// -- construction ------------------------------------------------------------------------------

TBlobFrame::TBlobFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    // Builds the pages, then the commands, then the change callbacks, and empties everything last.
    // The order matters: the commands take over actions of the page editors, which must exist by
    // then.
    setObjectName(QStringLiteral("BlobFrame"));
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("pcBlob"));
    FPages->setDocumentMode(true);
    FHex = new THexEditorFm;
    FHex->setObjectName(QStringLiteral("frmHexEditor"));
    FMemo = new TMemoEditFrame;
    FMemo->setObjectName(QStringLiteral("frmBlobMemo"));
    auto* richPage = new QWidget;
    FRichDock = new QWidget(richPage);
    FRichDock->setObjectName(QStringLiteral("dxBarDockControl1"));
    FRich = new TRichEditorFm(richPage);
    FRich->setObjectName(QStringLiteral("frmRichEditor"));
    auto* richLayout = new QVBoxLayout(richPage);
    richLayout->setContentsMargins(0, 0, 0, 0);
    richLayout->setSpacing(0);
    richLayout->addWidget(FRichDock);
    richLayout->addWidget(FRich, 1);
    FRichDock->hide();
    auto* imagePage = new QWidget;
    FImageScroll = new QScrollArea(imagePage);
    FImageScroll->setObjectName(QStringLiteral("sbImage"));
    FImage = new QLabel;
    FImage->setObjectName(QStringLiteral("BlobImage"));
    FImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FImageScroll->setWidget(FImage);
    FImageScroll->setWidgetResizable(false);
    FImageBar = NewFrameStatusBar(imagePage, QStringLiteral("ImageStatusBar"), {120, 80, 50});
    StackFramePanes(imagePage, {FImageScroll, FImageBar}, FImageScroll);
    FBrowser = new TBlobBrowser;
    FXml = new TXmlEditorFm;
    FXml->setObjectName(QStringLiteral("frmXmlEditor"));
    // The tab positions are the page numbers used everywhere else: ActivePage returns the tab
    // index and it is compared with the ts constants. The tabs must therefore be added in the
    // order of those constants.
    FPages->addTab(FHex, Loc("sHexadecimal", "Hexadecimal"));
    FPages->addTab(FMemo, Loc("sText", "Text"));
    FPages->addTab(richPage, Loc("sRichText", "Rich text"));
    FPages->addTab(imagePage, Loc("sImage", "Image"));
    FPages->addTab(FBrowser, Loc("sHTML", "HTML"));
    FPages->addTab(FXml, Loc("sXML", "XML"));
    FPages->widget(tsHex)->setObjectName(QStringLiteral("frmHexEditor"));
    richPage->setObjectName(QStringLiteral("tsRich"));
    imagePage->setObjectName(QStringLiteral("tsImage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FPages);

    auto add = [this](const char* name, const char* caption, const char* hint) {
        TAction* action = FrameActions()->Add(QString::fromLatin1(name), QString::fromUtf8(caption));
        action->SetHint(QString::fromUtf8(hint));
        return action;
    };
    aOpenFile = add("aOpenFile", "Load...", "Load from File");
    aSaveFile = add("aSaveFile", "Save As...", "Save to File");
    aCut = add("aCut", "Cut", "Cut to Clipboard");
    aCopy = add("aCopy", "Copy", "Copy to Clipboard");
    aPaste = add("aPaste", "Paste", "Paste from Clipboard");
    aUndo = add("aUndo", "Undo", "Undo");
    aUndo->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+Z")));
    aPrint = add("aPrint", "Print...", "Print");
    aOpenFile->OnExecute = [this](TAction*) {
        if (const QString name = AskFileName(false, FileFilter(ActivePage())); !name.isEmpty())
            LoadFromFile(name);
    };
    aSaveFile->OnExecute = [this](TAction*) {
        if (const QString name = AskFileName(true, FileFilter(ActivePage())); !name.isEmpty())
            SaveToFile(name);
    };
    // A command that runs the like command of the editor on the active page.
    const auto forward = [this](TAction* command, std::vector<std::pair<int, TAction*>> byPage) {
        // The list is captured by value because it must outlive the constructor. A page that is
        // not in the list ignores the command, as the image and HTML pages do for all four
        // forwarded commands.
        command->OnExecute = [this, byPage](TAction*) {
            const int active = ActivePage();
            for (const auto& [page, action] : byPage)
                if (page == active) {
                    action->trigger();
                    break;
                }
        };
    };
    forward(aCut, {{tsText, FMemo->sqlCut}, {tsRich, FRich->aRichCut}, {tsXml, FXml->aCutNode}});
    forward(aCopy,
            {{tsText, FMemo->sqlCopy}, {tsRich, FRich->aRichCopy}, {tsXml, FXml->aCopyNode}});
    forward(aPaste,
            {{tsText, FMemo->sqlPaste}, {tsRich, FRich->aRichPaste}, {tsXml, FXml->aPasteNode}});
    forward(aUndo, {{tsHex, FHex->aUndo}, {tsText, FMemo->sqlUndo}, {tsRich, FRich->aRichUndo}});
    // Text and rich text have print commands of their own. The HTML view has none, so its document
    // is printed here, after the dialog was accepted and the chosen printer proved to have a
    // device. The other pages print nothing.
    aPrint->OnExecute = [this](TAction*) {
        switch (ActivePage()) {
        case tsText: FMemo->sqlPrint->trigger(); break;
        case tsRich: FRich->aRichPrint->trigger(); break;
        case tsHTML: {
            QPrinter printer(QPrinter::HighResolution);
            QPrintDialog dialog(&printer, window());
            if (dialog.exec() == QDialog::Accepted) {
                if (PrinterHasNoDevice(printer))
                    ShowPrintFailure(window(), PrintFailureText(printer));
                else
                    FBrowser->document()->print(&printer);
            }
            break;
        }
        default: break;
        }
    };
    // Setting handled reports that ActionListUpdate has already brought every command up to date,
    // so nothing needs to be done for the single action.
    FrameActions()->OnUpdate = [this](QAction*, bool& handled) {
        ActionListUpdate();
        handled = true;
    };

    // Each editor reports its changes to the same method, which does not need to know the sender:
    // the edited page is always the active one.
    FHex->OnChange = [this](THexEditorFm*) { EditorChanged(); };
    FMemo->OnChange = [this](TMemoEditFrame*) { EditorChanged(); };
    FRich->OnChange = [this](TRichEditorFm*) { EditorChanged(); };
    FXml->OnChange = [this](TXmlEditorFm*) { EditorChanged(); };
    FRich->OnSelectionChange = [this](TRichEditorFm*) { RichSelectionChanged(); };
    // The signal comes when the tab has already changed, so FShownPage remembers the page that was
    // left. Its edits go into the buffer first and the new page is filled from the buffer
    // afterwards; the other way round the new page would show the value without them.
    connect(FPages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == FShownPage)
            return;
        StorePage(FShownPage);
        FShownPage = index;
        ShowActivePage();
        UpdateCharsetEnabled();
        UpdateBars();
    });
    ClearPages();
    // Bound to the language now, while the views are empty: the localizer never takes a
    // shown value for a text of the form.
    AfterConstruction();
}

// The callbacks and the tab signal are cut first, because the child widgets are destroyed after
// this body has run and would otherwise call into a frame that no longer exists. The bar items
// belong to the manager and hold callbacks to this frame, so they are removed as well.
TBlobFrame::~TBlobFrame()
{
    FHex->OnChange = nullptr;
    FMemo->OnChange = nullptr;
    FRich->OnChange = nullptr;
    FRich->OnSelectionChange = nullptr;
    FXml->OnChange = nullptr;
    disconnect(FPages, nullptr, this, nullptr);
    RemoveViewBarItems();
    RemoveTextBarItems();
    RemoveRichBarItems();
}

int TBlobFrame::ActivePage() const
{
    return FPages->currentIndex();
}

void TBlobFrame::SetActivePage(int page)
{
    FPages->setCurrentIndex(page);
}

// -- bars --------------------------------------------------------------------------------------

void TBlobFrame::BuildOwnBar()
{
    // The frame's own tool bar stands in when no bar manager is set. It is made once, on the first
    // binding, and SetMenuManager deletes it when a manager arrives.
    if (FOwnBar || FManager)
        return;
    FOwnBar = new QToolBar(this);
    FOwnBar->setObjectName(QStringLiteral("tbBlob"));
    FOwnBar->setIconSize(QSize(16, 16));
    FOwnBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, FOwnBar);
    FOwnColumns = new QComboBox(FOwnBar);
    FOwnColumns->setObjectName(QStringLiteral("cbColumn"));
    FOwnColumns->setMinimumWidth(150);
    FOwnColumns->setToolTip(Loc("sBlobColumn", "Select BLOB Column"));
    FOwnBar->addWidget(FOwnColumns);
    // Does what the column box on the manager's bar does. FFilling keeps out changes made by
    // UpdateOwnBar, and a pending edit is written before FColumn moves on, since PostValue finds
    // its field through FColumn.
    connect(FOwnColumns, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (FFilling || name == FColumn)
            return;
        if (FModified && Bound())
            ApplyChanges();
        FColumn = name;
        ColumnChanged();
    });
    FOwnBar->addAction(aOpenFile);
    FOwnBar->addAction(aSaveFile);
    FOwnBar->addSeparator();
    for (TAction* action : {aCut, aCopy, aPaste, aUndo})
        FOwnBar->addAction(action);
    FOwnBar->addSeparator();
    FOwnBar->addAction(aPrint);
    // The bar returns an action for each separator and embedded widget. Visibility is switched
    // through these actions, so they are collected here for UpdateOwnBar.
    FOwnTextItems << FOwnBar->addSeparator();
    FOwnCharset = new QComboBox(FOwnBar);
    FOwnCharset->setObjectName(QStringLiteral("cbCharset"));
    // The position of an entry is used directly as the charset value, so the order must match the
    // cs constants and the list in AddTextBarItems.
    FOwnCharset->addItems({QStringLiteral("ANSI"), QStringLiteral("Unicode (UTF-8)"), QStringLiteral("Unicode (UTF-16)")});
    FOwnTextItems << FOwnBar->addWidget(FOwnCharset);
    connect(FOwnCharset, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!FFilling && index >= 0)
            SetCharset(index);
    });
    FOwnRichItems << FOwnBar->addSeparator();
    auto* richButtons = new QToolBar(FOwnBar);
    richButtons->setObjectName(QStringLiteral("tbRich"));
    richButtons->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (TAction* action : {FRich->aRichBold, FRich->aRichItalic, FRich->aRichUnderline, FRich->aRichLeftAlign,
                            FRich->aRichCenterAlign, FRich->aRichRightAlign, FRich->aRichBullets})
        richButtons->addAction(action);
    FOwnRichItems << FOwnBar->addWidget(richButtons);
    // Connected after the constructor's handler for the same signal, and Qt calls handlers in the
    // order of connection. The page has therefore been stored and the new one filled before the
    // bar reads its state.
    connect(FPages, &QTabWidget::currentChanged, this, [this] { UpdateOwnBar(); });
    // Made after the frame may already be shown: a child made then stays hidden unless shown.
    FOwnBar->show();
}

void TBlobFrame::UpdateOwnBar()
{
    // Also covers the tab connection made in BuildOwnBar, which outlives a bar deleted by
    // SetMenuManager.
    if (!FOwnBar)
        return;
    const QScopedValueRollback<bool> filling(FFilling, true);
    // The list is rebuilt only when it differs from FColumns in length or in a name, so that an
    // unchanged box keeps its entries. FFilling is set for the whole update, so neither clearing
    // nor selecting counts as a choice by the user.
    if (FOwnColumns->count() != FColumns.size() || [&] {
            for (int i = 0; i < FColumns.size(); ++i)
                if (FOwnColumns->itemText(i) != FColumns.at(i))
                    return true;
            return false;
        }()) {
        FOwnColumns->clear();
        FOwnColumns->addItems(FColumns);
    }
    FOwnColumns->setCurrentText(FColumn);
    FOwnCharset->setCurrentIndex(FCharset);
    FOwnCharset->setEnabled(Bound() && ActivePage() == tsText && !FWide);
    for (QAction* item : FOwnTextItems)
        item->setVisible(ActivePage() == tsText);
    for (QAction* item : FOwnRichItems)
        item->setVisible(ActivePage() == tsRich);
    ActionListUpdate();
}

// Passes the manager on to the page editors too. Deleting the own bar destroys its boxes and items
// with it, so every pointer into it is reset in the same step.
void TBlobFrame::SetMenuManager(TBarManager* manager)
{
    FManager = manager;
    if (manager && FOwnBar) {
        delete FOwnBar;
        FOwnBar = nullptr;
        FOwnColumns = nullptr;
        FOwnCharset = nullptr;
        FOwnTextItems.clear();
        FOwnRichItems.clear();
    }
    FHex->SetMenuManager(manager);
    FRich->SetMenuManager(manager);
    FMemo->SetMenuManager(manager);
    FXml->SetMenuManager(manager);
}

namespace {

// The manager's item of the name, made in category when it has none.
template <typename T> T* BarItem(TBarManager* manager, const QString& name, int category)
{
    auto* item = qobject_cast<T*>(manager->ItemByName(name));
    return item ? item : manager->AddItem<T>(name, category);
}

// Finds or makes the button, ties it to the action and notes it in items, from which RemoveItems
// later deletes it. The button takes its caption and its enabled state from no place here; they
// are left to the action.
TBarButton* AddButton(TBarManager* manager, TBar* bar, const QString& name, int category, TAction* action,
                      bool beginGroup, bool check, QList<QPointer<TBarItem>>& items)
{
    auto* button = BarItem<TBarButton>(manager, name, category);
    if (check)
        button->SetButtonStyle(TBarButton::bsChecked);
    button->SetAction(action);
    bar->ItemLinks().Add(button, beginGroup);
    items << button;
    return button;
}

// The weak pointers turn null when an item has been destroyed elsewhere, for instance together
// with its manager, so no item is deleted twice. The list is emptied even when there is no
// manager.
void RemoveItems(TBarManager* manager, QList<QPointer<TBarItem>>& items)
{
    for (const QPointer<TBarItem>& item : items)
        if (item && manager)
            manager->DeleteItem(item);
    items.clear();
}

} // namespace

// Needs SetMenuManager to have been called with a manager; without one, or without a bar, nothing
// happens. Item names start with the frame's object name, so frames with different names can share
// one manager without taking each other's items.
void TBlobFrame::AddViewBarItems(TBar* bar, int category)
{
    if (!FManager || !bar)
        return;
    FViewBar = bar;
    bar->ItemLinks().BeginUpdate();
    const QString prefix = objectName();
    FColumnCombo = BarItem<TBarCombo>(FManager, prefix + QStringLiteral("cbColumn"), category);
    FColumnCombo->SetWidth(150);
    FColumnCombo->SetHint(Loc("sBlobColumn", "Select BLOB Column"));
    FColumnCombo->Combo()->setEditable(false);
    FColumnCombo->OnChange = [this](TBarCombo*) {
        if (FFilling)
            return;
        // A pending change goes into the column it was made in.
        if (FModified && Bound())
            ApplyChanges();
        FColumn = FColumnCombo->Combo()->currentText();
        ColumnChanged();
    };
    bar->ItemLinks().Add(FColumnCombo);
    FViewItems << FColumnCombo.data();
    AddButton(FManager, bar, prefix + QStringLiteral("aOpenFile"), category, aOpenFile, false, false, FViewItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aSaveFile"), category, aSaveFile, false, false, FViewItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aCut"), category, aCut, true, false, FViewItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aCopy"), category, aCopy, false, false, FViewItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aPaste"), category, aPaste, false, false, FViewItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aUndo"), category, aUndo, false, false, FViewItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aPrint"), category, aPrint, true, false, FViewItems);
    bar->ItemLinks().EndUpdate();
}

// The box starts disabled and the bar hidden. UpdateCharsetEnabled and UpdateBars turn them on
// once a value is bound and the text page is active.
void TBlobFrame::AddTextBarItems(TBar* bar, int category)
{
    if (!FManager || !bar)
        return;
    FTextBar = bar;
    const QString name = objectName() + QStringLiteral("cbCharset");
    FCharsetCombo = BarItem<TBarCombo>(FManager, name, category);
    FCharsetCombo->SetWidth(120);
    FCharsetCombo->SetItems({QStringLiteral("ANSI"), QStringLiteral("Unicode (UTF-8)"), QStringLiteral("Unicode (UTF-16)")});
    FCharsetCombo->Combo()->setEditable(false);
    {
        // The guard keeps the preset from passing for a choice, also when the box already existed
        // and still has a callback.
        const QScopedValueRollback<bool> filling(FFilling, true);
        FCharsetCombo->SetItemIndex(FCharset);
    }
    FCharsetCombo->SetEnabled(false);
    FCharsetCombo->Combo()->setEnabled(false);
    FCharsetCombo->OnChange = [this](TBarCombo*) {
        if (FFilling)
            return;
        // An index of -1, when nothing is selected, becomes 0, so FCharset is never negative.
        FCharset = std::max(0, FCharsetCombo->ItemIndex());
        CharsetChange();
    };
    bar->ItemLinks().Add(FCharsetCombo);
    FTextItems << FCharsetCombo.data();
    bar->SetBarVisible(false);
}

// The buttons are the rich editor's own actions, so they work on the selection there directly.
// Font name and size are no actions; they are passed on by callback and set back by
// RichSelectionChanged.
void TBlobFrame::AddRichBarItems(TBar* bar, int category)
{
    if (!FManager || !bar)
        return;
    FRichBar = bar;
    bar->ItemLinks().BeginUpdate();
    const QString prefix = objectName();
    FFontName = BarItem<TBarCombo>(FManager, prefix + QStringLiteral("cbFontName"), category);
    FFontName->SetWidth(120);
    FFontName->SetHint(Loc("sFont", "Font"));
    FFontName->SetItems(QFontDatabase::families());
    FFontName->OnChange = [this](TBarCombo*) {
        if (!FFilling)
            FRich->SetFontName(FFontName->Combo()->currentText());
    };
    bar->ItemLinks().Add(FFontName, true);
    FRichItems << FFontName.data();
    FFontSize = BarItem<TBarSpinEdit>(FManager, prefix + QStringLiteral("seFontSize"), category);
    FFontSize->SetWidth(40);
    FFontSize->SetRange(1, 1638);
    FFontSize->SetValue(8);
    FFontSize->SetHint(Loc("sFontSize", "Font Size"));
    FFontSize->OnChange = [this](TBarSpinEdit*) {
        if (!FFilling)
            FRich->SetFontSize(FFontSize->Value());
    };
    bar->ItemLinks().Add(FFontSize, true);
    FRichItems << FFontSize.data();
    AddButton(FManager, bar, prefix + QStringLiteral("aRichBold"), category, FRich->aRichBold, true, true, FRichItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aRichItalic"), category, FRich->aRichItalic, false, true,
              FRichItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aRichUnderline"), category, FRich->aRichUnderline, false, true,
              FRichItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aRichLeftAlign"), category, FRich->aRichLeftAlign, true, true,
              FRichItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aRichCenterAlign"), category, FRich->aRichCenterAlign, false,
              true, FRichItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aRichRightAlign"), category, FRich->aRichRightAlign, false, true,
              FRichItems);
    AddButton(FManager, bar, prefix + QStringLiteral("aRichBullets"), category, FRich->aRichBullets, true, true,
              FRichItems);
    bar->ItemLinks().EndUpdate();
    bar->SetBarVisible(false);
    // The text and rich bars are never visible together, as each belongs to its own page, so the
    // rich bar can take the place of the text bar.
    if (FTextBar)
        bar->SetDockedLeft(FTextBar->DockedLeft());
}

// The pointer is reset along with the items, because other methods test it to learn whether the
// bar's box exists. The two methods below follow the same rule.
void TBlobFrame::RemoveViewBarItems()
{
    RemoveItems(FManager, FViewItems);
    FColumnCombo = nullptr;
}

void TBlobFrame::RemoveTextBarItems()
{
    RemoveItems(FManager, FTextItems);
    FCharsetCombo = nullptr;
}

void TBlobFrame::RemoveRichBarItems()
{
    RemoveItems(FManager, FRichItems);
    FFontName = nullptr;
    FFontSize = nullptr;
}

// isVisibleTo(window()) is also true when the window itself is not shown yet but the frame would
// appear with it. The bars are thus right before the window opens, and they vanish when the frame
// sits on a hidden page of its host.
void TBlobFrame::UpdateBars()
{
    if (FTextBar)
        FTextBar->SetBarVisible(isVisibleTo(window()) && ActivePage() == tsText);
    if (FRichBar)
        FRichBar->SetBarVisible(isVisibleTo(window()) && ActivePage() == tsRich);
}

// A wide field is always UTF-16, so there the charset is fixed and the box stays disabled.
void TBlobFrame::UpdateCharsetEnabled()
{
    const bool enabled = Bound() && ActivePage() == tsText && !FWide;
    if (FCharsetCombo) {
        FCharsetCombo->SetEnabled(enabled);
        FCharsetCombo->Combo()->setEnabled(enabled);
    }
}

int TBlobFrame::Charset() const
{
    return FCharset;
}

// For a choice made by code or by the own bar. The box on the manager's bar follows under
// FFilling, otherwise its callback would run CharsetChange a second time.
void TBlobFrame::SetCharset(int item)
{
    if (item == FCharset)
        return;
    FCharset = item;
    if (FCharsetCombo) {
        const QScopedValueRollback<bool> filling(FFilling, true);
        FCharsetCombo->SetItemIndex(item);
    }
    CharsetChange();
}

void TBlobFrame::RichSelectionChanged()
{
    if (!FRich->Updating())
        return;
    // Without the guard the two boxes would apply the displayed font to the selection again
    // through their callbacks.
    const QScopedValueRollback<bool> filling(FFilling, true);
    const QTextCharFormat attributes = FRich->CurrentAttributes();
    // The point size is 0 when the format sets none, and the box then keeps its value. Fractions
    // are cut off: 10.5 is displayed as 10.
    if (FFontSize && attributes.fontPointSize() > 0)
        FFontSize->SetValue(int(attributes.fontPointSize()));
    if (FFontName && !attributes.fontFamilies().toStringList().isEmpty())
        FFontName->Combo()->setCurrentText(attributes.fontFamilies().toStringList().front());
}

// -- binding -----------------------------------------------------------------------------------

TField* TBlobFrame::BoundField() const
{
    // Looked up by name on each call and not kept, so no field pointer is held across a change of
    // the dataset. The result may be null although Bound() is true, when the dataset has no such
    // column.
    return FDataSet && !FColumn.isEmpty() ? FDataSet->FindField(FColumn) : nullptr;
}

// Says only that a dataset and a column name are set. Code that needs the field itself must still
// test BoundField for null.
bool TBlobFrame::Bound() const
{
    return FDataSet && !FColumn.isEmpty();
}

void TBlobFrame::SetReadOnly(bool value)
{
    FReadOnly = value;
    FHex->SetReadOnly(value);
    FRich->SetReadOnly(value);
    FMemo->SetReadOnly(value);
    FXml->SetReadOnly(value);
}

void TBlobFrame::SetDataSource(TDataSet* dataSet, const QString& columnName, bool switchToText, bool readOnly)
{
    // A pending change goes into the record and column it was made in.
    if (FModified && Bound())
        ApplyChanges();
    FDataSet = dataSet;
    // A dataset that is read-only overrides the caller's wish to edit.
    SetReadOnly(readOnly || (dataSet && dataSet->ReadOnly()));
    TField* named = dataSet && !columnName.isEmpty() ? dataSet->FindField(columnName) : nullptr;
    if (switchToText && named && IsTextFieldType(named->DataType()) && ActivePage() != tsText) {
        // The page is switched with signals blocked: the tab handler would store and show pages
        // while the new dataset is already set but the old column is still loaded. FShownPage must
        // then be set by hand, and ColumnChanged fills the page further down.
        const QSignalBlocker block(FPages);
        FPages->setCurrentIndex(tsText);
        FShownPage = tsText;
        UpdateBars();
    }
    // CanEditField, when set, replaces the built-in rule entirely. Otherwise BLOB fields and
    // variable-length binary fields are offered.
    FColumns.clear();
    if (dataSet)
        for (TField* field : dataSet->Fields())
            if (CanEditField ? CanEditField(field) : (field->IsBlob() || field->DataType() == ftVarBytes))
                FColumns << field->FieldName();
    if (!columnName.isEmpty())
        FColumn = columnName;
    // A column named by the caller is kept when the dataset has it, even if it is not offered in
    // the list. An unknown name falls back to the first offered column, and without any the name
    // becomes empty, which makes ColumnChanged clear the pages.
    if (!FColumns.contains(FColumn) && !named)
        FColumn = FColumns.value(0);
    if (FColumnCombo) {
        const QScopedValueRollback<bool> filling(FFilling, true);
        FColumnCombo->SetItems(FColumns);
        FColumnCombo->Combo()->setCurrentText(FColumn);
    }
    BuildOwnBar();
    ColumnChanged();
    UpdateOwnBar();
}

// Brings everything that depends on FColumn in line and loads the value. FWide and FCharset must
// be set before LoadValue, since the pages decode the buffer by them.
void TBlobFrame::ColumnChanged()
{
    if (FFilling)
        return;
    if (FColumnCombo) {
        const QScopedValueRollback<bool> filling(FFilling, true);
        FColumnCombo->Combo()->setCurrentText(FColumn);
    }
    TField* field = BoundField();
    FWide = field && IsWideTextField(field);
    {
        const QScopedValueRollback<bool> filling(FFilling, true);
        // The charset starts anew with each call; a choice made for the previous column or record
        // is not carried over.
        FCharset = FWide ? csUtf16 : csAnsi;
        if (FCharsetCombo)
            FCharsetCombo->SetItemIndex(FCharset);
    }
    UpdateCharsetEnabled();
    UpdateBars();
    if (!FColumn.isEmpty())
        LoadValue();
    else
        ClearPages();
}

// Empties the pages and forgets the dataset without writing anything back. A caller that wants to
// keep a pending edit must call ApplyChanges first, since ClearPages resets FModified. The column
// name stays and is used again by a later SetDataSource without a name.
void TBlobFrame::Unbind()
{
    ClearPages();
    FDataSet = nullptr;
    UpdateCharsetEnabled();
    if (FTextBar)
        FTextBar->SetBarVisible(false);
    if (FRichBar)
        FRichBar->SetBarVisible(false);
}

bool TBlobFrame::IsWideTextField(const TField* field) const
{
    return field && (field->DataType() == ftWideString || field->DataType() == ftWideMemo ||
                     field->DataType() == ftFixedWideChar);
}

int TBlobFrame::GetXmlLoadMode(const TField*) const
{
    return 0;
}

// Does nothing without a dataset or when the column is not found. PostValue calls it before a BLOB
// is written.
void TBlobFrame::ClearField(TDataSet* dataSet, const QString& columnName)
{
    if (TField* field = dataSet ? dataSet->FindField(columnName) : nullptr)
        field->Clear();
}

// -- value -------------------------------------------------------------------------------------

void TBlobFrame::ReadWideField(const TField* field)
{
    // Appends to the buffer instead of replacing it, so the buffer must be empty before; LoadValue
    // sees to that.
    FBuffer += ToUtf16Le(field->AsWideString());
}

bool TBlobFrame::WriteWideField(TField* field)
{
    // An empty buffer has an even size and passes, so the field is then set to an empty text.
    if (FBuffer.size() % 2 != 0) {
        // Half a character cannot be stored: the field keeps its value.
        ReportError(Loc("sOddWideValue",
                        "The value has an odd number of bytes and is no UTF-16 text. It is not written into the field."));
        return false;
    }
    field->SetAsWideString(FromUtf16Le(FBuffer));
    return true;
}

void TBlobFrame::LoadValue()
{
    // Widgets may only be touched in their own thread. A call from another one is queued to the
    // frame's thread and returns before anything is loaded.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &TBlobFrame::LoadValue, Qt::QueuedConnection);
        return;
    }
    const QScopedValueRollback<bool> loading(FLoading, true);
    ClearPages();
    if (TField* field = BoundField()) {
        FBuffer.clear();
        // The wide test comes before the BLOB test, so that a wide memo is read as text even if it
        // also counts as a BLOB. A null field leaves the buffer empty in every branch.
        if (IsWideTextField(field)) {
            if (!field->IsNull())
                ReadWideField(field);
        } else if (field->IsBlob()) {
            // The value's bytes shared, not copied: a large value costs no copy here.
            if (!field->IsNull())
                FBuffer = field->AsBytes();
        } else if (!field->IsNull()) {
            FBuffer = field->DataType() == ftBytes || field->DataType() == ftVarBytes ? field->AsBytes()
                                                                                      : field->AsString();
        }
        ShowActivePage();
    }
    FModified = false;
}

void TBlobFrame::ShowActivePage()
{
    ShowPage(ActivePage());
}

void TBlobFrame::StoreActivePage()
{
    StorePage(ActivePage());
}

// Fills one page from the buffer and leaves the others as they are. FLoading makes EditorChanged
// ignore the signals the editors send while being filled, so that showing a record does not put
// the dataset into edit mode.
void TBlobFrame::ShowPage(int page)
{
    if (!Bound())
        return;
    const QScopedValueRollback<bool> loading(FLoading, true);
    switch (page) {
    case tsHex:
        FHex->HexEditor()->SetData(FBuffer);
        FHex->SetModified(false);
        break;
    case tsText:
        ShowText();
        break;
    case tsRich:
        ShowRich();
        break;
    case tsImage:
        ShowImage();
        break;
    case tsHTML:
        ShowHtml();
        break;
    case tsXml:
        ShowXml();
        break;
    default:
        break;
    }
}

// The counterpart of ShowPage. An editor's content is taken only when that editor was modified;
// otherwise merely visiting a page would re-encode the value, for example a binary value displayed
// as text.
void TBlobFrame::StorePage(int page)
{
    if (!Bound())
        return;
    switch (page) {
    case tsHex:
        if (FHex->IsModified()) {
            FBuffer = FHex->HexEditor()->Data();
            FHex->SetModified(false);
        }
        break;
    case tsText:
        StoreText();
        break;
    case tsRich:
        StoreRich();
        break;
    case tsXml:
        StoreXml();
        break;
    default:
        // The image and HTML pages never change the value.
        break;
    }
}

void TBlobFrame::ShowText()
{
    QString text;
    switch (FWide ? int(csUtf16) : FCharset) {
    case csUtf8: {
        // Bytes that are no valid UTF-8 decode to replacement characters, so the text shown need
        // not encode back to the same bytes. The buffer stays the original until StoreText finds
        // an edit.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(FBuffer);
        break;
    }
    case csUtf16:
        // Clearing the lowest bit of the size leaves out half a character at the end: 7 bytes
        // become 6, that is 3 characters.
        text = FromUtf16Le(FBuffer.left(FBuffer.size() & ~qsizetype(1)));
        break;
    default:
        text = DecodeText(FBuffer, ctAscii);
        break;
    }
    // The modified flag is reset after the text is set, because StoreText relies on it to tell an
    // edit from a mere display.
    FMemo->BeginUpdate();
    FMemo->SetText(text);
    FMemo->SetModified(false);
    FMemo->EndUpdate();
}

// Must choose the charset exactly as ShowText does, or an edit would change the encoding of the
// whole value.
void TBlobFrame::StoreText()
{
    if (!FMemo->IsModified())
        return;
    const QString text = FMemo->GetText();
    switch (FWide ? int(csUtf16) : FCharset) {
    case csUtf8:
        FBuffer = text.toUtf8();
        break;
    case csUtf16:
        FBuffer = ToUtf16Le(text);
        break;
    default:
        FBuffer = EncodeText(text, ctAscii);
        break;
    }
    FMemo->SetModified(false);
}

void TBlobFrame::ShowRich()
{
    // A wide field is displayed as plain text, not read as RTF; StoreRich writes it back in the
    // same form.
    if (FWide)
        FRich->Editor()->setPlainText(FromUtf16Le(FBuffer.left(FBuffer.size() & ~qsizetype(1))));
    else
        FRich->Editor()->SetRtf(FBuffer);
    // Without this, Undo could bring back the content of the value shown before and it would be
    // stored into this record.
    FRich->Editor()->document()->clearUndoRedoStacks();
    FRich->SetModified(false);
}

void TBlobFrame::StoreRich()
{
    if (!FRich->IsModified())
        return;
    // An empty document still produces RTF markup. The buffer is emptied instead, so that a BLOB
    // field ends up cleared rather than holding markup without text.
    if (FRich->Editor()->document()->isEmpty())
        FBuffer.clear();
    else
        FBuffer = FWide ? ToUtf16Le(FRich->Editor()->toPlainText()) : FRich->Editor()->Rtf();
    FRich->SetModified(false);
}

void TBlobFrame::ShowXml()
{
    FXml->LoadFromBytes(FBuffer, FWide, GetXmlLoadMode(BoundField()));
    FXml->SetModified(false);
}

void TBlobFrame::StoreXml()
{
    // An edit still open in the XML view is completed first; only then does the modified flag tell
    // whether there is something to store.
    FXml->PostEdit();
    if (!FXml->IsModified())
        return;
    FBuffer = FXml->SaveToBytes(FWide);
    FXml->SetModified(false);
}

void TBlobFrame::ShowImage()
{
    // Starts from the empty state, so every early return leaves a consistent page behind.
    FImage->setPixmap(QPixmap());
    FImage->adjustSize();
    FImageKind = bikNone;
    FImageBar->SetPanelText(0, Loc("sEmpty", "(empty)"));
    FImageBar->SetPanelText(1, QStringLiteral("Size: %1 K").arg(0));
    if (FBuffer.isEmpty())
        return;
    QImage picture;
    FImageKind = DetectBlobImageKind(FBuffer, &picture);
    if (FImageKind == bikNone) {
        FImageBar->SetPanelText(0, QStringLiteral("Type: %1").arg(Loc("sUnknown", "Unknown")));
        return;
    }
    // Metafiles and PCX are recognised without being decoded, so picture is null for them. The
    // status bar then still names type and size, while the image area stays empty.
    if (!picture.isNull()) {
        FImage->setPixmap(QPixmap::fromImage(picture));
        FImage->adjustSize();
    }
    FImageBar->SetPanelText(0, QStringLiteral("Type: %1").arg(BlobImageTypeName(FImageKind)));
    // Rounds up to whole kilobytes: 1 byte gives (1 + 1023) / 1024 = 1, 1024 bytes give 1 and 1025
    // bytes give 2.
    FImageBar->SetPanelText(1, QStringLiteral("Size: %1 K").arg((FBuffer.size() + 1023) / 1024));
}

void TBlobFrame::ShowHtml()
{
    FBrowser->ShowBytes(FBuffer);
}

// Empties the buffer and all six pages under FLoading, so that the emptied editors do not write an
// empty value into the field. It also drops the modified mark, and with it any pending edit.
void TBlobFrame::ClearPages()
{
    const QScopedValueRollback<bool> loading(FLoading, true);
    FBuffer.clear();
    FHex->Clear();
    FMemo->Clear();
    FRich->Clear();
    FXml->Clear();
    FImage->setPixmap(QPixmap());
    FImage->adjustSize();
    FImageKind = bikNone;
    FImageBar->SetPanelText(0, Loc("sEmpty", "(empty)"));
    FImageBar->SetPanelText(1, QStringLiteral("Size: %1 K").arg(0));
    FBrowser->clear();
    FModified = false;
}

// -- editing -----------------------------------------------------------------------------------

void TBlobFrame::EditorChanged()
{
    if (FLoading)
        return;
    // Runs on each change, not only the first, because the dataset may have left edit mode since,
    // for instance after the record was posted.
    if (FDataSet && !FReadOnly && FDataSet->State() != dsEdit && FDataSet->State() != dsInsert) {
        const QScopedValueRollback<bool> posting(FPosting, true);
        FDataSet->Edit();
    }
    // Only the first change is written into the field at once. Later ones stay in the editor until
    // ApplyChanges is called; FModified remains set until a value is loaded or the pages are
    // cleared.
    if (FModified)
        return;
    FModified = true;
    ApplyChanges();
}

void TBlobFrame::ApplyChanges()
{
    // A value nobody changed is never written back.
    if (!FModified)
        return;
    // The page's edits must reach the buffer first, as PostValue writes the buffer and knows
    // nothing of the editors.
    StoreActivePage();
    PostValue();
}

// Writes the buffer into the field in the way its type needs, putting the dataset into edit mode
// if necessary. It does not post the record. Without a field, or when read-only, it does nothing.
void TBlobFrame::PostValue()
{
    TField* field = BoundField();
    if (!field || FReadOnly)
        return;
    const QScopedValueRollback<bool> posting(FPosting, true);
    if (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert)
        FDataSet->Edit();
    if (IsWideTextField(field)) {
        WriteWideField(field);
    } else if (auto* blob = qobject_cast<TBlobField*>(field)) {
        // The field is cleared before the stream is opened, so an empty buffer leaves it cleared.
        // The stream is destroyed at the end of its block, before the method returns.
        ClearField(FDataSet, FColumn);
        if (!FBuffer.isEmpty()) {
            std::unique_ptr<QIODevice> stream = blob->CreateBlobStream(bmWrite);
            if (stream)
                stream->write(FBuffer);
        }
    } else if (field->DataType() == ftBytes || field->DataType() == ftVarBytes) {
        field->SetAsBytes(FBuffer);
    } else {
        field->SetAsString(FBuffer);
    }
}

// Marks only the active editor, so that the next StorePage takes its content. FModified is not
// touched, and ApplyChanges alone would still do nothing.
void TBlobFrame::MarkEditorModified()
{
    switch (ActivePage()) {
    case tsHex: FHex->SetModified(true); break;
    case tsText: FMemo->SetModified(true); break;
    case tsRich: FRich->SetModified(true); break;
    case tsXml: FXml->SetModified(true); break;
    default: break;
    }
}

// -- files -------------------------------------------------------------------------------------

QString TBlobFrame::FileFilter(int page) const
{
    // Two semicolons separate the filters in Qt's file dialogs. "All files" is offered for every
    // page, as a value need not match the page it is viewed on.
    const QString all = Loc("sAllFiles", "All files") + QStringLiteral(" (*)");
    switch (page) {
    case tsText:
        return Loc("sTextFiles", "Text files") + QStringLiteral(" (*.txt);;") + all;
    case tsRich:
        return Loc("sRichTextFiles", "Rich text files") + QStringLiteral(" (*.rtf);;") + all;
    case tsImage:
        return Loc("sImages", "Images") +
               QStringLiteral(" (*.bmp *.wmf *.emf *.ico *.jpg *.jpeg *.gif *.png *.pcx *.tif *.tiff);;") + all;
    case tsHTML:
        return Loc("sHTMLFiles", "HTML files") + QStringLiteral(" (*.html *.htm);;") + all;
    case tsXml:
        return Loc("sXMLFiles", "XML files") + QStringLiteral(" (*.xml);;") + all;
    default:
        return all;
    }
}

// OnFileDialog, when set, takes the place of the dialogs. An empty name means cancelled, and the
// load and save commands then do nothing.
QString TBlobFrame::AskFileName(bool save, const QString& filter)
{
    if (OnFileDialog)
        return OnFileDialog(save, filter);
    return save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
}

// True means go on. LoadFromFile stops on false before it has changed anything.
bool TBlobFrame::Warn(const QString& text)
{
    if (OnWarning)
        return OnWarning(text);
    return ShowMessageDialog(text, mtWarning, MsgButton(mbOK) | MsgButton(mbCancel)) == mrOk;
}

void TBlobFrame::ReportError(const QString& text)
{
    if (OnError)
        OnError(text);
    else
        ShowMessageDialog(text, mtError, MsgButton(mbOK));
}

namespace {

// The warning's two "%d", filled in order.
QString SizeWarning(QString text, qsizetype length, int fieldSize)
{
    // Each search starts at the beginning, which works because the first "%d" is already gone.
    // Length 300 and field size 100 appear in this order. A translation with fewer placeholders is
    // left without the missing number.
    const qsizetype first = text.indexOf(QLatin1String("%d"));
    if (first >= 0)
        text.replace(first, 2, QString::number(length));
    const qsizetype second = text.indexOf(QLatin1String("%d"));
    if (second >= 0)
        text.replace(second, 2, QString::number(fieldSize));
    return text;
}

} // namespace

// Reads the file, converts it if the field is wide, asks about the size, and only then changes
// anything. A failed open or a declined warning therefore leaves value and dataset as they were.
bool TBlobFrame::LoadFromFile(const QString& fileName)
{
    if (FReadOnly)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportError(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    TField* field = BoundField();
    const QString sizeWarning =
        Loc("sFileLargerFieldSize",
            "The file size (%d) is more than the field size (%d). Data will be truncated on posting the record.");
    QByteArray value;
    if (field && FWide) {
        QString text;
        qsizetype length = bytes.size();
        // A byte order mark decides how the file is read. Without one the XML page reads it as
        // UTF-8 and the other pages through DecodeText. The mark is cut off and does not become
        // part of the value.
        if (bytes.startsWith("\xFF\xFE")) {
            text = FromUtf16Le(bytes.mid(2));
            // Counts characters, not bytes, and leaves out the mark: a file of 12 bytes gives 12 /
            // 2 - 1 = 5.
            length = bytes.size() / 2 - 1;
        } else if (bytes.startsWith("\xFE\xFF")) {
            text = FromUtf16Be(bytes.mid(2));
            length = bytes.size() / 2 - 1;
        } else if (bytes.startsWith("\xEF\xBB\xBF")) {
            text = QString::fromUtf8(bytes.mid(3));
            length = bytes.size() / 2 - 1;
        } else if (ActivePage() == tsXml) {
            text = QString::fromUtf8(bytes);
        } else {
            text = DecodeText(bytes, ctAscii);
        }
        if (field->Size() > 0 && field->Size() < length &&
            !Warn(SizeWarning(sizeWarning, length, field->Size())))
            return false;
        value = ToUtf16Le(text);
    } else {
        // BLOB fields have no size limit to compare with, so the question is asked for the other
        // types only. Here the size is compared in bytes.
        if (field && !field->IsBlob() && field->Size() < bytes.size() &&
            !Warn(SizeWarning(sizeWarning, bytes.size(), field->Size())))
            return false;
        value = bytes;
    }
    // Must come before the buffer is replaced: it may store the active page into the buffer, which
    // would overwrite the file's bytes with the old text of the editor.
    EditorChanged();
    // The file's bytes go into the field as they are: no page re-encodes them.
    FBuffer = value;
    ShowActivePage();
    // Set again after the page was refilled, since the new value came from outside the editors and
    // must count as a change of the record.
    FModified = true;
    PostValue();
    return true;
}

// Writes what the active page holds, unsaved edits included, in that page's own format. Apart from
// the image page the buffer is not changed by it.
bool TBlobFrame::SaveToFile(const QString& fileName)
{
    QByteArray bytes;
    switch (ActivePage()) {
    case tsHex:
        bytes = FHex->HexEditor()->Data();
        break;
    case tsText: {
        const QString text = FMemo->GetText();
        switch (FWide ? int(csUtf16) : FCharset) {
        case csUtf8:
            // The mark in front of UTF-8 and UTF-16 text lets LoadFromFile recognise the encoding
            // when the file is read into a wide field. Text in the first charset gets none.
            bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
            break;
        case csUtf16:
            bytes = QByteArray("\xFF\xFE") + ToUtf16Le(text);
            break;
        default:
            bytes = EncodeText(text, ctAscii);
            break;
        }
        break;
    }
    case tsRich:
        bytes = FRich->Editor()->Rtf();
        break;
    case tsImage: {
        // Only a BLOB's stored value, unchanged.
        TField* field = BoundField();
        if (!field || !field->IsBlob())
            return false;
        StoreActivePage();
        bytes = FBuffer;
        break;
    }
    case tsHTML:
        bytes = FBuffer;
        break;
    case tsXml:
        FXml->PostEdit();
        // An untouched value of a field that is not wide is saved as its stored bytes, so its
        // formatting survives. An edited or wide one is written out anew by the XML editor.
        bytes = FXml->IsModified() ? FXml->SaveToBytes(false) : (FWide ? FXml->SaveToBytes(false) : FBuffer);
        break;
    default:
        return false;
    }
    QFile file(fileName);
    // The file is written only if it could be opened, and a write of fewer bytes than asked for
    // counts as a failure. An existing file is cut to zero length on opening.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        ReportError(file.errorString());
        return false;
    }
    return true;
}

void TBlobFrame::CharsetChange()
{
    if (ActivePage() == tsText) {
        // Under FLoading, so that the newly decoded text does not count as an edit. Other pages
        // need nothing, as only the text page depends on the charset.
        const QScopedValueRollback<bool> loading(FLoading, true);
        ShowText();
    }
}

// The editors refresh their own actions first, because the states computed below are read from
// them. Commands that change the value also need a bound column and no read-only mode; copying and
// printing do not.
void TBlobFrame::ActionListUpdate()
{
    FHex->ActionListUpdate();
    FMemo->ActionsUpdate();
    FRich->ActionListUpdate();
    FXml->UpdateActions();
    const int page = ActivePage();
    const bool editable = !FReadOnly && Bound();
    // On the image page a recognised kind is enough, even without a displayed picture, so a
    // metafile or PCX value can still be saved.
    aSaveFile->setEnabled(Bound() && ((page == tsHex && FHex->aSaveToFile->isEnabled()) ||
                                      (page == tsText && FMemo->CanSave()) ||
                                      (page == tsRich && FRich->aSaveFile->isEnabled()) ||
                                      (page == tsImage && !FImage->pixmap().isNull()) ||
                                      (page == tsImage && FImageKind != bikNone) || page == tsHTML || page == tsXml));
    aOpenFile->setEnabled(editable);
    aCut->setEnabled(editable && ((page == tsText && FMemo->CanCut()) || (page == tsRich && FRich->aRichCut->isEnabled()) ||
                                  (page == tsXml && FXml->aCutNode->isEnabled())));
    aCopy->setEnabled((page == tsText && FMemo->CanCopy()) || (page == tsRich && FRich->aRichCopy->isEnabled()) ||
                      (page == tsXml && FXml->aCopyNode->isEnabled()));
    aPaste->setEnabled(editable && ((page == tsText && FMemo->CanPaste()) ||
                                    (page == tsRich && FRich->aRichPaste->isEnabled()) ||
                                    (page == tsXml && FXml->aPasteNode->isEnabled())));
    aUndo->setEnabled(editable && ((page == tsHex && FHex->aUndo->isEnabled()) || (page == tsText && FMemo->CanUndo()) ||
                                   (page == tsRich && FRich->aRichUndo->isEnabled())));
    aPrint->setEnabled((page == tsText && FMemo->CanPrint()) || (page == tsRich && FRich->aRichPrint->isEnabled()) ||
                       page == tsHTML);
    const bool richEditable = !FReadOnly && page == tsRich;
    for (TAction* action : {FRich->aRichBold, FRich->aRichItalic, FRich->aRichUnderline, FRich->aRichLeftAlign,
                            FRich->aRichCenterAlign, FRich->aRichRightAlign, FRich->aRichBullets})
        action->setEnabled(richEditable);
    if (FFontName)
        FFontName->SetEnabled(richEditable);
    if (FFontSize)
        FFontSize->SetEnabled(richEditable);
}

} // namespace harlock
