#pragma once

#include "foundation/util/Exception.h"
#include "reports/HTMLText.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace harlock {

class TSQLUniSyn;

struct THTMLReportEnums {
    Q_GADGET
public:
    // The object kinds a report can name; the names are their stored form.
    enum THTMLReportObjectType : uint8_t {
        moDomain,
        moTable,
        moView,
        moProcedure,
        moTrigger,
        moGenerator,
        moException,
        moFunction,
        moIndex,
        moForeignKey,
        moCheck,
        moRole,
        moRule,
        moSequence,
        moType,
        moAggregate,
        moOperator,
        moLanguage,
        moSchema,
        moTableSpace,
        moStoredFunction,
        moDefault,
        moAssembly,
        moDDLTrigger,
        moSynonym,
        moPartitionFunc,
        moPartitionScheme,
        moXMLSchemaColl,
        moBlobFilter,
        moUser,
        moScheduledEvent,
        moUnknown,
        moPackage,
        moPackageBody,
        moMaterializedView,
        moMaterializedViewLog,
        moCluster,
        moDatabaseLink,
        moObjectType,
        moObjectTypeBody,
        moArrayType,
        moIndexType,
        moDimension,
        moLibrary,
        moJavaSource,
        moJavaClass,
        moJavaResource,
        moDirectory,
        moDatabaseAndSchemaTrigger,
        moRedoLog,
        moQueueTable,
        moContext,
        moProfile,
        moRollbackSegment,
        moResourcePlan,
        moConsumerGroup,
        moMQTable,
        moAlias,
        moNickName,
        moUDS,
        moUDT,
        moBufferPool,
        moEventMonitor,
        moWrapper,
        moUserMapping,
        moServer,
        moPartitionGroup,
        moGroup,
        moSQLVariable,
        moTrustedContext,
        moAuditPolicy,
        moDBRole,
        moSecLabelComponent,
        moSecPolicy,
        moSecLabel,
        moGlobalTemporaryTable,
        moModule,
        moFullTextCatalog,
        moSymmetricKey,
        moAsymmetricKey,
        moCertificate,
        moCompositeType,
        moEnumType,
        moRangeType,
        moQueue,
        moMessageType,
        moContract,
        moBrokerService,
        moRoute,
        moRemoteServiceBinding,
        moLogin,
        moBackupDevice,
        moJob,
        moSchedule,
        moAlert,
        moProxy,
        moCredential,
        moLinkedServer,
        moEndPoint,
        moDDLServerTrigger,
        moServerRole,
        moDTSPackage,
        moNotifyOperator,
        moFederatedServer,
        moLogFileGroup,
        moEmbUser,
        moCollation,
        moSqlFunction,
        moForeignDataWrapper,
        moForeignServer,
        moPolicy
    };
    Q_ENUM(THTMLReportObjectType)
};
using THTMLReportObjectType = THTMLReportEnums::THTMLReportObjectType;
constexpr int HTMLReportObjectTypeCount = int(THTMLReportEnums::moPolicy) + 1;
using THTMLReportObjectTypes = std::bitset<HTMLReportObjectTypeCount>;

// The stored name of a kind, and the kind of a stored name (false when unknown).
QString HTMLReportObjectTypeName(THTMLReportObjectType kind);
bool HTMLReportObjectTypeFromName(const QString& name, THTMLReportObjectType& kind);

// Unwinds a run the user aborted; carries no message.
class HTMLReportException : public Exception {
public:
    HTMLReportException() : Exception(QString()) {}
};

// The registration of one object page.
struct THTMLReportObjectFile {
    QString Name;
    THTMLReportObjectType Kind = THTMLReportEnums::moUnknown;
    QString FileName;
};

// The registered object pages in registration order, found by kind and exact name.
class THTMLReportObjectFiles {
public:
    int Count() const { return int(FItems.size()); }
    const THTMLReportObjectFile& Item(int index) const { return FItems[size_t(index)]; }
    // The index of the item of that kind and name, -1 when none.
    int Find(THTMLReportObjectType kind, const QString& name) const;
    // Whether a file name (compared without case) is taken within the kind.
    bool FileNameTaken(THTMLReportObjectType kind, const QString& fileName) const;
    void Add(const THTMLReportObjectFile& item);

private:
    std::vector<THTMLReportObjectFile> FItems;
    QHash<QString, int> FByName;
    QHash<QString, int> FByFileName;
};

// Writes the fragments of one page, UTF-8, to a stream it does not own. Every text
// argument named "text" or "caption" is plain text and escaped here; "markup" is written as it is.
class THTMLWriter {
public:
    explicit THTMLWriter(QIODevice* stream) : Stream(stream) {}

    void WriteText(const QString& markup);
    void WriteNarrowText(const QByteArray& markup);
    void WriteLine(const QString& markup);
    void BeginTable(const QString& width = {});
    void WriteHeaderCell(const QString& width, const QString& caption);
    void EndTable();
    void BeginRow();
    void EndRow();
    void WriteTextCell(const QString& text, const QString& align = {});
    // A cell of a comment: line breaks as "<br>".
    void WriteCommentCell(const QString& comment);
    void WriteCheckCell(bool checked, const QString& prefix);
    // A link to a page; without a page the text as a plain cell.
    void WriteLinkCell(const QString& page, const QString& text);
    void WriteFolderLinkCell(const QString& folder, const QString& page, const QString& text);
    void WriteLink(const QString& href, const QString& markup);
    void BeginParagraph(const QString& cls);
    void EndParagraph();
    void WriteSpace();
    void WriteNewLine();
    void WriteImage(const QString& src);
    void WriteHeading(const QString& text);
    void WriteEmptyParagraph();
    // A "Base" paragraph of a plain text.
    void WriteBaseParagraph(const QString& text);
    void WriteSectionEntry(int count, const QString& path, const QString& caption);

    QIODevice* Stream;

private:
    void WriteCellMarkup(const QString& markup, const QString& align);
    static QString LinkMarkup(const QString& href, const QString& markup);
    // A link cell; without an href the text as a plain cell.
    void WriteHrefCell(const QString& href, const QString& text);
};

// The server-independent HTML report: the file set, the page names, the page frame,
// highlighted definitions, progress and abort. A flavour reads the model and writes the pages
// in WriteReport. Runs in one thread; the events are fired in it.
class THTMLReport {
public:
    THTMLReport();
    virtual ~THTMLReport();
    THTMLReport(const THTMLReport&) = delete;
    THTMLReport& operator=(const THTMLReport&) = delete;

    QString Folder;
    bool OpenReport = false;
    THTMLReportObjectFiles ObjectFiles;
    QImage GoPrevImage, GoIndexImage, GoNextImage, YesImage, PKImage, FKImage;
    THTMLReportObjectTypes ObjectTypes;
    bool Aborted = false;
    QString Header;
    // Written unchanged: it may hold markup.
    QString Footer;
    int DDLFontSize = 0;
    // The style sheet written as "HTMLReport.css"; the process-wide sheet when empty.
    QStringList StyleSheet;

    std::function<void(THTMLReport* sender, const QString& name, bool& abort)> OnProgress;
    std::function<void(THTMLReport* sender, int count, const QString& section)> OnSectionStart;
    std::function<void(THTMLReport* sender, int total)> OnTotal;
    std::function<void(THTMLReport* sender)> OnAfterExecute;
    std::function<void(THTMLReport* sender)> OnBeforeExecute;
    // Opens a written page; the desktop's browser when empty.
    std::function<void(const QString& file)> OnOpenPage;

    // The analyser whose word lists, server type and dialect the definitions are
    // highlighted with; only read through its thread-safe copies. Not owned.
    void SetSyntaxAnalyzer(TSQLUniSyn* analyzer);
    TSQLUniSyn* SyntaxAnalyzer() const { return FSyntaxAnalyzer; }

    // Runs the report. An abort ends in Aborted; other failures propagate.
    void Execute();
    void OpenIndexPage();
    // Set by Execute when the run failed with an error.
    bool Failed() const { return FFailed; }

    QString GetFolder() const;
    QString GetObjectPage(THTMLReportObjectType kind, const QString& name) const;
    // Turns a definition text into a style block followed by a span of highlighted text.
    virtual QString HighlightDDL(const QString& text);

protected:
    using TBodyWriter = std::function<void(THTMLWriter& writer, int arg)>;

    virtual void Prepare();
    virtual void WriteReport() {}
    virtual void Finish();
    virtual QString GetTitle() { return {}; }

    // Fires OnProgress; raises HTMLReportException when the handler aborts.
    void DoProgress(const QString& name);
    void WritePage(const QString& fileName, const QString& title, const QString& styleSheet,
                   const QString& heading, const QString& prev, const QString& index,
                   const QString& next, const QString& imagesPrefix, const TBodyWriter& body,
                   int arg);
    QString GetObjectFileName(THTMLReportObjectType kind, const QString& name);
    void WriteDDL(THTMLWriter& writer, const QString& text);

private:
    TSQLUniSyn* FSyntaxAnalyzer = nullptr;
    std::unique_ptr<TSQLUniSyn> FOwnAnalyzer;
    bool FFailed = false;
};

} // namespace harlock
