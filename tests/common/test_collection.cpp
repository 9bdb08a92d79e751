/*
 * Tests for KeyedCollection, which keeps items in insertion order with one-based positions and
 * optional keys. New items go at the end, or before or after a given key or position. Failures
 * surface as AppError numbers, and a failed call leaves the contents unchanged.
 */
#include "KeyedCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Gathers the item values in iteration order, so a whole ordering can be compared at once.
QStringList items(const KeyedCollection<QString> &c)
{
    QStringList out;
    for (const auto &e : c)
        out << e.item;
    return out;
}

} // namespace

TEST(KeyedCollectionTest, OneBasedPositionsAndKeys)
{
    KeyedCollection<QString> c;
    c.add(QStringLiteral("a"), QStringLiteral("1~"));
    c.add(QStringLiteral("c"), QStringLiteral("3~"));
    // Traced order: a, c; then b before "3~" gives a, b, c; then d after position 3 gives a, b, c,
    // d; then "first" before position 1 gives first, a, b, c, d.
    c.add(QStringLiteral("b"), QStringLiteral("2~"), CollectionRef(QStringLiteral("3~")));  // before "3~"
    c.add(QStringLiteral("d"), QString(), std::nullopt, CollectionRef(3));                  // after position 3
    c.add(QStringLiteral("first"), QStringLiteral("0~"), CollectionRef(1));
    EXPECT_EQ(items(c), (QStringList{"first", "a", "b", "c", "d"}));
    EXPECT_EQ(c.item(QStringLiteral("2~")), QStringLiteral("b"));
    EXPECT_EQ(c.item(QStringLiteral("2~").toUpper()), QStringLiteral("b"));
    EXPECT_EQ(c[5], QStringLiteral("d"));
    EXPECT_EQ(c.indexOf(QStringLiteral("3~")), 4);
    // Position 5 holds "d", which was added without a key.
    EXPECT_EQ(c.keyAt(5), QString());

    c.remove(QStringLiteral("1~"));
    // Removing "1~" drops "a", and then position 1 drops "first".
    c.remove(1);
    EXPECT_EQ(items(c), (QStringList{"b", "c", "d"}));
    EXPECT_FALSE(c.contains(QStringLiteral("1~")));
    c.add(QStringLiteral("a again"), QStringLiteral("1~"));   // a removed key can be used again
    EXPECT_EQ(c.count(), 4);
}

TEST(KeyedCollectionTest, ErrorsAreTheCollectionErrors)
{
    KeyedCollection<QString> c;
    c.add(QStringLiteral("a"), QStringLiteral("k"));
    // "K" clashes with "k", so keys match regardless of case. Position 0, position 2 of one item,
    // and "after 5" are all out of range.
    struct Case { std::function<void()> call; qint64 number; } cases[] = {
        {[&] { c.add(QStringLiteral("dup"), QStringLiteral("K")); }, ErrDuplicateKey},
        {[&] { c.item(0); }, ErrSubscript},
        {[&] { c.item(2); }, ErrSubscript},
        {[&] { c.item(QStringLiteral("missing")); }, ErrInvalidCall},
        {[&] { c.remove(QStringLiteral("missing")); }, ErrInvalidCall},
        {[&] { c.add(QStringLiteral("x"), QString(), CollectionRef(5)); }, ErrSubscript},
    };
    for (const Case &k : cases) {
        try {
            k.call();
            ADD_FAILURE() << "no error, expected " << k.number;
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), k.number);
        }
    }
    EXPECT_EQ(c.count(), 1);   // failed adds leave nothing behind
}

TEST(KeyedCollectionTest, SharedObjectsByKey)
{
    KeyedCollection<std::shared_ptr<int>> c;
    c.add(std::make_shared<int>(7), QStringLiteral("7~"));
    EXPECT_EQ(*c.value(QStringLiteral("7~")), 7);
    // value gives null for a missing key, where item raises an error.
    EXPECT_EQ(c.value(QStringLiteral("8~")), nullptr);
    *c.item(1) = 8;
    EXPECT_EQ(*c.value(QStringLiteral("7~")), 8);
}
