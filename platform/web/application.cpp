#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/web/dom.h"
#include "platform/web/page_file.h"
#include "platform/web/sample_texture.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_native.h"

namespace tolmo {
namespace {

// What a key does in the browser goes to the form: queued for the loop, and the browser's own
// action on the page cancelled where it has one. The box's keys are the box's own, and a key
// for one of the page's own elements (the texture chooser) is that element's.
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* data) {
    auto& application = *static_cast<TWebApplication*>(data);
    int onControl = 0;
    const int form = tolmo_dom_key_target(&onControl);
    if (application.BoxOpen() || form < 0) return EM_FALSE;
    TKeyStroke stroke;
    stroke.Key = KeyFromCode(event->code, event->key);
    stroke.Shift = {
        .Shift = event->shiftKey != 0, .Ctrl = event->ctrlKey != 0, .Alt = event->altKey != 0};
    stroke.WentDown = type == EMSCRIPTEN_EVENT_KEYDOWN;
    stroke.Repeat = event->repeat != 0;
    application.QueueKey(stroke, form, onControl != 0);
    return IsPageKey(stroke) ? EM_TRUE : EM_FALSE;
}

// The program reads t128_1.bmp from its working folder, which starts with the sample texture
// in it, as an installed program's folder does.
void PutSampleTexture() {
    std::FILE* file = std::fopen("t128_1.bmp", "wb");
    if (file == nullptr) return;  // START then says that the file is missing
    std::fwrite(kSampleTexture.data(), 1, kSampleTexture.size(), file);
    std::fclose(file);
}

}  // namespace

std::unique_ptr<TApplicationNative> NewApplicationNative(const char*) {
    return std::make_unique<TWebApplication>();
}

TWebApplication::TWebApplication() {
    PutSampleTexture();
    TFileSource::SetPlatformFileFinder(FindPageFile);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnKey);
}

TWebApplication::~TWebApplication() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
}

// The page's title is the main form's caption; the boxes are given theirs.
void TWebApplication::Initialize(const std::string&) {}

std::unique_ptr<TFormNative> TWebApplication::NewForm(TForm& form) {
    return std::make_unique<TWebForm>(form, *this);
}

std::unique_ptr<TButtonNative> TWebApplication::NewButton(TButton& button, TForm& owner) {
    return std::make_unique<TWebButton>(button, static_cast<TWebForm&>(owner.Native()), *this);
}

std::unique_ptr<TImageNative> TWebApplication::NewImage(TForm& owner) {
    return std::make_unique<TWebImage>(static_cast<TWebForm&>(owner.Native()), *this);
}

int TWebApplication::RunLoop() {
    // A page has nothing that closes it; the loop ends only if the main form is closed.
    const TForm* main = Application->MainForm();
    while (main != nullptr && main->Visible()) {
        if (events_.empty()) tolmo_dom_wait_for_event();
        ProcessMessages();
    }
    return EXIT_SUCCESS;
}

void TWebApplication::ProcessMessages() {
    // What comes in while a handler waits (for the box, for a part of a file) is dispatched
    // too.
    while (!events_.empty()) {
        const TEvent event = events_.front();
        events_.pop_front();
        Dispatch(event);
    }
    std::vector<TWebImage*> images;
    images.swap(toPaint_);
    for (TWebImage* image : images) image->Paint();
}

void TWebApplication::Dispatch(const TEvent& event) {
    if (event.button != nullptr) {
        event.button->Click();
        return;
    }
    // The key goes to the form the focus was in, or to the main form when it was on no
    // element.
    for (TWebForm* form : forms_) {
        const bool main = &form->Form() == Application->MainForm();
        if (form->Id() == event.form || (event.form == 0 && main)) {
            if (form->Visible()) form->Form().OfferKey(event.stroke, event.forControl);
            return;
        }
    }
}

void TWebApplication::Pause(unsigned milliseconds) { emscripten_sleep(milliseconds); }

void TWebApplication::ShowErrorBox(const std::string& title, const std::string& text, TForm*) {
    // The box is modal over the whole page: the page's other elements take no input while it
    // is open.
    boxOpen_ = true;
    tolmo_dom_show_box(title.c_str(), text.c_str());
    boxOpen_ = false;
}

std::string TWebApplication::LowerCase(std::string_view text) const {
    const std::string terminated(text);
    char* lower = tolmo_dom_lower_case(terminated.c_str());
    std::string result(lower);
    std::free(lower);
    return result;
}

void TWebApplication::QueueKey(const TKeyStroke& stroke, int form, bool forControl) {
    events_.push_back({.stroke = stroke, .form = form, .forControl = forControl});
    tolmo_dom_wake();
}

void TWebApplication::QueueClick(TWebButton& button) {
    events_.push_back({.button = &button});
    tolmo_dom_wake();
}

void TWebApplication::MarkForPainting(TWebImage& image) {
    if (std::find(toPaint_.begin(), toPaint_.end(), &image) == toPaint_.end()) {
        toPaint_.push_back(&image);
    }
}

void TWebApplication::Forget(const TWebForm& form) { std::erase(forms_, &form); }

void TWebApplication::Forget(const TWebButton& button) {
    std::erase_if(events_, [&](const TEvent& event) { return event.button == &button; });
}

void TWebApplication::Forget(const TWebImage& image) { std::erase(toPaint_, &image); }

}  // namespace tolmo
