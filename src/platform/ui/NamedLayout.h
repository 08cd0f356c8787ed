#pragma once
// Named layouts stand where interface files would: a function registered
// under the file's name builds the same views with the frames for the device
// in use, and names the views its owner keeps (outlets) and the control
// events its owner handles (actions). Loading one builds the tree, connects
// the outlets and actions, and only then runs every view's awakeFromLayout,
// in the order the views were made, as a decoded file would.

#include "platform/ui/Control.h"
#include "platform/ui/Device.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// Whoever loads a layout (a controller, a cell) and takes its connections.
class LayoutOwner {
public:
    virtual ~LayoutOwner() = default;
    virtual void connectOutlet(const std::string& name, const std::shared_ptr<View>& view)
    {
        (void)name;
        (void)view;
    }
    virtual void connectAction(const std::string& name, Control& sender, const Event* event)
    {
        (void)name;
        (void)sender;
        (void)event;
    }
    // An owner held by a shared pointer says so here: its actions then stop
    // when it is gone, even if its views live on.
    virtual std::weak_ptr<const void> ownerLifetime() const { return {}; }
};

class LayoutContext {
public:
    LayoutContext(const DeviceProfile& device) : mDevice(device) {}
    const DeviceProfile& device() const { return mDevice; }
    bool isPad() const { return mDevice.idiom == UserInterfaceIdiom::Pad; }
    // Picks the value for the device: the pad's or the phone's.
    template <typename T> T byIdiom(T pad, T phone) const { return isPad() ? pad : phone; }

    // Makes a view of the layout (its set-up waits until the whole layout is connected).
    template <typename T = View, typename... A> std::shared_ptr<T> make(A&&... args)
    {
        auto v = std::make_shared<T>(std::forward<A>(args)...);
        mMade.push_back(v);
        return v;
    }
    void outlet(const std::string& name, std::shared_ptr<View> view) { mOutlets.push_back({name, std::move(view)}); }
    void action(const std::string& name, std::shared_ptr<Control> control, unsigned events)
    {
        mActions.push_back({name, std::move(control), events});
    }

private:
    friend std::shared_ptr<View> LoadLayout(const std::string&, LayoutOwner*);
    struct Action {
        std::string name;
        std::shared_ptr<Control> control;
        unsigned events;
    };
    DeviceProfile mDevice;
    std::vector<std::shared_ptr<View>> mMade;
    std::vector<std::pair<std::string, std::shared_ptr<View>>> mOutlets;
    std::vector<Action> mActions;
};

using LayoutBuilder = std::function<std::shared_ptr<View>(LayoutContext&)>;

// A later registration under the same name replaces the earlier one.
void RegisterLayout(const std::string& name, LayoutBuilder builder);
bool HasLayout(const std::string& name);
// Null, with one printed line, for a name nobody registered. The owner may be
// null; its actions then go nowhere.
std::shared_ptr<View> LoadLayout(const std::string& name, LayoutOwner* owner);

} // namespace ui
