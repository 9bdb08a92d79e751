// What the instruments send. The first byte chooses the reader:
//   0-3  a binary log of the Tavera, early Tavera, Brevan and early Brevan
//        families: its list entry, then its memory block after the header, as
//        the memory reads deliver it. A log that is refused keeps nothing; one
//        that is taken saves and opens again the same.
//   4-7  a text reply of the hand-held meters, read in each frame the meters
//        use: one whose frame is not whole is refused; the text of one taken is
//        exactly as long as its frame says, and every field reader at every
//        position of it raises at most the program's own error, and numbers it
//        gives are finite.

#include "FuzzSupport.h"

#include "AppError.h"
#include "BinaryLogRecords.h"
#include "BinaryProtocol.h"
#include "TextProtocol.h"
#include "clsDate.h"
#include "clsInsData.h"
#include "clsTime.h"

#include <cmath>

namespace {

struct FamilyIdentity {
    BinaryFamily family;
    const char *insName;
    float firmware;
};
const FamilyIdentity kFamilies[] = {
    {BinaryFamily::Tavera, "Tavera S", 1.06f},
    {BinaryFamily::TaveraEarly, "Tavera S", 1.05f},
    {BinaryFamily::Brevan, "TK216L", 1.01f},
    {BinaryFamily::BrevanEarly, "TK216L", 1.00f},
};

void binaryLog(const FamilyIdentity &identity, const QByteArray &bytes)
{
    const BinaryLayout &layout = LayoutOf(identity.family);
    const QByteArray entry = bytes.left(layout.entrySize);
    if (entry.size() < layout.entrySize)
        return;   // a short entry reply is a failed read
    auto dataSet = std::make_shared<clsInsData>();
    dataSet->setInsName(QLatin1String(identity.insName));
    dataSet->FirmwareVersion = identity.firmware;
    dataSet->NameX = dataSet->InsName();

    std::shared_ptr<clsLog> log = dataSet->newLog();
    log->SaveDoseCalc = true;
    try {
        log->Name = BinaryLogName(identity.family, entry);
        ApplyBinaryLogEntry(*log, identity.family, entry);
    } catch (const AppError &) {
        return;   // the download reports it and keeps nothing
    }
    const qint32 total = BinaryLogSize(entry);
    if (!LogSizeProblem(layout.headerSize, total).isEmpty())
        return;   // refused before anything is read
    const qsizetype wanted = qsizetype(total) - layout.headerSize;
    QByteArray memory = bytes.mid(layout.entrySize);
    if (memory.size() < wanted)
        return;   // the instrument stopped answering: a failed read
    memory.truncate(wanted);
    clsFile file;
    file.FileName = fuzz::TempPath(QStringLiteral("download.xml"));
    file.InstrumentDatas.add(dataSet);
    try {
        // The steps of the download after the read; an error ends the download,
        // which reports it and keeps nothing.
        ApplyBinaryLogMemory(*log, identity.family, entry, memory);
        log->RecalcValues(4);
        dataSet->Locations.add(log);
        fuzz::Check(fuzz::Settle(file), QStringLiteral("a downloaded log is incomplete"));
        log->SetPlottableValues();
    } catch (const AppError &) {
        return;
    }
    fuzz::CheckSavesAndReopens(file);
}

template <typename F>
void field(F read)
{
    try {
        read();
    } catch (const AppError &) {
    }
}

void finite(double v, const char *what)
{
    fuzz::Check(std::isfinite(v), QStringLiteral("%1 gave %2").arg(QLatin1String(what)).arg(v));
}

// Whether the text taken from a reply is what its frame holds: the characters
// after STX and the four length digits, as many as the digits say (the count
// going round past FFFF), then, in a padded frame, blanks only up to the trailer.
bool AsLongAsItsFrameSays(const QByteArray &reply, const TextFrame &frame, const QByteArray &text)
{
    bool ok = false;
    const qsizetype length = reply.mid(1, 4).toLongLong(&ok, 16);
    const qsizetype between = reply.size() - 5 - frame.trailer;
    if (!ok || !reply.mid(5).startsWith(text) || text.size() % 0x10000 != length || text.size() > between)
        return false;
    if (!frame.padded)
        return text.size() == between;
    for (qsizetype i = 5 + text.size(); i < 5 + between; ++i)
        if (reply.at(i) != ' ')
            return false;
    return true;
}

void textReply(const QByteArray &bytes, const TextFrame &frame)
{
    const bool refused = !TextFrameProblem(bytes, frame).isEmpty();
    std::optional<ReplyPayload> payload;
    try {
        payload.emplace(ReplyPayload::OfFrame(QByteArray("FZ"), bytes, frame));
    } catch (const AppError &) {
        fuzz::Check(refused, QStringLiteral("a reply whose frame is whole was refused"));
        return;
    }
    fuzz::Check(!refused, QStringLiteral("a reply whose frame is not whole was taken"));
    const ReplyPayload &p = *payload;
    fuzz::Check(AsLongAsItsFrameSays(bytes, frame, p.bytes()),
                QStringLiteral("a reply was taken whose text is not as long as its frame says"));
    const qsizetype end = p.size() + 2;
    for (qsizetype from = 1; from <= end; ++from) {
        for (qsizetype length : {1, 2, 4, 6, 8}) {
            field([&] { p.text(from, length); });
            field([&] { p.unsignedHex(from, length); });
            field([&] { finite(p.decimal(from, length), "a decimal field"); });
            field([&] { finite(p.leadingNumber(from, length), "a leading number"); });
        }
        field([&] { p.signedHex16(from); });
        field([&] { p.characterCode(from); });
        for (qint16 scale : {100, 256})
            for (bool high : {false, true})
                field([&] { finite(p.value(from, scale, high), "a level field"); });
        for (qsizetype length : {4, 6}) {
            clsTime time;
            field([&] { p.time(from, length, time); });
        }
        clsDate date;
        field([&] { p.date(from, date); });
        if (from + 8 <= end)
            field([&] { p.entry(from / 8, 8).text(1, 8); });
    }
    field([&] { p.wholeText(); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = fuzz::Bytes(data + 1, size - 1);
    const int selector = data[0] % 8;
    if (selector < 4) {
        binaryLog(kFamilies[selector], rest);
    } else {
        for (const TextFrame &frame : {TextFrame{1}, TextFrame{2}, TextFrame{3}, TextFrame{2, true}, TextFrame{3, true}})
            textReply(rest, frame);
    }
    return 0;
}
