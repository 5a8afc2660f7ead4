#include "platform/qt/qt_native.h"

namespace tolmo {

TQtButton::TQtButton(TButton& button, TQtForm& window) : QPushButton(&window) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [&button] { button.Click(); });
    // The window's focus goes to its first button.
    if (window.focusProxy() == nullptr) window.setFocusProxy(this);
    window.WatchKeys(this);
}

void TQtButton::SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
void TQtButton::SetBounds(TBounds bounds) { Place(*this, bounds); }
TBounds TQtButton::Bounds() const { return BoundsOf(*this); }

}  // namespace tolmo
