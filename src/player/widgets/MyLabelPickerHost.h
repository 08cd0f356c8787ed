#pragma once
// What the number boxes of the transport row need from the player screen,
// which owns the main view and the engine object.

#include <cstdint>

namespace ui {
class View;
}

class MyLabelPickerHost {
public:
    virtual ~MyLabelPickerHost() = default;
    // The view every popover of this platform's own kind is presented in.
    virtual ui::View* mainScreenView() = 0;
    // Hands a new transpose to the engine object, whose change the screen observes.
    virtual void setEngineTranspose(int32_t transpose) = 0;
};
