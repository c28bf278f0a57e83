#include "exportkit/Halvane4.h"

#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4IniFile.h"
#include "foundation/charsets/Charsets.h"
#include "platform/db/Fields.h"

#include <QCoreApplication>
#include <QThread>

#include <cerrno>
#include <cstring>

namespace harlock {

namespace {

const QString kGeneral = QStringLiteral("GENERAL");
constexpr int kYieldRowMask = 63;
const QString kFields = QStringLiteral("FIELDS");

constexpr int kCentralEuropeanCodePage = 1250;

// The DOS code page Windows pairs with the system code page (437 for UTF-8).
TCharsetType oemCharsetType()
{
    return CodePageCharsetType(GetOemCodePage(GetSystemCodePage()));
}

TCharsetType macCharsetType()
{
    return GetSystemCodePage() == kCentralEuropeanCodePage ? ctMacce : ctMacroman;
}

void appendLE(QByteArray& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

// ---------------------------------------------------------------- writer

QString DeviceErrorText(const QIODevice* device)
{
    const int code = errno;
    QString text = device ? device->errorString() : QString();
    if ((text.isEmpty() || text == QLatin1String("Unknown error")) && code != 0)
        text = QString::fromLocal8Bit(std::strerror(code));
    return text;
}

QString WriteErrorText(const QIODevice* device)
{
    const QString reason = DeviceErrorText(device);
    return reason.isEmpty() ? QStringLiteral("Error writing output file")
                            : QStringLiteral("Error writing output file: ") + reason;
}

THalvaneWriter::THalvaneWriter(THalvane4* owner, QIODevice* stream)
    : FOwner(owner), FStream(stream)
{
}

QByteArray THalvaneWriter::EncodeBytes(const QString& text, THalvaneEncoding encoding)
{
    QByteArray out;
    if (text.isEmpty())
        return out;
    switch (encoding) {
    case enANSI:
        return EncodeText(text, ctAscii);
    case enOEM:
        return EncodeText(text, oemCharsetType());
    case enMac:
        return EncodeText(text, macCharsetType());
    case enUTF8:
        return text.toUtf8();
    case enUTF16:
        out.reserve(text.size() * 2);
        for (QChar ch : text)
            appendLE(out, ch.unicode(), 2);
        return out;
    case enUTF32:
        // Code points, not UTF-16 units: a surrogate pair is one character.
        for (const char32_t cp : text.toUcs4())
            appendLE(out, uint32_t(cp), 4);
        return out;
    }
    return text.toUtf8();
}

QByteArray THalvaneWriter::Signature(THalvaneEncoding encoding)
{
    switch (encoding) {
    case enUTF8:
        return QByteArray("\xEF\xBB\xBF", 3);
    case enUTF16:
        return QByteArray("\xFF\xFE", 2);
    case enUTF32:
        return QByteArray("\xFF\xFE\x00\x00", 4);
    default:
        return QByteArray();
    }
}

void THalvaneWriter::WriteEncoded(QIODevice* stream, const QString& text, THalvaneEncoding encoding)
{
    if (!stream || text.isEmpty())
        return;
    const QByteArray bytes = EncodeBytes(text, encoding);
    if (stream->write(bytes) != bytes.size())
        throw EHalvaneError(DeviceErrorText(stream));
}

void THalvaneWriter::WriteBytes(const QByteArray& bytes)
{
    if (!FStream || bytes.isEmpty())
        return;
    if (FStream->write(bytes) != bytes.size())
        throw EHalvaneError(DeviceErrorText(FStream));
}

void THalvaneWriter::Write(const QString& text)
{
    if (!FOwner)
        return;
    WriteEncoded(FStream, text, FOwner->Encoding());
}

QString THalvaneWriter::AlignText(THalvaneColAlign align, const char* left, const char* center,
                                  const char* right, const QString& fallback)
{
    switch (align) {
    case ecaLeft:
        return QString::fromLatin1(left);
    case ecaCenter:
        return QString::fromLatin1(center);
    case ecaRight:
        return QString::fromLatin1(right);
    }
    return fallback;
}

QString THalvaneWriter::AlignToStr(THalvaneColAlign align) const
{
    return AlignText(align, "Left alignment", "Center alignment", "Right alignment",
                     QStringLiteral("Unknown alignment"));
}

void THalvaneWriter::WriteLn(const QString& text)
{
    DoWrite(text + QStringLiteral("\r\n"));
}

void THalvaneWriter::CharLine(QChar ch, int count)
{
    WriteLn(count > 0 ? QString(count, ch) : QString());
}

void THalvaneWriter::WriteSignature()
{
    if (FOwner)
        WriteBytes(Signature(FOwner->Encoding()));
}

QString THalvaneWriter::PadLeft(const QString& text, QChar padChar, int width)
{
    if (text.size() > width)
        return text.left(std::max(0, width));
    return QString(width - text.size(), padChar) + text;
}

QString THalvaneWriter::PadRight(const QString& text, QChar padChar, int width)
{
    if (text.size() > width)
        return text.left(std::max(0, width));
    return text + QString(width - text.size(), padChar);
}

QString THalvaneWriter::PadCenter(const QString& text, QChar padChar, int width)
{
    if (text.size() < width) {
        const int left = int(text.size()) + (width - int(text.size())) / 2;
        return PadRight(PadLeft(text, padChar, left), padChar, width);
    }
    return text.left(std::max(0, width));
}

// ---------------------------------------------------------------- component

THalvane4::THalvane4(QObject* owner)
    : QObject(owner), FFormats(std::make_unique<THalvaneFormats>())
{
    FColumns = std::make_unique<THalvaneColumns>(
        static_cast<THalvaneSourceAccess*>(this),
        [this](const QString& text) { return EscapeText(text); });
    FExportRow = std::make_unique<THalvaneRow>(FColumns.get(), FFormats.get());
}

THalvane4::~THalvane4() = default;

THalvaneColumnSettings THalvane4::ColumnSettings() const
{
    THalvaneColumnSettings s;
    s.ExportedFields = FExportedFields;
    s.ExportSource = FExportSource;
    s.DataSet = FDataSet;
    s.CustomSource = FCustomSource;
    s.ListView = FListView;
    s.DBGrid = FDBGrid;
    s.StringGrid = FStringGrid;
    s.OnlyVisibleFields = FOnlyVisibleFields;
    s.AutoCalcStrType = FAutoCalcStrType;
    s.CaptionRow = FCaptionRow;
    s.SkipRecCount = FSkipRecCount;
    s.ExportRecCount = FExportRecCount;
    return s;
}

void THalvane4::AddCaptionSettings(THalvaneColumnSettings& s) const
{
    s.Captions = FCaptions;
    AddFormatSettings(s);
}

void THalvane4::AddFormatSettings(THalvaneColumnSettings& s) const
{
    s.Formats = FFormats.get();
    s.UserFormats = FUserFormats;
}

void THalvane4::AddWidthSettings(THalvaneColumnSettings& s) const
{
    s.HasColumnsWidth = true;
    s.ColumnsWidth = FColumnsWidth;
}

void THalvane4::AddAlignSettings(THalvaneColumnSettings& s) const
{
    s.HasColumnsAlign = true;
    s.ColumnsAlign = FColumnsAlign;
}

void THalvane4::SetFormats(THalvaneFormats* value)
{
    if (value && value != FFormats.get())
        FFormats->Assign(*value);
}

void THalvane4::Abort()
{
    FAborted = true;
}

std::unique_ptr<THalvaneWriter> THalvane4::CreateWriter(QIODevice* stream)
{
    return std::make_unique<THalvaneWriter>(this, stream);
}

void THalvane4::ExportToStream(QIODevice* stream)
{
    std::unique_ptr<THalvaneWriter> writer = CreateWriter(stream);
    FWriter = writer.get();
    struct TReset {
        THalvaneWriter*& Writer;
        ~TReset() { Writer = nullptr; }
    } reset{FWriter};
    RunExport();
}

void THalvane4::RunExport()
{
    FRecordCounter = 0;
    CheckSourceAssigned();
    if (!IsSourceActive())
        throw EHalvaneError(FormatMessage(sHVM_ExportSourceNotActive, SourceName(FExportSource)));
    if (!FExportEmpty && IsSourceEmpty())
        throw EHalvaneError(FormatMessage(sHVM_ExportSourceEmpty, SourceName(FExportSource)));
    DisableSourceControls();
    struct TEnable {
        THalvane4* Self;
        ~TEnable() { Self->EnableSourceControls(); }
    } enable{this};

    BeginExport();
    if (Aborted())
        return;
    if (FAutoCalcColWidth) {
        FColumns->AutoCalcWidths(FAllowCaptions);
        if (Aborted())
            return;
    }
    bool finished = false;
    try {
        [&] {
            if (FAllowCaptions) {
                WriteCaptionRow();
                if (Aborted())
                    return;
            }
            if (FGoToFirstRecord)
                GoToFirstRow();
            BeforeExportData();
            if (Aborted())
                return;
            SkipRows();
            if (Aborted())
                return;
            FRecordCounter = 0;
            while (true) {
                if (EndOfSource())
                    break;
                if (FExportRecCount > 0 && FRecordCounter >= FExportRecCount)
                    break;
                if (Aborted() && !CanContinue())
                    break;
                bool accept = true;
                FillRow();
                if (OnBeforeExportRow)
                    OnBeforeExportRow(this, FExportRow.get(), accept);
                if (accept) {
                    WriteDataRow();
                    if (OnExportedRecord)
                        OnExportedRecord(this, FRecordCounter);
                }
                if (FCurrentRecordOnly)
                    break;
                NextRow();
                // Lets other threads run now and then.
                if ((FRecordCounter & kYieldRowMask) == 0)
                    QThread::yieldCurrentThread();
            }
            finished = true;
        }();
    } catch (...) {
        EndExport();
        throw;
    }
    if (finished)
        AfterExportData();
    EndExport();
}

bool THalvane4::CanContinue()
{
    bool canContinue = !Aborted();
    if (OnStopExport)
        OnStopExport(this, canContinue);
    FAborted = !canContinue;
    return canContinue;
}

void THalvane4::BeginExport()
{
    FColumns->Clear();
    FColumns->Fill(true);
    FExportRow->Clear();
    FExportRow->ClearIndex();
    for (int i = 0; i < FColumns->Count(); ++i) {
        FExportRow->AddCol(FColumns->Items(i).Name, i);
        FExportRow->AddIndex(FColumns->Items(i).Name, i);
    }
    FExportRow->SortIndex();
    FAborted = false;
    if (FExportSource == esListView) {
        const int items = ViewRowCount();
        FSkipRecCount = std::min(FSkipRecCount, items);
        if (FExportRecCount > 0)
            FExportRecCount = std::min(FExportRecCount, items);
    }
    if (OnBeginExport)
        OnBeginExport(this);
}

void THalvane4::AfterExportData()
{
    FFormats->RestoreSeparators();
}

void THalvane4::EndExport()
{
    if (OnEndExport)
        OnEndExport(this);
}

QString THalvane4::GetCaptionRow()
{
    QString row;
    for (int i = 0; i < FColumns->Count(); ++i)
        row += GetColCaption(i);
    return row;
}

void THalvane4::FillRow()
{
    for (int i = 0; i < FColumns->Count(); ++i)
        GetColumnData(i);
}

QString THalvane4::GetDataRow()
{
    QString row;
    row.reserve(FRowSizeHint);
    for (int i = 0; i < FExportRow->Count(); ++i)
        row += GetCellText(*FExportRow->Items(i));
    // Room for the line end and a little more than the last row.
    FRowSizeHint = std::max(FRowSizeHint, int(row.size()) + 8);
    return row;
}

QString THalvane4::GetColCaption(int index)
{
    return EscapeText(FColumns->Items(index).Caption);
}

QString THalvane4::FormatCellValue(const QString& text, const THalvaneColumn& column)
{
    Q_UNUSED(column);
    return text;
}

QString THalvane4::GetCellText(const THalvaneCol& col)
{
    const QString escaped = EscapeText(col.Value);
    if (col.ColumnIndex < 0 || col.ColumnIndex >= FColumns->Count())
        return escaped;
    return FormatCellValue(escaped, FColumns->Items(col.ColumnIndex));
}

void THalvane4::GetColumnData(int colIndex)
{
    QString text;
    QVariant data;
    FColumns->GetSourceCellValue(colIndex, text, data);
    if (FExportSource == esDataSet && OnCustomFormat)
        OnCustomFormat(this, FColumns->Items(colIndex).Field, text);
    if (OnGetExportText)
        OnGetExportText(this, colIndex, text);
    // Stored by position: two columns of one field each get their value.
    if (colIndex < FExportRow->Count()) {
        THalvaneCol* cell = FExportRow->Items(colIndex);
        cell->Value = std::move(text);
        cell->Data = std::move(data);
    }
}

void THalvane4::DoGetCellParams(int recNo, int colNo, const QString& text, THalvaneColAlign& align,
                                QFont* font, TColor& background)
{
    if (OnGetCellParams)
        OnGetCellParams(this, recNo, colNo, text, align, font, background);
}

void THalvane4::StartResultTimer()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QPointer<THalvane4> self(this);
    QMetaObject::invokeMethod(
        app,
        [self] {
            if (self)
                self->ResultTimerTick();
        },
        Qt::QueuedConnection);
}

void THalvane4::ResultTimerTick()
{
    ShowResult();
}

void THalvane4::FetchedRecord(int recNo)
{
    // Only the formats that publish the event fire it.
    if (metaObject()->indexOfClassInfo("OnFetchedRecord") >= 0 && OnFetchedRecord)
        OnFetchedRecord(this, recNo);
}

// ---------------------------------------------------------------- source adapter

TDataSet* THalvane4::SourceDataSet() const
{
    return ExportSourceDataSet(FExportSource, FDataSet, FDBGrid);
}

TExportViewSource* THalvane4::SourceView() const
{
    return ExportSourceView(FExportSource, FListView, FDBGrid, FStringGrid);
}

int THalvane4::ViewRowCount() const
{
    const TExportViewSource* view = SourceView();
    return view ? view->RowCount(TExportViewSource::rsAll) : 0;
}

void THalvane4::CheckSourceAssigned()
{
    bool assigned = false;
    switch (FExportSource) {
    case esDataSet:
        assigned = FDataSet;
        break;
    case esDBGrid:
        assigned = FDBGrid && FDBGrid->BoundDataSet();
        break;
    case esListView:
        assigned = FListView;
        break;
    case esStringGrid:
        assigned = FStringGrid;
        break;
    case esCustom:
        assigned = FCustomSource;
        break;
    }
    if (!assigned)
        throw EHalvaneError(FormatMessage(sHVM_ExportSourceNotAssigned, SourceName(FExportSource)));
}

bool THalvane4::IsSourceActive()
{
    if (FExportSource == esDataSet || FExportSource == esDBGrid) {
        const TDataSet* ds = SourceDataSet();
        return ds && ds->Active();
    }
    return true;
}

bool THalvane4::IsSourceEmpty()
{
    switch (FExportSource) {
    case esDataSet:
    case esDBGrid: {
        const TDataSet* ds = SourceDataSet();
        return !ds || ds->IsEmpty();
    }
    case esListView:
    case esStringGrid:
        return ViewRowCount() == 0;
    case esCustom:
        return false;
    }
    return false;
}

void THalvane4::DisableSourceControls()
{
    if (TDataSet* ds = SourceDataSet())
        ds->DisableControls();
}

void THalvane4::EnableSourceControls()
{
    if (TDataSet* ds = SourceDataSet())
        ds->EnableControls();
}

void THalvane4::GoToFirstRow()
{
    FRecordCounter = 0;
    switch (FExportSource) {
    case esDataSet:
    case esDBGrid:
        if (TDataSet* ds = SourceDataSet(); ds && ds->Active())
            ds->First();
        break;
    case esListView:
        break;
    case esStringGrid:
        FGridRow = 0;
        break;
    case esCustom:
        if (FCustomSource)
            FCustomSource->ResetSource();
        break;
    }
}

void THalvane4::NextRow()
{
    ++FRecordCounter;
    switch (FExportSource) {
    case esDataSet:
    case esDBGrid:
        if (TDataSet* ds = SourceDataSet())
            ds->Next();
        break;
    case esListView:
        break;
    case esStringGrid:
        if (FGridRow < ViewRowCount() - 1)
            ++FGridRow;
        break;
    case esCustom:
        if (FCustomSource)
            FCustomSource->AdvanceSource();
        break;
    }
}

bool THalvane4::EndOfSource()
{
    switch (FExportSource) {
    case esDataSet:
    case esDBGrid: {
        const TDataSet* ds = SourceDataSet();
        return !ds || ds->Eof() || ds->IsEmpty();
    }
    case esListView:
    case esStringGrid: {
        int m = ViewRowCount() - FSkipRecCount;
        if (FExportRecCount > 0)
            m = std::min(FExportRecCount, m);
        return FRecordCounter >= std::max(0, m);
    }
    case esCustom:
        return !FCustomSource || FCustomSource->Eof() || !FCustomSource->OnGetNextRecord;
    }
    return true;
}

void THalvane4::SkipRows()
{
    for (int i = 0; i < FSkipRecCount; ++i) {
        NextRow();
        if (OnSkippedRecord)
            OnSkippedRecord(this, FRecordCounter);
    }
}

QVariant THalvane4::GetSourcePosition()
{
    switch (FExportSource) {
    case esDataSet:
    case esDBGrid: {
        const TDataSet* ds = SourceDataSet();
        if (!ds || !ds->Active())
            return QVariant();
        // A forward-only cursor goes back by its record number.
        if (ds->Unidirectional())
            return QVariant(ds->RecNo());
        return QVariant(ds->GetBookmark());
    }
    case esListView:
        return QVariant(0);
    case esStringGrid:
        return QVariant(FGridRow);
    case esCustom:
        return QVariant(FCustomSource ? FCustomSource->RecNo() : 1);
    }
    return QVariant();
}

void THalvane4::GotoSourcePosition(const QVariant& position)
{
    FRecordCounter = 0;
    switch (FExportSource) {
    case esDataSet:
    case esDBGrid: {
        TDataSet* ds = SourceDataSet();
        if (!ds || !ds->Active() || !position.isValid())
            return;
        if (position.typeId() == QMetaType::Int) {
            ds->First();
            for (int n = position.toInt(); n > 1 && !ds->Eof(); --n)
                ds->Next();
        } else {
            const QByteArray bookmark = position.toByteArray();
            if (!bookmark.isEmpty() && ds->BookmarkValid(bookmark))
                ds->GotoBookmark(bookmark);
        }
        break;
    }
    case esListView:
        break;
    case esStringGrid:
        FGridRow = position.toInt();
        break;
    case esCustom:
        if (FCustomSource) {
            FCustomSource->SetRecNo(position.toInt());
            FCustomSource->SetEof(false);
        }
        break;
    }
}

void THalvane4::FreeSourcePosition(QVariant& position)
{
    position = QVariant();
}

// ---------------------------------------------------------------- templates

const TTemplateValue<THalvane4> THalvane4::kTemplateValues[] = {
    {"GoToFirstRecord", &THalvane4::FGoToFirstRecord},
    {"ExportEmpty", &THalvane4::FExportEmpty},
    {"CurrentRecordOnly", &THalvane4::FCurrentRecordOnly},
    {"ExportRecCount", &THalvane4::FExportRecCount},
    {"SkipRecCount", &THalvane4::FSkipRecCount},
    {"OnlyVisibleFields", &THalvane4::FOnlyVisibleFields},
    {"AutocalcStrType", &THalvane4::FAutoCalcStrType},
    {"CaptionRow", &THalvane4::FCaptionRow},
};

void THalvane4::SaveTemplate(TQIniFile& ini)
{
    SaveTemplateValues(ini, kGeneral, *this, kTemplateValues);
    ini.Erase(kFields);
    for (int i = 0; i < FExportedFields.size(); ++i)
        ini.WriteWideString(kFields, QStringLiteral("field%1").arg(i), FExportedFields[i]);
}

void THalvane4::LoadTemplate(TQIniFile& ini)
{
    LoadTemplateValues(ini, kGeneral, *this, kTemplateValues);
    FExportedFields.clear();
    QStringList lines;
    ini.ReadWideSectionValues(kFields, lines);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        FExportedFields << (eq < 0 ? line : line.mid(eq + 1));
    }
}

void THalvane4::StripTemplateKeys(QStringList& strings)
{
    for (QString& line : strings) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString rest = line.mid(eq + 1);
        if (rest.contains(QLatin1Char('=')))
            line = rest;
    }
}

} // namespace harlock
