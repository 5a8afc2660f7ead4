/*
 * Stands in for a windowing system with plain memory: setters store their values in the native
 * objects, and input is a queue of functions. The functions in fake post events and frame
 * triggers, and ProcessMessages runs them, due triggers first. SetPicture advances the frame count
 * that triggers wait for, while Sleep counts pauses instead of waiting. These reach the shared
 * state through Application, so a TApplication must exist first.
 */
#include "testing/fake_platform.h"

#include <cstdio>
#include <cstdlib>

namespace tolmo {

TApplication::TApplication(const char* programPath)
    : programPath_(programPath), native_(std::make_unique<TApplicationNative>()) {
    Application = this;
}

TApplication::~TApplication() {
    // The forms go while Application and native_ are still valid, since their destruction may use
    // either.
    forms_.clear();
    // Another application created since then keeps its place.
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { title_ = TitleFromProgramPath(ProgramFile()); }

std::string TApplication::ProgramFile() const { return programPath_; }

// Returns once the main form is hidden or the queue runs dry, so it cannot wait for ever; a
// trigger alone does not keep it going.
int TApplication::Run() {
    if (mainForm_ == nullptr) return 0;
    mainForm_->Show();
    while (mainForm_->Visible() && !native_->pending.empty()) ProcessMessages();
    return 0;
}

void TApplication::ProcessMessages() {
    TApplicationNative& events = *native_;
    auto& triggers = events.triggers;
    for (std::size_t i = 0; i < triggers.size();) {
        if (triggers[i].frames > events.frames) {
            ++i;
            continue;
        }
        // Taken out before it runs, because the action may add triggers or process messages
        // itself. The index stays put, as the next trigger has moved into this place. Actions run
        // outside Guard, so what they throw leaves this function.
        std::function<void()> action = std::move(triggers[i].action);
        triggers.erase(triggers.begin() + static_cast<std::ptrdiff_t>(i));
        action();
    }
    // What is posted meanwhile waits for the next call, as a real queue's late arrivals do.
    for (std::size_t count = events.pending.size(); count > 0 && !events.pending.empty(); --count) {
        // Removed before it runs, so a nested ProcessMessages cannot run it twice; such a call may
        // also empty the queue, hence the second loop condition.
        std::function<void()> event = std::move(events.pending.front());
        events.pending.pop_front();
        Guard(event);
    }
}

// Records the box with the current frame count and returns at once.
void TApplication::ShowErrorBox(const std::string& text) {
    native_->boxes.push_back({title_, text, native_->frames});
}

// Changes ASCII letters only; the bytes of other UTF-8 characters pass unchanged.
std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Ends the whole process once the limit is passed, so an endless animation fails instead of
// hanging. _Exit runs no destructors.
void Sleep(unsigned) {
    if (++Application->Native().pauses > fake::kMaxPauses) {
        std::fprintf(stderr, "FAILED: the animation did not stop after %d pauses\n",
                     fake::kMaxPauses);
        std::fflush(stderr);
        std::_Exit(1);
    }
}

TForm::TForm() : native_(std::make_unique<TFormNative>()) {}
TForm::~TForm() = default;
void TForm::SetCaption(const std::string& caption) { native_->caption = caption; }
void TForm::SetClientSize(int width, int height) {
    native_->clientWidth = width;
    native_->clientHeight = height;
}
void TForm::SetFont(const std::string& name, int points) {
    native_->fontName = name;
    native_->fontPoints = points;
}
void TForm::Show() { native_->visible = true; }
bool TForm::Visible() const { return native_->visible; }
// A refusal by CloseQuery leaves the form visible; closing hides it but does not destroy it.
void TForm::Close() {
    if (CloseQuery()) native_->visible = false;
}

TButton::TButton(TForm&) : native_(std::make_unique<TButtonNative>()) {}
TButton::~TButton() = default;
void TButton::SetCaption(const std::string& caption) { native_->caption = caption; }
void TButton::SetBounds(TBounds bounds) { native_->bounds = bounds; }
TBounds TButton::Bounds() const { return native_->bounds; }
void TButton::SetFocus() { native_->focused = true; }
bool TButton::Focused() const { return native_->focused; }
void TButton::SetDown(bool down) { native_->down = down; }
bool TButton::Down() const { return native_->down; }

TImage::TImage(TForm&) : native_(std::make_unique<TImageNative>()) {}
TImage::~TImage() = default;
void TImage::SetBounds(TBounds bounds) { native_->bounds = bounds; }
TBounds TImage::Bounds() const { return native_->bounds; }
void TImage::SetPicture(const TBitmap& bitmap) {
    // Every picture is kept, in order, while the frame count is shared by all images.
    native_->pictures.push_back(bitmap);
    ++Application->Native().frames;
}
bool TImage::HasPicture() const { return !native_->pictures.empty(); }

}  // namespace tolmo

namespace tolmo::fake {

TApplicationNative& Events() { return Application->Native(); }

// The form is held by reference and must outlive the queued event. KeyPreview is read when the
// event runs, not when it is posted.
void KeyDown(TForm& form, TKey key, TShiftState shift, bool repeat) {
    // No control takes keys of its own here: what the form leaves goes no further.
    Events().pending.emplace_back([&form, key, shift, repeat] {
        if (form.KeyPreview) form.KeyDown(key, shift, repeat);
    });
}

void KeyUp(TForm& form, TKey key, TShiftState shift, bool repeat) {
    Events().pending.emplace_back([&form, key, shift, repeat] {
        if (form.KeyPreview) form.KeyUp(key, shift, repeat);
    });
}

void Click(TButton& button) {
    Events().pending.emplace_back([&button] { button.Click(); });
}

void CloseButton(TForm& form) {
    Events().pending.emplace_back([&form] { form.Close(); });
}

void Post(std::function<void()> event) { Events().pending.push_back(std::move(event)); }

// With 3, the action runs in the first ProcessMessages after the third picture; a count already
// reached runs at the next call.
void AtFrame(int frames, std::function<void()> action) {
    Events().triggers.push_back({frames, std::move(action)});
}

}  // namespace tolmo::fake
