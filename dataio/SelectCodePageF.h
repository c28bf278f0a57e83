#pragma once

// The code-page choice for a script that is opened or run from a file, with the encodings
// of the server kind and the database's default character set.

#include "sqleditor/BaseSelectCodePageF.h"

class QIODevice;

namespace harlock {

class TMetaDatabase;

class TfmSelectCodePage : public TfmBaseSelectCodePage {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 34;

    explicit TfmSelectCodePage(QWidget* parent = nullptr);
    // Selects "Other encoding" with that encoding in the list.
    void ChooseOther(TCharsetType charset);

protected:
    TCharsetType GetDatabaseCharset(QObject* database) const override;
    // The server kind's character sets and "Unicode (UCS-2)", sorted; Unicode selected.
    void FillEncodingList() override;
    QString GetPlacementKey() const override;
};

// The code page of a script stream: codePage starts as the database's default (ctUndefined
// without one) and is the choice on true. A detected Unicode text is taken without asking
// when acceptDetectedUnicode is set; otherwise the dialog asks. False for no stream or
// Cancel. A helpContext below 0 keeps the dialog's own.
bool SelectScriptCodePage(QIODevice* stream, TMetaDatabase* database, TCharsetType& codePage,
                          bool acceptDetectedUnicode, int helpContext = -1);

} // namespace harlock
