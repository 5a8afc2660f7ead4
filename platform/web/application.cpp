#include <emscripten.h>

#include <cstdlib>

#include "base/file_name.h"
#include "platform/web/dom.h"
#include "platform/web/page_file.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_native.h"

namespace tolmo {

TApplicationNative::TApplicationNative() {
    UsePageFiles(kTextureFile);
    tolmo_dom_listen(1);
}

TApplicationNative::~TApplicationNative() { tolmo_dom_listen(0); }

void TApplicationNative::Queue(const TEvent& event) {
    events.push_back(event);
    tolmo_dom_wake();
}

void TApplicationNative::Dispatch(const TEvent& event) {
    if (event.button != nullptr) {
        event.button->button.Click();
        return;
    }
    // The key goes to the form the focus was in, or to the main form when it was on no
    // element.
    for (TFormNative* window : forms) {
        const bool main = &window->form == Application->MainForm();
        if (window->id == event.form || (event.form == 0 && main)) {
            if (window->visible) window->form.OfferKey(event.stroke, event.forControl);
            return;
        }
    }
}

TApplication::TApplication(const char* programPath)
    : programPath_(programPath), native_(std::make_unique<TApplicationNative>()) {}
TApplication::~TApplication() = default;

std::string TApplication::ProgramFile() const { return {}; }  // argv[0], set by the page

// The page's title is the main form's caption; the boxes are given theirs.
void TApplication::InitializeNative() {}

int TApplication::RunLoop() {
    // A page has nothing that closes it; the loop ends only if the main form is closed.
    while (mainForm_ != nullptr && mainForm_->Visible()) {
        if (native_->events.empty()) tolmo_dom_wait_for_event();
        ProcessMessages();
    }
    return EXIT_SUCCESS;
}

void TApplication::ProcessMessages() {
    // What comes in while a handler waits (for the box, for a part of a file) is dispatched
    // too.
    while (!native_->events.empty()) {
        const TApplicationNative::TEvent event = native_->events.front();
        native_->events.pop_front();
        native_->Dispatch(event);
    }
    std::vector<TImageNative*> images;
    images.swap(native_->toPaint);
    for (const TImageNative* image : images) image->Paint();
}

// The box is modal over the whole page: the page's other elements take no input while it is
// open, and the page keeps its keys from the program meanwhile.
void TApplication::ShowErrorBox(const std::string& text, TForm*) {
    tolmo_dom_show_box(title_.c_str(), text.c_str());
}

void Sleep(unsigned milliseconds) { emscripten_sleep(milliseconds); }

std::string LowerCase(std::string_view text) {
    const std::string terminated(text);
    char* lower = tolmo_dom_lower_case(terminated.c_str());
    std::string result(lower);
    std::free(lower);
    return result;
}

}  // namespace tolmo

// What the page hands over (dom.js). A key, where the focus was (see TEvent), the key's code
// and name as the KeyboardEvent has them; true where the browser's own action on the page is
// to be cancelled.
extern "C" EMSCRIPTEN_KEEPALIVE int tolmo_web_key(int form, int onControl, int down, int repeat,
                                                  int shift, int ctrl, int alt, const char* code,
                                                  const char* key) {
    using namespace tolmo;
    TKeyStroke stroke;
    stroke.Key = KeyFromCode(code, key);
    stroke.Shift = {.Shift = shift != 0, .Ctrl = ctrl != 0, .Alt = alt != 0};
    stroke.WentDown = down != 0;
    stroke.Repeat = repeat != 0;
    Application->Native().Queue({.stroke = stroke, .form = form, .forControl = onControl != 0});
    return IsPageKey(stroke) ? 1 : 0;
}

// A click on the button numbered `id`.
extern "C" EMSCRIPTEN_KEEPALIVE void tolmo_web_click(int id) {
    using namespace tolmo;
    for (TButtonNative* button : Application->Native().buttons) {
        if (button->id == id) Application->Native().Queue({.button = button});
    }
}
