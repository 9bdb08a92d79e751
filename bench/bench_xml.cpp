// Reading interval fields from a large data file: every field of every interval
// goes through GetTagSingle. The baseline is pugixml parsing the same text, so
// the figure to watch is the ratio of the two.

#include "basXML.h"
#include "clsStringBuffer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

namespace {

// The fifteen field names written under each interval's ca element and read back in the same order
// by BM_ReadEveryField.
const QStringList kFields = {
    QStringLiteral("leq"), QStringLiteral("lmin"), QStringLiteral("lmax"), QStringLiteral("peak"),
    QStringLiteral("dose"), QStringLiteral("lepd"), QStringLiteral("sel"), QStringLiteral("ltm3"),
    QStringLiteral("ltm5"), QStringLiteral("pa2h"), QStringLiteral("ln1"), QStringLiteral("ln2"),
    QStringLiteral("ln3"), QStringLiteral("ln4"), QStringLiteral("ln5")};

// Builds a log of the given number of intervals, each with a date, a time and one value per field;
// the value is 60 + ((i + f) % 400) / 10, so interval 3, field 2 gives 60.5, and values stay
// between 60.0 and 99.9.
QByteArray buildDocument(int intervals)
{
    clsStringBuffer buffer;
    buffer.append(QStringLiteral("<?xml version=\"1.0\"?><log>"));
    for (int i = 0; i < intervals; ++i) {
        buffer.append(QStringLiteral("<intvl>"));
        buffer.append(SetTagString(QStringLiteral("date"), QStringLiteral("25/04/2019")));
        buffer.append(SetTagString(QStringLiteral("time"), QStringLiteral("12:00:01")));
        buffer.append(QStringLiteral("<ca>"));
        for (int f = 0; f < kFields.size(); ++f)
            buffer.append(SetTagSingle(kFields[f], 60.0f + float((i + f) % 400) / 10.0f));
        buffer.append(QStringLiteral("</ca></intvl>"));
    }
    buffer.append(QStringLiteral("</log>"));
    return buffer.getString().toUtf8();
}

// Times only the parsing of the whole text; checking ok() keeps the parsed document in use.
void BM_ParseOnly(benchmark::State &state)
{
    const QByteArray text = buildDocument(int(state.range(0)));
    for (auto _ : state) {
        auto doc = LoadXmlDocumentFromData(text);
        benchmark::DoNotOptimize(doc->ok());
    }
    // Items count intervals, so both cases report intervals per second on the same scale.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Parses once outside the timed loop, so only the field reads through GetTagSingle and one
// GetTagString per interval are timed; the sum keeps the reads from being dropped.
void BM_ReadEveryField(benchmark::State &state)
{
    const QByteArray text = buildDocument(int(state.range(0)));
    auto doc = LoadXmlDocumentFromData(text);
    for (auto _ : state) {
        double sum = 0;
        for (pugi::xml_node intvl : doc->documentElement().children("intvl")) {
            const pugi::xml_node ca = intvl.child("ca");
            for (const QString &field : kFields)
                sum += GetTagSingle(ca, field);
            benchmark::DoNotOptimize(GetTagString(intvl, QStringLiteral("date")));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Both cases use the same 10,000-interval text, so their times compare directly.
BENCHMARK(BM_ParseOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryField)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
