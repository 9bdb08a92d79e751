#pragma once
// The data files the random journeys start with. The first two are the survey
// files every journey has opened (a broadband, an octave and a third-octave log
// of a dose meter's data set, and a hand-held meter's log); the others hold a
// log of every other kind the program reads, each as small as a seed stays
// quick with:
//   - a broadband and an octave log measured in C and in Z;
//   - downloads from the simulated instruments, saved as the program saves a
//     download: an old Nimbet dose meter's and sound level meter's logs of
//     several intervals, a machine logger's run stopped within an interval, a
//     Brevan run stopped within an interval and one measured in C holding the
//     meter's own values, and a Tavera meter's log;
//   - an old dose meters' sound file with a log of a meter that counts in an
//     exchange rate and one of a meter that gives none, an old dose meter's
//     comma-separated file without intervals or dates, and a machine log
//     whose header ends long after its last interval, opened as they are.

#include <QByteArray>
#include <QString>

#include <vector>

namespace journey {

struct FixtureFile {
    QString name;
    QByteArray bytes;
};

// The two survey files, their dose meter's data sets of this model (a Brevan
// meter's, unless told).
std::vector<FixtureFile> SurveyFixtures(const QString &meter = QStringLiteral("TK216L"));

// The survey files and the files of every other kind, in the order a journey
// names them on the program's command line. The downloads talk to simulated
// instruments on pseudo-terminals: they are made once a run of the test
// program, before its first journey starts the program, and kept.
const std::vector<FixtureFile> &EveryKindOfFixture();

} // namespace journey
