#pragma once
// The last few values a drag produced, newest first on reading, so that the
// value at touch up can be taken from before the finger's last small slip.

#include <array>
#include <cstddef>

class CTouchesHistory {
public:
    struct Entry {
        double timestamp;
        float value;
        float x;
    };
    static constexpr int capacity = 10;

    // After a read the next push starts the ring afresh.
    void Push(const Entry& entry);
    void Clear();
    int Count() const { return mCount; }
    // 0 is the newest; `back` must be below Count().
    const Entry& Back(int back) const;
    void MarkRead() { mRestart = true; }

private:
    std::array<Entry, capacity> mEntries{};
    int mNewest = -1;
    int mCount = 0;
    bool mRestart = false;
};
