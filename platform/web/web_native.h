#pragma once

// The platform in the browser, on Emscripten and the page's DOM: the form is a block of the
// page, START a <button>, the picture a <canvas>, the error box a modal <dialog>. The DOM
// work is JavaScript (dom.js); this folder's C++ keeps the event queue and the frame.
//
// One C++ call stack runs everything, from main() through the event loop to the form's
// handlers. The pause and the waits for an event or for the box to close hand the page back
// to the browser (ASYNCIFY), which runs its events meanwhile; the browser's handlers only
// queue what happened, and the loop hands it to the form, in order.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/primitives.h"

namespace tolmo {

class TWebForm;
class TWebButton;
class TWebImage;

class TWebApplication final : public TApplicationNative {
  public:
    TWebApplication();
    ~TWebApplication() override;

    std::string ProgramFile() const override { return {}; }  // argv[0], set by the page
    void Initialize(const std::string& title) override;
    std::unique_ptr<TFormNative> NewForm(TForm& form) override;
    std::unique_ptr<TButtonNative> NewButton(TButton& button, TForm& owner) override;
    std::unique_ptr<TImageNative> NewImage(TForm& owner) override;
    int RunLoop() override;
    void ProcessMessages() override;
    void Pause(unsigned milliseconds) override;
    void ShowErrorBox(const std::string& title, const std::string& text, TForm* owner) override;
    std::string LowerCase(std::string_view text) const override;

    // For the browser's handlers: what happened, queued for the loop.
    // A key, and where the focus was: in the form numbered `form`, on one of its controls or
    // not, or on no element (0).
    void QueueKey(const TKeyStroke& stroke, int form, bool forControl);
    void QueueClick(TWebButton& button);
    // For the controls: a picture to draw at the next dispatch; and the end of a form, a
    // button or a picture, after which nothing the loop holds leads to it.
    void MarkForPainting(TWebImage& image);
    void Forget(const TWebForm& form);
    void Forget(const TWebButton& button);
    void Forget(const TWebImage& image);
    // A number for the next element, which names it in the page (id "tolmo-N").
    int NewElementId() { return ++lastElementId_; }

    bool BoxOpen() const { return boxOpen_; }

  private:
    struct TEvent {
        TKeyStroke stroke;
        int form = 0;
        bool forControl = false;
        TWebButton* button = nullptr;  // a click on it; otherwise a key
    };

    void Dispatch(const TEvent& event);

    std::deque<TEvent> events_;
    std::vector<TWebImage*> toPaint_;
    std::vector<TWebForm*> forms_;
    int lastElementId_ = 0;
    bool boxOpen_ = false;

    friend class TWebForm;
};

// A block of the page, the size of the client area, in the button-face colour.
class TWebForm final : public TFormNative {
  public:
    TWebForm(TForm& form, TWebApplication& application);
    ~TWebForm() override;

    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height) override;
    void SetFont(const std::string& name, int points) override;
    void Show() override;
    bool Visible() const override { return visible_; }
    void Close() override;

    int Id() const { return id_; }
    TForm& Form() { return form_; }

  private:
    TForm& form_;
    TWebApplication& application_;
    int id_;
    bool visible_ = false;
};

class TWebButton final : public TButtonNative {
  public:
    TWebButton(TButton& button, TWebForm& owner, TWebApplication& application);
    ~TWebButton() override;

    void SetCaption(const std::string& caption) override;
    void SetBounds(TBounds bounds) override;
    TBounds Bounds() const override;
    void SetFocus() override;
    bool Focused() const override;
    void SetDown(bool down) override;
    bool Down() const override { return down_; }

    void Click() { button_.Click(); }
    TWebApplication& Application() { return application_; }

  private:
    TButton& button_;
    TWebApplication& application_;
    int id_;
    bool down_ = false;
};

// Keeps the last frame as RGBA pixels and puts it into the canvas, which holds it at its own
// size and which the page's style stretches over the picture, every pixel repeated and never
// smoothed.
class TWebImage final : public TImageNative {
  public:
    TWebImage(TWebForm& owner, TWebApplication& application);
    ~TWebImage() override;

    void SetBounds(TBounds bounds) override;
    TBounds Bounds() const override;
    void SetPicture(const TBitmap& bitmap) override;
    bool HasPicture() const override { return width_ > 0; }

    void Paint();

  private:
    TWebApplication& application_;
    int id_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace tolmo
