/*
 * Builds the control showcase as a navigation stack: a root screen filled with controls at fixed
 * positions, a detail screen to push on it and a sheet to present over it. The root screen's
 * viewDidLoad does all the wiring, and its bar buttons and toolbar items reach the other screens
 * through the Make functions declared in the header. Those screens are built afresh for each tap.
 * Handlers that need the controller hold it weakly and lock it when they run, so a tap does
 * nothing once the controller is gone. The controllers here keep no fields of their own, so
 * whatever must outlive viewDidLoad has to be handed to a view or an item.
 */
#include "Gallery.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/PopoverPresentation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"

namespace gallery {

namespace {

// Paints in layers: the orange tile first, then three white shapes over it, because a later fill
// covers an earlier one. Changing the order would hide the note.
std::shared_ptr<gfx::Image> MakeNoteImage()
{
    gfx::ImageContext ic({48, 48}, 2);
    auto& cx = ic.context();
    cx.setFillColor(gfx::Color::rgb255(255, 149, 0));
    cx.beginPath();
    cx.addRoundedRect({0, 0, 48, 48}, 10);
    cx.fillPath();
    // The fill colour is state of the context, so this one call makes all three shapes below
    // white.
    cx.setFillColor(gfx::Color::white());
    // The shapes overlap so that they read as one note. The head spans x 12 to 26, and the stem
    // spans x 23 to 26, ending flush with the head's right edge. The stem runs from y 10 to 34,
    // into the head that starts at 28, and the flag starts at the stem's own corner, (23, 10).
    cx.fillEllipseInRect({12, 28, 14, 11});
    cx.fillRect({23, 10, 3, 24});
    cx.fillRect({23, 10, 12, 4});
    return ic.makeImage();
}

// The label is added to the parent before it is returned, and the callers here drop the returned
// pointer, so the parent is what keeps it.
std::shared_ptr<ui::Label> Caption(ui::View& parent, const std::string& text, float x, float y)
{
    auto l = ui::View::make<ui::Label>(gfx::Rect{x, y, 180, 20});
    l->setText(text);
    l->setFont(gfx::Font::systemFont(13));
    l->setTextColor(gfx::Color::white(0.45f));
    parent.addSubview(l);
    return l;
}

// The screen is laid out once, in absolute coordinates that don't depend on the size of the root
// view. Captions sit 22 points above the row they name, for example 90 over 112 and 170 over 192,
// so a moved row needs its caption moved too.
class ControlsController : public ui::ViewController {
public:
    std::string className() const override { return "ControlsController"; }
    void viewDidLoad() override
    {
        setTitle("Controls");
        auto root = view();
        root->setBackgroundColor(gfx::Color::white(0.94f));
        // The left edges of the second and third columns; the first starts at 20. The widest
        // controls of the second column are 300 points, so they end at 660 and leave 40 before the
        // third.
        float col2 = 360, col3 = 700;

        Caption(*root, "Buttons", 20, 90);
        auto system = ui::Button::make(ui::ButtonType::System, {20, 112, 120, 36});
        system->setTitle("System");
        root->addSubview(system);
        auto custom = ui::Button::make(ui::ButtonType::Custom, {150, 112, 120, 36});
        custom->setTitle("Custom");
        custom->setBackgroundColor(gfx::Color::rgb255(88, 86, 214));
        root->addSubview(custom);
        // This button and the info button are made without a rectangle, so only their centres are
        // given. A centre at y 130 lines them up with the 36-point buttons beside them, as 112 +
        // 18 = 130.
        auto add = ui::Button::make(ui::ButtonType::ContactAdd);
        add->setCenter({295, 130});
        root->addSubview(add);
        auto info = ui::Button::make(ui::ButtonType::InfoDark);
        info->setCenter({325, 130});
        root->addSubview(info);

        Caption(*root, "Labels", 20, 170);
        auto left = ui::View::make<ui::Label>(gfx::Rect{20, 192, 300, 22});
        left->setText("Left aligned, 17 points");
        root->addSubview(left);
        auto wrapped = ui::View::make<ui::Label>(gfx::Rect{20, 218, 300, 44});
        wrapped->setText("Two lines of smaller text that wrap at word boundaries inside the label");
        wrapped->setFont(gfx::Font::systemFont(14));
        // The line limit and the wrap mode work together with the 44-point height: the text is
        // meant to break between words and stop after two lines.
        wrapped->setNumberOfLines(2);
        wrapped->setLineBreakMode(gfx::LineBreak::WordWrap);
        root->addSubview(wrapped);
        // The frame is 160 points wide against 300 for the labels above, and that width is the
        // limit the font adjustment works to.
        auto shrunk = ui::View::make<ui::Label>(gfx::Rect{20, 266, 160, 22});
        shrunk->setText("Shrinks to fit its width");
        shrunk->setAdjustsFontSizeToFitWidth(true);
        shrunk->setTextAlignment(gfx::TextAlignment::Right);
        root->addSubview(shrunk);

        Caption(*root, "Slider and progress", col2, 90);
        auto slider = ui::View::make<ui::Slider>(gfx::Rect{col2, 112, 300, 31});
        slider->setValue(0.35f);
        root->addSubview(slider);
        // The bar starts at 0.6 while the slider stands at 0.35. Nothing links them until the
        // slider first reports a change, and from then on the bar takes the slider's value.
        auto progress = ui::View::make<ui::ProgressView>(ui::ProgressViewStyle::Default, gfx::Rect{col2, 160, 300, 2});
        progress->setProgress(0.6f);
        root->addSubview(progress);
        // Captured weakly so that the slider's handler doesn't keep the progress view alive; if
        // the view is gone, the change is ignored.
        std::weak_ptr<ui::ProgressView> weakProgress = progress;
        slider->addAction([weakProgress](ui::Control& c, const ui::Event*) {
            // The downcast holds because this handler is attached to the slider alone. Adding it
            // to another kind of control would break it.
            if (auto p = weakProgress.lock()) p->setProgress(static_cast<ui::Slider&>(c).value());
        }, ui::ControlEventValueChanged);

        Caption(*root, "Switch and segments", col2, 170);
        // The rectangle gives a position but no size. The segments beside it start 70 points
        // further right, which is the room left for the switch; the lists screen uses one 51
        // points wide.
        auto sw = ui::View::make<ui::Switch>(gfx::Rect{col2, 192, 0, 0});
        sw->setOn(true);
        root->addSubview(sw);
        // Starts at 430 and is 230 wide, so it ends at 660, flush with the slider and the text
        // field.
        auto seg = ui::View::make<ui::SegmentedControl>(std::vector<std::string>{"Lyrics", "Chords", "Both"},
                                                        gfx::Rect{col2 + 70, 193, 230, 29});
        seg->setSelectedSegmentIndex(1);
        root->addSubview(seg);

        Caption(*root, "Text field", col2, 240);
        auto field = ui::View::make<ui::TextField>(gfx::Rect{col2, 262, 300, 31});
        field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        field->setPlaceholder("Search songs");
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        root->addSubview(field);

        Caption(*root, "Busy and image", col3, 90);
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
        spinner->setCenter({col3 + 20, 130});
        // Keeps the spinner visible even if it is stopped, unlike one that disappears when it
        // isn't turning.
        spinner->setHidesWhenStopped(false);
        root->addSubview(spinner);
        spinner->startAnimating();
        auto big = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
        // Replaces the style's own white, which would hardly show on the light grey background.
        big->setColor(gfx::Color::rgb255(0, 122, 255));
        big->setCenter({col3 + 70, 130});
        root->addSubview(big);
        big->startAnimating();
        auto image = ui::View::make<ui::ImageView>(MakeNoteImage());
        // The frame matches the 48 by 48 size the image was drawn at, so the picture isn't
        // stretched.
        image->setFrame({col3 + 110, 106, 48, 48});
        root->addSubview(image);

        auto alert = ui::Button::make(ui::ButtonType::System, {col3, 192, 140, 36});
        alert->setTitle("Show alert");
        // The handlers below are stored in buttons and items that belong to this controller, so a
        // strong pointer in them would form a cycle and keep it alive. weak_from_this needs a
        // controller already owned by a shared_ptr, so it works here but would give an empty
        // pointer in a constructor.
        std::weak_ptr<ViewController> weak = weak_from_this();
        alert->addAction([weak](ui::Control&, const ui::Event*) {
            auto self = weak.lock();
            if (!self) return;
            // A new alert is made for each tap. Its actions have a title and a style but no
            // handler, so choosing Save or Discard changes nothing in the gallery.
            auto a = ui::AlertController::make("Save changes?", "The playlist was edited.",
                                               ui::AlertControllerStyle::Alert);
            a->addAction(ui::AlertAction::make("Discard", ui::AlertActionStyle::Destructive));
            a->addAction(ui::AlertAction::make("Cancel", ui::AlertActionStyle::Cancel));
            a->addAction(ui::AlertAction::make("Save", ui::AlertActionStyle::Default));
            self->presentViewController(a, true);
        }, ui::ControlEventTouchUpInside);
        root->addSubview(alert);

        auto pushItem = ui::BarButtonItem::titled("Push", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
            // Pushing goes through the navigation controller, so this screen has to sit inside
            // one, as MakeGallery arranges. Presenting, below, is asked of the screen itself.
            if (auto self = weak.lock()) self->navigationController()->pushViewController(MakeDetail(), true);
        });
        auto presentItem = ui::BarButtonItem::titled("Present", ui::BarButtonItemStyle::Plain,
                                                     [weak](ui::BarButtonItem&) {
                                                         if (auto self = weak.lock())
                                                             self->presentViewController(MakeSheet(), true);
                                                     });
        navigationItem().setRightBarButtonItem(pushItem);
        navigationItem().setLeftBarButtonItem(presentItem);
        // The two flexible spaces take up the spare width and so split the bar into three groups:
        // Edit, then Play and Pause, then the rest. Items within a group are kept 20 points apart
        // by fixed spaces. The system items are given no handler; Lists, Search and Import are the
        // ones that act.
        setToolbarItems({ui::BarButtonItem::system(ui::BarButtonSystemItem::Edit), ui::BarButtonItem::flexibleSpace(),
                         ui::BarButtonItem::system(ui::BarButtonSystemItem::Play),
                         ui::BarButtonItem::fixedSpace(20),
                         ui::BarButtonItem::system(ui::BarButtonSystemItem::Pause),
                         ui::BarButtonItem::flexibleSpace(),
                         ui::BarButtonItem::titled("Lists", ui::BarButtonItemStyle::Plain,
                                                   [weak](ui::BarButtonItem&) {
                                                       if (auto self = weak.lock())
                                                           self->navigationController()->pushViewController(
                                                               MakeLists(), true);
                                                   }),
                         ui::BarButtonItem::fixedSpace(20),
                         ui::BarButtonItem::titled("Search", ui::BarButtonItemStyle::Plain,
                                                   [weak](ui::BarButtonItem&) {
                                                       if (auto self = weak.lock())
                                                           self->navigationController()->pushViewController(
                                                               MakeSearch(), true);
                                                   }),
                         ui::BarButtonItem::fixedSpace(20),
                         ui::BarButtonItem::titled("Import", ui::BarButtonItemStyle::Plain,
                                                   [weak](ui::BarButtonItem& item) {
                                                       // Locked once and held for the whole handler,
                                                       // because the controller is used twice: as the
                                                       // presenter given to the menu and to present it.
                                                       auto self = weak.lock();
                                                       if (!self) return;
                                                       auto menu = MakeImportMenu(*self);
                                                       // The popover needs to know which item it points at,
                                                       // so this is set before the menu is presented. The
                                                       // item is passed to the handler by reference, and
                                                       // shared_from_this turns it back into an owning
                                                       // pointer.
                                                       menu->popoverPresentationController().barButtonItem =
                                                           item.shared_from_this();
                                                       self->presentViewController(menu, true);
                                                   }),
                         ui::BarButtonItem::fixedSpace(20),
                         ui::BarButtonItem::system(ui::BarButtonSystemItem::Done)});
    }
};

// A plain target for a push. Its Done item has no handler, so leaving the screen is up to the
// navigation controller's back button.
class DetailController : public ui::ViewController {
public:
    std::string className() const override { return "DetailController"; }
    void viewDidLoad() override
    {
        setTitle("Pushed");
        view()->setBackgroundColor(gfx::Color::white());
        auto l = ui::View::make<ui::Label>(gfx::Rect{20, 100, 600, 30});
        l->setText("A pushed controller: the back button returns to Controls.");
        view()->addSubview(l);
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::system(ui::BarButtonSystemItem::Done));
    }
};

// The sheet closes itself: the Close button asks the sheet, not its presenter, to dismiss. The
// headless run takes the other way and asks the presenter.
class SheetController : public ui::ViewController {
public:
    std::string className() const override { return "SheetController"; }
    void viewDidLoad() override
    {
        view()->setBackgroundColor(gfx::Color::white());
        auto l = ui::View::make<ui::Label>(gfx::Rect{20, 40, 500, 30});
        l->setText("A presented form sheet");
        l->setFont(gfx::Font::boldSystemFont(20));
        view()->addSubview(l);
        auto close = ui::Button::make(ui::ButtonType::System, {20, 90, 120, 36});
        close->setTitle("Close");
        // Weak for the same reason as on the root screen: the button belongs to the sheet's own
        // view.
        std::weak_ptr<ViewController> weak = weak_from_this();
        close->addAction([weak](ui::Control&, const ui::Event*) {
            if (auto self = weak.lock()) self->dismissViewController(true);
        }, ui::ControlEventTouchUpInside);
        view()->addSubview(close);
    }
};

} // namespace

std::shared_ptr<ui::NavigationController> MakeGallery()
{
    auto nav = ui::ViewController::make<ui::NavigationController>(ui::ViewController::make<ControlsController>());
    // The toolbar is switched on here while its items come from ControlsController, so both halves
    // are needed for the items to show.
    nav->setToolbarHidden(false);
    return nav;
}

std::shared_ptr<ui::ViewController> MakeDetail() { return ui::ViewController::make<DetailController>(); }

std::shared_ptr<ui::ViewController> MakeSheet()
{
    auto s = ui::ViewController::make<SheetController>();
    // Style and size are fixed before the sheet is handed out, so a caller only has to present it.
    // The width of 540 leaves 20 points on each side of the sheet's label, which runs from 20 to
    // 520.
    s->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    s->setPreferredContentSize({540, 400});
    return s;
}

} // namespace gallery
