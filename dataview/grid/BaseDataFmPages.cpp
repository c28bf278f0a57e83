// The data frame's pages and single-value work: the record form, the value
// setters, the BLOB page and the print page.
#include "dataview/grid/BaseDataFm.h"

#include "dataview/editors/ArrDimensions.h"
#include "dataview/editors/ArrayPopupEdit.h"
#include "dataview/print/DataPrintOptions.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "settings/IBOptions.h"
#include "settings/ToolGroupOptions.h"
#include "platform/db/Fields.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/TolvBaseF.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/editors/EditorFactory.h"
#include "widgets/editors/Editors.h"
#include "widgets/grid/GridNavigator.h"
#include "widgets/grid/GridPrint.h"
#include "widgets/grid/GridStorage.h"
#include "widgets/print/PrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QScrollArea>
#include <QToolBar>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTabWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace harlock {

namespace {

// A missing dataset counts as read only. Otherwise bit 2 of the tag decides: tags 2, 3 and 6 are
// marked, 1 and 4 are not.
bool ReadOnlyMarked(const TDataSet* ds)
{
    return !ds || (ds->Tag() & 2) != 0;
}

// Long strings are treated like memos from a size of 80 on: 79 is a plain string field, 80 a big
// one. AddFormViewField uses this for both the height and the word wrap setting.
bool IsBigMemo(const TField* f)
{
    const TFieldType t = f->DataType();
    return t == ftMemo || t == ftOraClob || t == ftWideMemo ||
           ((t == ftString || t == ftWideString) && f->Size() >= 80);
}

bool IsMemoType(TFieldType t)
{
    return t == ftString || t == ftMemo || t == ftWideString || t == ftOraClob || t == ftWideMemo;
}

} // namespace

// ---------------------------------------------------------------- pages

void TBaseDataFrame::BuildFramePages()
{
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("Pages"));
    FPages->setTabPosition(QTabWidget::South);
    // The order of the addTab calls must match TFramePage, because ActivePage and SetActivePage
    // cast between the tab index and that type.
    FPages->addTab(FGrid, tr("&Grid View"));
    FFormScroll = new QScrollArea;
    FFormScroll->setObjectName(QStringLiteral("paForm"));
    FFormScroll->setWidgetResizable(true);
    FPages->addTab(FFormScroll, tr("For&m View"));
    FPrintPage = new QWidget;
    FPrintPage->setObjectName(QStringLiteral("tsPrint"));
    new QVBoxLayout(FPrintPage);
    FPrintPage->layout()->setContentsMargins(0, 0, 0, 0);
    FPages->addTab(FPrintPage, tr("P&rint Data"));
    FBlobPage = new QWidget;
    FBlobPage->setObjectName(QStringLiteral("tsBlobView"));
    new QVBoxLayout(FBlobPage);
    FBlobPage->layout()->setContentsMargins(0, 0, 0, 0);
    FPages->addTab(FBlobPage, tr("&Blob View"));
    // The BLOB tab starts hidden. UpdateBlobPage shows it when there is a bar manager,
    // RequestBlobView when there is none.
    FPages->setTabVisible(fpBlob, false);
    // Help topics: the frame's own and one per page; F1 opens the current page's.
    setProperty("HelpContext", 7000);
    // The topics are paired with the pages by index, the grid with 7110 and the BLOB page with
    // 7140. A further page needs a further entry, as the loop runs over the tab count.
    const int pageContexts[] = {7110, 7120, 7130, 7140};
    for (int i = 0; i < FPages->count(); ++i)
        FPages->widget(i)->setProperty("HelpContext", pageContexts[i]);
    auto* help = new QAction(this);
    help->setObjectName(QStringLiteral("aFrameHelp"));
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QAction::triggered, this, [this] { ShowHelpTopic(CurrentHelpContext()); });
    addAction(help);
    connect(FPages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == fpBlob && !HasBlobFields()) {
            ShowError(tr("The current level has no BLOB fields"));
            // Signals are blocked while the old page is put back, or this handler would run again
            // for a page that was not really left.
            const QSignalBlocker block(FPages);
            FPages->setCurrentIndex(FLastPage);
            return;
        }
        try {
            PagesChange();
        } catch (const Exception& e) {
            ShowError(e.Message());
        }
        // The last page is noted after PagesChange, which reads FLastPage to know the page being
        // left. It is noted even when PagesChange threw, since the tab has changed by then.
        FLastPage = index;
    });
}

// Before BuildFramePages has run there are no tabs, and the grid is taken as the active page.
TBaseDataFrame::TFramePage TBaseDataFrame::ActivePage() const
{
    return FPages ? TFramePage(FPages->currentIndex()) : fpGrid;
}

void TBaseDataFrame::SetActivePage(TFramePage page)
{
    FPages->setCurrentIndex(int(page));
}

// Runs after the tab has changed: the page being left is wound up first, then the new one is
// filled. The currentChanged handler is the caller and shows what is thrown here.
void TBaseDataFrame::PagesChange()
{
    if (FGrid->Views().empty() && ActivePage() != fpGrid)
        return;
    const TFramePage page = ActivePage();
    if (TFramePage(FLastPage) == fpForm && page != fpForm)
        ClearFormView();
    if (TFramePage(FLastPage) == fpBlob && page != fpBlob && FBlobFrame) {
        // Typed changes are applied while the frame is still bound to its field. The dataset
        // handlers come off next, and the binding goes last.
        if (FBlobFrame->IsModified())
            FBlobFrame->ApplyChanges();
        UnwatchBlobRecord();
        FBlobFrame->Unbind();
    }
    switch (page) {
    case fpForm:
        BuildFormView();
        // Focus goes to the first enabled child that can be reached by Tab, so typing can start
        // without a click.
        if (FFormPanel)
            for (QWidget* w : FFormPanel->findChildren<QWidget*>())
                if (w->focusPolicy() & Qt::TabFocus && w->isEnabled()) {
                    w->setFocus();
                    break;
                }
        break;
    case fpPrint:
        // The limit bar's state is noted before UpdateBarsForPage below changes the bars for the
        // print page.
        FLimitBarVisibleBeforePrint = FLimitBar && FLimitBar->BarVisible();
        PrintData();
        break;
    case fpBlob:
        ShowBlobView();
        break;
    default:
        break;
    }
    UpdateBarsForPage();
}

// Gives a view its key and double click handlers. Errors are caught in each handler and shown,
// because they run inside Qt's event delivery, which exceptions must not pass through.
void TBaseDataFrame::ViewCreated(TGridView* view)
{
    view->OnKeyDown = [this](TGridView& v, QKeyEvent* event, bool& handled) {
        try {
            HandleViewKey(v, event, handled);
        } catch (const Exception& e) {
            // A key whose command failed counts as handled, so it is not put to a second use by
            // the grid.
            handled = true;
            ShowError(e.Message());
        }
    };
    view->OnCellDblClick = [this](TGridView&, int record, TGridColumn* column) {
        if (record >= 0 && column && column->Field() && column->Field()->IsArray()) {
            try {
                EditArrayCell();
            } catch (const Exception& e) {
                ShowError(e.Message());
            }
            return;
        }
        if (record >= 0 && aEditBlob) {
            // The actions are brought up to date first, because their enabled state may still be
            // that of the cell focused before the double click.
            UpdateActions();
            if (aEditBlob->isEnabled() && aEditBlob->isVisible())
                aEditBlob->Execute();
        }
    };
}

// ---------------------------------------------------------------- record form

int TBaseDataFrame::CurrentHelpContext() const
{
    // A page without a topic of its own falls back to the frame's.
    if (QWidget* page = FPages ? FPages->currentWidget() : nullptr)
        if (const QVariant context = page->property("HelpContext"); context.isValid())
            return context.toInt();
    return property("HelpContext").toInt();
}

QWidget* TBaseDataFrame::FormPanel() const
{
    return FFormPanel;
}

QCheckBox* TBaseDataFrame::FormNullBox(const QString& fieldName) const
{
    return FNullBoxes.value(fieldName);
}

QWidget* TBaseDataFrame::FormEditor(const QString& fieldName) const
{
    return FFormEditors.value(fieldName);
}

// The two maps hold pointers to children of the panel, so they are emptied before the panel goes.
// The scroll area gives the panel up through takeWidget, which leaves the deleting to this method.
void TBaseDataFrame::ClearFormView()
{
    FNullBoxes.clear();
    FFormEditors.clear();
    if (FFormPanel) {
        FFormScroll->takeWidget();
        delete FFormPanel;
    }
}

// Puts the array's real bounds into its type text. For "INTEGER[5]" the part before the bracket,
// "INTEGER", is kept and the bounds text follows it; without a bracket the bounds are appended to
// the whole text. A field that is no array, an empty text or a description without dimensions
// returns the text unchanged.
QString ArrayTypeText(const TField& field, const QString& typeText)
{
    if (!field.IsArray() || typeText.isEmpty())
        return typeText;
    TcxArrDimensions dimensions;
    dimensions.SetPackedBounds(field.ArrayDesc().toList());
    if (dimensions.DimensionCount() == 0)
        return typeText;
    const qsizetype bracket = typeText.indexOf(QLatin1Char('['));
    return (bracket < 0 ? typeText : typeText.left(bracket)) + dimensions.BoundsText();
}

bool TBaseDataFrame::IsFieldShown(const TField* field) const
{
    return field && field->Visible();
}

// Builds the record form anew for the focused view's dataset. The old panel is removed first, so
// with no open dataset the page is left empty.
void TBaseDataFrame::BuildFormView()
{
    ClearFormView();
    TGridView* view = FocusedView();
    TDataSet* ds = view ? view->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    // The form shows the dataset's current row, which may differ from the row focused in the grid,
    // so the dataset is moved there first.
    if (view->FocusedRecordIndex() >= 0 && ds->CurrentRow() != view->FocusedRecordIndex())
        ds->GotoRow(view->FocusedRecordIndex());
    FFormPanel = new QWidget;
    FFormPanel->setObjectName(QStringLiteral("paFormPanel"));
    QFont font = QApplication::font();
    font.setBold(false);
    FFormPanel->setFont(font);
    TDataSource* source = nullptr;
    for (const TLevelInfo& info : FLevelInfos)
        if (info.DataSet == ds)
            source = info.Source;
    // A level's own data source is used where there is one. Otherwise a source is made as a child
    // of the panel and goes with it.
    if (!source) {
        source = new TDataSource(FFormPanel);
        source->SetDataSet(ds);
    }
    // AddFormViewField reads the source back from this property to link its editors, so it must be
    // set before the field loop.
    FFormPanel->setProperty("source", QVariant::fromValue<QObject*>(source));
    int top = 10;
    // Type texts are known for the main dataset alone; on a detail level the lookup gives an empty
    // text and no type label is made.
    const QHash<QString, QString> typeTexts = ds == GetDataSet() ? GetFieldTypeTexts() : QHash<QString, QString>();
    for (TField* f : ds->Fields())
        if (IsFieldShown(f))
            AddFormViewField(f, top, ArrayTypeText(*f, typeTexts.value(f->FieldName())));
    FFormPanel->setMinimumHeight(top + 10);
    FFormScroll->setWidget(FFormPanel);
    const int id =
        source->OnDataChange.Add([this](TDataSource&, TField*) { RefreshFormNullBoxes(); });
    // A level's source may outlive the panel, so the handler is removed when the panel is
    // destroyed; otherwise they would pile up with each visit to the page. The guard covers a
    // source that went first.
    QPointer<TDataSource> guard(source);
    connect(FFormPanel, &QObject::destroyed, this, [guard, id] {
        if (guard)
            guard->OnDataChange.Remove(id);
    });
    RefreshFormNullBoxes();
}

// Adds one field's row at "top" and moves "top" past it, so the fields stack in the order of the
// calls. The columns are fixed: label and type from 7 to 227, the null box from 229 to 282, the
// editor from 285. A big memo instead takes the full width below its label.
void TBaseDataFrame::AddFormViewField(TField* field, int& top, const QString& typeText)
{
    const QFont font = FFormPanel->font();
    const int fontSize = std::max(font.pointSize(), 8);
    auto* label = new QLabel(field->FieldName(), FFormPanel);
    QFont bold = font;
    bold.setBold(true);
    label->setFont(bold);
    label->adjustSize();
    label->setGeometry(7, top, std::min(label->width(), 220), label->height());
    // The column's type in grey in the rest of the label's 220 pixels.
    const int gap = fontSize / 2;
    if (!typeText.isEmpty() && label->width() < 220 - gap) {
        auto* type = new QLabel(typeText, FFormPanel);
        type->setObjectName(QStringLiteral("Type_") + field->FieldName());
        QPalette palette = type->palette();
        palette.setColor(QPalette::WindowText, Qt::gray);
        type->setPalette(palette);
        type->adjustSize();
        // With a font size of 8 the gap is 4, so a label 100 wide puts the type at 7 + 100 + 4 =
        // 111 and leaves it 227 - 111 = 116 pixels. Labels of 216 pixels or more get no type text.
        const int left = label->x() + label->width() + gap;
        type->setGeometry(left, top, 7 + 220 - left, label->height());
    }

    TDataSet* ds = field->DataSet();
    auto* box = new QCheckBox(tr("Null"), FFormPanel);
    box->setObjectName(QStringLiteral("Null_") + field->FieldName());
    box->setGeometry(229, top, 53, 21);
    box->setEnabled(ds->CanModify() && !field->ReadOnly() && !ReadOnlyMarked(ds));
    box->setCursor(Qt::PointingHandCursor);
    // The box carries the field's name, not a pointer, and FormNullBoxClicked looks the field up
    // in the focused dataset when the box is clicked.
    box->setProperty("field", field->FieldName());
    // Programmatic changes are made with the box's signals blocked.
    connect(box, &QCheckBox::toggled, this, [this, box](bool checked) {
        try {
            FormNullBoxClicked(box, checked);
        } catch (const Exception& e) {
            ShowError(e.Message());
        }
    });
    FNullBoxes.insert(field->FieldName(), box);

    // The grid's editor settings for the field are the starting point; the form then replaces the
    // editor kind for the types below. "wide" marks editors that may grow with the panel.
    TEditProperties props = EditPropertiesForField(*field);
    const TFieldType t = field->DataType();
    bool wide = false;
    if (IsMemoType(t)) {
        props.Kind = ekMemo;
        wide = true;
    } else if (t == ftBoolean) {
        props.Kind = ekCheckBox;
        wide = true;
    } else if (t == ftGuid) {
        props.Kind = ekText;
        wide = true;
    } else if (t == ftFMTBcd) {
        props.Kind = ekText;
        // A precision of 18 allows 20 characters.
        props.MaxLength = field->Precision() + 2;
    } else if (t == ftBytes || t == ftVarBytes || t == ftBlob || t == ftFmtMemo || t == ftOraBlob) {
        props.Kind = ekButton;
        // Binary fields get a button that leads to the BLOB page. The name is captured by value,
        // so the click does not depend on this field object still being there.
        props.OnButtonClick = [this, name = field->FieldName()](TcxButtonEdit*, int) {
            RequestBlobView(name);
        };
    }
    props.ReadOnly = ReadOnlyMarked(ds);
    QWidget* editor = CreateEditor(props, FFormPanel, QStringLiteral("Edit_") + field->FieldName());
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& pos) {
        // The editor takes the focus before the menu opens, so the menu comes up for the field
        // that was clicked, even if another one had the focus.
        editor->setFocus();
        FFormMenu->Popup(editor->mapToGlobal(pos));
    });
    auto* source = qobject_cast<TDataSource*>(FFormPanel->property("source").value<QObject*>());
    new TDBEditLink(editor, source, field->FieldName());
    const int scroll = FFormScroll->verticalScrollBar()->sizeHint().width();
    const int panelWidth = std::max(FFormScroll->viewport()->width(), 300);
    int editorTop = top, height = editor->sizeHint().height();
    const bool big = props.Kind == ekMemo && IsBigMemo(field) && Settings.FVBigMemo;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        const bool wrap =
            IsBigMemo(field) ? Settings.FormColMemoWordWrap : Settings.FormColStringWordWrap;
        memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        if (big) {
            // Five lines at font size 8 give 5 * 13 * 8 / 8 + 9 = 74 pixels. The multiplications
            // come first, so whole number division cuts off a fraction just once: size 9 gives 585
            // / 8 = 73, plus 9 = 82.
            height = Settings.FVMemoLines * 13 * fontSize / 8 + 9;
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            memo->setHorizontalScrollBarPolicy(
                Settings.FormColMemoWordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        } else {
            // A small memo has a fixed height of about two text lines without scroll bars: 37
            // pixels at font size 8, 42 at size 10.
            height = fontSize * 21 / 8 + 16;
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    } else if (t == ftBoolean) {
        height = (fontSize * 11 + 4) / 8 + 10;
    }
    if (big) {
        // The editor starts below the label, 21 pixels down at font size 8, and spans the panel
        // less the margins and the room for the scroll bar.
        editorTop = top + fontSize * 21 / 8;
        editor->setGeometry(7, editorTop, panelWidth - 7 - scroll - 7, height);
    } else {
        int width = t == ftBoolean ? 154 : 150;
        // With a 16 pixel scroll bar the limit is 16 + 442 = 458, where the stretched width is 458
        // - 285 - 16 - 7 = 150. Stretching therefore starts at the default width and does not make
        // a memo narrower than that.
        if (wide && panelWidth >= scroll + 285 + 157)
            width = panelWidth - 285 - scroll - 7;
        editor->setGeometry(285, editorTop, width, height);
    }
    FFormEditors.insert(field->FieldName(), editor);
    // The next row starts five pixels below this editor, or below the whole memo when it sits
    // under its label.
    top = editorTop + height + 5;
}

// Ticking the box clears the field; unticking it gives a null field a neutral value of its type. A
// field that already has a value keeps it.
void TBaseDataFrame::FormNullBoxClicked(QCheckBox* box, bool checked)
{
    TDataSet* ds = FocusedDataSet();
    TField* f = ds ? ds->FindField(box->property("field").toString()) : nullptr;
    if (!f)
        return;
    // The record must be in edit or insert mode before a field is written. The change is left
    // unposted, as typing in an editor would leave it.
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    // Going into edit mode refreshes the boxes: the state clicked is the one passed.
    if (checked) {
        f->Clear();
    } else if (f->IsNull()) {
        switch (f->DataType()) {
        case ftString:
        case ftWideString:
        case ftWideMemo:
        case ftBlob:
        case ftMemo:
        case ftOraBlob:
        case ftOraClob:
            SetFieldToEmpty(f);
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            f->SetValue(0);
            break;
        case ftTime:
            f->SetValue(QTime(0, 0));
            break;
        case ftBoolean:
            f->SetValue(false);
            break;
        case ftDate:
        case ftDateTime:
            // A date has no natural zero, so it starts as today at midnight.
            f->SetValue(QDateTime(CurrentDate(), QTime(0, 0)));
            break;
        case ftFMTBcd:
            f->SetText(QStringLiteral("0"));
            break;
        // Types not listed, such as a GUID, have no neutral value and stay null. The refresh below
        // then ticks the box again, so it keeps showing the field's real state.
        default:
            break;
        }
    }
    RefreshFormNullBoxes();
}

// Brings each null box in line with the current record. It runs from the data source's change
// event as well as directly, and FFormSync stops a call that arrives while one is under way.
void TBaseDataFrame::RefreshFormNullBoxes()
{
    if (FFormSync)
        return;
    TDataSet* ds = FocusedDataSet();
    if (!ds || !ds->Active())
        return;
    FFormSync = true;
    for (auto it = FNullBoxes.cbegin(); it != FNullBoxes.cend(); ++it) {
        QCheckBox* box = it.value();
        TField* f = ds->FindField(it.key());
        if (!box)
            continue;
        const QSignalBlocker block(box);
        // A field the focused dataset does not have shows as not null.
        box->setChecked(f && f->IsNull());
        QPalette pal = box->palette();
        pal.setColor(QPalette::WindowText, box->isChecked()
                                               ? ViewOptions.NullColor
                                               : palette().color(QPalette::WindowText));
        box->setPalette(pal);
    }
    FFormSync = false;
}

// ---------------------------------------------------------------- value setting

bool TBaseDataFrame::CanSetNull(const TField* field) const
{
    return field && !field->ReadOnly();
}

// Binary BLOB types count as strings here, next to the text types.
bool TBaseDataFrame::IsStringField(const TField* field)
{
    if (!field)
        return false;
    switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftBlob:
    case ftOraBlob:
        return true;
    default:
        return false;
    }
}

bool TBaseDataFrame::IsDateTimeField(const TField* field)
{
    return field && (field->DataType() == ftDate || field->DataType() == ftTime ||
                     field->DataType() == ftDateTime || field->DataType() == ftTimeStamp);
}

bool TBaseDataFrame::IsGuidType(const TField* field)
{
    return field && field->DataType() == ftGuid;
}

// Each type gets the part of the clock it can hold: a time field the time, a date field the day at
// midnight, and the others the full moment.
void TBaseDataFrame::SetFieldToNow(TField* field)
{
    const QDateTime now = CurrentDateTime();
    if (field->DataType() == ftTime)
        field->SetValue(now.time());
    else if (field->DataType() == ftDate)
        field->SetValue(QDateTime(now.date(), QTime(0, 0)));
    else
        field->SetValue(now);
}

void TBaseDataFrame::SetFieldToEmpty(TField* field)
{
    if (field->IsBlob()) {
        field->SetAsBytes(QByteArray(" "));
        field->SetAsBytes(QByteArray(""));
    } else {
        field->SetAsWideString(QString());
    }
}

// Runs the work once for each selected record, or for the focused one when nothing is selected. A
// focused index of -1 is dropped, so with no record at all the work does not run.
void TBaseDataFrame::ApplyToSelection(TGridView* view, const std::function<void()>& work)
{
    std::vector<int> rows = view->SelectedRecordIndexes();
    if (rows.empty())
        rows.push_back(view->FocusedRecordIndex());
    TDataSet* ds = view->DataSet();
    // Rows are remembered by bookmark before any work starts, because a post can move a record and
    // make the collected row numbers point elsewhere.
    std::vector<TDataSet::TBookmark> marks;
    for (int r : rows)
        if (r >= 0)
            marks.push_back(ds->RowBookmark(r));
    for (const auto& m : marks) {
        // A single record already being edited is worked on where it stands, so its pending input
        // stays open. In other cases the dataset leaves edit mode first and moves to the marked
        // row; a bookmark that is no longer valid is passed over.
        if (marks.size() > 1 || (ds->State() != dsEdit && ds->State() != dsInsert)) {
            ds->CheckBrowseMode();
            if (!ds->BookmarkValid(m))
                continue;
            ds->GotoBookmark(m);
        }
        work();
    }
}

void TBaseDataFrame::SetFocusedValue(TValueSetting what)
{
    TGridView* view = FocusedView();
    TField* field = FocusedField();
    if (!view || !field || !view->DataSet())
        return;
    TDataSet* ds = view->DataSet();
    ApplyToSelection(view, [&] {
        // Asked anew for each record. An edit begun here is posted below, while one the user had
        // open stays open, except for a GUID, which is posted either way.
        const bool wasEditing = ds->State() == dsEdit || ds->State() == dsInsert;
        try {
            if (!wasEditing)
                ds->Edit();
            switch (what) {
            case vsNull:
                field->Clear();
                break;
            case vsEmpty:
                SetFieldToEmpty(field);
                break;
            case vsNow:
                SetFieldToNow(field);
                break;
            case vsGuid:
                field->SetText(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
                break;
            }
            if (!wasEditing || what == vsGuid)
                ds->Post();
        } catch (const Exception& e) {
            // A record that fails is cancelled and reported inside the work, so ApplyToSelection
            // goes on with the next one.
            ds->Cancel();
            HandleAsyncException(e.Message());
        }
    });
}

// ---------------------------------------------------------------- BLOB page

bool TBaseDataFrame::HasBlobFields() const
{
    TDataSet* ds = FocusedDataSet();
    if (!ds)
        return false;
    for (TField* f : ds->Fields())
        if (CanEditField(f))
            return true;
    return false;
}

// The name is stored first, since ShowBlobView takes its field from FBlobField.
void TBaseDataFrame::RequestBlobView(const QString& fieldName)
{
    FBlobField = fieldName;
    if (!FBarManager && !FPages->isTabVisible(fpBlob))
        FPages->setTabVisible(fpBlob, HasBlobFields());
    // Setting the index a tab widget already has sends no signal, so on the BLOB page itself the
    // view must be updated directly.
    if (ActivePage() == fpBlob)
        ShowBlobView();
    else
        SetActivePage(fpBlob);
}

TBlobFrame* TBaseDataFrame::CreateBlobFrame()
{
    return new TBlobFrame;
}

// Creates the BLOB frame on first use, chooses the field, hooks the dataset and then loads the
// value. It is called again for each change of record, so the later steps check what has really
// changed.
void TBaseDataFrame::ShowBlobView()
{
    TGridView* view = FocusedView();
    TDataSet* ds = view ? view->DataSet() : nullptr;
    if (!ds)
        return;
    const bool created = !FBlobFrame;
    // The frame, its bars and its style are set up once and then reused until FreeBlobView.
    if (created) {
        TBlobFrame* frame = CreateBlobFrame();
        frame->setParent(FBlobPage);
        frame->CanEditField = [this](const TField* field) { return CanEditField(field); };
        FBlobPage->layout()->addWidget(frame);
        FBlobFrame = frame;
        frame->SetMenuManager(FBarManager);
        if (FBarManager) {
            FBarManager->BeginUpdate();
            int category = 0;
            FBlobBar = GetOrCreateBar(LocalizeString(QStringLiteral("sBlobDataBar"), QStringLiteral("Blob View")), category, 1, 0);
            frame->AddViewBarItems(FBlobBar, category);
            FTextEditBar = GetOrCreateBar(LocalizeString(QStringLiteral("sTextEditBar"), QStringLiteral("Text Edit")), category, 1, 1);
            frame->AddTextBarItems(FTextEditBar, category);
            FRichEditBar = GetOrCreateBar(LocalizeString(QStringLiteral("sRichEditBar"), QStringLiteral("Rich Edit")), category, 1, 2);
            frame->AddRichBarItems(FRichEditBar, category);
            FBarManager->EndUpdate();
        }
        if (IServerKind* kind = GetServerKind())
            kind->ApplyControlStyle(frame, nullptr, false);
        frame->show();
    }
    // The requested field is kept when this dataset has it. Otherwise the focused field is tried,
    // then the first field CanEditField accepts; the test for an empty name in the loop makes the
    // first match win.
    if (FBlobField.isEmpty() || !ds->FindField(FBlobField)) {
        // A name of another level's dataset is no choice here.
        FBlobField.clear();
        if (TField* f = FocusedField(); f && CanEditField(f))
            FBlobField = f->FieldName();
        else
            for (TField* f : ds->Fields())
                if (CanEditField(f) && FBlobField.isEmpty())
                    FBlobField = f->FieldName();
    }
    // Opening the page brings the dataset to the row focused in the grid. During a refresh the
    // dataset's own row counts, so following a scroll does not move it back.
    if (!FBlobRefreshing && view->FocusedRecordIndex() >= 0 &&
        ds->CurrentRow() != view->FocusedRecordIndex())
        ds->GotoRow(view->FocusedRecordIndex());
    // While the page is shown it follows the current record.
    if (FBlobWatched != ds) {
        UnwatchBlobRecord();
        FBlobWatched = ds;
        FBlobWatchId = ds->AfterScroll.Add([this](TDataSet&) {
            // A scroll caused by the frame's own posting or by a refresh under way is ignored, or
            // loading the value would start itself again.
            if (!FBlobRefreshing && FBlobFrame && !FBlobFrame->IsPosting())
                RefreshBlobView();
        });
        // Text typed for a record goes into that record, posted as any edit is
        // before a move, before another one is current.
        FBlobSaveId = ds->BeforeScroll.Add([this](TDataSet& moving) {
            TBlobFrame* blob = FBlobFrame;
            if (!blob || FBlobRefreshing || !blob->IsModified() || blob->IsPosting())
                return;
            blob->ApplyChanges();
            // ApplyChanges may leave the record in edit mode, and it is posted here while it is
            // still the current one.
            if (moving.State() == dsEdit || moving.State() == dsInsert)
                moving.Post();
        });
        // A post of the record takes the page's pending change with it.
        FBlobPostId = ds->BeforePost.Add([this](TDataSet&) {
            TBlobFrame* blob = FBlobFrame;
            if (blob && blob->IsModified() && !blob->IsPosting() && ActivePage() == fpBlob)
                blob->ApplyChanges();
        });
    }
    TBlobFrame* frame = FBlobFrame;
    // From here the flag keeps the scroll handlers quiet while the value loads. The rollback puts
    // back the earlier value, also on an exception, so a call from RefreshBlobView leaves it set
    // for its caller.
    const QScopedValueRollback<bool> refreshing(FBlobRefreshing, true);
    // A mark on the main dataset makes the fields of the detail levels read only as well.
    const bool readOnly = ReadOnlyMarked(GetDataSet()) || ReadOnlyMarked(ds);
    // A new frame, field or dataset needs a full binding. For another record of the same field the
    // read only state and the value are enough, and the frame's view is not chosen again.
    if (created || FBlobField != FShownBlobField || frame->DataSet() != ds) {
        frame->SetDataSource(ds, FBlobField, created || FBlobField != FShownBlobField, readOnly);
    } else {
        frame->SetReadOnly(readOnly || ds->ReadOnly());
        frame->LoadValue();
    }
    FShownBlobField = FBlobField;
    UpdateBarsForPage();
}

// The ids belong to the dataset they were given by, so they are removed from FBlobWatched and not
// from the focused dataset. A second call finds nothing to remove.
void TBaseDataFrame::UnwatchBlobRecord()
{
    if (FBlobWatched) {
        FBlobWatched->AfterScroll.Remove(FBlobWatchId);
        FBlobWatched->BeforeScroll.Remove(FBlobSaveId);
        FBlobWatched->BeforePost.Remove(FBlobPostId);
    }
    FBlobWatched = nullptr;
}

// Takes the page's contents down in order: dataset handlers, bar items, the bars, then the frame,
// which must still exist to remove its items. ShowBlobView builds it all again when next called.
void TBaseDataFrame::FreeBlobView()
{
    UnwatchBlobRecord();
    if (!FBlobFrame)
        return;
    FBlobFrame->RemoveViewBarItems();
    FBlobFrame->RemoveTextBarItems();
    FBlobFrame->RemoveRichBarItems();
    for (QPointer<TBar>* bar : {&FBlobBar, &FTextEditBar, &FRichEditBar}) {
        TBar* b = *bar;
        // The bar is handed to FreeBar through a local pointer, and the member is then cleared, so
        // the next frame starts without a bar.
        FreeBar(b);
        *bar = nullptr;
    }
    delete FBlobFrame.data();
    FShownBlobField.clear();
}

// Fits the page to the fields now in focus. With nothing left to show, an open page gives way to
// the grid.
void TBaseDataFrame::UpdateBlobPage()
{
    if (!FPages)
        return;
    const bool has = HasBlobFields();
    if (ActivePage() == fpBlob) {
        if (has) {
            ShowBlobView();
        } else {
            // The switch comes before the freeing: it runs PagesChange, which applies pending text
            // and unbinds the frame, and that needs the frame alive.
            SetActivePage(fpGrid);
            FreeBlobView();
        }
    }
    // Without a bar manager the tab keeps the state RequestBlobView gave it.
    if (FBarManager)
        FPages->setTabVisible(fpBlob, has);
}

void TBaseDataFrame::RefreshBlobView()
{
    if (FBlobFrame && ActivePage() == fpBlob) {
        // The flag is set before the call, so ShowBlobView leaves the dataset on its current row.
        const QScopedValueRollback<bool> refreshing(FBlobRefreshing, true);
        ShowBlobView();
    }
}

// Null gives no bytes, and binary fields give theirs as they are. Wide text is written as UTF-16,
// low byte first and without a byte order mark: "A" becomes 41 00 and the euro sign, U+20AC,
// becomes AC 20. Other types use their string form.
QByteArray TBaseDataFrame::FieldBytesForFile(TField* field) const
{
    if (field->IsNull())
        return {};
    if (field->IsBlob() || field->DataType() == ftBytes || field->DataType() == ftVarBytes)
        return field->AsBytes();
    if (field->DataType() == ftWideString || field->DataType() == ftFixedWideChar ||
        field->DataType() == ftWideMemo) {
        const QString text = field->AsWideString();
        QByteArray bytes;
        bytes.reserve(text.size() * 2);
        for (QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    }
    return field->AsString();
}

// Works for any focused field, not just BLOBs. An existing file is emptied on opening, and a null
// field leaves it with no content.
void TBaseDataFrame::SaveBlobToFile(const QString& fileName)
{
    TField* field = FocusedField();
    if (!field)
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(tr("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = FieldBytesForFile(field);
    // A short write counts as a failure too, so a full disk is reported instead of leaving a cut
    // file unnoticed.
    if (file.write(bytes) != bytes.size())
        throw Exception(tr("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

void TBaseDataFrame::LoadBlobFromFile(const QString& fileName)
{
    TField* field = FocusedField();
    if (!field || !field->IsBlob())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(tr("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // The file is read before the record goes into edit mode, so one that cannot be opened leaves
    // the record untouched. The post also takes along whatever else was pending in that record.
    const QByteArray bytes = file.readAll();
    TDataSet* ds = field->DataSet();
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    field->SetAsBytes(bytes);
    ds->Post();
}

// ---------------------------------------------------------------- print page

namespace {

// The print page's commands: language key, caption and the preview's work.
struct TPrintCommand {
    const char* Key;
    const char* Caption;
    void (TPrintPreview::*Work)();
};
// Both print bars are built from this table, and LocalizePrintPreview finds their buttons again by
// position. A new command goes in here, and no button may be put between these on either bar.
constexpr TPrintCommand PrintCommands[] = {{"aPrintDialog", "&Print...", &TPrintPreview::PrintAll},
                                           {"aPageSetup", "Page &Setup...", &TPrintPreview::PageSetup},
                                           {"aZoomIn", "Zoom &In", &TPrintPreview::ZoomIn},
                                           {"aZoomOut", "Zoom &Out", &TPrintPreview::ZoomOut}};

QString PrintCommandCaption(const TPrintCommand& command)
{
    return LocalizeString(QString::fromLatin1(command.Key), QString::fromLatin1(command.Caption));
}

} // namespace

// Sets the preview's texts and both bars' captions in the current language. PrintData calls it
// each time, so a change of language shows at the next visit to the page.
void TBaseDataFrame::LocalizePrintPreview()
{
    if (!FPreview)
        return;
    TPrintPreviewTexts texts;
    texts.FirstPage = LocalizeString(QStringLiteral("aGotoFirstPage"), texts.FirstPage);
    texts.PriorPage = LocalizeString(QStringLiteral("aGotoPrevPage"), texts.PriorPage);
    texts.NextPage = LocalizeString(QStringLiteral("aGotoNextPage"), texts.NextPage);
    texts.LastPage = LocalizeString(QStringLiteral("aGotoLastPage"), texts.LastPage);
    // The placeholder is added outside the translated word, so a translation need not contain it:
    // "of" becomes "of %1".
    texts.PageCount = LocalizeString(QStringLiteral("sOf"), QStringLiteral("of")) + QStringLiteral(" %1");
    FPreview->SetTexts(texts);
    // Both command bars hold the commands in their table's order.
    if (FPrintBar) {
        TBarItemLinks& links = FPrintBar->ItemLinks();
        // The loop is bounded by both counts, so a bar with fewer or more items than the table is
        // not read past its end.
        for (int i = 0; i < links.Count() && i < int(std::size(PrintCommands)); ++i)
            links[i].Item->SetCaption(PrintCommandCaption(PrintCommands[i]));
        FPrintBar->SetCaption(LocalizeString(QStringLiteral("sPrintDataBar"), QStringLiteral("Print Data")));
    }
    if (FPrintOwnBar) {
        const QList<QAction*> actions = FPrintOwnBar->actions();
        for (int i = 0; i < actions.size() && i < int(std::size(PrintCommands)); ++i)
            actions[i]->setText(PrintCommandCaption(PrintCommands[i]));
    }
}

void TBaseDataFrame::FillPrintBar()
{
    if (!FBarManager || !FPreview)
        return;
    int category = 0;
    FPrintBar = GetOrCreateBar(LocalizeString(QStringLiteral("sPrintDataBar"), QStringLiteral("Print Data")), category, 0, 0);
    FPrintBar->ItemLinks().BeginUpdate();
    for (const auto& b : PrintCommands) {
        auto* item = FBarManager->AddItem<TBarButton>(QString(), category);
        item->setParent(FPrintBar);
        item->SetCaption(PrintCommandCaption(b));
        // The bar button may live longer than the preview; the guarded pointer turns a late click
        // into nothing.
        QPointer<TPrintPreview> preview(FPreview);
        item->OnClick = [preview, work = b.Work](TBarItem*) {
            if (preview)
                (preview.data()->*work)();
        };
        FPrintBar->ItemLinks().Add(item);
    }
    FPrintBar->ItemLinks().EndUpdate();
}

// The page's own tool bar stands in for the print bar when there is no bar manager. It is created
// once, above the preview, and its visibility is decided on each call.
void TBaseDataFrame::UpdatePrintOwnBar()
{
    if (!FPreview)
        return;
    if (!FPrintOwnBar) {
        FPrintOwnBar = new QToolBar(FPrintPage);
        FPrintOwnBar->setObjectName(QStringLiteral("PrintOwnBar"));
        FPrintOwnBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        FPrintOwnBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        for (const auto& b : PrintCommands) {
            QPointer<TPrintPreview> preview(FPreview);
            FPrintOwnBar->addAction(PrintCommandCaption(b), FPrintOwnBar, [preview, work = b.Work] {
                if (preview)
                    (preview.data()->*work)();
            });
        }
        static_cast<QVBoxLayout*>(FPrintPage->layout())->insertWidget(0, FPrintOwnBar);
    }
    FPrintOwnBar->setVisible(!FBarManager);
}

// The options are loaded on first use and kept for one view, known by its stored name. Focusing a
// view with another name drops them and loads that view's own. Callers can rely on FPrintOptions
// being set afterwards.
const TGridReportLinkOptions& TBaseDataFrame::PrintOptions()
{
    TGridView* view = FocusedView();
    if (FPrintOptions && view && StoredViewName(view) != FPrintViewName)
        FPrintOptions.reset();
    if (!FPrintOptions) {
        FPrintViewName = view ? StoredViewName(view) : QString();
        const QString gridKey = HasLayoutStorage() ? GridKey(false) : QString();
        const QString viewKey = gridKey.isEmpty() || FPrintViewName.isEmpty()
                                    ? QString()
                                    : GridViewKey(gridKey, objectName(), GetViewStorageName(FPrintViewName));
        auto* app = GetAppSettings();
        // With no storage or no view name there is no key, and the options are made without a
        // registry.
        std::unique_ptr<TRegistry> reg = viewKey.isEmpty() ? nullptr : OpenLayoutStore();
        FPrintOptions = std::make_unique<TGridReportLinkOptions>(
            ViewGridPrintOptions(app ? app->GetReports() : nullptr, reg.get(), viewKey));
    }
    return *FPrintOptions;
}

// The view's name is noted when no options were held yet, because SaveView compares it to decide
// which view's key receives them.
void TBaseDataFrame::SetPrintOptions(const TGridReportLinkOptions& options)
{
    if (!FPrintOptions && FocusedView())
        FPrintViewName = StoredViewName(FocusedView());
    FPrintOptions = std::make_unique<TGridReportLinkOptions>(options);
}

void TBaseDataFrame::PrintPageSetupDone()
{
    if (!FPreview)
        return;
    const QPageLayout layout = FPreview->Printer().pageLayout();
    // This call also makes sure that FPrintOptions exists before it is assigned below.
    TGridReportLinkOptions options = PrintOptions();
    options.PrinterPage.Orientation = layout.orientation();
    options.PrinterPage.PaperSize = layout.pageSize().id();
    options.PrinterPage.MarginsMm = layout.margins(QPageLayout::Millimeter);
    *FPrintOptions = options;
    // The bit mask names the printer page group alone, so the other groups of the application's
    // print options are not offered for storing.
    if (auto* app = GetAppSettings())
        StoreGridPrintOptions(options, *app->GetReports(), 1u << gppPrinterPage);
}

// Fills the print page for the focused view. The preview is created on the first call; the report
// is built anew on each one.
void TBaseDataFrame::PrintData()
{
    TGridView* view = FocusedView();
    if (!view)
        return;
    if (!FPreview) {
        FPreview = new TPrintPreview(FPrintPage, QStringLiteral("PrintPreview"));
        static_cast<QVBoxLayout*>(FPrintPage->layout())->addWidget(FPreview, 1);
        FillPrintBar();
        FPreview->OnPageSetupDone = [this] { PrintPageSetupDone(); };
    }
    UpdatePrintOwnBar();
    LocalizePrintPreview();
    FPrintEscape = false;
    // This is a copy. The table name put in for an empty title serves this report and does not get
    // into the options that are kept and saved.
    TGridReportLinkOptions options = PrintOptions();
    if (options.ReportTitle.Text.isEmpty())
        options.ReportTitle.Text = FTableName;
    QPrinter& printer = FPreview->Printer();
    printer.setPageOrientation(options.PrinterPage.Orientation);
    printer.setPageSize(QPageSize(options.PrinterPage.PaperSize));
    printer.setPageMargins(options.PrinterPage.MarginsMm, QPageLayout::Millimeter);
    // The preview lets go of the old document first, because the assignment to FPrintDoc below
    // destroys it.
    FPreview->SetDocument(nullptr);
    {
        // Esc anywhere stops the building; other input waits meanwhile.
        TPrintEscWatch watch;
        std::unique_ptr<TGridReportLink> link = MakeGridReportLink(view, options, [&watch] { return watch.Query(); });
        // Noted from both sides: the link may have stopped itself, or Esc may have come after its
        // last query.
        FPrintEscape = link->Aborted || watch.Cancelled();
        // The watch ends here: the preview's own printing must not ask it.
        link->AbortQuery = nullptr;
        FPrintDoc = std::move(link);
    }
    FPreview->SetDocument(FPrintDoc.get());
    FPreview->UpdatePreview();
    if (FPreview->PreviewWidget())
        FPreview->PreviewWidget()->setFocus();
}

} // namespace harlock

namespace harlock {

// ---------------------------------------------------------------- array cells

void TBaseDataFrame::EditArrayCell()
{
    TGridView* view = FocusedView();
    TDataSet* ds = view ? view->DataSet() : nullptr;
    TGridColumn* column = view ? view->FocusedColumn() : nullptr;
    TField* field = column ? column->Field() : nullptr;
    if (!ds || !ds->Active() || !field || !field->IsArray() || view->FocusedRecordIndex() < 0)
        return;
    // The dataset is moved to the focused row in browse mode alone, so a record being edited is
    // not left.
    if (ds->CurrentRow() != view->FocusedRecordIndex() && ds->State() == dsBrowse)
        ds->GotoRow(view->FocusedRecordIndex());
    auto properties = std::make_unique<TcxArrayPopupEditProperties>();
    properties->LoadFromField(*field);
    properties->AllowNulls = false;
    properties->AlwaysSave = false;
    properties->UseCtrlIncrement = Settings.UseCtrlInc;
    properties->ReadOnly = !ds->CanModify() || field->ReadOnly() || ReadOnlyMarked(ds) ||
                           ReadOnlyMarked(GetDataSet());
    const QString name = field->FieldName();
    // The popup may still be open when the dataset is gone, so the save handler holds a guarded
    // pointer and the field's name instead of the field.
    QPointer<TDataSet> guard(ds);
    properties->OnSave = [this, guard, name](TcxArrayPopupEdit* editor) {
        if (guard)
            DoArrayEditorSave(*guard, name, editor->Properties()->Dimensions());
    };
    // The old popup works with the old properties, so it is deleted before they are replaced.
    delete FArrayPopup.data();
    FArrayProperties = std::move(properties);
    auto* popup = new TcxArrayPopupEdit(FArrayProperties.get(), this);
    FArrayPopup = popup;
    popup->setFont(font());
    // The popup opens under the current cell. Views that are not tables, or have no visible
    // current cell, get it at the frame's top left corner.
    QPoint at = mapToGlobal(QPoint(0, 0));
    if (auto* table = qobject_cast<TGridTableView*>(view)) {
        QTableView* t = table->Table();
        const QModelIndex index = t->currentIndex();
        const QRect cell = index.isValid() ? t->visualRect(index) : QRect();
        if (cell.isValid())
            at = t->viewport()->mapToGlobal(cell.bottomLeft());
    }
    popup->Popup(at);
}

// Writes the edited array back to its field. The field is looked up by name, and a dataset that no
// longer has it is left alone.
void TBaseDataFrame::DoArrayEditorSave(TDataSet& dataSet, const QString& fieldName,
                                       const TcxArrDimensions& dimensions)
{
    TField* field = dataSet.FindField(fieldName);
    if (!field)
        return;
    const bool wasEditing = dataSet.State() == dsEdit || dataSet.State() == dsInsert;
    try {
        if (!wasEditing)
            dataSet.Edit();
        field->SetValue(dimensions.GetValues());
        // An edit begun here is posted here. One that was already open stays open with the new
        // value, for its owner to post or cancel.
        if (!wasEditing)
            dataSet.Post();
    } catch (const Exception& e) {
        // For the same reason a failure cancels just an edit begun here, and the user's other
        // pending changes to the record survive.
        if (!wasEditing && (dataSet.State() == dsEdit || dataSet.State() == dsInsert))
            dataSet.Cancel();
        HandleAsyncException(e.Message());
    }
}

} // namespace harlock
