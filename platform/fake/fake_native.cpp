#include "platform/fake/fake_native.h"

#include <cstdio>
#include <cstdlib>

#include "base/platform_error.h"

namespace tolmo {

std::unique_ptr<TApplicationNative> NewApplicationNative(const char* programPath) {
    return std::make_unique<fake::TFakeApplication>(programPath);
}

}  // namespace tolmo

namespace tolmo::fake {

std::unique_ptr<TFormNative> TFakeApplication::NewForm(TForm& form) {
    if (failNextWindow) {
        failNextWindow = false;
        throw EPlatformError("Cannot create the window. Not enough memory resources are available");
    }
    return std::make_unique<TFakeForm>(form);
}

void TFakeImage::SetPicture(const TBitmap& bitmap) {
    pictures.push_back(bitmap);
    ++application_.frames;
}

int TFakeApplication::RunLoop() {
    while (Application->MainForm()->Visible() && !pending.empty()) ProcessMessages();
    return 0;
}

void TFakeApplication::ProcessMessages() {
    for (std::size_t i = 0; i < triggers.size();) {
        if (triggers[i].frames > frames) {
            ++i;
            continue;
        }
        std::function<void()> action = std::move(triggers[i].action);
        triggers.erase(triggers.begin() + static_cast<std::ptrdiff_t>(i));
        action();
    }
    // What is posted meanwhile waits for the next call, as a real queue's late arrivals do.
    for (std::size_t count = pending.size(); count > 0 && !pending.empty(); --count) {
        std::function<void()> event = std::move(pending.front());
        pending.pop_front();
        Application->Guard(event);
    }
}

void TFakeApplication::Pause(unsigned) {
    if (++pauses > kMaxPauses) {
        std::fprintf(stderr, "FAILED: the animation did not stop after %d pauses\n", kMaxPauses);
        std::fflush(stderr);
        std::_Exit(1);
    }
}

// ASCII letters in lower case; and, as the real systems' text functions do, a byte that
// continues no character (half a character cut off before it) becomes U+FFFD.
std::string TFakeApplication::LowerCase(std::string_view text) const {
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

TFakeApplication& App() { return static_cast<TFakeApplication&>(Application->Native()); }
TFakeForm& FormOf(TForm& form) { return static_cast<TFakeForm&>(form.Native()); }
TFakeButton& ButtonOf(TButton& button) { return static_cast<TFakeButton&>(button.Native()); }
TFakeImage& ImageOf(TImage& image) { return static_cast<TFakeImage&>(image.Native()); }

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
