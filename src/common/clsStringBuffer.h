#pragma once
// A text buffer for writing a whole data file: thousands of small pieces (one
// per field of every interval) are appended, and the text is taken once at the
// end. Space is reserved in large steps so that an append is a copy into
// reserved room and the collected text is moved only rarely.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <functional>
#include <vector>

class clsStringBuffer {
public:
    // Empties the buffer and gives back its reserved room.
    void initialise();

    // Appends a piece; an empty piece changes nothing. When the piece does not
    // fit with room to spare, the reserve grows by k * 15000 characters, where
    // k is len / 15000 + 1 rounded to the nearest whole number (halves to even),
    // which always exceeds the piece's length, or by the reserve itself when that
    // is more (so a large text doubles its room instead of creeping).
    void append(const QString &sNew);
    // The same for Latin-1 text (element names, numbers, dates), without a QString in between.
    void append(QLatin1StringView sNew);

    // The text collected so far (a copy; later appends do not change it).
    QString getString() const { return mText; }

    // Streams instead of collecting: once the text reaches `chunk` characters it
    // is handed to the sink and the buffer starts again in the same room, so a
    // large file is written without ever being held whole. flush() hands over
    // the rest. Pieces are handed over whole.
    void setSink(std::function<void(QStringView)> sink, qsizetype chunk);
    void flush();

    // Work that writes a part of the text in its place later: a long log's
    // intervals, written from a snapshot of its records on another thread. A
    // buffer that defers keeps the work, in order with the text around it, for
    // replayInto; any other buffer runs it at once.
    using Work = std::function<void(clsStringBuffer &)>;
    void appendWork(Work work);
    void setDeferring(bool on) { mDeferring = on; }
    // Appends what a deferring buffer collected, text and work in their order,
    // to `out` (the work runs now, writing into `out`); this buffer is left empty.
    void replayInto(clsStringBuffer &out);

    // Number of characters collected (UTF-16 units, like QString::size).
    qsizetype getLength() const { return mText.size(); }

    // Number of characters reserved by the growth rule above.
    qsizetype capacity() const { return mCapacity; }

private:
    // Grows the reserve for n more characters; false when there is nothing to add.
    bool reserveFor(qsizetype n);

    void handOver();

    QString mText;
    qsizetype mCapacity = 0;
    std::function<void(QStringView)> mSink;
    qsizetype mChunk = 0;
    bool mDeferring = false;
    struct Deferred {
        QString before;
        Work work;
    };
    std::vector<Deferred> mDeferred;
};
