#pragma once

// The application object and the pause, as the form sees them, whatever the toolkit beneath;
// defined once (application.cpp) on the native primitives of platform/primitives.h.

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"

namespace tolmo {

class TApplicationNative;

// Owns the toolkit's application and the forms, runs the event loop and shows the errors
// that reach a handler's boundary.
class TApplication {
  public:
    // argv[0] only: the program reads no command line.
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
    // Dispatches every pending event and returns when none is left.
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

    TApplicationNative& Native() { return *native_; }

  private:
    void AddForm(std::unique_ptr<TForm> form);

    std::string programPath_;
    std::string title_;
    std::unique_ptr<TApplicationNative> native_;
    std::vector<std::unique_ptr<TForm>> forms_;  // destroyed before the toolkit's application
    TForm* mainForm_ = nullptr;
    bool creationFailed_ = false;
};

extern TApplication* Application;

// Suspends the thread.
void Sleep(unsigned milliseconds);

// The title rule, for a path in UTF-8, with the platform's lower case.
std::string TitleFromProgramPath(std::string_view programPath);

// The text a message box shows: a full stop is added to a message whose last character
// sorts after the full stop.
std::string WithClosingFullStop(std::string message);

}  // namespace tolmo
