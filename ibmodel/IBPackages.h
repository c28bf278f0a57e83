#pragma once

#include "ibmodel/IBDependencies.h"

#include <QString>
#include <QStringList>

namespace harlock {

// A PSQL package of a Firebird 3 database: its header and body sources as the
// server stores them.
class TIFPackage : public TIFRelatedItem {
    Q_OBJECT
    Q_PROPERTY(QString Header READ GetHeader WRITE SetHeader)
    Q_PROPERTY(QString Body READ GetBody WRITE SetBody)
    Q_PROPERTY(bool Valid READ GetValid WRITE SetValid)
public:
    // Statement kind codes.
    static constexpr int sCreatingPackageHeader = 110;
    static constexpr int sCreatingPackageBody = 111;
    static constexpr int sDroppingPackage = 112;
    static constexpr int sAlteringPackageHeader = 114;
    static constexpr int sRecreatingPackageBody = 118;

    explicit TIFPackage(TCollection* collection = nullptr) : TIFRelatedItem(collection) {}

    QString GetHeader() const { return FHeader; }
    void SetHeader(const QString& value);
    QString GetBody() const { return FBody; }
    void SetBody(const QString& value);
    bool GetValid() const { return FValid; }
    void SetValid(bool value) { FValid = value; }
    // The trimmed names of the package's procedures (ifobProcedure) or functions
    // (any other kind) whose private flag is the one given.
    void GetMemberNames(int kind, QStringList& list, bool isPrivate);

    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    QString GetDescriptionSQL(bool asParameter) override;
    bool IsRenamed() const override { return false; }
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    void GetCreateSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;

private:
    // Appends the framed statement to the script and queues the bare one.
    void AddScriptStatement(QString& text, int kind, const QString& statement);
    QString HeaderStatement(const QString& verb) const;
    QString BodyStatement(const QString& verb) const;

    QString FHeader;
    QString FBody;
    bool FValid = true;
};

class TIFPackages : public TIFTypedItemsCollection<TIFPackage> {
    Q_OBJECT
public:
    explicit TIFPackages(QObject* owner) : TIFTypedItemsCollection(owner) {}
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
};

} // namespace harlock
