#pragma once

// The window and its controls as the form sees them, whatever the toolkit beneath. What they
// do alike on every platform is defined once, in controls.cpp; the members marked "the
// platform's" reach the toolkit and are defined in the platform's folder, with the class that
// holds the toolkit's side of each (TFormNative, TButtonNative, TImageNative). A program links
// one platform.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "platform/keys.h"

namespace tolmo {

// The toolkit's side of a window, a button and a picture control, defined by the platform.
class TFormNative;
class TButtonNative;
class TImageNative;

class TObject {
  public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

// A control's place in its window's client area, in pixels at 96 dots per inch.
struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const TBounds&) const = default;
};

// A top-level window. Its controls are created with it as their owner and live as long as it.
class TForm : public TObject {
  public:
    // The platform's.
    TForm();
    ~TForm() override;
    void SetCaption(const std::string& caption);
    void SetClientSize(int width, int height);
    void SetFont(const std::string& name, int points);
    void Show();
    bool Visible() const;
    // Asks the window to close, as its close button does; CloseQuery may refuse.
    void Close();

    // While KeyPreview is set, every key that goes down or up in the window, whichever
    // control has the focus, is offered to KeyDown and KeyUp before that control sees it,
    // system keys such as Alt and F10 included; a key they take goes no further. `repeat`
    // marks what the keyboard's auto-repeat sends while a key is held.
    bool KeyPreview = false;
    virtual bool KeyDown(TKey key, TShiftState shift, bool repeat);
    virtual bool KeyUp(TKey key, TShiftState shift, bool repeat);
    // Asked before the window closes; false keeps it open.
    virtual bool CloseQuery();

    // For the platform. A key that went down or up in the window: one for a control is
    // offered to KeyDown or KeyUp while KeyPreview is set, one for the window itself always.
    // True when the form took it; it then goes no further.
    bool OfferKey(const TKeyStroke& stroke, bool forControl);
    // Whether a request to close the window may close it: CloseQuery's answer.
    bool CloseAllowed();

    // The toolkit's side, for the platform and its tests.
    TFormNative& Native() { return *native_; }

  protected:
    template <class Control>
    Control* Own(std::unique_ptr<Control> control) {
        Control* owned = control.get();
        controls_.push_back(std::move(control));
        return owned;
    }

  private:
    std::unique_ptr<TFormNative> native_;
    std::vector<std::unique_ptr<TObject>> controls_;  // destroyed before the window
};

class TButton : public TObject {
  public:
    // The platform's.
    explicit TButton(TForm& owner);
    ~TButton() override;
    void SetCaption(const std::string& caption);
    void SetBounds(TBounds bounds);
    void SetFocus();
    // The pressed-down look, while a key holds the button down.
    void SetDown(bool down);
    bool Down() const;

    // What a press of the button runs: a click, or Click().
    std::function<void(TObject* Sender)> OnClick;
    // Runs OnClick; an error it throws is shown by the application's error box.
    void Click();

    // The toolkit's side, for the platform and its tests.
    TButtonNative& Native() { return *native_; }

  private:
    std::unique_ptr<TButtonNative> native_;
};

// The picture control: shows its own copy of the last bitmap handed to it, stretched over its
// bounds with every pixel repeated, never smoothed; the window's colour until the first one.
class TImage : public TObject {
  public:
    // The platform's.
    explicit TImage(TForm& owner);
    ~TImage() override;
    void SetBounds(TBounds bounds);
    // Takes a copy of the bitmap and marks the control for repainting, which happens at the
    // next event dispatch.
    void SetPicture(const TBitmap& bitmap);

    // The toolkit's side, for the platform and its tests.
    TImageNative& Native() { return *native_; }

  private:
    std::unique_ptr<TImageNative> native_;
};

}  // namespace tolmo
