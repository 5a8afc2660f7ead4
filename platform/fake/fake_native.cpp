#include "platform/fake/fake_native.h"

#include <cstdio>
#include <cstdlib>

#include "base/platform_error.h"

namespace tolmo {

TApplication::TApplication(const char* programPath)
    : programPath_(programPath), native_(std::make_unique<TApplicationNative>(programPath)) {}
TApplication::~TApplication() = default;

std::string TApplication::ProgramFile() const { return native_->programPath; }
void TApplication::InitializeNative() {}

// Dispatches until the main window has been closed or nothing is left to dispatch.
int TApplication::RunLoop() {
    while (mainForm_->Visible() && !native_->pending.empty()) ProcessMessages();
    return 0;
}

void TApplication::ProcessMessages() {
    auto& triggers = native_->triggers;
    for (std::size_t i = 0; i < triggers.size();) {
        if (triggers[i].frames > native_->frames) {
            ++i;
            continue;
        }
        std::function<void()> action = std::move(triggers[i].action);
        triggers.erase(triggers.begin() + static_cast<std::ptrdiff_t>(i));
        action();
    }
    // What is posted meanwhile waits for the next call, as a real queue's late arrivals do.
    auto& pending = native_->pending;
    for (std::size_t count = pending.size(); count > 0 && !pending.empty(); --count) {
        std::function<void()> event = std::move(pending.front());
        pending.pop_front();
        Guard(event);
    }
}

void TApplication::ShowErrorBox(const std::string& text, TForm* owner) {
    native_->boxes.push_back({title_, text, owner != nullptr, native_->frames});
}

// Only counts; an animation that takes kMaxPauses ends the test process.
void Sleep(unsigned) {
    if (++fake::App().pauses > fake::kMaxPauses) {
        std::fprintf(stderr, "FAILED: the animation did not stop after %d pauses\n",
                     fake::kMaxPauses);
        std::fflush(stderr);
        std::_Exit(1);
    }
}

// ASCII letters in lower case; and, as the real systems' text functions do, a byte that
// continues no character (half a character cut off before it) becomes U+FFFD.
std::string LowerCase(std::string_view text) {
    std::string lower;
    std::size_t continuations = 0;  // still to come of the character begun
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) {
            if (continuations == 0) {
                lower += "\xEF\xBF\xBD";
                continue;
            }
            --continuations;
        } else {
            continuations = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        }
        lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
}

TFormNative::TFormNative() {
    if (fake::App().failNextWindow) {
        fake::App().failNextWindow = false;
        throw EPlatformError("Cannot create the window. Not enough memory resources are available");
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
void TForm::Close() {
    if (CloseAllowed()) native_->visible = false;
}

TButton::TButton(TForm&) : native_(std::make_unique<TButtonNative>()) {}
TButton::~TButton() = default;
void TButton::SetCaption(const std::string& caption) { native_->caption = caption; }
void TButton::SetBounds(TBounds bounds) { native_->bounds = bounds; }
void TButton::SetFocus() { native_->focused = true; }
void TButton::SetDown(bool down) { native_->down = down; }
bool TButton::Down() const { return native_->down; }

TImage::TImage(TForm&) : native_(std::make_unique<TImageNative>()) {}
TImage::~TImage() = default;
void TImage::SetBounds(TBounds bounds) { native_->bounds = bounds; }
void TImage::SetPicture(const TBitmap& bitmap) {
    native_->pictures.push_back(bitmap);
    ++fake::App().frames;
}

}  // namespace tolmo

namespace tolmo::fake {

TApplicationNative& App() { return Application->Native(); }

void KeyDown(TForm& form, TKey key, TShiftState shift, bool repeat) {
    // No control takes keys of its own here: what the form leaves goes no further.
    App().pending.emplace_back([&form, key, shift, repeat] {
        form.OfferKey({key, shift, true, repeat}, true);
    });
}

void KeyUp(TForm& form, TKey key, TShiftState shift, bool repeat) {
    App().pending.emplace_back([&form, key, shift, repeat] {
        form.OfferKey({key, shift, false, repeat}, true);
    });
}

void Click(TButton& button) {
    App().pending.emplace_back([&button] { button.Click(); });
}

void CloseButton(TForm& form) {
    App().pending.emplace_back([&form] { form.Close(); });
}

void Post(std::function<void()> event) { App().pending.push_back(std::move(event)); }

void AtFrame(int frames, std::function<void()> action) {
    App().triggers.push_back({frames, std::move(action)});
}

}  // namespace tolmo::fake
