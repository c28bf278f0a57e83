#include "settings/SQLFormatterSettings.h"

#include "foundation/util/CommonClasses.h"
#include "settings/SQLToolOptions.h"

namespace harlock {

int FormatterTabWidth(const QByteArray& tabStops)
{
    bool ok = false;
    const int width = tabStops.trimmed().toInt(&ok);
    return ok && width > 0 ? width : 4;
}

TSQLFormatOptions SQLFormatOptionsFromSettings(const TBaseSQLFormatterOptions* formatter,
                                               const TEditorProperties* editor, int serverType)
{
    TSQLFormatOptions o;
    o.ServerType = serverType & 0x7F;
    if (formatter) {
        o.InLine = uint16_t(formatter->OptionInLine.toInt());
        o.Option = uint8_t(formatter->Option.toInt());
        o.CRLFFirstElement = uint16_t(formatter->OptionCRLFFirstElement.toInt());
        o.OrAnd = TOrAndOption(formatter->OptionOrAnd);
        o.CaseReservedWord = TCaseWord(formatter->CaseReservedWord);
        o.CaseIdentifier = TCaseWord(formatter->CaseIdentifier);
        o.ListIndent = std::max(0, formatter->ListIndent);
    }
    if (editor) {
        // A margin of 0 would wrap after every token: the formatter's own width stays.
        if (editor->Display.RightMargin > 0)
            o.RightMargin = editor->Display.RightMargin;
        o.TabWidth = FormatterTabWidth(editor->General.TabStops);
    } else {
        o.TabWidth = 4;
    }
    return o;
}

} // namespace harlock
