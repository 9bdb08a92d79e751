#pragma once
// A control array of a window: controls of one kind under one name, addressed by
// the index the window's design gives each (lblLeq(0), lblLeq(1); picTab(0) and
// picTab(2) to picTab(5)). Indexes need not start at 0 or be contiguous: a gap
// is an element that does not exist. Elements may be created while the window
// runs (the chart of a tab on its first visit).

#include <QPointer>
#include <QtGlobal>
#include <vector>

template <typename W>
class ControlArray {
public:
    // The element with this index, or nullptr when it does not exist (yet).
    W *operator()(int index) const
    {
        return exists(index) ? mItems[std::size_t(index)].data() : nullptr;
    }
    W *operator[](int index) const { return (*this)(index); }

    bool exists(int index) const
    {
        return index >= 0 && std::size_t(index) < mItems.size() && !mItems[std::size_t(index)].isNull();
    }

    // Makes `widget` the element `index`. False, changing nothing, when that
    // element exists already.
    bool load(int index, W *widget)
    {
        if (index < 0 || exists(index))
            return false;
        if (std::size_t(index) >= mItems.size())
            mItems.resize(std::size_t(index) + 1);
        mItems[std::size_t(index)] = widget;
        return true;
    }

    // The highest index that can exist, plus one.
    int size() const { return int(mItems.size()); }

    // Runs f on every existing element in index order: writing to "all members"
    // of an array.
    template <typename F>
    void forEach(F f) const
    {
        for (const QPointer<W> &w : mItems)
            if (w)
                f(w.data());
    }

private:
    std::vector<QPointer<W>> mItems;
};
