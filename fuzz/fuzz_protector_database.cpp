// The hearing-protector database. A refused database leaves the protectors in
// use as they were; every protector of an accepted one gives a finite protected
// level (or "cannot compute") under every rating rule, for logs of each kind.

#include "FuzzSupport.h"

#include "basHPD.h"
#include "basProtectedLevel.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <cmath>
#include <optional>

namespace {

// Logs each rating method can work on: an octave log (octave method), A and C
// weighted broadband (HML), C weighted with a dose (SNR, NRR).
std::vector<std::shared_ptr<clsLog>> makeLogs()
{
    std::vector<std::shared_ptr<clsLog>> logs;
    auto octave = std::make_shared<clsLog>();
    octave->setMode(clsLog::modeFullOctave());
    octave->setFreqWeightA(QStringLiteral("A"));
    // Every band from 0 to the last gets a level of 80 plus its index, so band 0 holds 80 and band
    // 3 holds 83.
    for (int b = 0; b <= octave->LastBand(); ++b)
        octave->LeqCumA(b).setValue(80.0f + float(b));
    logs.push_back(octave);

    auto hml = std::make_shared<clsLog>();
    hml->setMode(clsLog::modeBroadband());
    // Channel B is turned on so that this log carries an A-weighted level in channel A and a
    // C-weighted level in channel B.
    hml->IsChannelBOn = true;
    hml->setFreqWeightA(QStringLiteral("A"));
    hml->setFreqWeightB(QStringLiteral("C"));
    hml->LeqCumA(0).setValue(92.5f);
    hml->LeqCumB.setValue(95.0f);
    logs.push_back(hml);

    auto c = std::make_shared<clsLog>();
    c->setMode(clsLog::modeBroadband());
    c->setFreqWeightA(QStringLiteral("C"));
    c->LeqCumA(0).setValue(101.0f);
    c->DoseMTCumA().setValue(150.0f);
    // A four-hour span between start and end gives the dose log a duration to go with its dose of
    // 150.
    c->StartDate.setDate(QStringLiteral("01/03/2024"));
    c->StartTime.setTime(QStringLiteral("08:00:00"));
    c->EndDate.setDate(QStringLiteral("01/03/2024"));
    c->EndTime.setTime(QStringLiteral("12:00:00"));
    logs.push_back(c);
    return logs;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once per process and shared by every input.
    static const std::vector<std::shared_ptr<clsLog>> logs = makeLogs();

    // The protectors in use before: one known entry.
    auto known = std::make_shared<clsHP>();
    known->HPDId = 1;
    known->Name = QStringLiteral("in use");
    // The table is reset to one known protector, so a refused load can be checked against that
    // same object.
    gColHPDs.clear();
    gColHPDs.add(known, QStringLiteral("~1"));

    // The input is written under the database's own file name, and the messages are cleared first
    // so that only the load's messages are checked.
    const QString path = fuzz::WriteFile(HPDDatabaseFileName(), fuzz::Bytes(data, size));
    fuzz::TakeMessages();
    if (!LoadHPDDatabaseFrom(path, true)) {
        // Items are numbered from 1, so a refusal must leave exactly one item, and it must be the
        // very object added above.
        fuzz::Check(gColHPDs.count() == 1 && gColHPDs.item(1) == known,
                    QStringLiteral("a refused database changed the protectors in use"));
        const QList<QString> messages = fuzz::TakeMessages();
        // The first message must be non-empty, because it stands for the reason given to the user.
        fuzz::Check(!messages.isEmpty() && !messages.front().isEmpty(),
                    QStringLiteral("a database was refused without a reason"));
        return 0;
    }

    clsOptions options;
    // The ids must run 1, 2, 3… in table order, and the type must be 0 or 1.
    for (int i = 1; i <= gColHPDs.count(); ++i) {
        const clsHP &hp = *gColHPDs.item(i);
        fuzz::Check(hp.HPDId == i, QStringLiteral("protector %1 has the id %2").arg(i).arg(hp.HPDId));
        fuzz::Check(hp.Tipe == 0 || hp.Tipe == 1, QStringLiteral("protector %1 has the type %2").arg(i).arg(hp.Tipe));
        // That makes 3 rules × 4 methods × 3 logs × 4 correction codes, or 144 calls per
        // protector.
        for (qint16 rule : {clsOptions::eHPDModeEUHSE, clsOptions::eHPDModeUSOSHA, clsOptions::eHPDModeUSNIOSH}) {
            options.HPDCalc = rule;
            for (const char *method : {"Auto", "HML", "SNR", "NRR"}) {
                options.HPDCalcMethod = QLatin1String(method);
                for (const auto &log : logs)
                    for (qint32 code = 0; code <= 3; ++code) {
                        // No value means "cannot compute" and is accepted; any value that is given
                        // must be finite.
                        const std::optional<float> level = APL_PAR_ENL(hp, *log, options, code);
                        fuzz::Check(!level || std::isfinite(*level),
                                    QStringLiteral("protector %1 gives the level %2 (rule %3, method %4, correction %5)")
                                        .arg(i)
                                        .arg(double(level.value_or(0)))
                                        .arg(rule)
                                        .arg(QLatin1String(method))
                                        .arg(code));
                    }
            }
        }
    }
    return 0;
}
