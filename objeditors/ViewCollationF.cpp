/*
 * Edits a database collation in a window and translates its specific attributes between
 * "NAME=value;..." text and a struct of optional values. Loading runs from the model object
 * through the attribute reader into the controls; applying runs back from the controls through the
 * composer into the object. The character set comes first in both directions, because the list of
 * base collations is filled from it. Change handlers are detached while a load runs, so the code
 * calls the dependent updates itself, with a flag that keeps them from counting as user edits. The
 * target server's capabilities decide whether the numeric sort and the kept version take part.
 */
#include "objeditors/ViewCollationF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBCollations.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/SmallObjectEditors.h"
#include "servers/BaseServer.h"
#include "servers/DBToolWindows.h"
#include "servers/IFObjectPaths.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "sqlparse/script/IbLexer.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Spelled as the reader assembles a name: upper case, with the closing "=". The kept version is
// stored with this key in front, so it can be written back as a complete item.
const QString kVersionKey = QStringLiteral("COLL-VERSION=");

// The middle state of the box means "not specified" and becomes an empty optional, which the
// composer leaves out of the text. Unchecked is a real value and is written as 0.
std::optional<bool> SwitchOf(const QCheckBox* box)
{
    if (box->checkState() == Qt::PartiallyChecked)
        return std::nullopt;
    return box->isChecked();
}

// The inverse of SwitchOf: an empty optional shows as the middle state, so a load followed by an
// apply keeps "not specified" apart from "off".
void SetSwitch(QCheckBox* box, const std::optional<bool>& value)
{
    box->setCheckState(!value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked);
}

// Starts in the middle state, so a switch nobody touches adds no item to the attribute text.
QCheckBox* MakeSwitch(const char* name, const char* id, const char* text)
{
    auto* box = Named(name, new QCheckBox(Loc(id, text)));
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    return box;
}

// The buddy may be null, as for the dot between the two version boxes. With a buddy, the label's
// mnemonic moves the focus to that control.
QLabel* MakeLabel(const char* name, const QString& text, QWidget* buddy)
{
    auto* label = Named(name, new QLabel(text));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

} // namespace

// ---- the attribute text

void ReadCollationAttributes(const QString& text, bool firebird25, TCollationAttributes& into)
{
    // The loop has two phases. While key doesn't end with "=", lexemes are glued into the item's
    // name; once it does, the next lexeme that isn't blank is the value. "MULTI-LEVEL=1" thus
    // builds "MULTI-LEVEL=" from MULTI, -, LEVEL and =, and then reads 1. Fields whose item
    // doesn't occur in the text keep what the caller put there.
    TIbLexer lexer;
    lexer.SetSource(text);
    QString key;
    for (;;) {
        int32_t code = lexer.ReadLexeme();
        // A malformed lexeme ends the reading like the end of the text does; the items read before
        // it stay in effect.
        if (code == lxEnd || code == lxMalformed)
            break;
        // Blanks are skipped in both phases, so spaces around "=" make no difference.
        if (code == lxBlank)
            continue;
        // Drops a name that is incomplete or has no value, so it can't run into the name of the
        // next item.
        if (code == lxTerminator) {
            key.clear();
            continue;
        }
        if (!key.endsWith(QLatin1Char('='))) {
            // The name of an item: words, "-" and "=".
            if (code == lxIdentifier || code == '-' || code == '=' || TIbLexer::IsKeywordCode(code))
                key += lexer.GetTokenTextUpper();
            else
                key.clear();
            continue;
        }
        const QString value = lexer.GetTokenText();
        if (key == kVersionKey) {
            // The version's parts come as several number tokens.
            QString version = kVersionKey;
            // The parts are joined without a separator, so any dots have to come from the tokens
            // themselves. The loop has already read one lexeme past the version, which is why the
            // end is tested again below and the key is cleared here.
            while (code == lxNumber) {
                version += lexer.GetTokenText();
                code = lexer.ReadLexeme();
            }
            into.KeptVersion = version;
            if (code == lxEnd || code == lxMalformed)
                break;
            key.clear();
            continue;
        }
        if (key == QLatin1String("ICU-VERSION=")) {
            if (code == lxNumber) {
                // "4.8" has its dot at 1 and gives Major 4 and Minor 8. Without a dot, indexOf
                // returns -1, left(-1) yields the whole text and Minor is 0. Just one digit after
                // the dot is taken, which fits the 0 to 9 range of seMinor.
                const qsizetype dot = value.indexOf(QLatin1Char('.'));
                into.UseDefault = false;
                into.Major = value.left(dot).toInt();
                into.Minor = dot < 0 ? 0 : value.mid(dot + 1, 1).toInt();
            } else if (value.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0) {
                into.UseDefault = true;
            }
        } else if (key == QLatin1String("LOCALE=")) {
            // The locale keeps its own letter case, unlike the names, which are compared in upper
            // case. A value that isn't an identifier leaves the field as it was.
            if (code == lxIdentifier)
                into.Locale = value;
        } else if (code == lxNumber) {
            // A number above zero means on and 0 means off; both fill the optional, so an explicit
            // 0 differs from an absent item. A name outside this chain sets nothing.
            const bool on = value.toDouble() > 0;
            if (key == QLatin1String("DISABLE-COMPRESSIONS="))
                into.Compressions = on;
            else if (key == QLatin1String("DISABLE-EXPANSIONS="))
                into.Expansions = on;
            else if (key == QLatin1String("MULTI-LEVEL="))
                into.MultiLevel = on;
            else if (key == QLatin1String("SPECIALS-FIRST="))
                into.SpecialsFirst = on;
            else if (key == QLatin1String("NUMERIC-SORT=") && firebird25)
                into.NumericSort = on;
        }
        // The value has been used up, so the next lexeme starts a new name.
        key.clear();
    }
}

QString ComposeCollationAttributes(const TCollationAttributes& attributes, bool useSpecial,
                                   bool firebird25, bool firebird3)
{
    // Collects the items in a fixed order and joins them with ";" at the end, so there is no
    // leading or trailing separator. Locale de_DE with Major 4, Minor 8 and MultiLevel on gives
    // "LOCALE=de_DE;ICU-VERSION=4.8;MULTI-LEVEL=1".
    QStringList items;
    // Stands outside the useSpecial block: the kept version is written on a Firebird 3 capable
    // server even when the special attributes are switched off.
    if (firebird3 && !attributes.KeptVersion.isEmpty())
        items << attributes.KeptVersion;
    if (useSpecial) {
        const QString locale = attributes.Locale.trimmed();
        if (!locale.isEmpty())
            items << QStringLiteral("LOCALE=") + locale;
        // The default wins over the numbers. A Major of 0 stands for "no version given", and then
        // no ICU-VERSION item is written, whatever Minor holds.
        if (attributes.UseDefault)
            items << QStringLiteral("ICU-VERSION=default");
        else if (attributes.Major > 0)
            items
                << QStringLiteral("ICU-VERSION=%1.%2").arg(attributes.Major).arg(attributes.Minor);
        // Two kinds of absence meet here: a null pointer means the server doesn't take the
        // attribute, an empty optional means the user left it unspecified. The loop tests the
        // pointer before it looks at the optional.
        const std::pair<const char*, const std::optional<bool>*> switches[] = {
            {"DISABLE-COMPRESSIONS=", &attributes.Compressions},
            {"DISABLE-EXPANSIONS=", &attributes.Expansions},
            {"MULTI-LEVEL=", &attributes.MultiLevel},
            {"SPECIALS-FIRST=", &attributes.SpecialsFirst},
            {"NUMERIC-SORT=", firebird25 ? &attributes.NumericSort : nullptr},
        };
        for (const auto& [key, value] : switches)
            if (value && value->has_value())
                items << QString::fromLatin1(key) + (**value ? QLatin1Char('1') : QLatin1Char('0'));
    }
    return items.join(QLatin1Char(';'));
}

// ---- the window

TfmViewCollation::TfmViewCollation(QWidget* parent) : TfmDBObject(parent)
{
    setObjectName(QStringLiteral("fmViewCollation"));
    setWindowTitle(Loc("sCollationCaption", "Collation"));
    setMinimumSize(690, 600);
    Pages->setTabText(Pages->indexOf(tsObject), Loc("sCollationTab", "&Collation"));
    // The base asked before this class was in place.
    Pages->setTabVisible(Pages->indexOf(tsDependencies), SupportsDependencies());

    auto* box = Named("paCollation", new QWidget(tsObject));
    auto* column = Unpadded(new QVBoxLayout(box));
    // Relies on the base having given tsObject a QVBoxLayout; with another layout the cast would
    // yield null. Index 1 puts the box right after the first item of that layout.
    qobject_cast<QVBoxLayout*>(tsObject->layout())->insertWidget(1, box);

    cbCharset = new QComboBox;
    cbCharset->setObjectName(QStringLiteral("cbCharset"));
    auto* charsetRow = new QHBoxLayout;
    charsetRow->addWidget(MakeLabel("laCharSet", Loc("sForCharset", "For charset"), cbCharset));
    charsetRow->addWidget(cbCharset, 1);
    column->addLayout(charsetRow);

    gbFrom = Named("gbFrom", new QGroupBox(Loc("sCollationFrom", " From ")));
    auto* fromLayout = new QGridLayout(gbFrom);
    chExternal = Named("chExternal", new QCheckBox(Loc("sCollationExternal", "External")));
    cbCollate = new QComboBox;
    cbCollate->setObjectName(QStringLiteral("cbCollate"));
    edCollate = new QLineEdit;
    edCollate->setObjectName(QStringLiteral("edCollate"));
    // Matches the unchecked chExternal; chExternalPropertiesChange swaps the two fields later.
    edCollate->hide();
    fromLayout->addWidget(chExternal, 0, 0, 1, 2);
    fromLayout->addWidget(MakeLabel("laCollate", Loc("sBaseName", "Base name"), cbCollate), 1, 0);
    // One of the two shows, in the same place.
    fromLayout->addWidget(cbCollate, 1, 1);
    fromLayout->addWidget(edCollate, 1, 1);
    fromLayout->setColumnStretch(1, 1);
    column->addWidget(gbFrom);

    gbAttributes =
        Named("gbAttributes", new QGroupBox(Loc("sCollationAttributes", " Collation attributes ")));
    auto* attributesLayout = new QVBoxLayout(gbAttributes);
    chPad = Named("chPad", new QCheckBox(Loc("sPadSpace", "Pad space")));
    chCase = Named("chCase", new QCheckBox(Loc("sCaseInsensitive", "Case insensitive")));
    chAccent = Named("chAccent", new QCheckBox(Loc("sAccentInsensitive", "Accent insensitive")));
    for (QCheckBox* check : {chPad, chCase, chAccent})
        attributesLayout->addWidget(check);
    column->addWidget(gbAttributes);

    chUseSpecial = Named("chUseSpecial",
                         new QCheckBox(Loc("sUseSpecialAttributes", "Use special attributes")));
    column->addWidget(chUseSpecial);
    gbSpecAttributes = new QGroupBox;
    gbSpecAttributes->setObjectName(QStringLiteral("gbSpecAttributes"));
    auto* special = new QGridLayout(gbSpecAttributes);
    edLocale = new QLineEdit;
    edLocale->setObjectName(QStringLiteral("edLocale"));
    special->addWidget(MakeLabel("laLocale", Loc("sCollationLocale", "Collation locale"), edLocale),
                       0, 0);
    special->addWidget(edLocale, 0, 1);
    chDefault = Named("chDefault", new QCheckBox(Loc("sUseDefault", "Use default")));
    seMajor = new QSpinBox;
    seMajor->setObjectName(QStringLiteral("seMajor"));
    // 0 is allowed because the composer reads it as "no version".
    seMajor->setRange(0, 100);
    seMinor = new QSpinBox;
    seMinor->setObjectName(QStringLiteral("seMinor"));
    seMinor->setRange(0, 9);
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(chDefault);
    versionRow->addWidget(seMajor);
    versionRow->addWidget(MakeLabel("laDelim", QStringLiteral("."), nullptr));
    versionRow->addWidget(seMinor);
    versionRow->addStretch(1);
    special->addWidget(
        MakeLabel("laICUVersion", Loc("sICUVersion", "Version of ICU library"), seMajor), 1, 0);
    special->addLayout(versionRow, 1, 1);
    chCompressions = MakeSwitch("chCompressions", "sDisableCompressions",
                                "Disable compressions of certain character sequences");
    chExpansions = MakeSwitch("chExpansions", "sDisableExpansions",
                              "Disable expansions of certain characters into character sequences ");
    chMultilevel = MakeSwitch("chMultilevel", "sMultiLevel", "Use more than one ordering level");
    chSpecials = MakeSwitch("chSpecials", "sSpecialsFirst",
                            "Order special characters before alphanumeric characters");
    // Rows 0 and 1 hold the locale and the ICU version. The four switches take rows 2 to 5, which
    // leaves row 6 for paBottom.
    int row = 2;
    for (QCheckBox* check : {chCompressions, chExpansions, chMultilevel, chSpecials})
        special->addWidget(check, row++, 0, 1, 2);
    // A panel of its own, so SetDatabase can hide the numeric sort as a whole when the server
    // lacks it.
    paBottom = new QWidget;
    paBottom->setObjectName(QStringLiteral("paBottom"));
    auto* bottom = Unpadded(new QVBoxLayout(paBottom));
    chNumericSort =
        MakeSwitch("chNumericSort", "sNumericSort", "Sort numeric characters in numerical order");
    bottom->addWidget(chNumericSort);
    special->addWidget(paBottom, row, 0, 1, 2);
    special->setColumnStretch(1, 1);
    column->addWidget(gbSpecAttributes);

    // This connection isn't kept in FHandlers, so AttachHandlers(false) doesn't remove it. Code
    // that sets chUseSpecial during a load has to block its signals itself, as LoadFromObject
    // does.
    connect(chUseSpecial, &QCheckBox::toggled, this, [this] {
        chUseSpecialPropertiesChange();
        ControlChanged();
    });
    for (QWidget* page : {static_cast<QWidget*>(this), tsObject})
        page->setProperty("HelpContext", 555020);
    // No toggle has fired yet, so the enabled states are brought in line with the unchecked box by
    // hand before the handlers are attached.
    chUseSpecialPropertiesChange();
    chDefaultPropertiesChange(false);
    AttachHandlers(true);
}

const TEditedKind* TfmViewCollation::EditedKind() const
{
    // Static, so the returned pointer stays valid after the call and is shared by all windows of
    // this class.
    static const TEditedKind kind{ogCollations, ifobCollation, "sCollationCaption",
                                  "Collation",  nkCollation,   "collations"};
    return &kind;
}

// False also when there is no target database; the numeric sort is then neither read nor written.
bool TfmViewCollation::IsFirebird25() const
{
    TIFDatabase* db = GetTargetDatabase();
    return db && db->IsFirebird25Capable();
}

// Decides whether ApplyToMetaItem writes the kept version. Without a target database the answer is
// false.
bool TfmViewCollation::IsFirebird3() const
{
    TIFDatabase* db = GetTargetDatabase();
    return db && db->IsFirebird3Capable();
}

// Old connections are dropped first in either case, so attaching twice in a row doesn't make a
// handler run twice.
void TfmViewCollation::AttachHandlers(bool attach)
{
    for (const QMetaObject::Connection& c : FHandlers)
        disconnect(c);
    FHandlers.clear();
    if (!attach)
        return;
    auto changed = [this] { ControlChanged(); };
    // The three controls that other controls depend on go through their own methods, which update
    // the dependents and then report the change. The rest report directly.
    FHandlers << connect(cbCharset, &QComboBox::currentIndexChanged, this,
                         [this] { cbCharsetPropertiesChange(true); });
    FHandlers << connect(chExternal, &QCheckBox::toggled, this,
                         [this] { chExternalPropertiesChange(true); });
    FHandlers << connect(chDefault, &QCheckBox::toggled, this,
                         [this] { chDefaultPropertiesChange(true); });
    FHandlers << connect(cbCollate, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* check : {chAccent, chCase, chCompressions, chExpansions, chMultilevel,
                             chNumericSort, chPad, chSpecials})
        FHandlers << connect(check, &QCheckBox::stateChanged, this, changed);
    for (QLineEdit* edit : {edCollate, edLocale})
        FHandlers << connect(edit, &QLineEdit::textChanged, this, changed);
    for (QSpinBox* spin : {seMajor, seMinor})
        FHandlers << connect(spin, &QSpinBox::valueChanged, this, changed);
}

// Takes the handlers off so that filling the controls doesn't count as editing. EndLoad undoes
// both steps in reverse order.
void TfmViewCollation::BeginLoad()
{
    TfmDBObject::BeginLoad();
    AttachHandlers(false);
}

void TfmViewCollation::EndLoad()
{
    AttachHandlers(true);
    TfmDBObject::EndLoad();
}

void TfmViewCollation::SetDatabase(TMetaDatabase* database)
{
    // Compared before the base call, which takes over the new database; afterwards the two would
    // no longer differ. With the same database the character set list and its selection stay
    // untouched.
    const bool changed = database != GetDatabase();
    TfmDBObject::SetDatabase(database);
    if (!changed)
        return;
    TIFDatabase* db = GetTargetDatabase();
    // The base lists need every collation with its character set.
    if (db && db->GetConnected())
        RunModelWork(
            db, [db] { db->RefreshObjects(1u << ifobCollation, 0, true); }, {}, nullptr, 300);
    {
        // Adding the first item to an empty combo box selects it, which would otherwise run the
        // character set handler in the middle of the filling.
        const QSignalBlocker blocker(cbCharset);
        cbCharset->clear();
        // The server's id travels as item data: ApplyToMetaItem stores it, LoadFromObject looks it
        // up and FillBaseList filters by it.
        for (const QString& name : db ? db->GetCharsets() : QStringList())
            cbCharset->addItem(name, db->GetCharsetServerId(name));
    }
    paBottom->setVisible(db && db->IsFirebird25Capable());
}

void TfmViewCollation::NewObject(const QString& name, TMetaDatabase* database)
{
    TfmDBObject::NewObject(name, database);
    // The defaults below are set by code while most handlers are attached, so they are enclosed in
    // the lock to keep them from being taken for user changes.
    LockChangeHandlers();
    chUseSpecial->setChecked(false);
    chUseSpecialPropertiesChange();
    for (QCheckBox* check : {chCompressions, chExpansions, chMultilevel, chSpecials, chNumericSort})
        check->setCheckState(Qt::PartiallyChecked);
    if (cbCharset->count() > 0) {
        const QSignalBlocker blocker(cbCharset);
        cbCharset->setCurrentIndex(0);
    }
    // Called by hand because the signal is blocked above, and needed even if index 0 was already
    // current, since the base list still has to be filled.
    cbCharsetPropertiesChange(false);
    UnlockChangeHandlers();
}

// Fills the list for the current character set. Entry 0 stands for "no base", as ApplyToMetaItem
// treats it, so entry 1, the first real collation, is preselected when there is one.
void TfmViewCollation::FillBaseList()
{
    const QSignalBlocker blocker(cbCollate);
    FillCollationCombo(GetTargetDatabase(), cbCollate, cbCharset->currentData().toInt());
    if (cbCollate->count() > 1)
        cbCollate->setCurrentIndex(1);
}

void TfmViewCollation::cbCharsetPropertiesChange(bool byUser)
{
    FillBaseList();
    if (byUser)
        ControlChanged();
}

void TfmViewCollation::chExternalPropertiesChange(bool byUser)
{
    edCollate->setVisible(chExternal->isChecked());
    cbCollate->setVisible(!chExternal->isChecked());
    // The label's mnemonic has to lead to whichever of the two fields is visible.
    if (auto* label = findChild<QLabel*>(QStringLiteral("laCollate")))
        label->setBuddy(chExternal->isChecked() ? static_cast<QWidget*>(edCollate) : cbCollate);
    if (byUser)
        ControlChanged();
}

void TfmViewCollation::chDefaultPropertiesChange(bool byUser)
{
    // The numbers can be edited only when special attributes are on and the default is off.
    const bool given = !chDefault->isChecked() && chUseSpecial->isChecked();
    seMajor->setEnabled(given);
    seMinor->setEnabled(given);
    if (byUser)
        ControlChanged();
}

void TfmViewCollation::chUseSpecialPropertiesChange()
{
    const bool on = chUseSpecial->isChecked();
    gbSpecAttributes->setEnabled(on);
    // Sets each nested widget explicitly, including the two version boxes. The call after the loop
    // must therefore come last: it disables them again when "Use default" is checked.
    for (QWidget* w : gbSpecAttributes->findChildren<QWidget*>())
        w->setEnabled(on);
    chDefaultPropertiesChange(false);
}

// The base's checks come first. Beyond them, an external collation needs a base name, and one made
// of blanks counts as empty; a collation that isn't external passes without a base. On failure the
// caption names the field for the caller.
bool TfmViewCollation::ValidateInput(QString& fieldCaption, bool focus)
{
    if (!TfmDBObject::ValidateInput(fieldCaption, focus))
        return false;
    if (!chExternal->isChecked() || !edCollate->text().trimmed().isEmpty())
        return true;
    fieldCaption = Loc("sBaseName", "Base name");
    if (focus) {
        // The page has to be in front before its field can take the focus.
        Pages->setCurrentWidget(tsObject);
        edCollate->setFocus();
    }
    return false;
}

TCollationAttributes TfmViewCollation::AttributesFromControls() const
{
    TCollationAttributes a;
    // The version has no control; it is carried in FKeptVersion from the load to the next apply.
    a.KeptVersion = FKeptVersion;
    a.Locale = edLocale->text();
    a.UseDefault = chDefault->isChecked();
    a.Major = seMajor->value();
    a.Minor = seMinor->value();
    a.Compressions = SwitchOf(chCompressions);
    a.Expansions = SwitchOf(chExpansions);
    a.MultiLevel = SwitchOf(chMultilevel);
    a.SpecialsFirst = SwitchOf(chSpecials);
    a.NumericSort = SwitchOf(chNumericSort);
    return a;
}

void TfmViewCollation::AttributesToControls(const TCollationAttributes& a)
{
    if (!a.KeptVersion.isEmpty())
        FKeptVersion = a.KeptVersion;
    edLocale->setText(a.Locale);
    chDefault->setChecked(a.UseDefault);
    seMajor->setValue(a.Major);
    seMinor->setValue(a.Minor);
    SetSwitch(chCompressions, a.Compressions);
    SetSwitch(chExpansions, a.Expansions);
    SetSwitch(chMultilevel, a.MultiLevel);
    SetSwitch(chSpecials, a.SpecialsFirst);
    SetSwitch(chNumericSort, a.NumericSort);
    // The handler of chDefault is detached during a load, so the version boxes are enabled or
    // disabled by hand.
    chDefaultPropertiesChange(false);
}

// An object of another type is left untouched.
void TfmViewCollation::ApplyToMetaItem(TMetaObject* object)
{
    auto* collation = qobject_cast<TIFCollation*>(object);
    if (!collation)
        return;
    collation->SetCharsetID(cbCharset->currentData().toInt());
    collation->SetIsExternal(chExternal->isChecked());
    if (chExternal->isChecked())
        collation->SetBase(edCollate->text().trimmed());
    else
        collation->SetBase(cbCollate->currentIndex() > 0 ? cbCollate->currentText() : QString());
    collation->SetPadSpace(chPad->isChecked());
    collation->SetCaseInsensitive(chCase->isChecked());
    collation->SetAccentInsensitive(chAccent->isChecked());
    // The attribute text is built anew from the controls on each apply; only the items the
    // composer knows can appear in it.
    collation->SetSpecificAttributes(ComposeCollationAttributes(
        AttributesFromControls(), chUseSpecial->isChecked(), IsFirebird25(), IsFirebird3()));
}

void TfmViewCollation::LoadFromObject(TMetaObject* object)
{
    if (auto* collation = qobject_cast<TIFCollation*>(object)) {
        {
            const QSignalBlocker blocker(cbCharset);
            // An id missing from the list gives -1, which clears the selection; the base list is
            // then filled for id 0.
            cbCharset->setCurrentIndex(cbCharset->findData(collation->GetCharsetID()));
        }
        // Must run before the base is selected, because it refills cbCollate and picks an entry of
        // its own.
        cbCharsetPropertiesChange(false);
        chExternal->setChecked(collation->GetIsExternal());
        // Called by hand, as the toggle handler may be detached or the box may not have changed.
        chExternalPropertiesChange(false);
        if (collation->GetIsExternal())
            edCollate->setText(collation->GetBase());
        else
            cbCollate->setCurrentIndex(qMax(0, cbCollate->findText(collation->GetBase())));
        chPad->setChecked(collation->GetPadSpace());
        chCase->setChecked(collation->GetCaseInsensitive());
        chAccent->setChecked(collation->GetAccentInsensitive());
        const QString attributes = collation->GetSpecificAttributes().trimmed();
        {
            // The toggle connection stays active during loads and would report a change, so it is
            // blocked and its update is called below instead.
            const QSignalBlocker blocker(chUseSpecial);
            chUseSpecial->setChecked(!attributes.isEmpty());
        }
        chUseSpecialPropertiesChange();
        TCollationAttributes read;
        // A stored version is put in front as one more item, so a single pass of the reader
        // handles both. The check box above looks at the attributes alone, so a version by itself
        // doesn't switch the special attributes on.
        const QString version = collation->GetStoredVersion();
        ReadCollationAttributes(version.isEmpty() ? attributes
                                                  : version + QLatin1Char(';') + attributes,
                                IsFirebird25(), read);
        AttributesToControls(read);
        // The name of an existing collation can't be edited.
        edName->setEnabled(false);
    }
    TfmDBObject::LoadFromObject(object);
}

// ---- the openers

TfmDBObject* EditCollation(const QString& name, TMetaDatabase* database)
{
    return EditWindowOf<TfmViewCollation>(ogCollations, ifobCollation, name, database);
}

TfmDBObject* NewCollation(TMetaDatabase* database)
{
    // New windows start from the template name NEW_COLLATION.
    return NewObjectWindow(MakeEditorWindow<TfmViewCollation>, ogCollations, ifobCollation,
                           "NEW_COLLATION", database);
}

void InstallCollationEditors()
{
    // Registers both openers under the creator names that RemoveCollationEditors uses to take them
    // out again, so the two functions have to keep the same pair.
    InstallObjectOpeners(creators::kEditCollation, creators::kNewCollation, ogCollations,
                         EditCollation, NewCollation);
}

void RemoveCollationEditors()
{
    RemoveObjectOpeners(creators::kEditCollation, creators::kNewCollation);
}

} // namespace harlock
