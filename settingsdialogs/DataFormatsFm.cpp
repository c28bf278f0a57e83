#include "settingsdialogs/DataFormatsFm.h"

#include "foundation/locale/LanguageSource.h"
#include "settings/ToolGroupOptions.h"
#include "widgets/core/Controls.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace harlock {

TDataFormatsFrame::TDataFormatsFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frDataFormats"));
    auto* outer = Unpadded(new QVBoxLayout(this));
    auto* group =
        Named("gbDataFormats", new QGroupBox(Loc("sDataFormats", " Data formats "), this));
    outer->addWidget(group);
    auto* form = new QFormLayout(group);
    auto edit = [group, form](const char* name, const QString& caption) {
        auto* box = Named(name, new QLineEdit(group));
        form->addRow(caption, box);
        return box;
    };
    edIntegerFormat = edit("edIntegerFormat", Loc("sIntegerFormat", "Integer format"));
    edFloatFormat = edit("edFloatFormat", Loc("sFloatFormat", "Float format"));
    edDateFormat = edit("edDateFormat", Loc("sDateFormat", "Date format"));
    edTimeFormat = edit("edTimeFormat", Loc("sTimeFormat", "Time format"));
    edDateTimeFormat = edit("edDateTimeFormat", Loc("sDateTimeFormat", "DateTime format"));
    edCurrencyFormat = edit("edCurrencyFormat", Loc("sCurrencyFormat", "Currency format"));
    edBooleanFalse = edit("edBooleanFalse", Loc("sBooleanFalse", "Boolean False"));
    edBooleanTrue = edit("edBooleanTrue", Loc("sBooleanTrue", "Boolean True"));
    edNullString = edit("edNullString", Loc("sNullString", "Null string"));
}

void TDataFormatsFrame::LoadOptions(const TBaseDataExportOptions* options)
{
    SetIntegerFormat(QString::fromUtf8(options->IntegerFormat));
    SetFloatFormat(QString::fromUtf8(options->FloatFormat));
    SetDateFormat(QString::fromUtf8(options->DateFormat));
    SetTimeFormat(QString::fromUtf8(options->TimeFormat));
    SetDateTimeFormat(QString::fromUtf8(options->DateTimeFormat));
    SetCurrencyFormat(QString::fromUtf8(options->CurrencyFormat));
    SetBooleanFalse(QString::fromUtf8(options->BooleanFalse));
    SetBooleanTrue(QString::fromUtf8(options->BooleanTrue));
    SetNullString(QString::fromUtf8(options->NullString));
}

void TDataFormatsFrame::SaveOptions(TBaseDataExportOptions* options) const
{
    options->IntegerFormat = IntegerFormat().toUtf8();
    options->FloatFormat = FloatFormat().toUtf8();
    options->DateFormat = DateFormat().toUtf8();
    options->TimeFormat = TimeFormat().toUtf8();
    options->DateTimeFormat = DateTimeFormat().toUtf8();
    options->CurrencyFormat = CurrencyFormat().toUtf8();
    options->BooleanFalse = BooleanFalse().toUtf8();
    options->BooleanTrue = BooleanTrue().toUtf8();
    options->NullString = NullString().toUtf8();
}

#define HARLOCK_FORMAT_TEXT(Name)                                                                  \
    QString TDataFormatsFrame::Name() const { return ed##Name->text(); }                           \
    void TDataFormatsFrame::Set##Name(const QString& value) { ed##Name->setText(value); }
HARLOCK_FORMAT_TEXT(IntegerFormat)
HARLOCK_FORMAT_TEXT(FloatFormat)
HARLOCK_FORMAT_TEXT(DateFormat)
HARLOCK_FORMAT_TEXT(TimeFormat)
HARLOCK_FORMAT_TEXT(DateTimeFormat)
HARLOCK_FORMAT_TEXT(CurrencyFormat)
HARLOCK_FORMAT_TEXT(BooleanFalse)
HARLOCK_FORMAT_TEXT(BooleanTrue)
HARLOCK_FORMAT_TEXT(NullString)
#undef HARLOCK_FORMAT_TEXT

} // namespace harlock
