#pragma once
// The base of the screens that rebuild the file lists (file lists, the
// cloud-storage browser, the Settings screen, several option screens): it
// covers the screen with a blocking overlay, and a moment later, once the
// overlay has been drawn, posts the rescan and takes the overlay away.
//
// Subclasses call baseClassDisplayBlockedActivityView and, only when it
// returned true, baseClassReorganizeFilesWithObject 0.1 s later.

#include "platform/ui/ViewController.h"
#include "widgets/MyBlockedActivityView.h"

#include <memory>

inline constexpr const char* kRescanFilesNotificationName = "RescanFilesNotification";
// How long the subclasses wait between the two calls, so the overlay shows first.
inline constexpr double kReorganizeFilesDelaySeconds = 0.1;

class ORVTableViewControllerWithBlockedActivityView : public ui::ViewController {
public:
    // A screen that goes before its rescan ran still takes its overlay away.
    ~ORVTableViewControllerWithBlockedActivityView() override;
    std::string className() const override { return "ORVTableViewControllerWithBlockedActivityView"; }

    // False, doing nothing, while an overlay is shown already.
    bool baseClassDisplayBlockedActivityView(ui::View& view);
    // Posts the rescan (object: a files data model, or null for all) and removes the overlay.
    void baseClassReorganizeFilesWithObject(const void* object);
    // Both steps: the overlay now, the rescan after the delay. False when one is running.
    bool displayBlockedActivityAndReorganizeFiles(ui::View& view, const void* object);

    bool isBlockedActivityShown() const { return m_bActive; }

private:
    void removeBlockedActivityView();
    bool m_bActive = false;
    std::weak_ptr<MyBlockedActivityView> myBlockedActivityView;  // owned by the view it was added to
};
