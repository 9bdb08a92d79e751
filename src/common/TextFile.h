#pragma once
// Reading a text data file whole. Every data file is text, and no text of them
// holds a NUL character: the file is checked a stretch at a time as it is read,
// and the read stops at the first NUL. A file cut short by a crash and padded with
// zeros by the file system (gigabytes of them, past a valid start) is refused
// where the zeros begin, in the time its text takes, never read through and held.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QtGlobal>

#include <functional>

// How a text's characters are stored: what a NUL character is in it, and how its
// lines and columns are counted.
struct TextForm {
    int unitBytes = 1;        // code unit: 1 (8-bit text), 2 (UTF-16) or 4 (UTF-32)
    bool bigEndian = false;   // for the wide forms
    bool utf8 = false;        // 8-bit text read as UTF-8: a character's continuation bytes add no column
};

enum class TextRead {
    Whole,     // the file was read to its end
    Nul,       // a NUL character was reached: `bytes` holds the text before it
    Failed,    // the file could not be read (the file's errorString says why)
    Stopped,   // the caller asked to stop
};

// Reads the open file from where it stands into `bytes`, a stretch at a time,
// in room of the file's size and no more (a text that stays in memory should not
// carry the slack of a growing buffer), whose memory is taken as it is filled. A NUL
// character is a code unit of zero bytes at a unit's start, counted from the
// file's start. On Nul, *nulAt is its byte offset. `stop`, when given, is asked
// before each stretch.
TextRead ReadTextFile(QFile &file, const TextForm &form, QByteArray &bytes, qint64 *nulAt,
                      const std::function<bool()> &stop = {});

// Where a byte offset of a text lies, as a reader tells the user: line and column,
// both 1-based, the column in characters of the form. CR LF, CR and LF each end
// a line.
struct TextPlace {
    qint64 line = 1;
    qint64 column = 1;
};
TextPlace PlaceInText(QByteArrayView text, qint64 offset, const TextForm &form);
