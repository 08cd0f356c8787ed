#pragma once
// The viewer of a help page from the program's resources ("<name>.htm"),
// presented in a navigation controller with a Done button. The page is shown
// as styled text: headings, paragraphs and line breaks, with each link as a
// button below its paragraph. A web link or mail address opens outside the
// program; a link to another help page opens it as the next page of the
// navigation stack (in place when there is none).

#include "platform/foundation/Bundle.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "widgets/HelpPageText.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HelpPageView : public ui::ScrollView {
public:
    using LinkHandler = std::function<void(const std::string& href)>;
    explicit HelpPageView(gfx::Rect frame, LinkHandler onLink);
    std::string className() const override { return "HelpPageView"; }

    void setBlocks(std::vector<HelpBlock> blocks);
    const std::vector<HelpBlock>& blocks() const { return mBlocks; }
    void layoutSubviews() override;
    // The page's whole height at the given width (its content size then).
    gfx::Size sizeThatFits(gfx::Size size) const override;

    static constexpr float kMargin = 20;

private:
    std::vector<HelpBlock> mBlocks;
    std::vector<std::shared_ptr<ui::View>> mItems;
    LinkHandler mOnLink;
};

// A help page of the resources as blocks; a short notice when it is missing.
std::vector<HelpBlock> LoadHelpPage(const fnd::Bundle& bundle, const std::string& name);
// What a link of a help page leads to: another help page ("Other.htm"), or
// (web and mail addresses) nothing here: `OpenLinkOutside` opens those.
std::optional<std::string> HelpPageOfLink(const std::string& href);
// Opens a web or mail address with the desktop, and says so in an alert when
// the desktop has nothing set up to open it; false for anything else.
bool OpenLinkOutside(const std::string& href);

class WebViewController : public ui::ViewController {
public:
    explicit WebViewController(std::string fileName, fnd::Bundle bundle = fnd::Bundle::main());
    std::string className() const override { return "WebViewController"; }

    const std::string& fileName() const { return mFileName; }
    // The page shown now: the first one, or (without a navigation stack)
    // another help page a link opened.
    const std::string& currentPage() const { return mCurrentPage; }
    HelpPageView* pageView() const { return mPageView.get(); }

    void loadView() override;
    void viewDidLoad() override;
    void doneButtonClicked();
    // What a tapped link does; true when it went somewhere.
    bool followLink(const std::string& href);

private:
    void showPage(const std::string& name);

    std::string mFileName;
    std::string mCurrentPage;
    fnd::Bundle mBundle;
    std::shared_ptr<HelpPageView> mPageView;
};
