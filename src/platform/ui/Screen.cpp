#include "platform/ui/Screen.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"

#include <algorithm>

namespace ui {

static std::vector<std::unique_ptr<Screen>>& Externals()
{
    static std::vector<std::unique_ptr<Screen>> list;
    return list;
}

Screen& Screen::main()
{
    static Screen s({0, 0, 1024, 768}, 2);
    return s;
}

std::vector<Screen*> Screen::screens()
{
    std::vector<Screen*> out{&main()};
    for (auto& s : Externals()) out.push_back(s.get());
    return out;
}

Screen* Screen::connect(gfx::Size points, float scale, std::vector<ScreenMode> modes)
{
    auto s = std::make_unique<Screen>(gfx::Rect{{0, 0}, points}, scale);
    s->mMode = {{points.width * s->mScale, points.height * s->mScale}};
    if (modes.empty()) modes.push_back(s->mMode);
    s->mModes = std::move(modes);
    Screen* raw = s.get();
    Externals().push_back(std::move(s));
    fnd::NotificationCenter::defaultCenter().post(kScreenDidConnectNotification, raw);
    return raw;
}

void Screen::disconnect(Screen* screen)
{
    auto& list = Externals();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& s) { return s.get() == screen; });
    if (it == list.end()) return;
    fnd::NotificationCenter::defaultCenter().post(kScreenDidDisconnectNotification, screen);
    list.erase(it);
}

gfx::Rect Screen::bounds() const
{
    if (this == &main() && !Device::current().systemVersionAtLeast("8")) {
        float w = std::min(mBounds.width(), mBounds.height()), h = std::max(mBounds.width(), mBounds.height());
        return {0, 0, w, h};
    }
    return mBounds;
}

void Screen::setCurrentMode(ScreenMode m)
{
    mMode = m;
    mBounds.size = {m.size.width / mScale, m.size.height / mScale};
    fnd::NotificationCenter::defaultCenter().post(kScreenModeDidChangeNotification, this);
}

} // namespace ui
