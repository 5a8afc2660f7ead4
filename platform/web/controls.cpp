/*
 * Puts the form, its buttons and its pictures on the page, each through a native object that takes
 * a number from the application and names its element by it in the tolmo_dom calls. The native
 * objects enter themselves in the application's lists, through which the event loop finds them,
 * and their destructors take them out again, so the application must outlive them. Captions,
 * bounds and focus go to the page at once, while a picture is only converted and queued here, and
 * painted by ProcessMessages.
 */
#include <algorithm>
#include <string>

#include "platform/web/dom.h"
#include "platform/web/web_native.h"

namespace tolmo {

TFormNative::TFormNative(TForm& owner) : form(owner), id(Application->Native().NewElementId()) {
    tolmo_dom_new_form(id);
    Application->Native().forms.push_back(this);
}

TFormNative::~TFormNative() {
    std::erase(Application->Native().forms, this);
    tolmo_dom_remove(id);
}

TForm::TForm() : native_(std::make_unique<TFormNative>(*this)) {}
TForm::~TForm() = default;
// The window's caption is the page's title.
void TForm::SetCaption(const std::string& caption) { tolmo_dom_set_title(caption.c_str()); }
void TForm::SetClientSize(int width, int height) { tolmo_dom_set_size(native_->id, width, height); }
void TForm::SetFont(const std::string& name, int points) {
    tolmo_dom_set_font(native_->id, name.c_str(), points);
}

void TForm::Show() {
    tolmo_dom_show(native_->id);
    native_->visible = true;
}

bool TForm::Visible() const { return native_->visible; }

// CloseAllowed is asked only while the form is visible, so a second Close does nothing. The native
// object stays listed until its destructor, which removes the same id again.
void TForm::Close() {
    // A page stays; closing the form takes its block off the page and ends the event loop.
    if (!native_->visible || !CloseAllowed()) return;
    tolmo_dom_remove(native_->id);
    native_->visible = false;
}

TButtonNative::TButtonNative(TButton& owner, const TFormNative& window)
    : button(owner), id(Application->Native().NewElementId()) {
    tolmo_dom_new_button(id, window.id);
    Application->Native().buttons.push_back(this);
}

TButtonNative::~TButtonNative() {
    TApplicationNative& application = Application->Native();
    std::erase(application.buttons, this);
    // Queued clicks hold a plain pointer to the button. Left in the queue, they would make
    // Dispatch call Click through a destroyed object; key events have a null button and stay.
    std::erase_if(application.events, [this](const auto& event) { return event.button == this; });
    tolmo_dom_remove(id);
}

TButton::TButton(TForm& owner) : native_(std::make_unique<TButtonNative>(*this, owner.Native())) {}
TButton::~TButton() = default;
void TButton::SetCaption(const std::string& caption) {
    tolmo_dom_set_text(native_->id, caption.c_str());
}
void TButton::SetBounds(TBounds b) {
    tolmo_dom_set_bounds(native_->id, b.Left, b.Top, b.Width, b.Height);
}
void TButton::SetFocus() { tolmo_dom_focus(native_->id); }
void TButton::SetDown(bool down) {
    // Kept here as well, so Down answers without asking the page.
    native_->down = down;
    tolmo_dom_set_down(native_->id, down ? 1 : 0);
}
bool TButton::Down() const { return native_->down; }

TImageNative::TImageNative(const TFormNative& window) : id(Application->Native().NewElementId()) {
    tolmo_dom_new_canvas(id, window.id);
}

TImageNative::~TImageNative() {
    std::erase(Application->Native().toPaint, this);
    tolmo_dom_remove(id);
}

void TImageNative::Paint() const { tolmo_dom_paint(id, rgba.data(), width, height); }

TImage::TImage(TForm& owner) : native_(std::make_unique<TImageNative>(owner.Native())) {}
TImage::~TImage() = default;
void TImage::SetBounds(TBounds b) {
    tolmo_dom_set_bounds(native_->id, b.Left, b.Top, b.Width, b.Height);
}

void TImage::SetPicture(const TBitmap& bitmap) {
    TImageNative& image = *native_;
    // If either side is zero both become zero, which leaves rgba empty and makes Paint pass width
    // 0.
    const bool any = bitmap.KeptWidth() > 0 && bitmap.KeptHeight() > 0;
    image.width = any ? bitmap.KeptWidth() : 0;
    image.height = any ? bitmap.KeptHeight() : 0;
    // Four bytes a pixel, multiplied as size_t: 128 x 128 takes 65536 bytes.
    image.rgba.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height) * 4);
    std::uint8_t* out = image.rgba.data();
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* in = bitmap.ScanLine(y);
        // The bitmap's three bytes are blue, green, red and the canvas wants red, green, blue,
        // alpha, so 10, 20, 30 becomes 30, 20, 10, 255.
        for (int x = 0; x < image.width; ++x, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 255;
        }
    }
    auto& toPaint = Application->Native().toPaint;
    // A picture set twice before the next dispatch is queued once, and only its latest pixels are
    // painted.
    if (std::find(toPaint.begin(), toPaint.end(), &image) == toPaint.end()) {
        toPaint.push_back(&image);
    }
}

}  // namespace tolmo
