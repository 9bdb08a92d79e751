#include "IntervalElement.h"

#include "basNumbers.h"

#include "clsDate.h"
#include "clsTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <string>
#include <vector>

namespace {


// A whole number in decimal with leading zeros up to `width` digits (printf's
// "%0*u"); answers the number of characters put.
std::size_t putDigits(char *out, unsigned value, int width)
{
    char digits[16];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < width)
        digits[n++] = '0';
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return std::size_t(n);
}

std::size_t putText(char *out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

class Writer {
public:
    std::string text;

    void open(const char *name)
    {
        text += '<';
        text += name;
        text += '>';
    }
    void close(const char *name)
    {
        text += "</";
        text += name;
        text += '>';
    }
    void element(const std::string &name, const char *value, std::size_t length)
    {
        text += '<';
        text += name;
        text += '>';
        text.append(value, length);
        text += "</";
        text += name;
        text += '>';
    }
    // A level: left out when 0, else at most 7 significant digits with ".".
    void level(const std::string &name, double value)
    {
        const float v = float(value);
        if (v == 0 || !std::isfinite(v))
            return;
        char buf[32];
        element(name, buf, GeneralNumberChars(double(v), 7, buf));
    }
    // A value as read beside the one in use, where they differ as written:
    // written also when it is 0 (none), which must not pass for the value in use.
    void asideWhereItDiffers(const char *name, double asRead, double inUse)
    {
        const float v = float(asRead);
        if (!std::isfinite(v))
            return;
        char buf[32], used[32];
        const std::size_t length = GeneralNumberChars(double(v), 7, buf);
        const float u = float(inUse);
        if (std::isfinite(u) && std::string_view(buf, length) == std::string_view(used, GeneralNumberChars(double(u), 7, used)))
            return;
        element(name, buf, length);
    }
    void flag(const char *name, bool value)
    {
        if (value)
            element(name, "-1", 2);
    }
    // A time of day, as the text writer treats it: the start time "time" is
    // left out at midnight (and written empty when it is no time), the event
    // times are left out only when they are no time.
    void time(const char *name, qint32 seconds, bool startTime)
    {
        // What a time object made from these seconds shows: hours (two digits at
        // least), minutes and seconds; nothing for a negative count.
        char buf[32];
        std::size_t length = 0;
        if (seconds >= 0) {
            length = putDigits(buf, unsigned(seconds / 3600), 2);
            buf[length++] = ':';
            length += putDigits(buf + length, unsigned(seconds / 60 % 60), 2);
            buf[length++] = ':';
            length += putDigits(buf + length, unsigned(seconds % 60), 2);
        }
        const std::string_view text(buf, length);
        if (startTime ? text == "00:00:00" : text.empty())
            return;
        element(name, buf, length);
    }
    // The date of a record as written, with "/" escaped as the value writers
    // store it; empty for no date. Records of a log mostly share their day, so
    // the text of the last one is kept.
    std::string_view date(double value)
    {
        if (!mHasDate || std::memcmp(&value, &mDateValue, sizeof value) != 0) {
            mDateValue = value;
            mHasDate = true;
            mDateLength = 0;
            const clsDate d = clsDate::FromDateValue(value);
            const bool noDate = d.Day == 1 && d.Month == 1 && d.Year == 1900;
            if (!noDate && d.IsDate() && d.Day > 0 && d.Month > 0 && d.Year > 0) {
                std::size_t n = putDigits(mDate, unsigned(d.Day), 2);
                n += putText(mDate + n, "&#47;");
                n += putDigits(mDate + n, unsigned(d.Month), 2);
                n += putText(mDate + n, "&#47;");
                n += putDigits(mDate + n, unsigned(d.Year), 4);
                mDateLength = n;
            }
        }
        return std::string_view(mDate, mDateLength);
    }
    // A band container, written only when one of its bands is.
    template <typename Value>
    void bands(const char *container, const std::vector<std::string> &names, Value value)
    {
        const std::size_t mark = text.size();
        open(container);
        const std::size_t body = text.size();
        for (std::size_t b = 0; b < names.size(); ++b)
            level(names[b], value(int(b)));
        if (text.size() == body)
            text.resize(mark);
        else
            close(container);
    }

private:
    double mDateValue = 0;
    bool mHasDate = false;
    char mDate[48] = {};
    std::size_t mDateLength = 0;
};

} // namespace

namespace {

void writeInterval(Writer &w, const LogInterval &r, const clsLogShared &shared, bool bChannelBOn, bool meterAside)
{
    const std::vector<std::string> &names = shared.BandElementNames();
    w.open("intvl");
    // Dates always with "/", stored escaped as the value writers store it.
    if (const std::string_view date = w.date(r.SampleDate); !date.empty())
        w.element("date", date.data(), date.size());
    w.time("time", r.SampleTime, true);
    w.open("ca");
    w.bands("leq", names, [&r](int b) { return r.mObjLeqA[b]; });
    w.bands("lmin", names, [&r](int b) { return r.mObjLminA[b]; });
    w.bands("lmax", names, [&r](int b) { return r.mObjLmaxA[b]; });
    w.level("peak", r.PeakA);
    w.time("lmintm", r.LminTimeA, false);
    w.time("lmaxtm", r.LmaxTimeA, false);
    w.time("peaktm", r.PeakTimeA, false);
    w.level("dose", r.DoseA);
    w.level("lex", r.LepdA);
    w.level("le", r.SELA);
    w.level("ltm3", r.Ltm3A);
    w.level("ltm5", r.Ltm5A);
    w.level("pa2h", r.Pa2hA);
    w.flag("ol", r.OverloadedA);
    for (int n = 1; n <= LnValues::Positions; ++n) {
        const std::string name = "ln" + std::to_string(n);
        w.bands(name.c_str(), names, [&r, n](int b) { return r.mObjLnA(b, n); });
    }
    if (meterAside) {
        w.asideWhereItDiffers("meterdose", r.DoseAv, r.DoseA);
        w.asideWhereItDiffers("meterpa2h", r.Pa2hAv, r.Pa2hA);
    }
    w.close("ca");
    if (bChannelBOn) {
        w.open("cb");
        w.level("leq", r.LeqB);
        w.level("lmin", r.LminB);
        w.level("lmax", r.LmaxB);
        w.level("peak", r.PeakB);
        w.level("dose", r.DoseB);
        w.level("lex", r.LepdB);
        w.level("le", r.SELB);
        w.level("pa2h", r.Pa2hB);
        w.flag("ol", r.OverloadedB);
        if (meterAside) {
            w.asideWhereItDiffers("meterdose", r.DoseBv, r.DoseB);
            w.asideWhereItDiffers("meterpa2h", r.Pa2hBv, r.Pa2hB);
        }
        w.close("cb");
    }
    w.close("intvl");
}

} // namespace

QString IntervalElementText(const LogInterval &r, const clsLogShared &shared, bool bChannelBOn, bool meterValuesAside)
{
    Writer w;
    w.text.reserve(512);
    writeInterval(w, r, shared, bChannelBOn, meterValuesAside);
    return QString::fromLatin1(w.text.data(), qsizetype(w.text.size()));
}

void AppendIntervalElement(clsStringBuffer &buffer, const LogInterval &r, const clsLogShared &shared,
                           bool bChannelBOn, bool meterValuesAside)
{
    // One reusable text per thread: a log writes its intervals one after the other.
    thread_local Writer w;
    w.text.clear();
    writeInterval(w, r, shared, bChannelBOn, meterValuesAside);
    buffer.append(QLatin1StringView(w.text.data(), qsizetype(w.text.size())));
}
