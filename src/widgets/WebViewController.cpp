#include "widgets/WebViewController.h"

#include "platform/foundation/Localized.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "util/SimpleAlerts.h"
#include "util/TextFormat.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// Help pages are a few kilobytes; a larger file is not one of ours.
constexpr std::streamsize kMaxPageBytes = 4 << 20;

std::optional<std::string> ReadPage(const fnd::Bundle& bundle, const std::string& name)
{
    const auto path = bundle.pathForResource(name, "htm");
    if (!path)
        return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(size_t(kMaxPageBytes), '\0');
    in.read(bytes.data(), kMaxPageBytes);
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

bool HasScheme(const std::string& href, std::string_view scheme)
{
    if (href.size() <= scheme.size() || href[scheme.size()] != ':')
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(href[i])) != scheme[i])
            return false;
    return true;
}

} // namespace

// "Other.htm" (or "Other.htm#part") names a help page beside this one.
std::optional<std::string> HelpPageOfLink(const std::string& href)
{
    const std::string file = href.substr(0, href.find('#'));
    const std::string ext = ".htm";
    if (file.size() <= ext.size() || file.compare(file.size() - ext.size(), ext.size(), ext) != 0)
        return std::nullopt;
    if (file.find_first_of("/\\:") != std::string::npos || file[0] == '.')
        return std::nullopt;
    return file.substr(0, file.size() - ext.size());
}

bool OpenLinkOutside(const std::string& href)
{
    if (!HasScheme(href, "http") && !HasScheme(href, "https") && !HasScheme(href, "mailto"))
        return false;
    // Without a browser (or mail program) the desktop's opener only writes
    // to the log, which the person never sees.
    auto failed = [href] {
        ShowOKAlert(fnd::Localized("Cannot Open Link"),
                    FillPlaceholders(fnd::Localized("No program on this computer is set up to open “%@”."),
                                     {fnd::MakeValidUtf8(href)}));
    };
    if (!ui::Application::shared().openURL(href, [failed](bool opened) {
            if (!opened) failed();
        }))
        failed();
    return true;
}

std::vector<HelpBlock> LoadHelpPage(const fnd::Bundle& bundle, const std::string& name)
{
    if (auto text = ReadPage(bundle, name))
        return ParseHelpPage(*text);
    HelpBlock missing;
    missing.text = fnd::Localized("This help page is missing.");
    return {missing};
}

HelpPageView::HelpPageView(gfx::Rect frame, LinkHandler onLink) : ui::ScrollView(frame), mOnLink(std::move(onLink))
{
    setBackgroundColor(gfx::Color::white());
}

namespace {

// Help text and its links share one font, so that a link reads as part of the page.
gfx::Font HelpTextFont() { return gfx::Font::systemFont(16); }
// Links keep the colour people know links by, whatever the screen's tint.
const gfx::Color kLinkColor = gfx::Color::rgba(0, 0.48f, 1, 1);

// A paragraph of nothing but links ("Chords - Back to the help") is shown
// by its link buttons alone: its text would only repeat them, and look like
// a link that does nothing.
bool OnlyLinks(const HelpBlock& block)
{
    if (block.links.empty()) return false;
    std::string rest = block.text;
    for (const HelpLink& link : block.links)
        if (const size_t at = rest.find(link.title); at != std::string::npos) rest.erase(at, link.title.size());
    return std::none_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isalnum(c) || c >= 0x80; });
}

} // namespace

void HelpPageView::setBlocks(std::vector<HelpBlock> blocks)
{
    for (auto& item : mItems)
        item->removeFromSuperview();
    mItems.clear();
    mBlocks = std::move(blocks);
    for (const HelpBlock& block : mBlocks) {
        if (!OnlyLinks(block)) {
            auto label = ui::View::make<ui::Label>();
            label->setText(block.text);
            label->setNumberOfLines(0);
            label->setLineBreakMode(gfx::LineBreak::WordWrap);
            if (block.headingLevel > 0)
                label->setFont(gfx::Font::boldSystemFont(float(std::max(17, 28 - 3 * block.headingLevel))));
            else
                label->setFont(HelpTextFont());
            addSubview(label);
            mItems.push_back(label);
        }
        for (const HelpLink& link : block.links) {
            auto button = ui::Button::make(ui::ButtonType::System);
            button->setTitle(link.title);
            button->setTitleColor(kLinkColor);
            button->titleLabel()->setFont(HelpTextFont());
            button->addAction([this, href = link.href](ui::Control&, const ui::Event*) {
                if (mOnLink)
                    mOnLink(href);
            }, ui::ControlEventTouchUpInside);
            addSubview(button);
            mItems.push_back(button);
        }
    }
    setContentOffset({0, 0});
    setNeedsLayout();
}

namespace {

// Lays the items out one below the other at a width; the height they take.
template <class Place>
float StackHelpItems(const std::vector<std::shared_ptr<ui::View>>& items, float boundsWidth, Place place)
{
    const float width = std::max(0.0f, boundsWidth - 2 * HelpPageView::kMargin);
    float y = HelpPageView::kMargin;
    for (auto& item : items) {
        gfx::Size fit = item->sizeThatFits({width, 0});
        const bool isLink = item->className() != "Label";
        const float w = isLink ? std::min(width, fit.width) : width;
        place(*item, gfx::Rect{HelpPageView::kMargin, y, w, fit.height});
        y += fit.height + (isLink ? 4 : 12);
    }
    return y + HelpPageView::kMargin;
}

} // namespace

void HelpPageView::layoutSubviews()
{
    ui::ScrollView::layoutSubviews();
    const float height = StackHelpItems(mItems, bounds().width(), [](ui::View& item, gfx::Rect f) { item.setFrame(f); });
    setContentSize({bounds().width(), height});
}

gfx::Size HelpPageView::sizeThatFits(gfx::Size size) const
{
    return {size.width, StackHelpItems(mItems, size.width, [](ui::View&, gfx::Rect) {})};
}

WebViewController::WebViewController(std::string fileName, fnd::Bundle bundle)
    : mFileName(std::move(fileName)), mBundle(std::move(bundle))
{
}

void WebViewController::loadView()
{
    const gfx::Rect screen = ui::Screen::main().bounds();
    auto root = ui::View::make<ui::View>(gfx::Rect{0, 0, screen.width(), screen.height()});
    root->setBackgroundColor(gfx::Color::white());
    // The view may outlive its controller (someone else may hold it): a link
    // tapped then does nothing.
    std::weak_ptr<ViewController> self = weak_from_this();
    mPageView = ui::View::make<HelpPageView>(root->bounds(), [self](const std::string& href) {
        if (auto vc = std::static_pointer_cast<WebViewController>(self.lock()))
            vc->followLink(href);
    });
    mPageView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(mPageView);
    setView(root);
    showPage(mFileName);
}

void WebViewController::viewDidLoad()
{
    navigationItem().setRightBarButtonItems(
        {ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { doneButtonClicked(); })});
}

void WebViewController::doneButtonClicked()
{
    if (auto* presenter = presentingViewController())
        presenter->dismissViewController(true);
    else
        dismissViewController(true);
}

bool WebViewController::followLink(const std::string& href)
{
    if (OpenLinkOutside(href))
        return true;
    auto page = HelpPageOfLink(href);
    if (!page)
        return false;
    // A page of its own on the navigation stack: Escape and the back button
    // return to the page the link was on, where it was read to.
    if (auto* nav = navigationController())
        nav->pushViewController(ui::ViewController::make<WebViewController>(*page, mBundle), true);
    else
        showPage(*page);
    return true;
}

void WebViewController::showPage(const std::string& name)
{
    mCurrentPage = name;
    if (mPageView)
        mPageView->setBlocks(LoadHelpPage(mBundle, name));
}
