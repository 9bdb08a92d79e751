#pragma once
// The string table: every text the user sees is read through LoadResStringEx,
// which picks the firm's variant of the text and puts in the company, firm and
// product names and the version.

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QtGlobal>
#include <optional>

// The text of a string-table id, with the firm's id and the placeholders put in,
// trimmed. An id that is not in the table gives the (mapped) id as decimal text.
QString LoadResStringEx(qint32 id);

// The firm's id for a string-table id (the distributor's texts sit 100 ids above).
qint32 MapResId(qint32 id);

// The text without its leading and trailing blanks (code 32 only): line breaks,
// tabs and other white space stay.
QString TrimBlanks(const QString &text);

// Replaces every exact occurrence of `search` by `replacement`.
QString ReplaceIfPresent(const QString &text, const QString &search, const QString &replacement);

namespace StringTable {
// Reads "id<TAB>text" lines; lines starting with "#" and lines without a tab are skipped.
QHash<qint32, QString> Parse(QIODevice &device);
// Replaces the compiled-in table (tests), or goes back to it with std::nullopt.
void SetOverride(std::optional<QHash<qint32, QString>> table);
// The raw text of an id, without mapping or substitution.
std::optional<QString> Lookup(qint32 id);
}
