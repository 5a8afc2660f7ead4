#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/qt_native.h"

namespace tolmo {

TImageNative::TImageNative(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Every paint covers the whole control, so nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Lit relief"));
    setAccessibleDescription(
        QStringLiteral("The texture's relief, lit by a light spot that travels over it"));
}

void TImageNative::SetPicture(const TBitmap& bitmap) {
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

void TImageNative::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (frame_.isNull()) {  // the window's colour until the first picture
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Stretched over the control, every pixel repeated: a painter smooths only when asked to.
    painter.drawImage(rect(), frame_);
}

TImage::TImage(TForm& owner) : native_(std::make_unique<TImageNative>(&owner.Native())) {}
TImage::~TImage() = default;
void TImage::SetBounds(TBounds bounds) { Place(*native_, bounds); }
void TImage::SetPicture(const TBitmap& bitmap) { native_->SetPicture(bitmap); }

}  // namespace tolmo
