#pragma once

// The native primitives: what a platform folder implements, and all it implements. The
// shared classes (application.h, controls.h) do everything every platform does alike and
// reach the toolkit only through these. A platform derives its own classes from them and
// defines NewApplicationNative, which makes its application object; that object makes the
// rest.

#include <memory>
#include <string>
#include <string_view>

#include "bitmap/bitmap.h"
#include "platform/controls.h"

namespace tolmo {

// A top-level window. Its keys go to TForm::OfferKey before its controls see them, and a
// request to close it (its close button, the system's, Close) asks TForm::CloseAllowed first.
class TFormNative {
  public:
    virtual ~TFormNative() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    // The window's font; the platform scales the layout by it where its screen asks for that.
    virtual void SetFont(const std::string& name, int points) = 0;
    virtual void Show() = 0;
    virtual bool Visible() const = 0;
    // Asks the window to close, as its close button does.
    virtual void Close() = 0;
};

// A push button in a form's window; a press runs TButton::Click.
class TButtonNative {
  public:
    virtual ~TButtonNative() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetBounds(TBounds bounds) = 0;
    virtual TBounds Bounds() const = 0;
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;
    virtual void SetDown(bool down) = 0;
    virtual bool Down() const = 0;
};

// The picture control, as TImage says.
class TImageNative {
  public:
    virtual ~TImageNative() = default;
    virtual void SetBounds(TBounds bounds) = 0;
    virtual TBounds Bounds() const = 0;
    virtual void SetPicture(const TBitmap& bitmap) = 0;
    virtual bool HasPicture() const = 0;
};

// The toolkit's application: its event loop, the pause, the error box, and the maker of the
// windows and controls.
class TApplicationNative {
  public:
    virtual ~TApplicationNative() = default;
    // The program file's path in UTF-8; empty where the platform cannot tell.
    virtual std::string ProgramFile() const = 0;
    // Called once the application's title is known, before any form is made.
    virtual void Initialize(const std::string& title) = 0;

    virtual std::unique_ptr<TFormNative> NewForm(TForm& form) = 0;
    virtual std::unique_ptr<TButtonNative> NewButton(TButton& button, TForm& owner) = 0;
    virtual std::unique_ptr<TImageNative> NewImage(TForm& owner) = 0;

    // Dispatches events until the main form's window has been closed; returns the exit code.
    virtual int RunLoop() = 0;
    // Dispatches every pending event and returns when none is left.
    virtual void ProcessMessages() = 0;
    // Suspends the thread.
    virtual void Pause(unsigned milliseconds) = 0;
    // A modal box with the error icon that returns once it has been closed; `owner` is the
    // main form, or null while it has no window on screen.
    virtual void ShowErrorBox(const std::string& title, const std::string& text, TForm* owner) = 0;
    // The platform's lower case of a text in UTF-8.
    virtual std::string LowerCase(std::string_view text) const = 0;
};

// Defined by each platform: its application object, for the program file at `programPath`
// (argv[0]).
std::unique_ptr<TApplicationNative> NewApplicationNative(const char* programPath);

}  // namespace tolmo
