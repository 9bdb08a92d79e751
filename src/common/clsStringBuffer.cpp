#include "clsStringBuffer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr qsizetype kGrowthStep = 15000;
}

void clsStringBuffer::initialise()
{
    mText = QString();
    mCapacity = 0;
}

void clsStringBuffer::append(const QString &sNew)
{
    if (reserveFor(sNew.size())) {
        mText.append(sNew);
        handOver();
    }
}

void clsStringBuffer::append(QLatin1StringView sNew)
{
    if (reserveFor(sNew.size())) {
        mText.append(sNew);
        handOver();
    }
}

void clsStringBuffer::appendWork(Work work)
{
    if (!mDeferring) {
        work(*this);
        return;
    }
    mDeferred.push_back({std::exchange(mText, QString()), std::move(work)});
    mCapacity = 0;
}

void clsStringBuffer::replayInto(clsStringBuffer &out)
{
    for (Deferred &part : mDeferred) {
        out.append(part.before);
        part.before = QString();
        part.work(out);
        part.work = Work();
    }
    mDeferred.clear();
    out.append(mText);
    initialise();
}

void clsStringBuffer::setSink(std::function<void(QStringView)> sink, qsizetype chunk)
{
    mSink = std::move(sink);
    mChunk = chunk;
}

void clsStringBuffer::handOver()
{
    if (mSink && mText.size() >= mChunk) {
        mSink(mText);
        mText.resize(0);   // keeps the room
    }
}

void clsStringBuffer::flush()
{
    if (mSink && !mText.isEmpty()) {
        mSink(mText);
        mText.resize(0);
    }
}

bool clsStringBuffer::reserveFor(qsizetype n)
{
    if (n == 0)
        return false;
    if (mText.size() + n >= mCapacity) {
        // nearbyint rounds halves to even in the default rounding mode.
        // At least doubling once the text is large, so that writing a file of a
        // hundred megabytes copies it a few times, not thousands.
        const double k = std::nearbyint(double(n) / double(kGrowthStep) + 1.0);
        mCapacity += std::max(qsizetype(k) * kGrowthStep, mCapacity);
        mText.reserve(mCapacity);
    } else if (mText.capacity() < mCapacity) {
        // A copy handed out by getString shares the text; the first append after
        // it detaches, so restore the reserve instead of growing piece by piece.
        mText.reserve(mCapacity);
    }
    return true;
}
