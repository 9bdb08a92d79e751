#include "TextFile.h"

#include "LargeBlocks.h"

#include <algorithm>
#include <cstring>

namespace {

// How much is read, and checked, at a time: the NUL is found within this much of
// where it lies.
constexpr qint64 kStretch = qint64(4) << 20;

// The room taken before the first read where the room grows (below): a file up
// to this size is read into one block of its own size.
constexpr qint64 kFirstRoom = qint64(64) << 20;

// AddressSanitizer touches the shadow of a block as the block is taken, so there
// the whole room at once would cost its size before a byte is read.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRoomTouchedWhenTaken = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRoomTouchedWhenTaken = true;
#else
constexpr bool kRoomTouchedWhenTaken = false;
#endif
#else
constexpr bool kRoomTouchedWhenTaken = false;
#endif

// The code unit at a byte offset.
quint32 unitAt(const char *data, qint64 at, const TextForm &form)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data + at);
    quint32 value = 0;
    for (int i = 0; i < form.unitBytes; ++i) {
        const int shift = form.bigEndian ? 8 * (form.unitBytes - 1 - i) : 8 * i;
        value |= quint32(p[i]) << shift;
    }
    return value;
}

// The offset of the first NUL unit of [from, to) (from at a unit's start), or -1.
qint64 firstNul(const char *data, qint64 from, qint64 to, const TextForm &form)
{
    if (form.unitBytes == 1) {
        const void *found = std::memchr(data + from, 0, std::size_t(to - from));
        return found ? static_cast<const char *>(found) - data : -1;
    }
    for (qint64 at = from; at + form.unitBytes <= to; at += form.unitBytes)
        if (unitAt(data, at, form) == 0)
            return at;
    return -1;
}

} // namespace

TextRead ReadTextFile(QFile &file, const TextForm &form, QByteArray &bytes, qint64 *nulAt,
                      const std::function<bool()> &stop)
{
    if (nulAt)
        *nulAt = -1;
    const qint64 unit = std::max(form.unitBytes, 1);
    const qint64 expected = std::max<qint64>(file.size() - file.pos(), 0);
    // The room is one block of the size the file had when it was opened, taken
    // before the first read: its pages take memory only as the reads fill them,
    // so a file of gigabytes that turns to zeros early is refused having taken
    // little more than it read, and a file read whole holds its size and no
    // copy. Under AddressSanitizer, which touches a block's shadow as it is
    // taken, the room is taken a first block at a time and then doubled, each
    // step a copy.
    bytes = QByteArray();
    qint64 got = 0;
    qint64 checked = 0;   // a multiple of the unit: the units before it hold no NUL
    while (true) {
        if (stop && stop()) {
            bytes.clear();
            return TextRead::Stopped;
        }
        qint64 part = 0;
        if (got < expected) {
            if (got == bytes.size()) {
                const qint64 room =
                    kRoomTouchedWhenTaken ? std::min(expected, std::max(kFirstRoom, 2 * got)) : expected;
                // Exactly the room asked for: resize alone would round it up.
                if (bytes.isEmpty()) {
                    bytes = QByteArray(qsizetype(room), Qt::Uninitialized);
                } else {
                    bytes.reserve(qsizetype(room));
                    bytes.resize(qsizetype(room));
                }
                if (room - got >= qint64(kLargeBlockBytes))
                    AdviseHugePages(bytes.data() + got, std::size_t(room - got));
            }
            part = file.read(bytes.data() + got, std::min<qint64>(kStretch, bytes.size() - got));
        } else {
            // Past the size the file had when it was opened: it may have grown meanwhile.
            char more[4096];
            part = file.read(more, sizeof more);
            if (part > 0)
                bytes.append(more, qsizetype(part));
        }
        if (part < 0) {
            bytes.clear();
            return TextRead::Failed;
        }
        if (part == 0)
            break;
        got += part;
        const qint64 whole = got - got % unit;
        const qint64 nul = firstNul(bytes.constData(), checked, whole, form);
        if (nul >= 0) {
            bytes.truncate(qsizetype(nul));
            if (nulAt)
                *nulAt = nul;
            return TextRead::Nul;
        }
        checked = whole;
    }
    bytes.truncate(qsizetype(got));
    return TextRead::Whole;
}

TextPlace PlaceInText(QByteArrayView text, qint64 offset, const TextForm &form)
{
    const qint64 unit = std::max(form.unitBytes, 1);
    offset = std::clamp<qint64>(offset, 0, text.size());
    TextPlace place;
    // A byte order mark is no character of the first line.
    qint64 start = 0;
    if (form.utf8 && text.startsWith("\xEF\xBB\xBF"))
        start = 3;
    else if (unit > 1 && text.size() >= unit && unitAt(text.data(), 0, form) == 0xFEFF)
        start = unit;
    for (qint64 at = start; at + unit <= offset; at += unit) {
        const quint32 c = unitAt(text.data(), at, form);
        if (c == '\n') {
            ++place.line;
            place.column = 1;
        } else if (c == '\r') {
            // The LF of a CR LF pair counts the line end.
            if (at + 2 * unit <= text.size() && unitAt(text.data(), at + unit, form) == '\n')
                continue;
            ++place.line;
            place.column = 1;
        } else if (form.utf8 && (c & 0xC0) == 0x80) {
            continue;   // a continuation byte of the character before
        } else if (unit == 2 && c >= 0xDC00 && c <= 0xDFFF) {
            continue;   // the second half of a surrogate pair
        } else {
            ++place.column;
        }
    }
    return place;
}
