#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// x modulo 12 made non-negative (-1 gives 11).
constexpr int PitchClass(int x)
{
    int r = x % 12;
    return r < 0 ? r + 12 : r;
}

// An ordered set of pitch classes 0-11, kept as a 12-bit mask so that the
// chord searches copy and compare sets without allocating. Members are
// iterated in ascending order.
class PitchClassSet {
public:
    constexpr PitchClassSet() = default;
    constexpr PitchClassSet(std::initializer_list<int> members)
    {
        for (int m : members) insert(m);
    }
    static constexpr PitchClassSet FromMask(uint16_t mask)
    {
        PitchClassSet s;
        s.mMask = mask & kAllMask;
        return s;
    }

    // Any integer is taken modulo 12, so a caller adding root + interval
    // never lands outside the set.
    constexpr void insert(int x) { mMask |= uint16_t(1u << PitchClass(x)); }
    constexpr void erase(int x) { mMask &= uint16_t(~(1u << PitchClass(x))); }
    constexpr bool contains(int x) const { return (mMask >> PitchClass(x)) & 1u; }
    constexpr void clear() { mMask = 0; }
    constexpr bool empty() const { return mMask == 0; }
    constexpr int size() const { return __builtin_popcount(mMask); }
    constexpr uint16_t mask() const { return mMask; }

    // True when every member of other is also a member of this set.
    constexpr bool includes(PitchClassSet other) const { return (other.mMask & ~mMask) == 0; }

    // The members in ascending order, for positional access.
    std::vector<uint8_t> ToVector() const
    {
        std::vector<uint8_t> v;
        for (int pc : *this) v.push_back(uint8_t(pc));
        return v;
    }

    class iterator {
    public:
        constexpr iterator(uint16_t rest) : mRest(rest) {}
        constexpr int operator*() const { return __builtin_ctz(mRest); }
        constexpr iterator& operator++()
        {
            mRest &= uint16_t(mRest - 1);
            return *this;
        }
        constexpr bool operator!=(const iterator& o) const { return mRest != o.mRest; }

    private:
        uint16_t mRest;
    };
    constexpr iterator begin() const { return iterator(mMask); }
    constexpr iterator end() const { return iterator(0); }

    friend constexpr bool operator==(PitchClassSet, PitchClassSet) = default;

private:
    static constexpr uint16_t kAllMask = 0x0FFF;
    uint16_t mMask = 0;
};
