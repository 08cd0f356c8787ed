/*
 * Exercises the notification centre, key-value observing and the one-line printing of values
 * through their public calls. The delivery tests register callbacks that write into local
 * variables, hold the returned tokens while they want to listen, then post or set something and
 * compare what was heard. The checks follow straight after the post or set, so they rely on
 * callbacks having run before that call returns. Expected lists are also checks of order:
 * observers are called in the order they registered.
 */
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using fnd::Notification;
using fnd::NotificationCenter;
using fnd::ObserverToken;
using fnd::Value;

TEST(NotificationCenter, ObserversHearTheNamesAndPostersTheyAskedFor)
{
    NotificationCenter center;
    int model = 0, otherModel = 0;
    std::vector<std::string> heard;
    // The name is captured by value because the parameter is gone by the time the callback runs,
    // while the list outlives the callbacks and is shared by reference.
    auto listen = [&](const std::string& who) {
        return [&heard, who](const Notification& n) { heard.push_back(who + " <- " + n.name); };
    };
    ObserverToken tokens[] = {
        center.addObserver("Updated", &model, listen("model only")),
        center.addObserver("Updated", nullptr, listen("any poster")),
        center.addObserver("", nullptr, listen("everything")),
        center.addObserver("Other", nullptr, listen("other name")),
    };
    // This post reaches three observers. The next comes from another poster and loses "model
    // only", and the last has a new name and no poster, leaving only "everything": 3 + 2 + 1 = 6
    // entries.
    center.post("Updated", &model);
    center.post("Updated", &otherModel);
    center.post("Rescan");
    EXPECT_EQ(heard, (std::vector<std::string>{"model only <- Updated", "any poster <- Updated", "everything <- Updated",
                                               "any poster <- Updated", "everything <- Updated", "everything <- Rescan"}));
}

TEST(NotificationCenter, DeliversTheUserInfoAndThePoster)
{
    NotificationCenter center;
    int engine = 0;
    // Stays empty if the callback never runs, so a missing delivery fails apart from a wrong one.
    std::optional<Notification> got;
    auto token = center.addObserver("MyMIDILearnModeNotification", nullptr, [&](const Notification& n) { got = n; });
    Value::Dictionary info{{"status", 0x90}, {"byte1", 60}, {"byte2", 100}};
    center.post("MyMIDILearnModeNotification", &engine, info);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->object, &engine);
    EXPECT_EQ(got->userInfo, Value(info));
}

TEST(NotificationCenter, AnObserverMayRemoveItselfAndOthersDuringDelivery)
{
    NotificationCenter center;
    std::vector<std::string> heard;
    // Declared ahead of the callbacks, which capture them by reference and reset or assign them
    // during delivery.
    ObserverToken first, second, third, late;
    first = center.addObserver("Tick", nullptr, [&](const Notification&) {
        heard.push_back("first");
        // The callback goes on to use its captures after this line, so the centre has to keep it
        // alive until the call returns.
        first.reset();        // itself
        third.reset();        // one not yet called in this delivery
    });
    second = center.addObserver("Tick", nullptr, [&](const Notification&) {
        heard.push_back("second");
        // Observing during delivery is allowed; the newcomer hears the next post.
        if (!late) late = center.addObserver("Tick", nullptr, [&](const Notification&) { heard.push_back("late"); });
    });
    third = center.addObserver("Tick", nullptr, [&](const Notification&) { heard.push_back("third"); });
    center.post("Tick");
    center.post("Tick");
    // The first post gives "first" and "second", with "third" removed before its turn. The second
    // gives "second" and then the newcomer "late".
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second", "late"}));
}

TEST(NotificationCenter, ATokenMayOutliveItsCentre)
{
    // Declared outside the block so that it is still holding its registration when the centre is
    // destroyed.
    ObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver("X", nullptr, [](const Notification&) {});
    }
    token.reset();      // must not touch the destroyed centre
    SUCCEED();
}

namespace {

// Shaped like the engine: plain values announced with their new value, and a
// property that is not a plain value announced without one.
class Engine : public fnd::KeyValueObservable {
public:
    void setTempo(double tempo) { setObserved(mTempo, tempo, "tempo"); }
    void setPlaying(bool playing) { setObserved(mPlaying, playing, "playing"); }
    void setOwner(std::shared_ptr<int> owner) { setObserved(mOwner, std::move(owner), "playlistOwner"); }
    // Shares its key with setOwner, so one observer counts both setters.
    void setDelegate(int* delegate) { setObserved(mDelegate, delegate, "playlistOwner"); }

private:
    double mTempo = 120;
    bool mPlaying = false;
    std::shared_ptr<int> mOwner;
    int* mDelegate = nullptr;
};

} // namespace

TEST(KeyValueObserving, EverySetIsAnnouncedEvenWhenTheValueIsUnchanged)
{
    Engine engine;
    std::vector<Value> tempos;
    int playing = 0, owners = 0;
    auto t1 = engine.addObserver("tempo", [&](const fnd::KeyValueChange& c) {
        EXPECT_EQ(c.key, "tempo");
        EXPECT_EQ(c.object, &engine);
        tempos.push_back(c.newValue);
    });
    auto t2 = engine.addObserver("playing", [&](const fnd::KeyValueChange&) { ++playing; });
    auto t3 = engine.addObserver("playlistOwner", [&](const fnd::KeyValueChange& c) {
        EXPECT_TRUE(c.newValue.isNull());
        ++owners;
    });
    engine.setTempo(100);
    engine.setTempo(100);
    // The engine starts out not playing, so this sets the value it already has and must still
    // count once.
    engine.setPlaying(false);
    engine.setOwner(nullptr);
    int someone = 0;
    engine.setDelegate(&someone);      // a pointer is no plain value, not even a boolean
    EXPECT_EQ(tempos, (std::vector<Value>{100.0, 100.0}));
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(owners, 2);
}

TEST(Value, PrintsOnOneLine)
{
    Value v = Value::Dictionary{{"a", Value::Array{1, 2.5, "x"}}, {"b", Value::Data{1, 2, 3}}, {"c", fnd::Date{5}}, {"d", Value()}};
    // Data prints as its length only, not its bytes.
    EXPECT_EQ(::testing::PrintToString(v), "{\"a\": [1, 2.5, \"x\"], \"b\": <3 bytes>, \"c\": @5, \"d\": null}");
}

TEST(KeyValueObserving, AnObserverRemovedDuringDeliveryHearsNoMore)
{
    Engine engine;
    int a = 0, b = 0;
    ObserverToken ta, tb;
    ta = engine.addObserver("tempo", [&](const fnd::KeyValueChange&) {
        ++a;
        ta.reset();
        tb.reset();
    });
    tb = engine.addObserver("tempo", [&](const fnd::KeyValueChange&) { ++b; });
    // The first observer removes both itself and the second, which has not been called yet, so b
    // stays 0 even for this set.
    engine.setTempo(90);
    engine.setTempo(80);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    // A copy of an observed object starts without the original's observers.
    auto tc = engine.addObserver("tempo", [&](const fnd::KeyValueChange&) { ++a; });
    Engine copy = engine;
    copy.setTempo(70);
    // The callback of tc also counts in a, so an observer carried over to the copy would have made
    // it 2.
    EXPECT_EQ(a, 1);
}
