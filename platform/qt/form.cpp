/*
 * Translates Qt's key events into the form's own key numbers and lets the form see them before its
 * controls do. One event filter sits on the window and on the controls given to WatchKeys; it
 * converts a key with KeyFromQt and ShiftFromQt and hands it to OfferKey, whose answer decides
 * whether Qt delivers it further. Closing asks the form first too, and the TForm methods forward
 * to the widget.
 */
#include <QCloseEvent>
#include <QKeyEvent>

#include "platform/qt/qt_native.h"

namespace tolmo {

TKey KeyFromQt(int qtKey) {
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return static_cast<TKey>(qtKey);  // the same characters
    }
    // Both ranges are contiguous, so the offset carries over: F10 lies 9 past F1, which gives 0x70
    // + 9 = 0x79, vkF10.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return static_cast<TKey>(vkF1 + (qtKey - Qt::Key_F1));
    }
    switch (qtKey) {
        case Qt::Key_Backspace:
            return vkBack;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return vkTab;  // Backtab is Tab with Shift held
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vkReturn;
        case Qt::Key_Shift:
            return vkShift;
        case Qt::Key_Control:
            return vkControl;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return vkMenu;
        case Qt::Key_Pause:
            return vkPause;
        case Qt::Key_CapsLock:
            return vkCapital;
        case Qt::Key_Escape:
            return vkEscape;
        case Qt::Key_Space:
            return vkSpace;
        case Qt::Key_PageUp:
            return vkPrior;
        case Qt::Key_PageDown:
            return vkNext;
        case Qt::Key_End:
            return vkEnd;
        case Qt::Key_Home:
            return vkHome;
        case Qt::Key_Left:
            return vkLeft;
        case Qt::Key_Up:
            return vkUp;
        case Qt::Key_Right:
            return vkRight;
        case Qt::Key_Down:
            return vkDown;
        case Qt::Key_Insert:
            return vkInsert;
        case Qt::Key_Delete:
            return vkDelete;
        case Qt::Key_Meta:
            return vkLWin;
        case Qt::Key_Menu:
            return vkApps;
        default:
            return vkUnknown;
    }
}

// Only these three flags are kept; others, such as Meta or the keypad flag, are dropped.
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers) {
    return {.Shift = modifiers.testFlag(Qt::ShiftModifier),
            .Ctrl = modifiers.testFlag(Qt::ControlModifier),
            .Alt = modifiers.testFlag(Qt::AltModifier)};
}

TFormNative::TFormNative(TForm& form) : form_(form) {
    ShowFocusCue();
    installEventFilter(this);
}

void TFormNative::WatchKeys(QWidget* control) { control->installEventFilter(this); }

void TFormNative::ShowFocusCue() {
    // The window keeps Tab for itself, so Qt would never learn that the keyboard moves the
    // focus and would leave the focus frame off.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (focusWidget() != nullptr) focusWidget()->update();
}

bool TFormNative::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate || type == QEvent::FocusIn ||
        type == QEvent::MouseButtonRelease) {
        // Runs only once the attribute has been cleared; without the test every such event would
        // repaint the focused control.
        if (!testAttribute(Qt::WA_KeyboardFocusChange)) ShowFocusCue();
        return QWidget::eventFilter(watched, event);
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) {
        return QWidget::eventFilter(watched, event);
    }
    // A key a control passes on reaches the window too; the form has seen it already.
    if (watched == this && focusWidget() != nullptr) return false;
    // The cast is valid because only KeyPress and KeyRelease events get this far.
    const auto& key = *static_cast<QKeyEvent*>(event);
    // True stops the event here, so the control never handles it; false lets delivery go on. The
    // last argument is false when the window itself got the key, having no focus widget.
    return form_.OfferKey({KeyFromQt(key.key()), ShiftFromQt(key.modifiers()),
                           type == QEvent::KeyPress, key.isAutoRepeat()},
                          watched != this);
}

// A close event that is not accepted leaves the window open. TForm::Close comes through here as
// well, since QWidget::close sends this event.
void TFormNative::closeEvent(QCloseEvent* event) { event->setAccepted(form_.CloseAllowed()); }

void Place(QWidget& widget, TBounds bounds) {
    widget.setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

// The TForm is still under construction here, so the widget's constructor may only store the
// reference, not call the form.
TForm::TForm() : native_(std::make_unique<TFormNative>(*this)) {}
TForm::~TForm() = default;
void TForm::SetCaption(const std::string& caption) {
    native_->setWindowTitle(QString::fromStdString(caption));
}
void TForm::SetClientSize(int width, int height) { native_->resize(width, height); }
void TForm::SetFont(const std::string& name, int points) {
    native_->setFont(QFont(QString::fromStdString(name), points));
}
void TForm::Show() { native_->show(); }
bool TForm::Visible() const { return native_->isVisible(); }
void TForm::Close() { native_->close(); }

}  // namespace tolmo
