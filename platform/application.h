#pragma once

// The application object and the pause, as the form sees them, whatever the toolkit beneath.
// What every platform does alike is defined once, in application.cpp; what is marked "the
// platform's" is defined in the platform's folder, with TApplicationNative, the toolkit's
// side of the application.

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"

namespace tolmo {

class TApplicationNative;
class TApplication;

extern TApplication* Application;

// Owns the toolkit's application and the forms, runs the event loop and shows the errors
// that reach a handler's boundary.
class TApplication {
  public:
    // The platform's: they make and end the toolkit's application. argv[0] only: the program
    // reads no command line.
    explicit TApplication(const char* programPath);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();
    // The main window, not a hidden one of the application's, has the taskbar button; the
    // platforms here give every top-level window its own, so there is nothing more to do.
    void SetMainFormOnTaskBar(bool) {}

    // Creates a form; the first one created becomes the main form. The forms live as long
    // as the application object. A form that cannot be made shows its error, and Run then
    // ends the program with a failure.
    template <class Form>
    void CreateForm(Form*& form) {
        const bool made = Guard([&] {
            auto created = std::make_unique<Form>();
            form = created.get();
            AddForm(std::move(created));
        });
        if (!made) creationFailed_ = true;
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and dispatches events until it has been closed; returns the
    // program's exit code.
    int Run();
    // The platform's: dispatches every pending event and returns when none is left.
    void ProcessMessages();

    // The program file's name without its folder, cut at its first full stop, every letter
    // after the first in lower case.
    const std::string& Title() const { return title_; }

    // Shows the error in a message box with an error icon and the application's title.
    void HandleException(const std::exception& error);
    // Runs a handler's body; an exception must not leave it, since no toolkit carries one
    // through its event dispatch. False when the body ended in an error, which has been shown.
    template <class Body>
    bool Guard(Body&& body) noexcept {
        try {
            body();
            return true;
        } catch (const std::exception& error) {
            HandleException(error);
        } catch (...) {
            HandleException(std::runtime_error("Unknown error"));
        }
        return false;
    }

    // The toolkit's side, for the platform and its tests.
    TApplicationNative& Native() { return *native_; }

  private:
    // Application is this object from before the toolkit's application is made until after it
    // has ended, forms and all.
    struct TCurrent {
        explicit TCurrent(TApplication* application);
        ~TCurrent();
        TApplication* application;
    };

    void AddForm(std::unique_ptr<TForm> form);

    // The platform's.
    // The program file's path in UTF-8; empty where the platform cannot tell.
    std::string ProgramFile() const;
    // Tells the toolkit the title, once it is known and before any form is made.
    void InitializeNative();
    // Dispatches events until the main form's window has been closed; returns the exit code.
    int RunLoop();
    // A modal box with the error icon and the title, which returns once it has been closed;
    // `owner` is the main form, or null while it has no window on screen.
    void ShowErrorBox(const std::string& text, TForm* owner);

    TCurrent current_{this};  // first: made first, ended last
    std::string programPath_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool creationFailed_ = false;
    std::unique_ptr<TApplicationNative> native_;
    std::vector<std::unique_ptr<TForm>> forms_;  // ended before the toolkit's application
};

// The platform's: suspends the thread.
void Sleep(unsigned milliseconds);
// The platform's: the lower case of a text in UTF-8.
std::string LowerCase(std::string_view text);

// The title rule, for a path in UTF-8, with the platform's lower case.
std::string TitleFromProgramPath(std::string_view programPath);

// The text a message box shows: a full stop is added to a message whose last character
// sorts after the full stop.
std::string WithClosingFullStop(std::string message);

}  // namespace tolmo
