// grammar_bench BRACKETS VIEWS
// Times the SQL grammar and the plan parser on hostile shapes, one line per figure: a
// condition of BRACKETS unclosed brackets, BRACKETS/10 closed ones, and a chain of VIEWS
// views each reading the one below it twice (2^VIEWS tables), for 1..VIEWS levels.
#include "sqlparse/grammar/CommonParser.h"
#include "sqlparse/grammar/PlanParser.h"
#include "sqlparse/grammar/SqlGrammar.h"

#include <QElapsedTimer>
#include <QMap>

#include <cstdio>
#include <cstdlib>

namespace {

// Serves view sources from memory, so the plan parser runs without a server. V2 joins V1 twice and
// V1 joins V0 twice, so V2 reaches t four times.
class TChainDatabase : public harlock::IPlanParserDatabase {
public:
    explicit TChainDatabase(int depth)
    {
        // Keys are upper case while the sources say v0, v1; the lookup is case-sensitive, so names
        // must arrive in upper case.
        FViews["V0"] = QStringLiteral("select * from t");
        for (int i = 1; i <= depth; ++i)
            FViews[QStringLiteral("V%1").arg(i)] =
                QStringLiteral("select * from v%1 a join v%1 b on a.id = b.id").arg(i - 1);
    }
    bool IsProcedure(const QString&) const override { return false; }
    bool GetViewSource(const QString& name, QString& source) const override
    {
        // t has no entry, so the false returned for it ends the chain.
        if (!FViews.contains(name))
            return false;
        source = FViews.value(name);
        return true;
    }

private:
    QMap<QString, QString> FViews;
};

// Each call builds a new parser and loads the grammar before the clock starts. The result of Parse
// is not looked at, so the figure is time only.
double parseMs(const QByteArray& text)
{
    harlock::TCommonParser parser;
    parser.LoadGrammar(harlock::SqlPatternGrammar());
    QElapsedTimer timer;
    timer.start();
    parser.Parse(text);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BRACKETS VIEWS\n", argv[0]);
        return 2;
    }
    const int brackets = std::atoi(argv[1]);
    const int views = std::atoi(argv[2]);
    // 1000 gives 250, 500 and 1000. Below 4 the start is 0, which doubling never raises, so the
    // break ends the loop after one line.
    for (int n = brackets / 4; n <= brackets; n *= 2) {
        std::printf("unclosed brackets %d: %.2f ms\n", n,
                    parseMs("select * from t where " + QByteArray(n, '(') + "a = 1"));
        if (n <= 0)
            break;
    }
    const int closed = brackets / 10;
    std::printf("closed brackets %d: %.2f ms\n", closed,
                parseMs("select * from t where " + QByteArray(closed, '(') + "a = 1" +
                        QByteArray(closed, ')')));
    TChainDatabase database(views);
    for (int level = 1; level <= views; ++level) {
        harlock::TIBPlanParser parser(&database);
        QElapsedTimer timer;
        timer.start();
        int aliases = 0;
        try {
            parser.Parse(QStringLiteral("select * from v%1").arg(level).toLatin1());
            aliases = int(parser.ItemPreOrder(0)->Aliases().size());
        } catch (const harlock::EIBPlanParser&) {
            // Marks a refused level; its line shows 0 aliases and the time until the refusal, and
            // the loop goes on.
            aliases = -1;
        }
        std::printf("views nested %d (%d aliases%s): %.2f ms\n", level, aliases < 0 ? 0 : aliases,
                    aliases < 0 ? ", refused" : "", timer.nsecsElapsed() / 1e6);
    }
    return 0;
}
