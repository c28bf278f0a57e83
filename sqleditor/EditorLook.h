#pragma once

// The look and behaviour an SQL editor control takes from the editor settings: fonts,
// background, gutter, right margin, tabs, undo and the 24 highlighting styles.

#include "foundation/util/CommonClasses.h"
#include "widgets/memo/SyntaxMemo.h"

namespace harlock {

class TSQLUniMemo;

// The memo style of a highlighting element. base: the memo's style of the element before
// (kept where the element's format type leaves a part to the editor); def: the Default
// element (its colours stand in where UseDefForeground / UseDefBackground are set).
TMemoStyle StyleOfAttribute(const TEditorColorAttribute& attr, const TEditorColorAttribute* def,
                            const TMemoStyle& base);

// The editor's own look of a highlighting style name as a settings format: the colours and
// weights the control gives its token styles, on the editor font.
void DefaultFormatOfStyle(const QString& displayName, TSyntaxFormat& format);

// Every option of the settings the memo can show, the highlighting styles included.
void ApplyEditorLook(TSQLUniMemo* memo, const TEditorProperties* settings);
// The highlighting styles alone, on the editor font of display (the memo's font without one).
void ApplyHighlightStyles(TSQLUniMemo* memo, const TEditorColors& colors, const TEditorDisplay* display);

// Makes the editor's default looks the defaults of the settings' highlighting styles
// (TEditorColors resets read them); the server kind's set-up runs on them first.
void InstallEditorStyleDefaults();
void RemoveEditorStyleDefaults();

} // namespace harlock
