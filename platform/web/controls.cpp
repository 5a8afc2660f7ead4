#include <emscripten/html5.h>

#include <string>

#include "platform/web/dom.h"
#include "platform/web/web_native.h"

namespace tolmo {
namespace {

TBounds BoundsOf(int id) {
    int bounds[4] = {};
    tolmo_dom_bounds(id, bounds);
    return {bounds[0], bounds[1], bounds[2], bounds[3]};
}

EM_BOOL OnClick(int, const EmscriptenMouseEvent*, void* data) {
    auto& button = *static_cast<TWebButton*>(data);
    button.Application().QueueClick(button);
    return EM_FALSE;
}

std::string Selector(int id) { return "#tolmo-" + std::to_string(id); }

}  // namespace

TWebForm::TWebForm(TForm& form, TWebApplication& application)
    : form_(form), application_(application), id_(application.NewElementId()) {
    tolmo_dom_new_form(id_);
    application_.forms_.push_back(this);
}

TWebForm::~TWebForm() {
    application_.Forget(*this);
    tolmo_dom_remove(id_);
}

// The window's caption is the page's title.
void TWebForm::SetCaption(const std::string& caption) { tolmo_dom_set_title(caption.c_str()); }
void TWebForm::SetClientSize(int width, int height) { tolmo_dom_set_size(id_, width, height); }
void TWebForm::SetFont(const std::string& name, int points) {
    tolmo_dom_set_font(id_, name.c_str(), points);
}

void TWebForm::Show() {
    tolmo_dom_show(id_);
    visible_ = true;
}

void TWebForm::Close() {
    // A page stays; closing the form takes its block off the page and ends the event loop.
    if (!visible_ || !form_.CloseAllowed()) return;
    tolmo_dom_remove(id_);
    visible_ = false;
}

TWebButton::TWebButton(TButton& button, TWebForm& owner, TWebApplication& application)
    : button_(button), application_(application), id_(application.NewElementId()) {
    tolmo_dom_new_button(id_, owner.Id());
    emscripten_set_click_callback(Selector(id_).c_str(), this, EM_FALSE, OnClick);
}

TWebButton::~TWebButton() {
    emscripten_set_click_callback(Selector(id_).c_str(), nullptr, EM_FALSE, nullptr);
    application_.Forget(*this);
    tolmo_dom_remove(id_);
}

void TWebButton::SetCaption(const std::string& caption) {
    tolmo_dom_set_text(id_, caption.c_str());
}
void TWebButton::SetBounds(TBounds b) {
    tolmo_dom_set_bounds(id_, b.Left, b.Top, b.Width, b.Height);
}
TBounds TWebButton::Bounds() const { return BoundsOf(id_); }
void TWebButton::SetFocus() { tolmo_dom_focus(id_); }
bool TWebButton::Focused() const { return tolmo_dom_has_focus(id_) != 0; }
void TWebButton::SetDown(bool down) {
    down_ = down;
    tolmo_dom_set_down(id_, down ? 1 : 0);
}

TWebImage::TWebImage(TWebForm& owner, TWebApplication& application)
    : application_(application), id_(application.NewElementId()) {
    tolmo_dom_new_canvas(id_, owner.Id());
}

TWebImage::~TWebImage() {
    application_.Forget(*this);
    tolmo_dom_remove(id_);
}

void TWebImage::SetBounds(TBounds b) {
    tolmo_dom_set_bounds(id_, b.Left, b.Top, b.Width, b.Height);
}
TBounds TWebImage::Bounds() const { return BoundsOf(id_); }

void TWebImage::SetPicture(const TBitmap& bitmap) {
    const bool any = bitmap.KeptWidth() > 0 && bitmap.KeptHeight() > 0;
    width_ = any ? bitmap.KeptWidth() : 0;
    height_ = any ? bitmap.KeptHeight() : 0;
    rgba_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    std::uint8_t* out = rgba_.data();
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* in = bitmap.ScanLine(y);
        for (int x = 0; x < width_; ++x, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 255;
        }
    }
    application_.MarkForPainting(*this);
}

void TWebImage::Paint() { tolmo_dom_paint(id_, rgba_.data(), width_, height_); }

}  // namespace tolmo
