#include "dataio/import/ImportTextPage.h"

#include "dataio/import/CustomImportParts.h"
#include "dataio/import/ImportEngine.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QSpinBox>

namespace harlock {

using namespace importparts;

void TImportTextPage::LoadFrom(const TImportEngine& engine)
{
    FSkip->setValue(engine.TXTSkipLines());
}

void TImportTextPage::StoreInto(TImportEngine& engine) const
{
    engine.SetTXTSkipLines(FSkip->value());
}

TSlCharsetType TImportTextPage::Charset() const
{
    return ChosenCharset(FCharset);
}

void TImportTextPage::SelectCharset(TSlCharsetType encoding)
{
    FSelecting = true;
    SelectCharsetEntry(FCharset, encoding);
    FSelecting = false;
}

bool TImportTextPage::HasMappedField() const
{
    for (int i = 0; i < FFields->Count(); ++i)
        if (FieldMapped(FFields->Items(i)))
            return true;
    return false;
}

void TImportTextPage::UseControls(TcxTreeList* fields, QSpinBox* skip, QComboBox* charset)
{
    FFields = fields;
    FSkip = skip;
    FCharset = charset;
    connect(skip, &QSpinBox::valueChanged, this, [this](int value) {
        if (!Bound() || Quiet())
            return;
        Bound()->SetTXTSkipLines(value);
        SkipChanged();
    });
    connect(charset, &QComboBox::currentIndexChanged, this, [this] {
        if (!FSelecting && !Quiet())
            emit CharsetChosen();
    });
}

} // namespace harlock
