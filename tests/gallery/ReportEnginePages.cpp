// The print preview with a prepared two-page report of the report engine.
#include "reports/engine/frxEngine.h"
#include "tests/gallery/Gallery.h"

#include <memory>

using namespace harlock;

namespace {

// Runs the report engine once over 52 generated rows and shows the second page of the outcome in a
// print preview. The constructor does the work in a fixed order: load the report, describe the
// rows, register them, prepare, then wrap the engine's preview pages in a document. Sample keeps
// the one instance for the life of the process, because the preview is given a plain pointer to
// the document. Members are destroyed in reverse order, so the document goes before the engine
// whose pages it was given.
struct TPreparedSample {
    TfrxReport Report;
    TfrxUserDataSet Rows;
    std::unique_ptr<TfrxEngine> Engine;
    std::unique_ptr<TfrxPreparedReport> Document;

    TPreparedSample()
    {
        // The footer prints the total number of pages, which is known only when the whole report
        // has been laid out, hence the double pass. The column widths 120 + 398 + 200 add up to
        // the 718 of the title.
        Report.LoadFromBytes(QByteArrayLiteral(R"(<TfrxReport EngineOptions.DoublePass="True">
<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
  <TfrxReportTitle Name="Title" Height="36"><TfrxMemoView Name="T" Width="718" Height="30" Text="Customers by country" Font.Height="-21" Font.Style="1" HAlign="haCenter"/></TfrxReportTitle>
  <TfrxPageHeader Name="Header" Top="40" Height="22"><TfrxMemoView Name="H1" Width="120" Height="22" Text="No." Font.Style="1" Color="15790320" Frame.Typ="15"/><TfrxMemoView Name="H2" Left="120" Width="398" Height="22" Text="Customer" Font.Style="1" Color="15790320" Frame.Typ="15"/><TfrxMemoView Name="H3" Left="518" Width="200" Height="22" Text="Country" Font.Style="1" Color="15790320" Frame.Typ="15"/></TfrxPageHeader>
  <TfrxGroupHeader Name="Group" Top="70" Height="24" Condition="Rows.&quot;COUNTRY&quot;"><TfrxMemoView Name="G" Width="718" Height="24" Text="[Rows.&quot;COUNTRY&quot;]" Font.Style="3" Font.Color="8388608"/></TfrxGroupHeader>
  <TfrxMasterData Name="Data" Top="100" Height="20" DataSet="Rows" Stretched="True">
    <TfrxMemoView Name="D1" Width="120" Height="20" Text="[Line#]" Frame.Typ="15" Highlight.Condition="&lt;Line#&gt; MOD 2 = 0" Highlight.Color="12632256"/>
    <TfrxMemoView Name="D2" Left="120" Width="398" Height="20" Text="[Rows.&quot;NAME&quot;]" StretchMode="smActualHeight" Frame.Typ="15"/>
    <TfrxMemoView Name="D3" Left="518" Width="200" Height="20" Text="[Rows.&quot;COUNTRY&quot;]" StretchMode="smMaxHeight" Frame.Typ="15"/>
  </TfrxMasterData>
  <TfrxGroupFooter Name="GroupEnd" Top="130" Height="14"/>
  <TfrxPageFooter Name="Footer" Top="160" Height="20"><TfrxLineView Name="L" Width="718" Height="0"/><TfrxMemoView Name="F" Left="100" Height="20" AutoWidth="True" Align="baRight" Text="page [page#] from [totalpages]"/></TfrxPageFooter>
</TfrxReportPage></TfrxReport>)"));
        // The bands and expressions of the report refer to the data by this name, so the two must
        // agree.
        Rows.UserName = QStringLiteral("Rows");
        // Four countries with 13 rows each. Record numbers 0 to 51 keep r / 13 between 0 and 3; a
        // 53rd row would read past the end of the array.
        Rows.RangeEndCount = 52;
        Rows.OnGetValue = [this](const QString& field, QVariant& value) {
            const int r = Rows.RecNo();
            static const char* const countries[] = {"Austria", "Brazil", "Canada", "Denmark"};
            // Rows of one country follow each other, as the group header needs: record 12 is still
            // Austria, record 13 is Brazil. Any other field gets the customer's name, and records
            // 4, 13, 22 and so on get a long one to make the row stretch.
            if (field == QLatin1String("COUNTRY"))
                value = QString::fromLatin1(countries[r / 13]);
            else
                value = r % 9 == 4 ? QStringLiteral("Customer %1, with a name long enough to wrap onto a second line").arg(r + 1)
                                   : QStringLiteral("Customer %1").arg(r + 1);
        };
        Engine = std::make_unique<TfrxEngine>(Report);
        Engine->AddDataSet(&Rows);
        Engine->Prepare();
        Document = std::make_unique<TfrxPreparedReport>(&Engine->PreviewPages());
    }
};

TPreparedSample& Sample()
{
    // Built at the first call, so the report is prepared only when the preview page is opened.
    static TPreparedSample sample;
    return sample;
}

} // namespace

HARLOCK_GALLERY_PAGE("ReportPreview", "prepared two-page report, second page", [] {
    auto* preview = new TPrintPreview(nullptr, QStringLiteral("ppReport"));
    Sample().Document->SetupPrinter(preview->Printer());
    preview->SetDocument(Sample().Document.get());
    preview->SetZoom(60);
    preview->SetPageNumber(2);
    preview->resize(620, 700);
    return preview;
});
