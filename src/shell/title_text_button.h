// The text button of the title and new-game screens: a text button that
// owns nothing more, so it ends as a text button does.
#pragma once

#include "ui/text_button.h"

class CTitleTextButton : public CTextButton {
public:
    using CTextButton::CTextButton;
};
