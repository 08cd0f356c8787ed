#pragma once
// The popover's resource bundle "Quillary": one shared instance for the whole
// run, created under a lock on first use from any thread. Its images (the
// popover background, the four arrows, the rating stars, each in the older
// look and the look of system 7 and later with "_iOS7" in the name) are
// drawn in code when first asked for, so no picture files ship with it.

#include "platform/graphics/Image.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class QLBundle {
public:
    static QLBundle& sharedQLBundle();
    QLBundle(const QLBundle&) = delete;
    QLBundle& operator=(const QLBundle&) = delete;

    // Null for a name the bundle has no image for; only the type "png" is held.
    std::shared_ptr<const gfx::Image> imageNamed(const std::string& name, const std::string& type = "png");
    bool hasImage(const std::string& name, const std::string& type = "png") const;

private:
    QLBundle() = default;
    std::mutex mMutex;
    std::map<std::string, std::shared_ptr<const gfx::Image>> mImages;
};

// The name under which the bundle holds the image, or empty (none) when it has no such image.
std::string QLBundleImagePath(const std::string& name, const std::string& type);
// System 7 and later: the device's system version compared numerically with "7" is not lower.
bool runningOnIOS7OrBetter();
