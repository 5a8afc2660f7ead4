#pragma once

// The platform on Qt 6: the widgets behind the form, its button and its picture control.
// Only this folder and the tests of the Qt translation look in here.

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"

namespace tolmo {

class TApplicationNative {
  public:
    // Qt keeps argv for as long as it runs: it points at the application object's own path.
    explicit TApplicationNative(std::string& programPath) : argv{programPath.data(), nullptr} {}

    int argc = 1;
    std::vector<char*> argv;
    std::unique_ptr<QApplication> qt;
};

// A form's window. The keys of its controls pass through it first, so that the form sees
// them before the controls' own handling does, which differs from one desktop theme to
// another.
class TFormNative : public QWidget {
    Q_OBJECT

  public:
    explicit TFormNative(TForm& form);

    // The form sees the keys of `control` first.
    void WatchKeys(QWidget* control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ShowFocusCue();

    TForm& form_;
};

class TButtonNative : public QPushButton {
    Q_OBJECT

  public:
    TButtonNative(TButton& button, TFormNative& window);
};

// Keeps the picture as it is shown, at twice the bitmap's size, and repaints only what
// changed where the screen has a whole number of pixels to a pixel; elsewhere the changed
// rectangles' edges fall between the screen's pixels, so the whole picture is repainted.
class TImageNative : public QWidget {
    Q_OBJECT

  public:
    explicit TImageNative(QWidget* parent);

    void SetPicture(const TBitmap& bitmap);
    bool HasPicture() const { return !shown_.isNull(); }
    // The picture as it is shown: every pixel of the bitmap a 2 x 2 block; null before the
    // first.
    const QImage& Picture() const { return shown_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bgr_;  // the bitmap's rows as last handed over, to compare with
    QImage shown_;
};

// A control's bounds as its widget's geometry, and back.
void Place(QWidget& widget, TBounds bounds);
TBounds BoundsOf(const QWidget& widget);

// A Qt key event's key and modifiers as the form sees them.
TKey KeyFromQt(int qtKey);
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers);

inline QRgb QtColour(Colour colour) { return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

}  // namespace tolmo
