#include "platform/image.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tolmo {
namespace {

// The 32-bit pixel for the 24-bit one at `bgr` (blue, green, red). On little-endian machines
// those three bytes read as one word are already 0x00RRGGBB: four are read where the row has
// a fourth, and the spare one is dropped.
QRgb Rgb32(const std::uint8_t* bgr, bool fourthByteInRow) {
    if constexpr (std::endian::native == std::endian::little) {
        if (fourthByteInRow) {
            std::uint32_t word = 0;
            std::memcpy(&word, bgr, sizeof word);
            return 0xFF000000u | (word & 0x00FFFFFFu);
        }
    }
    return qRgb(bgr[2], bgr[1], bgr[0]);
}

// Screen readers see the picture as a picture.
QAccessibleInterface* AccessibleImage(const QString&, QObject* object) {
    if (auto* image = dynamic_cast<TImage*>(object)) {
        return new QAccessibleWidget(image, QAccessible::Graphic);
    }
    return nullptr;
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
    static const bool accessibleImageInstalled = [] {
        QAccessible::installFactory(AccessibleImage);
        return true;
    }();
    (void)accessibleImageInstalled;
    setFocusPolicy(Qt::NoFocus);
    // Every paint covers the whole control, so nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::SetPicture(const TBitmap& bitmap) {
    const int width = bitmap.KeptWidth();
    const int height = bitmap.KeptHeight();
    // The picture is kept at the size it is shown, every pixel already repeated 2 x 2 and in
    // the 32-bit form the painter draws from, so that a paint is a plain copy. It is made
    // once and overwritten by every frame after that.
    if (picture_.width() != 2 * width || picture_.height() != 2 * height) {
        picture_ = QImage(2 * width, 2 * height, QImage::Format_RGB32);
    }
    std::array<QRgb, 2 * TBitmap::kKeptExtent> doubled;
    const auto pixels = static_cast<std::size_t>(width);
    const std::size_t bytes = 2 * pixels * sizeof(QRgb);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = bitmap.ScanLine(y);
        for (std::size_t x = 0; x < pixels; ++x, in += 3) {
            doubled[2 * x] = doubled[2 * x + 1] = Rgb32(in, x + 1 < pixels);
        }
        std::memcpy(picture_.scanLine(2 * y), doubled.data(), bytes);
        std::memcpy(picture_.scanLine(2 * y + 1), doubled.data(), bytes);
    }
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull()) {  // the window's colour until the first frame
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Drawn at its own size when the control has the size it was laid out at; a control of
    // any other size still gets the whole picture, its pixels repeated, never smoothed.
    if (picture_.size() == size()) {
        painter.drawImage(0, 0, picture_);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(rect(), picture_);
    }
}

}  // namespace tolmo
