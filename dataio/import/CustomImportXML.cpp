// The import wizard's XML document page: the nodes an XPath selects in any XML document,
// each field taking one column of them.
#include "dataio/import/CustomImportF.h"

#include "dataio/import/CustomImportParts.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "importkit/readers/Sorrel3XMLDoc.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <vector>

namespace harlock {

using namespace importparts;

// Builds the page first and connects the signals last, so the items put into the combo box here do
// not reach the engine.
void TfmCustomImport::CreateXMLPages()
{
    TImportTabsPage::TKind kind{itXMLDoc, "XMLDoc", false, false, 0};
    kind.SkipLines = &TImportEngine::XMLDocSkipLines;
    kind.SkipCaption = "Row(s)";
    kind.CaptionRow = true;
    // "Node name" and "Text" come first: the fields take the attributes or sub-nodes.
    kind.AutoFillFrom = 3;
    XMLDocPage = new TImportTabsPage(this, "tsXMLDocOptions", kind);
    tsXMLDocOptions = XMLDocPage;
    // FillXMLDocGrid adds a single tab without a caption, so a tab bar would show nothing useful.
    XMLDocPage->Tabs->tabBar()->hide();
    QHBoxLayout* options = XMLDocPage->Options;
    // Before the stretch that ends the row.
    auto add = [options](QWidget* widget, int stretch = 0) {
        options->insertWidget(options->count() - 1, widget, stretch);
    };
    add(new QLabel(Loc("sXPath", "XPath"), tsXMLDocOptions));
    edXMLDocXPath = Named(tsXMLDocOptions, "edXMLDocXPath", new QLineEdit);
    edXMLDocXPath->setMinimumWidth(160);
    add(edXMLDocXPath, 1);
    add(new QLabel(Loc("sXMLDocData", "Data"), tsXMLDocOptions));
    cbXMLDocDataLocation = Named(tsXMLDocOptions, "cbXMLDocDataLocation", new QComboBox);
    // The location travels as item data and the handler below reads it from there, so the order of
    // the items is free.
    cbXMLDocDataLocation->addItem(Loc("sXMLAttributes", "Attributes"), int(tlAttributes));
    cbXMLDocDataLocation->addItem(Loc("sXMLSubNodesText", "Sub Nodes Text"), int(tlSubNodes));
    add(cbXMLDocDataLocation);
    buXMLDocFillGrid =
        Named(tsXMLDocOptions, "buXMLDocFillGrid", new QPushButton(Loc("sFillGrid", "Fill Grid")));
    add(buXMLDocFillGrid);

    // Typing only stores the expression; the grid changes on Fill Grid or on the next load. While
    // Loading is set the text is not written back.
    connect(edXMLDocXPath, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!Loading)
            Engine()->XMLDocXPath = text;
    });
    // An index of -1 means that nothing is selected and leaves the engine's location as it was.
    connect(cbXMLDocDataLocation, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!Loading && index >= 0)
            Engine()->XMLDocDataLocation =
                TXMLDataLocation(cbXMLDocDataLocation->itemData(index).toInt());
    });
    // Exceptions must not leave a slot, as Qt does not carry them through its event loop. EAbort
    // ends the action without a message.
    connect(buXMLDocFillGrid, &QPushButton::clicked, this, [this] {
        try {
            FillXMLDocGrid();
        } catch (const EAbort&) {
        } catch (const Exception& error) {
            ErrorMessage(error.Message());
        }
    });
}

void TfmCustomImport::LoadXMLDocPreview()
{
    TImportEngine* engine = Engine();
    sorrel::TXMLDocFile* file = engine->XMLDocFile();
    // The grid reads nothing of the document while it is read.
    XMLDocPage->ClearTabs();
    const QString fileName = engine->FileName;
    bool wellFormed = false;
    const bool read = ReadSource([&](const std::atomic<bool>&) {
        file->SetFileName(fileName);
        file->Load();
        wellFormed = file->CheckDocument();
    });
    // A failed read leaves the grid empty and gives no reason of its own, unlike a refused
    // document.
    if (!read || !file->Loaded()) {
        WrongFormat = true;
        return;
    }
    // A document that does not parse, or is refused, says why, also before any expression.
    if (wellFormed)
        FillXMLDocGrid();
    // Tested after the grid is filled, so a message present by then marks the file as wrong even
    // if it was well formed.
    if (!file->ParseMessage().isEmpty()) {
        WrongFormat = true;
        WrongFormatReason = Loc("sXMLDocRefused", "The file %1 is refused: %2")
                                .arg(fileName, file->ParseMessage());
    }
}

void TfmCustomImport::FillXMLDocGrid()
{
    TImportEngine* engine = Engine();
    sorrel::TXMLDocFile* file = engine->XMLDocFile();
    // The old tabs go first, because their callbacks point into the rows of the previous fill.
    XMLDocPage->ClearTabs();
    if (!file->Loaded())
        return;
    // The engine and the reader have separate enums that are converted by number, so their values
    // must stay equal.
    file->DataLocation = sorrel::TXMLDataLocation(int(engine->XMLDocDataLocation));
    const QString xpath = engine->XMLDocXPath;
    RunLoadingOrRaise([&] { file->SetXPath(xpath); });
    // The shown rows are copied: the grid never reads the document.
    const int rows = std::min(file->RowCount(), kXMLDocPreviewRows);
    const int cols = file->ColCount();
    auto cells = std::make_shared<std::vector<QStringList>>();
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        // Cell takes the column first, while the grid's callback below gets the row first.
        for (int c = 0; c < cols; ++c)
            row << file->Cell(c, r);
        cells->push_back(row);
    }
    XMLDocPage->SetSource(cells);
    // The callback holds a bare pointer, so the rows must stay owned, through the shared pointer
    // given to SetSource, while the tab can ask for cells. A column past the end gives an empty
    // text, but the row is not checked.
    XMLDocPage->AddTab(QString(), 1, rows, cols, [store = cells.get()](int row, int col) {
        return (*store)[size_t(row)].value(col);
    });
    XMLDocPage->TabsBuilt();
}

} // namespace harlock
