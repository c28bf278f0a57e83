#pragma once

// The "Blob View" page of the data grid: one BLOB, byte-string or text column of the
// current record in six views (hexadecimal, text, rich text, image, HTML, XML) over one
// byte buffer. A view is filled from the buffer when it is shown and written back when it
// is left, only when it changed; what no view changed stays byte for byte as it was read.

#include "dataview/editors/HexEditorFm.h"
#include "dataview/editors/MemoEditFm.h"
#include "dataview/editors/RichEditorFm.h"
#include "dataview/editors/XmlEditorFm.h"
#include "platform/db/DataSet.h"
#include "shell/dialogs/LocFm.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/StatusBar.h"

#include <QByteArray>
#include <QPointer>
#include <QTextBrowser>

#include <functional>

class QComboBox;
class QLabel;
class QToolBar;
class QScrollArea;
class QTabWidget;

namespace harlock {

class TAction;
class TField;

// Kinds of the pictures the image page tells apart; 9 is none.
enum TBlobImageKind {
    bikBitmap = 0,
    bikGIF,
    bikPNG,
    bikMetafile,
    bikEnhancedMetafile,
    bikIcon,
    bikPCX,
    bikJPEG,
    bikTIFF,
    bikNone,
};
// The kind of the bytes, tried in the order of the kinds; image receives a picture Qt can
// show (none for metafiles and PCX, which are known by their signatures only).
int DetectBlobImageKind(const QByteArray& bytes, QImage* image = nullptr);
// "Bitmap", "GIFImage", "PngImage", "Metafile", "Icon", "PCXImage", "JPEGImage", "TIFFImage".
QString BlobImageTypeName(int kind);
QString BlobImageExtension(int kind);
// The file extension of an HTML value by its first 100 bytes: ".htm", ".xml", ".mht" or
// none for binary bytes.
QString BlobHtmlExtension(const QByteArray& bytes);

// The HTML page's browser: shows the buffer, fetches nothing (no network, no local files,
// no scripts).
class TBlobBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TBlobBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    // How the last value was shown: its extension by the rule above.
    QString ShownExtension() const { return FExtension; }
    void ShowBytes(const QByteArray& bytes);

private:
    QString FExtension;
};

class TBlobFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    enum TPage { tsHex = 0, tsText, tsRich, tsImage, tsHTML, tsXml };
    enum TCharsetItem { csAnsi = 0, csUtf8, csUtf16 };

    explicit TBlobFrame(QWidget* parent = nullptr);
    ~TBlobFrame() override;

    QTabWidget* pcBlob() const { return FPages; }
    THexEditorFm* frmHexEditor() const { return FHex; }
    TMemoEditFrame* frmBlobMemo() const { return FMemo; }
    TRichEditorFm* frmRichEditor() const { return FRich; }
    QLabel* BlobImage() const { return FImage; }
    TStatusBar* ImageStatusBar() const { return FImageBar; }
    TBlobBrowser* BlobBrowser() const { return FBrowser; }
    TXmlEditorFm* frmXmlEditor() const { return FXml; }
    TAction* aOpenFile = nullptr;
    TAction* aSaveFile = nullptr;
    TAction* aCut = nullptr;
    TAction* aCopy = nullptr;
    TAction* aPaste = nullptr;
    TAction* aUndo = nullptr;
    TAction* aPrint = nullptr;

    // Bars: the grid hands its manager, then each of its three bars to fill.
    void SetMenuManager(TBarManager* manager);
    void AddViewBarItems(TBar* bar, int category);
    void AddTextBarItems(TBar* bar, int category);
    void AddRichBarItems(TBar* bar, int category);
    void RemoveViewBarItems();
    void RemoveTextBarItems();
    void RemoveRichBarItems();
    TBarCombo* ColumnCombo() const { return FColumnCombo; }
    TBarCombo* CharsetCombo() const { return FCharsetCombo; }
    TBarCombo* FontNameCombo() const { return FFontName; }
    TBarSpinEdit* FontSizeEdit() const { return FFontSize; }
    TBar* TextBar() const { return FTextBar; }
    TBar* RichBar() const { return FRichBar; }
    // Without a bar manager the frame shows the same commands in a toolbar of its own.
    QToolBar* OwnBar() const { return FOwnBar; }

    // Binding: the dataset's column (none: the first the filter takes), the Text page for a
    // text column when switchToText, read-only as given.
    void SetDataSource(TDataSet* dataSet, const QString& columnName, bool switchToText, bool readOnly);
    TDataSet* DataSet() const { return FDataSet; }
    QString ColumnName() const { return FColumn; }
    QStringList ColumnNames() const { return FColumns; }
    // Reads the bound field into the buffer and shows the active page; from another thread
    // it is queued to the frame's thread.
    virtual void LoadValue();
    // Stores the active page and writes the buffer into the field.
    void ApplyChanges();
    // Clears all views and forgets the dataset.
    void Unbind();
    void SetReadOnly(bool value);
    bool GetReadOnly() const { return FReadOnly; }
    void ColumnChanged();
    void EditorChanged();
    void CharsetChange();
    bool IsModified() const { return FModified; }
    bool IsPosting() const { return FPosting; }
    bool IsWide() const { return FWide; }
    QByteArray Buffer() const { return FBuffer; }
    int ImageKind() const { return FImageKind; }
    int ActivePage() const;
    // Shows another page the way the user does: the page left is stored first.
    void SetActivePage(int page);
    // Text page encoding: csAnsi, csUtf8 or csUtf16.
    int Charset() const;
    void SetCharset(int item);

    // Files: a file's bytes become the value (the size warning may cancel); the value, or
    // the page's content, is written to a file.
    bool LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName);
    // The file dialogs' filter of a page.
    QString FileFilter(int page) const;

    void ActionListUpdate();
    void StoreActivePage();
    void ShowActivePage();
    void ClearPages();

    // The columns the frame offers (the grid's BLOB and byte-string test).
    std::function<bool(const TField* field)> CanEditField;
    // Replaces the file dialogs (tests): the chosen name, empty to cancel.
    std::function<QString(bool save, const QString& filter)> OnFileDialog;
    // Replaces the warning boxes (tests): true for OK.
    std::function<bool(const QString& text)> OnWarning;
    std::function<void(const QString& text)> OnError;

protected:
    // Character-set combo: enabled on the Text page for a column that is not wide text.
    virtual void UpdateCharsetEnabled();
    virtual void ClearField(TDataSet* dataSet, const QString& columnName);
    virtual bool IsWideTextField(const TField* field) const;
    virtual int GetXmlLoadMode(const TField* field) const;
    virtual void ShowText();
    virtual void ShowRich();
    virtual void ShowXml();
    virtual void StoreText();
    virtual void StoreRich();
    virtual void StoreXml();
    virtual void ReadWideField(const TField* field);
    // False (the field unchanged) for a buffer that is no UTF-16 text.
    virtual bool WriteWideField(TField* field);
    virtual void UpdateBars();

private:
    TField* BoundField() const;
    bool Bound() const;
    void ShowPage(int page);
    void StorePage(int page);
    void ShowImage();
    void ShowHtml();
    void PostValue();
    void MarkEditorModified();
    void RichSelectionChanged();
    void ReportError(const QString& text);
    bool Warn(const QString& text);
    QString AskFileName(bool save, const QString& filter);
    void BuildOwnBar();
    void UpdateOwnBar();

    QTabWidget* FPages = nullptr;
    THexEditorFm* FHex = nullptr;
    TMemoEditFrame* FMemo = nullptr;
    TRichEditorFm* FRich = nullptr;
    QScrollArea* FImageScroll = nullptr;
    QLabel* FImage = nullptr;
    TStatusBar* FImageBar = nullptr;
    TBlobBrowser* FBrowser = nullptr;
    TXmlEditorFm* FXml = nullptr;
    QWidget* FRichDock = nullptr;
    QToolBar* FOwnBar = nullptr;
    QComboBox* FOwnColumns = nullptr;
    QComboBox* FOwnCharset = nullptr;
    QList<QAction*> FOwnTextItems, FOwnRichItems;

    QByteArray FBuffer;
    QPointer<TDataSet> FDataSet;
    QString FColumn;
    QStringList FColumns;
    bool FWide = false;
    bool FReadOnly = false;
    bool FModified = false;
    bool FLoading = false;
    bool FPosting = false;
    bool FFilling = false;
    int FImageKind = bikNone;
    int FShownPage = tsHex;
    int FCharset = csAnsi;

    QPointer<TBarManager> FManager;
    QPointer<TBar> FViewBar;
    QPointer<TBar> FTextBar;
    QPointer<TBar> FRichBar;
    QPointer<TBarCombo> FColumnCombo;
    QPointer<TBarCombo> FCharsetCombo;
    QPointer<TBarCombo> FFontName;
    QPointer<TBarSpinEdit> FFontSize;
    QList<QPointer<TBarItem>> FViewItems, FTextItems, FRichItems;
};

} // namespace harlock
