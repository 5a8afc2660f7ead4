#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/qt_native.h"

namespace tolmo {

TQtImage::TQtImage(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Every paint covers the whole control, so nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Lit relief"));
    setAccessibleDescription(
        QStringLiteral("The texture's relief, lit by a light spot that travels over it"));
}

void TQtImage::SetBounds(TBounds bounds) { Place(*this, bounds); }
TBounds TQtImage::Bounds() const { return BoundsOf(*this); }

void TQtImage::SetPicture(const TBitmap& bitmap) {
    const int width = bitmap.KeptWidth();
    const int height = bitmap.KeptHeight();
    if (width <= 0 || height <= 0) {
        frame_ = QImage();
    } else {
        // The screen's own format, which the painter scales without converting.
        if (frame_.size() != QSize(width, height)) {
            frame_ = QImage(width, height, QImage::Format_RGB32);
        }
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* in = bitmap.ScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(frame_.scanLine(y));
            for (int x = 0; x < width; ++x, in += 3) out[x] = QtColour(ReadBgr(in));
        }
    }
    update();
}

void TQtImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!HasPicture()) {  // the window's colour until the first picture
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Stretched over the control, every pixel repeated: a painter smooths only when asked to.
    painter.drawImage(rect(), frame_);
}

}  // namespace tolmo
