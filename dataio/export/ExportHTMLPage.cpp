/*
 * Builds the tabbed page that edits the HTML export settings and keeps it in step with the HTML
 * export component. The constructor only creates the controls; Bind stores the callback that finds
 * the component and connects the controls, so that edits go straight into the component while
 * Live() is true. LoadFromComponent goes the other way and fills the controls. The Preview tab is
 * a small mock document whose parts are found again by object name, both to paint them and to make
 * them clickable. Bind has to run before LoadFromComponent, UpdatePreview or SetTemplateCustom,
 * which call the component callback without testing it.
 */
#include "dataio/export/ExportHTMLPage.h"

#include "exportkit/Halvane4HTML.h"
#include "dataio/export/ExportPageControls.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>
#include <tuple>

namespace harlock {

namespace {

using exportpages::NewCheck;
using exportpages::NewEdit;
using exportpages::NewSpin;
using exportpages::NewPage;

// Calls back when the watched widget is clicked, or the pointer enters or leaves it.
class TPointerFilter : public QObject {
public:
    // The filter does not install itself; colorClick passes it to installEventFilter. With the
    // watched widget as parent it is deleted together with that widget. Either callback may be
    // empty and is then skipped.
    TPointerFilter(QObject* parent, std::function<void()> click, std::function<void(bool)> hover = {})
        : QObject(parent), FClick(std::move(click)), FHover(std::move(hover))
    {
    }
    // Only the left button's release counts as a click. Enter and Leave are reported and then
    // passed on, so the widget still gets them.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && FClick) {
                FClick();
                // Returning true ends the delivery here. The preview nests its parts, a label in a
                // cell in the background frame, and they have filters of their own; if the release
                // travelled on to the parent, one click on a label would also ask for the cell's
                // colour.
                return true;
            }
            break;
        case QEvent::Enter:
            if (FHover)
                FHover(true);
            break;
        case QEvent::Leave:
            if (FHover)
                FHover(false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FClick;
    std::function<void(bool)> FHover;
};

// Changes one role and keeps the rest of the widget's palette. A null widget is ignored, so a name
// that findChild does not find leaves that part unpainted instead of crashing.
void Paint(QWidget* widget, QPalette::ColorRole role, TColor color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(role, ColorToQColor(color));
    widget->setPalette(palette);
}

} // namespace

// Creates the four tabs with their starting states and needs no component. Texts and checks set
// here are not written anywhere, because the signals that store them are connected later, in Bind.
// The object names given to the preview parts are a contract with UpdatePreview and Bind: change
// one here alone and that part silently loses its colour and its click.
TExportHTMLPage::TExportHTMLPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    pcHTMLOptions = Named(this, "pcHTMLOptions", new QTabWidget);
    layout->addWidget(pcHTMLOptions);

    // Preview.
    auto* preview = NewPage("tsHTMLPreview");
    auto* pv = new QVBoxLayout(preview);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Template"), preview));
    cbTemplate = Named(preview, "cbTemplate", new QComboBox);
    // The order matters: after "Custom" at index 0, entry i stands for the THTMLTemplate value i -
    // 1. Bind and LoadFromComponent both convert by this offset, so a new entry has to be placed
    // where its enum value falls.
    cbTemplate->addItems({QStringLiteral("Custom"), QStringLiteral("Black&White"), QStringLiteral("Classic"),
                          QStringLiteral("ColorFul"), QStringLiteral("Gray"), QStringLiteral("MS_Money"),
                          QStringLiteral("Murky"), QStringLiteral("Olive"), QStringLiteral("Plain"),
                          QStringLiteral("Simple")});
    top->addWidget(cbTemplate, 1);
    buLoadHTMLTemplate = Named(preview, "buLoadHTMLTemplate", new QPushButton(QStringLiteral("&Load template...")));
    buSaveHTMLTemplate = Named(preview, "buSaveHTMLTemplate", new QPushButton(QStringLiteral("&Save template... ")));
    top->addWidget(buLoadHTMLTemplate);
    top->addWidget(buSaveHTMLTemplate);
    pv->addLayout(top);
    paHTMLBackgroundColor = Named(preview, "paHTMLBackgroundColor", new QFrame);
    // A plain child frame lets its parent's background show through. Filling it is what makes the
    // Window colour set by Paint visible; the table cells below need it for the same reason.
    paHTMLBackgroundColor->setAutoFillBackground(true);
    paHTMLBackgroundColor->setFrameShape(QFrame::StyledPanel);
    paHTMLBackgroundColor->setToolTip(QStringLiteral("Click to select background color"));
    auto* bg = new QVBoxLayout(paHTMLBackgroundColor);
    auto label = [](QWidget* parent, const char* name, const QString& text, const QString& hint) {
        auto* l = Named(parent, name, new QLabel(text));
        l->setToolTip(hint);
        return l;
    };
    bg->addWidget(label(paHTMLBackgroundColor, "laHTMLTextFontColor", QStringLiteral("Default text"),
                        QStringLiteral("Click to select default font color")));
    auto* links = new QHBoxLayout;
    // Wrapping the entries in std::tuple turns the literals of different lengths into const char*,
    // so that the list has one element type and can be looped over.
    for (auto [name, text, hint] :
         {std::tuple{"laHTMLLinkColor", "Non-visited link", "Click to select non-visited link color"},
          std::tuple{"laHTMLVLinkColor", "Visited link", "Click to select visited link color"},
          std::tuple{"laHTMLALinkColor", "Active link", "Click to select active link color"}}) {
        QLabel* l = label(paHTMLBackgroundColor, name, QLatin1String(text), QLatin1String(hint));
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        links->addWidget(l);
    }
    links->addStretch();
    bg->addLayout(links);
    auto* table = new QGridLayout;
    table->setSpacing(1);
    const char* rows[5][3] = {{"Num", "Name", "Age"},
                              {" 1", " John", " 34"},
                              {" 2", " Marcella", " 27"},
                              {" 3", " Alex", " 25"},
                              {" 4", " Julia", " 48"}};
    // Numbers the data labels straight through the four data rows, 1 to 12, whereas the panels are
    // numbered 1 to 6 within each of their two colour groups.
    int tableLabel = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) {
            QString panelName;
            QString panelHint;
            QString labelName;
            QString labelHint;
            if (r == 0) {
                panelName = QStringLiteral("paHTMLHeadersRowBgColor_%1").arg(c + 1);
                panelHint = QStringLiteral("Click to select header row color");
                labelName = QStringLiteral("laHTMLHeadersRowFontColor_%1").arg(c + 1);
                labelHint = QStringLiteral("Click to select header font color");
            } else {
                // Row 0 is the header, so r = 2 and 4 get the OddRow names and r = 1 and 3 the
                // TableBg names. The tool tips count data rows from 1, which is why an OddRow
                // panel is called an even row there.
                const bool odd = r % 2 == 0;
                // Gives each colour group the numbers 1 to 6 over its two rows: r = 1 and 2 yield
                // 1 to 3, r = 3 and 4 yield 4 to 6. For example r = 4, c = 0 ("4") becomes
                // paHTMLOddRowBgColor_4, and its label is laHTMLTableFontColor_10.
                const int n = (r <= 2 ? 0 : 3) + c + 1;
                panelName = (odd ? QStringLiteral("paHTMLOddRowBgColor_%1") : QStringLiteral("paHTMLTableBgColor_%1"))
                                .arg(n);
                panelHint = odd ? QStringLiteral("Click to select even row color")
                                : QStringLiteral("Click to select odd row color");
                labelName = QStringLiteral("laHTMLTableFontColor_%1").arg(++tableLabel);
                labelHint = QStringLiteral("Click to select table font color");
            }
            auto* cell = new QFrame(paHTMLBackgroundColor);
            cell->setObjectName(panelName);
            cell->setToolTip(panelHint);
            cell->setAutoFillBackground(true);
            // Sunken is the resting look; the hover callback in Bind raises the whole colour group
            // and returns it to Sunken when the pointer leaves.
            cell->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            auto* cl = new QHBoxLayout(cell);
            cl->setContentsMargins(4, 2, 4, 2);
            auto* text = new QLabel(QLatin1String(rows[r][c]), cell);
            text->setObjectName(labelName);
            text->setToolTip(labelHint);
            cl->addWidget(text);
            table->addWidget(cell, r, c);
        }
    bg->addLayout(table);
    bg->addStretch();
    pv->addWidget(paHTMLBackgroundColor, 1);
    pcHTMLOptions->addTab(preview, QStringLiteral("&Preview"));

    // Basic.
    auto* basic = NewPage("tsHTMLBasic");
    auto* b = new QVBoxLayout(basic);
    auto* title = new QFormLayout;
    edHTMLTitle = NewEdit(basic, "edHTMLTitle");
    title->addRow(QStringLiteral("Title"), edHTMLTitle);
    b->addLayout(title);
    auto* gbCSS = Named(basic, "gbHTMLCSS", new QGroupBox(QStringLiteral(" Cascade style sheet options ")));
    auto* css = new QGridLayout(gbCSS);
    raInternal = Named(gbCSS, "raInternal", new QRadioButton(QStringLiteral("Internal")));
    raExternal = Named(gbCSS, "raExternal", new QRadioButton(QStringLiteral("External")));
    raInternal->setChecked(true);
    laHTMLCSSFileName = Named(gbCSS, "laHTMLCSSFileName", new QLabel(QStringLiteral("CSS file name")));
    edHTMLCSSFileName = NewEdit(gbCSS, "edHTMLCSSFileName");
    auto* buCSS = Named(gbCSS, "buHTMLCSSFileName", new QPushButton(QStringLiteral("...")));
    chHTMLOverwriteCSSFile = NewCheck(gbCSS, "chHTMLOverwriteCSSFile", QStringLiteral("Overwrite CSS file if it exists"));
    css->addWidget(raInternal, 0, 0);
    css->addWidget(raExternal, 0, 1);
    css->addWidget(laHTMLCSSFileName, 1, 0);
    css->addWidget(edHTMLCSSFileName, 1, 1);
    css->addWidget(buCSS, 1, 2);
    css->addWidget(chHTMLOverwriteCSSFile, 2, 0, 1, 3);
    // The list type is spelled out because the elements are pointers to different widget classes,
    // from which no common type would be deduced. The three start disabled to match the checked
    // Internal button.
    for (QWidget* w : std::initializer_list<QWidget*>{laHTMLCSSFileName, edHTMLCSSFileName, chHTMLOverwriteCSSFile})
        w->setEnabled(false);
    b->addWidget(gbCSS);
    chHTMLBoolAsCheckBox = NewCheck(basic, "chHTMLBoolAsCheckBox", QStringLiteral("Export boolean fields as HTML check boxes"));
    b->addWidget(chHTMLBoolAsCheckBox);
    b->addStretch();
    pcHTMLOptions->addTab(basic, QStringLiteral("&Basic"));
    connect(buCSS, &QPushButton::clicked, this, [this] {
        const QString name = SaveName(QStringLiteral("Browse"), edHTMLCSSFileName->text(),
                                             QStringLiteral("Style sheets files (*.css);;All Files (*)"));
        // An empty name leaves the present one alone. Setting the text fires textChanged, and
        // through the handler connected in Bind the chosen name reaches the component just like a
        // typed one.
        if (!name.isEmpty())
            edHTMLCSSFileName->setText(name);
    });

    // Multi-file.
    auto* multi = NewPage("tshMultiFileExport");
    auto* mv = new QVBoxLayout(multi);
    auto* gbMulti = Named(multi, "gbHTMLMultiFile", new QGroupBox(QStringLiteral(" Multi-file export ")));
    auto* mf = new QGridLayout(gbMulti);
    chHTMLUseMultifile = NewCheck(gbMulti, "chHTMLUseMultifile", QStringLiteral("Use multi-file export"));
    laHTMLFileRecCount = Named(gbMulti, "laHTMLFileRecCount", new QLabel(QStringLiteral("Record(s) in a single file")));
    edHTMLMaxRecords = NewSpin(gbMulti, "edHTMLMaxRecords", -1000000, INT_MAX);
    chHTMLGenerateIndex = NewCheck(gbMulti, "chHTMLGenerateIndex", QStringLiteral("Generate index"));
    laPrefix = Named(gbMulti, "laPrefix", new QLabel(QStringLiteral("Prefix")));
    edHTMLIndexLinkTemplate = NewEdit(gbMulti, "edHTMLIndexLinkTemplate");
    edHTMLIndexLinkTemplate->setText(QStringLiteral("Page_"));
    mf->addWidget(chHTMLUseMultifile, 0, 0, 1, 2);
    mf->addWidget(laHTMLFileRecCount, 1, 0);
    mf->addWidget(edHTMLMaxRecords, 1, 1);
    mf->addWidget(chHTMLGenerateIndex, 2, 0, 1, 2);
    mf->addWidget(laPrefix, 3, 0);
    mf->addWidget(edHTMLIndexLinkTemplate, 3, 1);
    mv->addWidget(gbMulti);
    auto* gbNav = Named(multi, "gbHTMLNavigation", new QGroupBox(QStringLiteral(" Navigation ")));
    auto* nav = new QGridLayout(gbNav);
    chHTMLNavigationOnTop = NewCheck(gbNav, "chHTMLNavigationOnTop", QStringLiteral("On top"));
    chHTMLNavigationOnBottom = NewCheck(gbNav, "chHTMLNavigationOnBottom", QStringLiteral("On bottom"));
    chHTMLNavigationOnTop->setChecked(true);
    chHTMLNavigationOnBottom->setChecked(true);
    nav->addWidget(chHTMLNavigationOnTop, 0, 0);
    nav->addWidget(chHTMLNavigationOnBottom, 0, 1);
    // Label and Edit point to the page's member pointers, so the loop below both creates the
    // widgets and fills the members that later methods use. Value is only the text shown until
    // LoadFromComponent replaces it.
    struct TLink {
        QLabel** Label;
        QLineEdit** Edit;
        const char* LabelName;
        const char* EditName;
        const char* Text;
        const char* Value;
    };
    const TLink linkRows[] = {
        {&laHTMLIndexLinkTitle, &edHTMLIndexLinkTitle, "laHTMLIndexLinkTitle", "edHTMLIndexLinkTitle", "Index link", "Index"},
        {&laHTMLFirstLinkTitle, &edHTMLFirstLinkTitle, "laHTMLFirstLinkTitle", "edHTMLFirstLinkTitle", "First link", "First"},
        {&laHTMLPriorLinkTitle, &edHTMLPriorLinkTitle, "laHTMLPriorLinkTitle", "edHTMLPriorLinkTitle", "Prior link", "Prior"},
        {&laHTMLNextLinkTitle, &edHTMLNextLinkTitle, "laHTMLNextLinkTitle", "edHTMLNextLinkTitle", "Next link", "Next"},
        {&laHTMLLastLinkTitle, &edHTMLLastLinkTitle, "laHTMLLastLinkTitle", "edHTMLLastLinkTitle", "Last link", "Last"},
    };
    // Row 0 of the grid already holds the two position check boxes.
    int row = 1;
    for (const TLink& l : linkRows) {
        *l.Label = Named(gbNav, l.LabelName, new QLabel(QLatin1String(l.Text)));
        *l.Edit = NewEdit(gbNav, l.EditName);
        (*l.Edit)->setText(QLatin1String(l.Value));
        nav->addWidget(*l.Label, row, 0);
        nav->addWidget(*l.Edit, row, 1);
        ++row;
    }
    mv->addWidget(gbNav);
    mv->addStretch();
    pcHTMLOptions->addTab(multi, QStringLiteral("Multi-file"));

    // Advanced.
    auto* advanced = NewPage("tsHTMLAdvanced");
    auto* av = new QVBoxLayout(advanced);
    auto* gbBody = Named(advanced, "gbHTMLBodyOptions", new QGroupBox(QStringLiteral(" Body options ")));
    auto* body = new QFormLayout(gbBody);
    edHTMLOptionsAdvancedAttributes = Named(gbBody, "edHTMLOptionsAdvancedAttributes", new QPlainTextEdit);
    edHTMLOptionsAdvancedAttributes->setMaximumHeight(60);
    cbHTMLTextFontName = Named(gbBody, "cbHTMLTextFontName", new QFontComboBox);
    // Makes an edit with a browse button and returns the row for the form. The edit is handed back
    // through the reference, which has to name a page member: the click handler captures it by
    // reference and reads it long after this constructor has returned, so a local variable would
    // not do.
    auto browse = [this](QWidget* parent, const char* name, QLineEdit*& edit) {
        auto* row = new QHBoxLayout;
        edit = NewEdit(parent, name);
        auto* button = new QPushButton(QStringLiteral("..."), parent);
        row->addWidget(edit);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, &edit] {
            const QString file =
                OpenName(QString(), QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp);;All Files (*)"));
            if (!file.isEmpty())
                edit->setText(file);
        });
        return row;
    };
    body->addRow(QStringLiteral("Advanced attributes"), edHTMLOptionsAdvancedAttributes);
    body->addRow(QStringLiteral("Default font"), cbHTMLTextFontName);
    body->addRow(QStringLiteral("Background"), browse(gbBody, "edHTMLBackgroundFileName", edHTMLBackgroundFileName));
    av->addWidget(gbBody);
    auto* gbTable = Named(advanced, "gbHTMLTableOptions", new QGroupBox(QStringLiteral(" Table Options ")));
    auto* t = new QFormLayout(gbTable);
    // A spin box clamps what it is given, so a component value above 100, say 150, shows as 100.
    // The same holds for the spacing and the border.
    edHTMLCellPadding = NewSpin(gbTable, "edHTMLCellPadding", 0, 100);
    edHTMLCellSpacing = NewSpin(gbTable, "edHTMLCellSpacing", 0, 100);
    edHTMLBorder = NewSpin(gbTable, "edHTMLBorder", 0, 100);
    edHTMLTableAdvancedAttributes = Named(gbTable, "edHTMLTableAdvancedAttributes", new QPlainTextEdit);
    edHTMLTableAdvancedAttributes->setMaximumHeight(60);
    t->addRow(QStringLiteral("Cell padding"), edHTMLCellPadding);
    t->addRow(QStringLiteral("Cell spacing"), edHTMLCellSpacing);
    t->addRow(QStringLiteral("Border"), edHTMLBorder);
    t->addRow(QStringLiteral("Advanced attributes"), edHTMLTableAdvancedAttributes);
    t->addRow(QStringLiteral("Background"),
              browse(gbTable, "edHTMLTableBackgroundFileName", edHTMLTableBackgroundFileName));
    av->addWidget(gbTable);
    av->addStretch();
    pcHTMLOptions->addTab(advanced, QStringLiteral("&Advanced"));
    // Has to come last, since it reads check boxes and enables edits that must all exist by now.
    // It sets the first enabled states; no toggled signal is connected yet to do so.
    UpdateMultiFileControls();
}

// Repaints the mock document from the component's present colours, not from anything the page
// remembers. Callers therefore change the component first and call this afterwards.
void TExportHTMLPage::UpdatePreview()
{
    THalvane4HTML* html = FHtml();
    const THTMLOptions& o = html->HTMLOptions();
    const TTableOptions& t = html->TableOptions();
    auto child = [this](const QString& name) { return paHTMLBackgroundColor->findChild<QWidget*>(name); };
    Paint(paHTMLBackgroundColor, QPalette::Window, o.BackgroundColor);
    Paint(child(QStringLiteral("laHTMLTextFontColor")), QPalette::WindowText, o.TextColor);
    Paint(child(QStringLiteral("laHTMLLinkColor")), QPalette::WindowText, o.LinkColor);
    Paint(child(QStringLiteral("laHTMLVLinkColor")), QPalette::WindowText, o.VLinkColor);
    Paint(child(QStringLiteral("laHTMLALinkColor")), QPalette::WindowText, o.ALinkColor);
    for (int i = 1; i <= 3; ++i) {
        Paint(child(QStringLiteral("laHTMLHeadersRowFontColor_%1").arg(i)), QPalette::WindowText, t.HeadersRowFontColor);
        Paint(child(QStringLiteral("paHTMLHeadersRowBgColor_%1").arg(i)), QPalette::Window, t.HeadersRowBgColor);
    }
    // The loop limits repeat the layout built in the constructor: 3 header cells, 12 data labels
    // (4 rows of 3) and 6 panels for each of the two row colours. A change of the sample table has
    // to be carried through here and in Bind.
    for (int i = 1; i <= 12; ++i)
        Paint(child(QStringLiteral("laHTMLTableFontColor_%1").arg(i)), QPalette::WindowText, t.TableFontColor);
    for (int i = 1; i <= 6; ++i) {
        Paint(child(QStringLiteral("paHTMLTableBgColor_%1").arg(i)), QPalette::Window, t.TableBgColor);
        Paint(child(QStringLiteral("paHTMLOddRowBgColor_%1").arg(i)), QPalette::Window, t.OddRowBgColor);
    }
}

// Marks the settings as no longer being one of the named templates, after a colour was picked or a
// style file was loaded. It ends with a repaint, so the new colours must already be in the
// component.
void TExportHTMLPage::SetTemplateCustom()
{
    {
        // FFilling makes Live() false while the combo box moves to "Custom", so its handler does
        // nothing and the template is set once, below. The inner block ends the guard before that
        // call and restores the former value, even when an exception leaves the block.
        const QScopedValueRollback<bool> filling(FFilling, true);
        cbTemplate->setCurrentIndex(0);
    }
    FHtml()->SetHTMLTemplate(THalvane4HTML::htCustom);
    UpdatePreview();
}

// Derives the enabled states from the check boxes alone, never from the component, so it also
// works before Bind and while the page is being filled.
void TExportHTMLPage::UpdateMultiFileControls()
{
    const bool m = chHTMLUseMultifile->isChecked();
    const bool g = chHTMLGenerateIndex->isChecked();
    // A disabled box keeps its check mark, so g and the two positions count only together with m.
    // With multi-file on, On top checked and Generate index off, the First to Last titles are
    // enabled while the prefix and the index title are not.
    const bool n = m && (chHTMLNavigationOnTop->isChecked() || chHTMLNavigationOnBottom->isChecked());
    // The position boxes depend on m only. If they followed n, clearing both would disable them
    // and neither could be checked again.
    for (QWidget* w : std::initializer_list<QWidget*>{laHTMLFileRecCount, edHTMLMaxRecords, chHTMLGenerateIndex,
                                                      chHTMLNavigationOnTop, chHTMLNavigationOnBottom})
        w->setEnabled(m);
    edHTMLIndexLinkTemplate->setEnabled(m && g);
    laPrefix->setEnabled(m && g);
    laHTMLIndexLinkTitle->setEnabled(n && g);
    edHTMLIndexLinkTitle->setEnabled(n && g);
    for (QWidget* w : std::initializer_list<QWidget*>{laHTMLFirstLinkTitle, edHTMLFirstLinkTitle, laHTMLPriorLinkTitle,
                                                      edHTMLPriorLinkTitle, laHTMLNextLinkTitle, edHTMLNextLinkTitle,
                                                      laHTMLLastLinkTitle, edHTMLLastLinkTitle})
        w->setEnabled(n);
}

// Fills the controls from the component. It does not raise FFilling itself, so after Bind the
// change handlers see these assignments, and only a quiet callback that returns true keeps them
// from writing back. The callback must return a component here; the result is used without a null
// test.
void TExportHTMLPage::LoadFromComponent()
{
    THalvane4HTML* html = FHtml();
    const THalvane4HTML::THTMLTemplate t = html->HTMLTemplate();
    // The reverse of the combo handler in Bind: a template of value 1 selects index 2, "Classic".
    // htCustom is tested on its own, whatever its value, because it belongs to index 0.
    cbTemplate->setCurrentIndex(t == THalvane4HTML::htCustom ? 0 : int(t) + 1);
    UpdatePreview();
    edHTMLTitle->setText(html->Title());
    // Both calls are needed. Qt refuses to uncheck the checked button of an exclusive pair, so
    // going from External to Internal the first call does nothing and the second one makes the
    // switch.
    raExternal->setChecked(html->UsingCSS() == THalvane4HTML::usExternal);
    raInternal->setChecked(html->UsingCSS() != THalvane4HTML::usExternal);
    // Read only after both buttons are set, since before the second call raExternal may still show
    // the old state. The enabling is repeated here because toggled fires only when the state
    // really changes.
    const bool external = raExternal->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{laHTMLCSSFileName, edHTMLCSSFileName, chHTMLOverwriteCSSFile})
        w->setEnabled(external);
    edHTMLCSSFileName->setText(html->CSSFileName());
    chHTMLOverwriteCSSFile->setChecked(html->OverwriteCSSFile());
    chHTMLBoolAsCheckBox->setChecked(html->BoolAsCheckBox());
    chHTMLUseMultifile->setChecked(html->Options().UseMultiFile);
    edHTMLMaxRecords->setValue(html->MaxRecords());
    chHTMLGenerateIndex->setChecked(html->GenerateIndex());
    const THalvaneHTMLNavigation& n = html->Navigation();
    edHTMLIndexLinkTemplate->setText(n.IndexLinkTemplate);
    chHTMLNavigationOnTop->setChecked(n.OnTop);
    chHTMLNavigationOnBottom->setChecked(n.OnBottom);
    edHTMLIndexLinkTitle->setText(n.IndexLinkTitle);
    edHTMLFirstLinkTitle->setText(n.FirstLinkTitle);
    edHTMLPriorLinkTitle->setText(n.PriorLinkTitle);
    edHTMLNextLinkTitle->setText(n.NextLinkTitle);
    edHTMLLastLinkTitle->setText(n.LastLinkTitle);
    // One attribute per line; the lines lambda in Bind splits the text again at the same
    // character.
    edHTMLOptionsAdvancedAttributes->setPlainText(html->HTMLOptions().AdvancedAttributes.join(QLatin1Char('\n')));
    cbHTMLTextFontName->setCurrentText(html->HTMLOptions().TextFont.family());
    edHTMLBackgroundFileName->setText(html->HTMLOptions().BackgroundFileName);
    edHTMLCellPadding->setValue(html->TableOptions().CellPadding);
    edHTMLCellSpacing->setValue(html->TableOptions().CellSpacing);
    edHTMLBorder->setValue(html->TableOptions().Border);
    edHTMLTableAdvancedAttributes->setPlainText(html->TableOptions().AdvancedAttributes.join(QLatin1Char('\n')));
    edHTMLTableBackgroundFileName->setText(html->TableOptions().BackgroundFileName);
    // Needed even with the check box handlers connected: values equal to the ones already shown
    // fire no signal, and before Bind nothing is connected at all.
    UpdateMultiFileControls();
}

// Stores the callbacks and connects the controls. Meant for one call per page: a second call would
// connect the handlers and install the click filters again, so that one click would ask for a
// colour twice. An empty quiet callback means that the page is never held quiet.
void TExportHTMLPage::Bind(std::function<THalvane4HTML*()> component, std::function<bool()> quiet,
                           TExportPageAsk ask)
{
    FHtml = std::move(component);
    FQuiet = std::move(quiet);
    FAsk = std::move(ask);
    // Fetches the component at each use instead of keeping the pointer, so the handlers follow the
    // callback if it later returns another component.
    const auto html = [this] { return FHtml(); };
    connect(cbTemplate, &QComboBox::currentIndexChanged, this, [this, html](int index) {
        if (!Live())
            return;
        // "Custom" only switches the template mode and returns without a repaint. A named template
        // is set first and then painted; index 2 gives THTMLTemplate(1).
        if (index == 0) {
            html()->SetHTMLTemplate(THalvane4HTML::htCustom);
            return;
        }
        // A combo box without a selection reports -1, which must not be turned into a template
        // value.
        if (index > 0)
            html()->SetHTMLTemplate(THalvane4HTML::THTMLTemplate(index - 1));
        UpdatePreview();
    });
    connect(buSaveHTMLTemplate, &QPushButton::clicked, this, [this, html] {
        const QString file = SaveName(QStringLiteral("Save as HTML template"), QStringLiteral("custom.htf"),
                                             QStringLiteral("HTML template file (*.htf)"));
        if (!file.isEmpty())
            html()->SaveStyleToFile(file);
    });
    connect(buLoadHTMLTemplate, &QPushButton::clicked, this, [this, html] {
        const QString file =
            OpenName(QStringLiteral("Load HTML template"), QStringLiteral("HTML template file (*.htf)"));
        if (file.isEmpty())
            return;
        html()->LoadStyleFromFile(file);
        // Runs after the load, so that the repaint in it shows the colours just read.
        SetTemplateCustom();
    });
    // Every preview part: a click chooses its colour, the pointer raises its group.
    auto colorClick = [this](QWidget* widget, std::function<TColor&()> color, std::function<void(bool)> hover = {}) {
        if (!widget)
            return;
        // The filter keeps its own copies of the callbacks, because they are called long after
        // Bind has returned. A part that was not found was skipped above, so its click simply does
        // nothing.
        widget->installEventFilter(new TPointerFilter(
            widget,
            [this, color] {
                // The dialog works on a copy, so a cancelled choice leaves the component
                // untouched. The colour is fetched again for the assignment instead of holding a
                // reference while the dialog is open.
                TColor value = color();
                if (AskColor(value)) {
                    color() = value;
                    SetTemplateCustom();
                }
            },
            std::move(hover)));
    };
    auto child = [this](const QString& name) { return paHTMLBackgroundColor->findChild<QWidget*>(name); };
    // The explicit reference return types matter here and in the colour lambdas below. Without
    // them the lambda would return a copy of the options, and a chosen colour would never reach
    // the component.
    auto page = [html]() -> THTMLOptions& { return html()->HTMLOptions(); };
    auto table = [html]() -> TTableOptions& { return html()->TableOptions(); };
    colorClick(paHTMLBackgroundColor, [page]() -> TColor& { return page().BackgroundColor; });
    colorClick(child(QStringLiteral("laHTMLTextFontColor")), [page]() -> TColor& { return page().TextColor; });
    colorClick(child(QStringLiteral("laHTMLLinkColor")), [page]() -> TColor& { return page().LinkColor; });
    colorClick(child(QStringLiteral("laHTMLVLinkColor")), [page]() -> TColor& { return page().VLinkColor; });
    colorClick(child(QStringLiteral("laHTMLALinkColor")), [page]() -> TColor& { return page().ALinkColor; });
    // Builds the hover callback of a colour group: with the pointer over one panel, all count
    // panels of the pattern change together, showing which cells a click will recolour. The inner
    // lambda copies what it needs, as it outlives this call.
    auto group = [this, child](const QString& pattern, int count) {
        return [child, pattern, count](bool raised) {
            for (int i = 1; i <= count; ++i)
                if (auto* frame = qobject_cast<QFrame*>(child(pattern.arg(i))))
                    frame->setFrameShadow(raised ? QFrame::Raised : QFrame::Sunken);
        };
    };
    const QString headers = QStringLiteral("paHTMLHeadersRowBgColor_%1");
    const QString rows = QStringLiteral("paHTMLTableBgColor_%1");
    const QString odd = QStringLiteral("paHTMLOddRowBgColor_%1");
    for (int i = 1; i <= 3; ++i) {
        colorClick(child(QStringLiteral("laHTMLHeadersRowFontColor_%1").arg(i)),
                   [table]() -> TColor& { return table().HeadersRowFontColor; });
        colorClick(child(headers.arg(i)), [table]() -> TColor& { return table().HeadersRowBgColor; },
                   group(headers, 3));
    }
    for (int i = 1; i <= 12; ++i)
        colorClick(child(QStringLiteral("laHTMLTableFontColor_%1").arg(i)),
                   [table]() -> TColor& { return table().TableFontColor; });
    for (int i = 1; i <= 6; ++i) {
        colorClick(child(rows.arg(i)), [table]() -> TColor& { return table().TableBgColor; }, group(rows, 6));
        colorClick(child(odd.arg(i)), [table]() -> TColor& { return table().OddRowBgColor; }, group(odd, 6));
    }

    connect(edHTMLTitle, &QLineEdit::textChanged, this, [this, html](const QString& text) {
        if (Live())
            html()->SetTitle(text);
    });
    // Watching one button is enough, because the two exclude each other and a switch either way
    // toggles raExternal. The enabling stands outside the Live() test so that the controls also
    // follow while the page is being filled.
    connect(raExternal, &QRadioButton::toggled, this, [this, html](bool external) {
        for (QWidget* w : std::initializer_list<QWidget*>{laHTMLCSSFileName, edHTMLCSSFileName, chHTMLOverwriteCSSFile})
            w->setEnabled(external);
        if (Live())
            html()->SetUsingCSS(external ? THalvane4HTML::usExternal : THalvane4HTML::usInternal);
    });
    connect(edHTMLCSSFileName, &QLineEdit::textChanged, this, [this, html](const QString& text) {
        if (Live())
            html()->SetCSSFileName(text);
    });
    // A check box whose state goes to the component while the page is live; one of the
    // multi-file settings also updates the controls that follow them.
    const auto onCheck = [this, html](QCheckBox* box, std::function<void(THalvane4HTML&, bool)> set,
                                      bool multiFile) {
        // Captures set by value, since the slot outlives the onCheck call. The dependent controls
        // are updated even when the page is not live, for then only the write to the component is
        // held back.
        connect(box, &QCheckBox::toggled, this, [this, html, set, multiFile](bool on) {
            if (Live())
                set(*html(), on);
            if (multiFile)
                UpdateMultiFileControls();
        });
    };
    onCheck(
        chHTMLOverwriteCSSFile, [](THalvane4HTML& h, bool on) { h.SetOverwriteCSSFile(on); },
        false);
    onCheck(
        chHTMLBoolAsCheckBox, [](THalvane4HTML& h, bool on) { h.SetBoolAsCheckBox(on); }, false);
    onCheck(
        chHTMLUseMultifile, [](THalvane4HTML& h, bool on) { h.Options().UseMultiFile = on; }, true);
    connect(edHTMLMaxRecords, &QSpinBox::valueChanged, this, [this, html](int value) {
        if (Live())
            html()->SetMaxRecords(value);
    });
    onCheck(
        chHTMLGenerateIndex, [](THalvane4HTML& h, bool on) { h.SetGenerateIndex(on); }, true);
    // The pointer to member lets one lambda serve the prefix and the five link titles.
    // Navigation() is called anew for each change, so no reference into the component is kept.
    auto navText = [this, html](QLineEdit* edit, QString THalvaneHTMLNavigation::*member) {
        connect(edit, &QLineEdit::textChanged, this, [this, html, member](const QString& text) {
            if (Live())
                html()->Navigation().*member = text;
        });
    };
    navText(edHTMLIndexLinkTemplate, &THalvaneHTMLNavigation::IndexLinkTemplate);
    navText(edHTMLIndexLinkTitle, &THalvaneHTMLNavigation::IndexLinkTitle);
    navText(edHTMLFirstLinkTitle, &THalvaneHTMLNavigation::FirstLinkTitle);
    navText(edHTMLPriorLinkTitle, &THalvaneHTMLNavigation::PriorLinkTitle);
    navText(edHTMLNextLinkTitle, &THalvaneHTMLNavigation::NextLinkTitle);
    navText(edHTMLLastLinkTitle, &THalvaneHTMLNavigation::LastLinkTitle);
    onCheck(
        chHTMLNavigationOnTop, [](THalvane4HTML& h, bool on) { h.Navigation().OnTop = on; }, true);
    onCheck(
        chHTMLNavigationOnBottom, [](THalvane4HTML& h, bool on) { h.Navigation().OnBottom = on; },
        true);
    // Splitting an empty text would give a list with one empty string, hence the separate case
    // that yields an empty list. A closing line break does count: "a" followed by a break gives
    // two entries, the second one empty.
    auto lines = [](const QString& text) { return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')); };
    connect(edHTMLOptionsAdvancedAttributes, &QPlainTextEdit::textChanged, this, [this, html, lines] {
        if (Live())
            html()->HTMLOptions().AdvancedAttributes = lines(edHTMLOptionsAdvancedAttributes->toPlainText());
    });
    // The font box can be typed into and passes through an empty text when it is cleared; that is
    // not stored, so the last family stays.
    connect(cbHTMLTextFontName, &QComboBox::currentTextChanged, this, [this, html](const QString& name) {
        if (Live() && !name.isEmpty())
            html()->HTMLOptions().TextFont.setFamily(name);
    });
    connect(edHTMLBackgroundFileName, &QLineEdit::textChanged, this, [this, html](const QString& text) {
        if (Live())
            html()->HTMLOptions().BackgroundFileName = text;
    });
    connect(edHTMLCellPadding, &QSpinBox::valueChanged, this, [this, html](int v) {
        if (Live())
            html()->TableOptions().CellPadding = v;
    });
    connect(edHTMLCellSpacing, &QSpinBox::valueChanged, this, [this, html](int v) {
        if (Live())
            html()->TableOptions().CellSpacing = v;
    });
    connect(edHTMLBorder, &QSpinBox::valueChanged, this, [this, html](int v) {
        if (Live())
            html()->TableOptions().Border = v;
    });
    connect(edHTMLTableAdvancedAttributes, &QPlainTextEdit::textChanged, this, [this, html, lines] {
        if (Live())
            html()->TableOptions().AdvancedAttributes = lines(edHTMLTableAdvancedAttributes->toPlainText());
    });
    connect(edHTMLTableBackgroundFileName, &QLineEdit::textChanged, this, [this, html](const QString& text) {
        if (Live())
            html()->TableOptions().BackgroundFileName = text;
    });
}

// Tells whether a control's change is the user's and may be written to the component. It is false
// before Bind, during the combo change in SetTemplateCustom and while the quiet callback returns
// true. It tests only that the component callback is set, not what it returns. The colour clicks
// and the template file buttons do not ask it.
bool TExportHTMLPage::Live() const
{
    return FHtml && !FFilling && !(FQuiet && FQuiet());
}

} // namespace harlock
