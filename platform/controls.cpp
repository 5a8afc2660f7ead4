// What the form and its controls do alike on every platform. The rest of their members are
// the platform's, defined in its folder.

#include "platform/application.h"

namespace tolmo {

bool TForm::KeyDown(TKey, TShiftState, bool) { return false; }
bool TForm::KeyUp(TKey, TShiftState, bool) { return false; }
bool TForm::CloseQuery() { return true; }

bool TForm::OfferKey(const TKeyStroke& stroke, bool forControl) {
    if (forControl && !KeyPreview) return false;
    bool taken = false;
    Application->Guard([&] {
        taken = stroke.WentDown ? KeyDown(stroke.Key, stroke.Shift, stroke.Repeat)
                                : KeyUp(stroke.Key, stroke.Shift, stroke.Repeat);
    });
    return taken;
}

bool TForm::CloseAllowed() {
    // A CloseQuery that throws leaves this true, so once its error has been shown the window may
    // still close.
    bool allowed = true;
    Application->Guard([&] { allowed = CloseQuery(); });
    return allowed;
}

void TButton::Click() {
    // Calling an empty std::function throws, which Guard would turn into an error box; the test
    // makes a button without a handler do nothing.
    if (OnClick) Application->Guard([this] { OnClick(this); });
}

}  // namespace tolmo
