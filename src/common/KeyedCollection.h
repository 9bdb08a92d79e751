#pragma once
// An ordered collection with optional text keys, addressed from 1, as the
// program's object model expects: files, data sets and logs are kept under
// keys such as "12~", new members can be put before or after a given member,
// and keys compare without regard to letter case, unless the collection is
// made case-sensitive (file paths on this system are).

#include "AppError.h"

#include <QSet>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

// A position in the collection: a 1-based index or a key.
using CollectionRef = std::variant<int, QString>;

enum class KeyCase { Insensitive, Sensitive };

template <typename T>
class KeyedCollection {
public:
    struct Entry {
        QString key;   // as given; empty when the member has no key
        T item;
    };

    explicit KeyedCollection(KeyCase keyCase = KeyCase::Insensitive) : mCase(keyCase) {}

    int count() const { return int(mEntries.size()); }
    bool isEmpty() const { return mEntries.empty(); }

    // Adds an item, at the end or before/after an existing member.
    // A key already present raises error 457; a position that does not exist raises 9 or 5.
    void add(const T &item, const QString &key = QString(),
             std::optional<CollectionRef> before = std::nullopt,
             std::optional<CollectionRef> after = std::nullopt)
    {
        if (!key.isEmpty() && mKeys.contains(fold(key)))
            throw AppError(ErrDuplicateKey);
        if (before && after)
            throw AppError(ErrInvalidCall);
        std::size_t pos = mEntries.size();
        if (before)
            pos = std::size_t(indexOf(*before) - 1);
        else if (after)
            pos = std::size_t(indexOf(*after));
        mEntries.insert(mEntries.begin() + std::ptrdiff_t(pos), Entry{key, item});
        if (!key.isEmpty())
            mKeys.insert(fold(key));
    }

    // The member at a 1-based index (error 9 when out of range) or under a key (error 5 when absent).
    const T &item(const CollectionRef &ref) const { return mEntries[std::size_t(indexOf(ref) - 1)].item; }
    T &item(const CollectionRef &ref) { return mEntries[std::size_t(indexOf(ref) - 1)].item; }
    const T &operator[](int index) const { return item(index); }

    bool contains(const QString &key) const { return !key.isEmpty() && mKeys.contains(fold(key)); }
    // The member under a key, or a default value when there is none.
    T value(const QString &key) const
    {
        if (!contains(key))
            return T();
        return mEntries[std::size_t(indexOf(key) - 1)].item;
    }

    void remove(const CollectionRef &ref)
    {
        const int i = indexOf(ref);
        const QString key = mEntries[std::size_t(i - 1)].key;
        if (!key.isEmpty())
            mKeys.remove(fold(key));
        mEntries.erase(mEntries.begin() + (i - 1));
    }

    void clear()
    {
        mEntries.clear();
        mKeys.clear();
    }

    // 1-based index of a member; errors as for item().
    int indexOf(const CollectionRef &ref) const
    {
        if (const int *index = std::get_if<int>(&ref)) {
            if (*index < 1 || *index > count())
                throw AppError(ErrSubscript);
            return *index;
        }
        const QString folded = fold(std::get<QString>(ref));
        for (std::size_t i = 0; i < mEntries.size(); ++i)
            if (!mEntries[i].key.isEmpty() && fold(mEntries[i].key) == folded)
                return int(i) + 1;
        throw AppError(ErrInvalidCall);
    }

    QString keyAt(int index) const { return mEntries[std::size_t(indexOf(index) - 1)].key; }

    auto begin() const { return mEntries.begin(); }
    auto end() const { return mEntries.end(); }

private:
    QString fold(const QString &key) const { return mCase == KeyCase::Sensitive ? key : key.toCaseFolded(); }

    KeyCase mCase;
    std::vector<Entry> mEntries;
    QSet<QString> mKeys;   // folded keys, for the duplicate test
};
