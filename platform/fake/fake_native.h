#pragma once

// A platform with no display, for testing the form in plain C++: the keyboard, the mouse and
// the close button are events posted to a queue that ProcessMessages dispatches, the pause
// only counts, the picture control keeps every picture handed to it, and the error box
// records what it would show.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "platform/application.h"
#include "platform/primitives.h"

namespace tolmo::fake {

struct TErrorBox {
    std::string title;
    std::string text;
    bool owned = false;  // shown over the main form's window
    int framesWhenShown = 0;
};

class TFakeApplication;

class TFakeForm final : public TFormNative {
  public:
    explicit TFakeForm(TForm& form) : form_(form) {}

    void SetCaption(const std::string& text) override { caption = text; }
    void SetClientSize(int width, int height) override {
        clientWidth = width;
        clientHeight = height;
    }
    void SetFont(const std::string& name, int points) override {
        fontName = name;
        fontPoints = points;
    }
    void Show() override { visible = true; }
    bool Visible() const override { return visible; }
    void Close() override {
        if (form_.CloseAllowed()) visible = false;
    }

    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    std::string fontName;
    int fontPoints = 0;
    bool visible = false;

  private:
    TForm& form_;
};

class TFakeButton final : public TButtonNative {
  public:
    void SetCaption(const std::string& text) override { caption = text; }
    void SetBounds(TBounds placed) override { bounds = placed; }
    TBounds Bounds() const override { return bounds; }
    void SetFocus() override { focused = true; }
    bool Focused() const override { return focused; }
    void SetDown(bool pressed) override { down = pressed; }
    bool Down() const override { return down; }

    std::string caption;
    TBounds bounds;
    bool focused = false;
    bool down = false;
};

class TFakeImage final : public TImageNative {
  public:
    explicit TFakeImage(TFakeApplication& application) : application_(application) {}

    void SetBounds(TBounds placed) override { bounds = placed; }
    TBounds Bounds() const override { return bounds; }
    void SetPicture(const TBitmap& bitmap) override;
    bool HasPicture() const override { return !pictures.empty(); }

    TBounds bounds;
    std::vector<TBitmap> pictures;  // every picture handed over, in order

  private:
    TFakeApplication& application_;
};

class TFakeApplication final : public TApplicationNative {
  public:
    explicit TFakeApplication(const char* programPath) : programPath_(programPath) {}

    std::string ProgramFile() const override { return programPath_; }
    void Initialize(const std::string&) override {}
    // The next window to be made fails, as a system out of resources makes it fail, when
    // failNextWindow is set.
    std::unique_ptr<TFormNative> NewForm(TForm& form) override;
    std::unique_ptr<TButtonNative> NewButton(TButton&, TForm&) override {
        return std::make_unique<TFakeButton>();
    }
    std::unique_ptr<TImageNative> NewImage(TForm&) override {
        return std::make_unique<TFakeImage>(*this);
    }
    // Dispatches until the main window has been closed or nothing is left to dispatch.
    int RunLoop() override;
    void ProcessMessages() override;
    // Only counts; an animation that takes kMaxPauses ends the test process.
    void Pause(unsigned milliseconds) override;
    void ShowErrorBox(const std::string& title, const std::string& text, TForm* owner) override {
        boxes.push_back({title, text, owner != nullptr, frames});
    }
    // ASCII letters only.
    std::string LowerCase(std::string_view text) const override;

    std::deque<std::function<void()>> pending;  // events, dispatched in order
    struct TTrigger {
        int frames;
        std::function<void()> action;
    };
    std::vector<TTrigger> triggers;
    std::vector<TErrorBox> boxes;
    int frames = 0;  // pictures handed to the picture controls
    int pauses = 0;
    bool failNextWindow = false;

  private:
    std::string programPath_;
};

// How many pauses an animation may take before the test is taken to hang.
inline constexpr int kMaxPauses = 100000;

// The fake parts behind the application object, a form and its controls.
TFakeApplication& App();
TFakeForm& FormOf(TForm& form);
TFakeButton& ButtonOf(TButton& button);
TFakeImage& ImageOf(TImage& image);

// Input, queued for the next ProcessMessages: a key goes to the form first, as one for the
// focused control; a click presses the button; the close button asks the form to close.
void KeyDown(TForm& form, TKey key, TShiftState shift = {}, bool repeat = false);
void KeyUp(TForm& form, TKey key, TShiftState shift = {}, bool repeat = false);
void Click(TButton& button);
void CloseButton(TForm& form);
// Any other event, such as a check of what the events before it did.
void Post(std::function<void()> event);

// Runs `action` from the event dispatch once `frames` pictures have been shown; while an
// animation runs, that is from inside its frame loop.
void AtFrame(int frames, std::function<void()> action);

}  // namespace tolmo::fake
