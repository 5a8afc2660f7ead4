/*
 * Makes the push button widget behind a TButton and forwards the TButton's calls to it, while
 * presses travel the other way, from the widget's clicked signal to TButton::Click.
 */
#include "platform/qt/qt_native.h"

namespace tolmo {

TButtonNative::TButtonNative(TButton& button, TFormNative& window) : QPushButton(&window) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    // The lambda holds a plain reference, which lasts long enough because the widget belongs to
    // that same TButton.
    connect(this, &QPushButton::clicked, this, [&button] { button.Click(); });
    // The window's focus goes to its first button.
    if (window.focusProxy() == nullptr) window.setFocusProxy(this);
    window.WatchKeys(this);
}

TButton::TButton(TForm& owner) : native_(std::make_unique<TButtonNative>(*this, owner.Native())) {}
TButton::~TButton() = default;
void TButton::SetCaption(const std::string& caption) {
    native_->setText(QString::fromStdString(caption));
}
void TButton::SetBounds(TBounds bounds) { Place(*native_, bounds); }
void TButton::SetFocus() { native_->setFocus(); }
void TButton::SetDown(bool down) { native_->setDown(down); }
bool TButton::Down() const { return native_->isDown(); }

}  // namespace tolmo
